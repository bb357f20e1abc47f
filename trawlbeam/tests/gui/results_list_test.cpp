// The results list of a search window: rows that follow a real search, the
// five sorts with their folder-first and tie rules, stored column widths,
// removal by path, and the contents that follow the selection.
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "app/prompter.h"
#include "results/file_list_view.h"
#include "report/message_sink.h"
#include "document/quorvel_doc.h"
#include "results/remove_missing.h"
#include "results/result_set.h"
#include "results/results_model.h"
#include "results_test_support.h"
#include "regex/utf8_case.h"
#include "gui_sandbox.h"
#include "message_sinks.h"
#include "window_test_main.h"

namespace {

// "name|folder" of every row, top to bottom.
QStringList RowTexts(const CFileListView& list) {
  // The texts are read back through the model, so they show the order on display, not the order in
  // the result set.
  QStringList rows;
  const ResultsModel& model = list.Model();
  for (int row = 0; row < model.rowCount(); ++row) {
    rows.append(model.index(row, 0).data().toString() + QLatin1Char('|') + model.index(row, 1).data().toString());
  }
  return rows;
}

// One day is 86,400 seconds, so a higher number is a later date and equal numbers give equal
// times.
FileTime Time(int day) { return FileTimeFromUnix(1'700'000'000 + day * 86'400, 0); }

}  // namespace

class ResultsListTest : public QObject {
  Q_OBJECT

 private:
  // QtTest calls init() before each test function and each data row, so settings written by one
  // row do not reach the next.
  SettingsSandbox sandbox_;

  // Entries that make every sort rule show: a folder among files, the same
  // name in two folders, equal sizes and equal dates.
  static void AddSortFixture(ResultSet& set) {
    // The order of adding matters: the alpha.txt of /r/b/ comes before the one of /r/a/, so a sort
    // that merely kept ties in place would fail the name rule.
    set.Add(FileResult("/r/a/", "Beta.txt", 10, Time(3)));
    set.Add(FileResult("/r/b/", "alpha.txt", 30, Time(1)));
    set.Add(FolderResult("/r/b/", "zeta", Time(5)));
    set.Add(FileResult("/r/c/", "gamma.md", 20, Time(1)));
    set.Add(FileResult("/r/a/", "alpha.txt", 20, Time(2)));
  }

  static void ClickRow(CFileListView& list, int row) {
    // visualRect() answers in viewport coordinates, so the click has to go to the viewport and not
    // to the list itself. The row must be scrolled into view.
    const QRect rect = list.visualRect(list.Model().index(row, 0));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
  }

 private slots:
  void init() { sandbox_.Clear(); }

  void rowsFollowARealSearch() {
    TempTree tree;
    for (int i = 0; i < 300; ++i)
      QVERIFY(tree.File("d" + std::to_string(i % 7) + "/f" + std::to_string(i) + ".txt", "un mot ici\n"));
    // This file contains the word but has the wrong extension: the first search must leave it out,
    // and the second must find nothing else.
    QVERIFY(tree.File("autre.dat", "un mot\n"));
    CDialogPrompter prompter;
    CQuorvelDoc document(prompter);
    CFileListView list(document);
    list.show();
    int appendBatches = 0;
    // Connected before the search starts, so that no batch of inserted rows is missed.
    connect(&list.Model(), &QAbstractItemModel::rowsInserted, this, [&] { ++appendBatches; });
    // This is a reference to the document's own criteria; the change of pattern further down
    // therefore applies to the second search without setting the other fields again.
    SearchCriteria& criteria = document.Edited();
    criteria.LookInList = {tree.RootText()};
    criteria.namePattern = QStringLiteral("*.txt");
    criteria.searchSubfolders = true;
    criteria.containingEnabled = true;
    criteria.containingText = QStringLiteral("mot");
    QVERIFY(document.StartSearch());
    // WM_SEARCH_FINISHED makes the list close the engine: the window is idle.
    QTRY_VERIFY_WITH_TIMEOUT(!document.IsSearching(), 20000);
    // How many batches arrive depends on timing, so only the lower bound is fixed.
    QVERIFY(appendBatches >= 1);
    ResultSet& set = document.Controller().Results();
    QCOMPARE(set.Count(), 300);
    QCOMPARE(list.Model().rowCount(), 300);
    const std::vector<ResultItem*> items = set.CopyRange(0, 300);
    // A step of 37 samples nine rows, from 0 to 296. Row and item are compared by index, which
    // holds because nothing has sorted the list.
    for (int row = 0; row < 300; row += 37) {
      QCOMPARE(list.Model().index(row, 0).data().toString(), items[static_cast<std::size_t>(row)]->NameText());
      QCOMPARE(list.Model().index(row, 1).data().toString(), items[static_cast<std::size_t>(row)]->FolderText());
      QCOMPARE(list.Model().index(row, 2).data().toString(), items[static_cast<std::size_t>(row)]->SizeText());
      QCOMPARE(list.Model().index(row, 4).data().toString(), items[static_cast<std::size_t>(row)]->DateText());
    }
    // A new search starts from an empty list.
    criteria.namePattern = QStringLiteral("*.dat");
    QVERIFY(document.StartSearch());
    QTRY_VERIFY_WITH_TIMEOUT(!document.IsSearching(), 20000);
    // One row and not 301: the rows of the first search are gone.
    QCOMPARE(list.Model().rowCount(), 1);
  }

  void columnsAndHeaders() {
    CDialogPrompter prompter;
    CQuorvelDoc document(prompter);
    CFileListView list(document);
    document.Controller().Results().Add(FileResult("/r/", "a.txt", 1025, Time(0)));
    list.AppendNewResults();
    const QStringList headers{"Name", "Location", "Size", "Type", "Modified"};
    for (int column = 0; column < 5; ++column)
      QCOMPARE(list.Model().headerData(column, Qt::Horizontal).toString(), headers[column]);
    // Sizes are rounded up to whole units of 1024 bytes, so 1025 bytes already show as 2.
    QCOMPARE(list.Model().index(0, 2).data().toString(), QStringLiteral("2 Ko"));
    // The mask drops the vertical part of the alignment, which is not under test.
    QCOMPARE(list.Model().index(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
             Qt::AlignRight);
    QCOMPARE(list.Model().index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
             Qt::AlignLeft);
    // The columns run from 0 to 4; an index beyond them gives a fixed text instead of failing.
    QCOMPARE(ResultsModel::ColumnText(FileResult("/r/", "a.txt", 1, 0), 7), QStringLiteral("Unknown"));
  }

  void sorts_data() {
    // The message travels through the table as a plain int and is cast back to ViewMessage before
    // it is broadcast.
    QTest::addColumn<int>("message");
    QTest::addColumn<QStringList>("rows");
    // Beta.txt after alpha.txt shows that case is ignored, since by bytes a capital B comes first.
    // The two alpha.txt rows are then ordered by folder.
    QTest::newRow("name: folders first, then name, then folder")
        << int(WM_LIST_SORT_NAME)
        << QStringList{"zeta|/r/b/", "alpha.txt|/r/a/", "alpha.txt|/r/b/", "Beta.txt|/r/a/", "gamma.md|/r/c/"};
    // Within /r/b/ the folder zeta still precedes alpha.txt, because ties on location fall back to
    // the whole name rule, folders first included.
    QTest::newRow("location: folder, then the name rule")
        << int(WM_LIST_SORT_LOCATION)
        << QStringList{"alpha.txt|/r/a/", "Beta.txt|/r/a/", "zeta|/r/b/", "alpha.txt|/r/b/", "gamma.md|/r/c/"};
    // The sizes run -1, 10, 20, 20, 30; at 20, alpha.txt comes before gamma.md by name.
    QTest::newRow("size: folders as -1, equal sizes by name")
        << int(WM_LIST_SORT_SIZE)
        << QStringList{"zeta|/r/b/", "Beta.txt|/r/a/", "alpha.txt|/r/a/", "gamma.md|/r/c/", "alpha.txt|/r/b/"};
    // Folders get no precedence here: zeta has the latest date, day 5, and comes last. The two
    // entries of day 1 are ordered by name.
    QTest::newRow("date: equal dates by name")
        << int(WM_LIST_SORT_DATE)
        << QStringList{"alpha.txt|/r/b/", "gamma.md|/r/c/", "alpha.txt|/r/a/", "Beta.txt|/r/a/", "zeta|/r/b/"};
  }

  void sorts() {
    QFETCH(int, message);
    QFETCH(QStringList, rows);
    CDialogPrompter prompter;
    CQuorvelDoc document(prompter);
    CFileListView list(document);
    AddSortFixture(document.Controller().Results());
    // Results added straight to the set become rows only through this call or a new-results
    // message, so it has to come before the sort.
    list.AppendNewResults();
    document.BroadcastToViews(static_cast<ViewMessage>(message));
    QCOMPARE(RowTexts(list), rows);
    // Sorting again by the same key gives the same order.
    document.BroadcastToViews(static_cast<ViewMessage>(message));
    // A repeated sort must not reverse the direction.
    QCOMPARE(RowTexts(list), rows);
  }

  // Types ascending ignoring case; equal types keep the name rule.
  void sortByTypeAndHeaderClicks() {
    CDialogPrompter prompter;
    CQuorvelDoc document(prompter);
    CFileListView list(document);
    list.show();
    AddSortFixture(document.Controller().Results());
    list.AppendNewResults();
    // Column 3 is the type. The click lands five pixels inside the section, measured in the
    // header's viewport.
    QTest::mouseClick(list.horizontalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(list.horizontalHeader()->sectionViewportPosition(3) + 5, 5));
    const ResultsModel& model = list.Model();
    // The type texts themselves are not fixed here, so the test compares neighbouring rows instead
    // of a full expected list.
    for (int row = 1; row < model.rowCount(); ++row) {
      const QString previous = model.index(row - 1, 3).data().toString();
      const QString current = model.index(row, 3).data().toString();
      QVERIFY2(TextToLower(previous).toStdString() <= TextToLower(current).toStdString(),
               qPrintable(previous + " / " + current));
      // Names may be equal, as with the two alpha.txt entries, hence the comparison with <=.
      if (previous == current) {
        QVERIFY(model.index(row - 1, 0).data().toString().toLower() <= model.index(row, 0).data().toString().toLower());
      }
    }
    // The name header sorts by name.
    QTest::mouseClick(list.horizontalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(list.horizontalHeader()->sectionViewportPosition(0) + 5, 5));
    QCOMPARE(RowTexts(list).first(), QStringLiteral("zeta|/r/b/"));
  }

  // A sort while a search runs orders what has arrived; later results are
  // appended unsorted, and the scroll offset survives the sort.
  void sortDuringSearchAndScrollOffset() {
    CDialogPrompter prompter;
    CQuorvelDoc document(prompter);
    CFileListView list(document);
    list.resize(400, 200);
    list.show();
    ResultSet& set = document.Controller().Results();
    // The names run down from f999 to f800, so sorting by name turns the whole list round and f800
    // has to come first.
    for (int i = 0; i < 200; ++i) set.Add(FileResult("/r/", "f" + std::to_string(999 - i) + ".txt", 1, 0));
    list.AppendNewResults();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // Pending events are handled first so that the scroll bar has its range; a value beyond the
    // range would be cut down, which the check after setValue() would show.
    QApplication::processEvents();
    list.verticalScrollBar()->setValue(50);
    QCOMPARE(list.verticalScrollBar()->value(), 50);
    document.BroadcastToViews(WM_LIST_SORT_NAME);
    QApplication::processEvents();
    QCOMPARE(list.verticalScrollBar()->value(), 50);
    QCOMPARE(list.Model().index(0, 0).data().toString(), QStringLiteral("f800.txt"));
    // Both names would sort before every f name, and b is added before a. Finding them at rows 200
    // and 201 in that order proves that they were appended without sorting.
    set.Add(FileResult("/r/", "b.txt", 1, 0));
    set.Add(FileResult("/r/", "a.txt", 1, 0));
    // No search runs in this test: the broadcast plays the part of one that reports new results.
    document.BroadcastToViews(WM_SEARCH_NEWRESULTS);
    QCOMPARE(list.Model().rowCount(), 202);
    QCOMPARE(list.Model().index(199, 0).data().toString(), QStringLiteral("f999.txt"));
    QCOMPARE(list.Model().index(200, 0).data().toString(), QStringLiteral("b.txt"));
    QCOMPARE(list.Model().index(201, 0).data().toString(), QStringLiteral("a.txt"));
  }

  void moreRowsThanResultsIsReported() {
    // The document reports through the prompter it is given, and this one records the messages for
    // the comparison below.
    RecordingPrompter sink;
    CQuorvelDoc document(sink);
    CFileListView list(document);
    AddSortFixture(document.Controller().Results());
    list.AppendNewResults();
    // The set is emptied without telling the list, which leaves five rows against no results. The
    // list reports this and keeps its rows; only their count is read afterwards, as their results
    // are no longer in the set.
    document.Controller().Results().Clear();
    document.BroadcastToViews(WM_SEARCH_NEWRESULTS);
    QCOMPARE(sink.messages, QStringList{"Control has more items than has been found!"});
    QCOMPARE(list.Model().rowCount(), 5);
  }

  void storedWidths_data() {
    QTest::addColumn<bool>("remember");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("expected");
    // An invalid QVariant means that nothing is written at all. Missing, zero and negative widths
    // fall back to 150, and widths above 700 are cut to 700; 699 and 700 mark the edge of that
    // limit.
    QTest::newRow("missing") << true << QVariant() << 150;
    QTest::newRow("0") << true << QVariant(0) << 150;
    QTest::newRow("-1") << true << QVariant(-1) << 150;
    QTest::newRow("900") << true << QVariant(900) << 700;
    QTest::newRow("700") << true << QVariant(700) << 700;
    QTest::newRow("699") << true << QVariant(699) << 699;
    // 300 would be a valid width, so getting 150 shows that the stored value is ignored while
    // remembering is off.
    QTest::newRow("not remembered") << false << QVariant(300) << 150;
  }

  void storedWidths() {
    QFETCH(bool, remember);
    QFETCH(QVariant, stored);
    QFETCH(int, expected);
    {
      // The block writes and releases the store before the list is created, because the list reads
      // its widths when it is constructed.
      auto store = settings::OpenSettings();
      store->setValue(QStringLiteral("Options/RememberWindowSize"), remember ? 1 : 0);
      if (stored.isValid()) store->setValue(QStringLiteral("Window Settings/NameColWidth"), stored);
      store->sync();
    }
    CDialogPrompter prompter;
    CQuorvelDoc document(prompter);
    {
      // The list lives in a block of its own because its widths are stored when it is destroyed.
      // It must also go before the document it refers to.
      CFileListView list(document);
      QCOMPARE(list.columnWidth(0), expected);
      // Only the name width was stored, so the other columns show their defaults in each row of
      // the table.
      QCOMPARE(list.columnWidth(1), 200);
      QCOMPARE(list.columnWidth(2), 70);
      QCOMPARE(list.columnWidth(3), 150);
      QCOMPARE(list.columnWidth(4), 200);
      // 95 differs from the default of 70, so reading it back proves that this width was written.
      list.setColumnWidth(2, 95);
    }
    // Closing stores the widths only when the layout is remembered.
    auto store = settings::OpenSettings();
    const QVariant written = store->value(QStringLiteral("Window Settings/SizeColWidth"));
    if (remember) {
      QCOMPARE(written.toInt(), 95);
    } else {
      // The settings were cleared before this row, so a missing value means that the list did not
      // write one.
      QVERIFY(!written.isValid());
    }
  }

  // The same name in two folders: only the row of the folder whose file
  // vanished goes, and the other selected row stays selected.
  void removalByPathInTwoFolders() {
    TempTree tree;
    QVERIFY(tree.File("b/x.txt", "1"));
    QVERIFY(tree.File("a/x.txt", "2"));
    QVERIFY(tree.File("c/y.txt", "3"));
    CDialogPrompter prompter;
    CQuorvelDoc document(prompter);
    CFileListView list(document);
    list.show();
    ResultSet& set = document.Controller().Results();
    // Root() ends with a slash, so folder and name can simply be joined.
    set.Add(FileResult(tree.Root() + "b/", "x.txt", 1, 0));
    set.Add(FileResult(tree.Root() + "a/", "x.txt", 1, 0));
    set.Add(FileResult(tree.Root() + "c/", "y.txt", 1, 0));
    list.AppendNewResults();
    list.selectAll();
    const std::vector<std::string> paths = list.SelectedPaths();
    QCOMPARE(paths.size(), std::size_t{3});
    QVERIFY(QFile::remove(tree.RootText() + QStringLiteral("a/x.txt")));
    // RemoveMissing() works on the set and calls back with the path of a removed entry; the
    // broadcast then makes the list drop its row. Without the callback the list would keep a row
    // whose result is gone. The message is a local object, valid only during the call.
    const int removed = RemoveMissing(set, paths, [&](std::string_view path) {
      StatusMessage message(0, PathText(path));
      document.BroadcastToViews(WM_LIST_ITEM_REMOVED, &message);
    });
    QCOMPARE(removed, 1);
    const QString root = tree.RootText();
    QCOMPARE(RowTexts(list), (QStringList{"x.txt|" + root + "b/", "y.txt|" + root + "c/"}));
    // Removing the middle row must not clear the selection of the other two.
    QCOMPARE(list.selectionModel()->selectedRows().size(), 2);
  }

  // Contents follow a click, a released key (not one still held) and
  // "select all"; the selected paths are the items' raw bytes.
  void contentsFollowTheSelection() {
    TempTree tree;
    // The byte E9 would open a three-byte sequence in UTF-8, and the dot cannot continue it. The
    // dot also ends the hex escape, which would otherwise take in further hex digits.
    const std::string latin1Name = "caf\xE9.txt";  // not valid UTF-8
    QVERIFY(tree.File("one.txt", "mot\n"));
    QVERIFY(tree.File(latin1Name, "mot\n"));
    QVERIFY(tree.File("three.txt", "mot\n"));
    CDialogPrompter prompter;
    CQuorvelDoc document(prompter);
    CFileListView list(document);
    list.resize(500, 300);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    ResultSet& set = document.Controller().Results();
    set.Add(FileResult(tree.Root(), "one.txt", 4, 0));
    set.Add(FileResult(tree.Root(), latin1Name, 4, 0));
    set.Add(FileResult(tree.Root(), "three.txt", 4, 0));
    list.AppendNewResults();

    ClickRow(list, 1);
    QCOMPARE(document.DisplayedEntries().size(), std::size_t{1});
    // The path is compared as bytes; a detour through QString could not bring back the invalid
    // byte.
    QCOMPARE(document.DisplayedEntries()[0]->FullPath(), tree.Root() + latin1Name);
    QCOMPARE(list.SelectedPaths(), std::vector<std::string>{tree.Root() + latin1Name});

    list.setFocus();
    // Press and release are sent apart, because keyClick() would do both and hide the state in
    // between: the contents change only on release.
    QTest::keyPress(&list, Qt::Key_Down);
    QCOMPARE(document.DisplayedEntries()[0]->Name(), latin1Name);  // key still held
    QTest::keyRelease(&list, Qt::Key_Down);
    QCOMPARE(document.DisplayedEntries()[0]->Name(), std::string("three.txt"));

    document.BroadcastToViews(WM_LIST_SELECTALL);
    QCOMPARE(document.DisplayedEntries().size(), std::size_t{3});
    // The argument limits how many paths are returned; with -1 below, all three come back.
    QCOMPARE(list.SelectedPaths(2).size(), std::size_t{2});
    std::vector<std::string> folders;
    std::vector<std::string> names;
    // The optional vectors receive folder and name separately, in row order; the folder keeps its
    // trailing slash.
    list.SelectedPaths(-1, &folders, &names);
    QCOMPARE(names, (std::vector<std::string>{"one.txt", latin1Name, "three.txt"}));
    QCOMPARE(folders[0], tree.Root());
  }
};

WINDOW_TEST_MAIN(ResultsListTest)
#include "results_list_test.moc"
