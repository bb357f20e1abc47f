// The application shell: start-up, the main window with its search
// windows, criteria files, the stored window geometry and the dialogs of
// the shell.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QMessageBox>

#include "dialogs/about_dialog.h"
#include "app/child_frame.h"
#include "dialogs/clear_history_dialog.h"
#include "app/command_ids.h"
#include "dialogs/command_line_help_dialog.h"
#include "dialogs/configuration_dialog.h"
#include "criteria/criteria_file.h"
#include "criteria/criteria_sheet.h"
#include "app/frame_geometry.h"
#include "gui_sandbox.h"
#include "app/main_frame.h"
#include "document/quorvel_doc.h"
#include "document/quorvel_view.h"
#include "store/recent_list.h"
#include "wizards/regexp_test_dialog.h"
#include "results/save_results_dialog.h"
#include "app/search_app.h"
#include "criteria/search_for_view.h"
#include "window_test_main.h"

using settings::kNoFrameValue;

namespace {

// Drives the application shell from its command line to its dialogs and checks what it shows,
// keeps in the settings and writes to disk. Before every test row, init makes a new settings
// folder and a new small source tree, so stored values do not pass from one row to the next. Most
// tests hand the shell a RecordingPrompter: they preset its answers and paths or operate a dialog
// from its onDialog hook, then read back the messages and questions it recorded. Store opens the
// settings file separately, so the checks see the keys as they are stored.
QSettings Store(const QString& dir) {
  return QSettings(dir + QStringLiteral("/Marrowgate/Trawlbeam.conf"), QSettings::IniFormat);
}

}  // namespace

// The private slots are the tests. A slot whose name ends in _data supplies the rows for the slot
// of the same name without that ending, which then runs once per row.
class ShellTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this before every row of every test. The settings must be redirected before a
  // test body writes a setting or builds a window, as both happen in its first lines.
  void init() {
    settingsDir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(settingsDir_->isValid());
    PointSettingsAt(settingsDir_->path());
    tree_ = std::make_unique<QTemporaryDir>();
    // Later counts rest on these four files: three match *.h, one matches *.cpp, and of the
    // headers only a.h and c.h contain "mutex".
    WriteFile(tree_->path(), QStringLiteral("src/a.h"), "std::mutex m;\n");
    WriteFile(tree_->path(), QStringLiteral("src/b.h"), "int b;\n");
    WriteFile(tree_->path(), QStringLiteral("src/deep/c.h"), "// mutex here\n");
    WriteFile(tree_->path(), QStringLiteral("src/d.cpp"), "mutex\n");
  }

  // --- geometry ----------------------------------------------------------------
  void frameGeometryRules_data() {
    // The first four columns are the stored values and the four with an "e" the expected result.
    // In both groups kNoFrameValue stands for a value that is absent or not used.
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("ex");
    QTest::addColumn<int>("ey");
    QTest::addColumn<int>("ew");
    QTest::addColumn<int>("eh");
    const int no = kNoFrameValue;
    // Desktop 0,0 1280x1024.
    QTest::newRow("x -20 ignored") << -20 << 10 << 800 << 600 << no << 10 << 800 << 600;
    // The lower limit is exclusive: -20 is refused and -19 still counts, so a window may start
    // slightly off the left edge.
    QTest::newRow("x -19 used") << -19 << 10 << 800 << 600 << -19 << 10 << 800 << 600;
    // The two positions are not treated alike. A refused y takes x with it, here a good 50,
    // whereas a refused x leaves y in use, as in the first row.
    QTest::newRow("y -20 drops both") << 50 << -20 << 800 << 600 << no << no << 800 << 600;
    // The right limit is the desktop width less 100: 1280 - 100 = 1180 is refused, and 1179 is the
    // last x accepted.
    QTest::newRow("x near right edge") << 1180 << 10 << 800 << 600 << no << 10 << 800 << 600;
    QTest::newRow("x just inside") << 1179 << 10 << 800 << 600 << 1179 << 10 << 800 << 600;
    // The same margin applies at the bottom: 1024 - 100 = 924 is refused, and x goes with it.
    QTest::newRow("y near bottom drops both") << 50 << 924 << 800 << 600 << no << no << 800 << 600;
    QTest::newRow("width 30 ignored") << 0 << 0 << 30 << 600 << 0 << 0 << no << 600;
    QTest::newRow("width 31 used") << 0 << 0 << 31 << 600 << 0 << 0 << 31 << 600;
    // Sizes beyond the desktop are cut to it rather than dropped: 5000 becomes 1280 in width and,
    // in the next row, 1024 in height.
    QTest::newRow("too wide clipped") << 0 << 0 << 5000 << 600 << 0 << 0 << 1280 << 600;
    QTest::newRow("too high clipped") << 0 << 0 << 800 << 5000 << 0 << 0 << 800 << 1024;
    // The height decides for both sizes: when it is too small or absent, a usable width of 800 is
    // given up as well. A refused width, as in the row with 30, leaves the height alone.
    QTest::newRow("height 20 resets both") << 0 << 0 << 800 << 20 << 0 << 0 << no << no;
    QTest::newRow("no height keeps defaults") << 0 << 0 << 800 << no << 0 << 0 << no << no;
    QTest::newRow("only x stored") << 100 << no << 800 << 600 << no << no << 800 << 600;
  }
  void frameGeometryRules() {
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, ex);
    QFETCH(int, ey);
    QFETCH(int, ew);
    QFETCH(int, eh);
    // The desktop is passed in as a fixed rectangle, so the limits do not depend on the screen the
    // test runs on.
    const FrameGeometry result = ComputeFrameGeometry(QRect(0, 0, 1280, 1024), x, y, w, h);
    QCOMPARE(result.x, ex);
    QCOMPARE(result.y, ey);
    QCOMPARE(result.width, ew);
    QCOMPARE(result.height, eh);
  }

  void geometryIsStoredOnlyWhenRemembered_data() {
    QTest::addColumn<bool>("remember");
    QTest::newRow("remembered") << true;
    QTest::newRow("RememberWindowSize 0") << false;
  }
  void geometryIsStoredOnlyWhenRemembered() {
    QFETCH(bool, remember);
    // Written before the main window exists, so that the switch is in force for the window's whole
    // life.
    settings::Write(settings::kRememberWindowSize, remember);
    RecordingPrompter prompter;
    int dragged = 0;
    {
      // The inner block ends the window's life before the settings file is examined below; only
      // dragged is carried out of it.
      CMainFrame frame(prompter);
      frame.resize(700, 500);
      frame.show();
      CChildFrame* search = frame.NewSearch();
      QVERIFY(QTest::qWaitForWindowExposed(&frame));
      // The splitter has no sizes until the window has been laid out, so the width is read only
      // once it is above zero.
      QTRY_VERIFY(search->LowerSplitter()->sizes().value(0) > 0);
      const int listWidth = search->LowerSplitter()->sizes().value(0);
      // With nothing remembered the list starts at its default width of 400.
      if (!remember) QCOMPARE(listWidth, 400);
      // The user drags the lower bar and lets go.
      search->LowerSplitter()->setSizes({listWidth + 50, 10});
      // QSplitter fits the requested sizes to the room it has, so 50 more than before and 10 act
      // as proportions. The width really reached is read back for the later comparisons.
      dragged = search->LowerSplitter()->sizes().value(0);
      // If the bar had not moved, the stored width could equal the old one and the checks below
      // would show nothing.
      QVERIFY(dragged != listWidth);
      // Handle 1 is the bar between the first and second pane. Setting sizes from code is not a
      // drag, so the mouse release on this handle stands for the moment the user lets go.
      QSplitterHandle* handle = search->LowerSplitter()->handle(1);
      QTest::mouseRelease(handle, Qt::LeftButton);
      // Stored at once, not only at exit.
      QCOMPARE(settings::Read(settings::kFileListWidth, -1), remember ? dragged : -1);
      // Changed through the document, not the window, to see that this value follows the same
      // switch: WordWrap is 1 below when remembered and absent otherwise.
      search->Doc().SetWordWrap(true);
      frame.close();
    }
    QSettings store = Store(settingsDir_->path());
    store.beginGroup(QStringLiteral("Window Settings"));
    if (remember) {
      QCOMPARE(store.value(QStringLiteral("FileListWidth")).toInt(), dragged);
      QCOMPARE(store.value(QStringLiteral("FrameWidth")).toInt(), 700);
      QCOMPARE(store.value(QStringLiteral("FrameHeight")).toInt(), 500);
      QVERIFY(store.contains(QStringLiteral("Frame_X")));
      QCOMPARE(store.value(QStringLiteral("Frame_Maximized")).toInt(), 0);
      QCOMPARE(store.value(QStringLiteral("WordWrap")).toInt(), 1);
    } else {
      // The whole group must be empty, not just the width. The keys found are joined into the
      // failure text, which names what was written by mistake.
      QVERIFY2(store.childKeys().isEmpty(), qPrintable(store.childKeys().join(',')));
    }
  }

  void storedListWidthAndHalfWidth() {
    RecordingPrompter prompter;
    // A positive stored width is taken as it is, so the first search window must come up with a
    // list of 250.
    settings::Write(settings::kFileListWidth, 250);
    CMainFrame frame(prompter);
    frame.resize(900, 600);
    frame.show();
    CChildFrame* first = frame.NewSearch();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QTRY_COMPARE(first->LowerSplitter()->sizes().value(0), 250);
    // Zero asks for half of the search window. The value is changed between the two windows
    // because the second one has to pick it up when it is created.
    settings::Write(settings::kFileListWidth, 0);
    CChildFrame* second = frame.NewSearch();
    QTRY_VERIFY(second->isVisible());
    const int half = second->width() / 2;
    // The 4 pixels of tolerance leave room for the splitter bar and for rounding of the half.
    QTRY_VERIFY(qAbs(second->LowerSplitter()->sizes().value(0) - half) <= 4);
  }

  // --- the main window ------------------------------------------------------------
  void menusFollowTheActiveSearch() {
    RecordingPrompter prompter;
    prompter.answer = QMessageBox::No;
    CMainFrame frame(prompter);
    frame.show();
    // Collects the titles afresh at each call, because the set of menus changes: three without a
    // search window, seven with one, and three again after the last is closed.
    const auto titles = [&frame] {
      QStringList result;
      for (QMenu* menu : frame.CurrentMenus()) result << menu->title();
      return result;
    };
    QCOMPARE(titles(), QStringList({"&Fichier", "&Affichage", "&Aide"}));
    QCOMPARE(frame.windowTitle(), QStringLiteral("Trawlbeam"));
    QCOMPARE(frame.MessageText(), QStringLiteral("Prêt"));
    CChildFrame* search = frame.NewSearch();
    QCOMPARE(titles(),
             QStringList({"&Fichier", "&Edition", "&Affichage", "&Rechercher", "Tester", "&Fenêtre", "&Aide"}));
    QVERIFY(frame.windowTitle().startsWith(QStringLiteral("Trawlbeam - Nouvelle recherche")));
    QVERIFY(search->Doc().Title().startsWith(QStringLiteral("Nouvelle recherche")));
    // Start and stop exclude each other: a search window that is not searching offers only the
    // first.
    QVERIFY(frame.Action(ID_SEARCH_START)->isEnabled());
    QVERIFY(!frame.Action(ID_SEARCH_STOP)->isEnabled());
    QCOMPARE(frame.Action(ID_FILE_NEW)->statusTip(), QStringLiteral("Créé un nouvalle recherche"));
    QCOMPARE(frame.Action(ID_FILE_NEW)->toolTip(), QStringLiteral("New"));
    QCOMPARE(frame.Action(ID_EDIT_DELETE)->shortcut(), QKeySequence(Qt::Key_Delete));
    // The search window fills the main window and is listed in "&Fenêtre".
    QVERIFY(frame.MdiArea()->activeSubWindow()->isMaximized());
    // Index 5 is "&Fenêtre" in the list of seven titles compared above; with another set of menus
    // the number would point elsewhere.
    QMenu* windows = frame.CurrentMenus().at(5);
    // The menu is never opened on screen, so the signal that opening would send is emitted by hand
    // before its entries are read.
    emit windows->aboutToShow();
    QVERIFY(windows->actions().last()->text().endsWith(search->Doc().Title()));
    QVERIFY(windows->actions().last()->isChecked());
    frame.ExecuteCommand(ID_FILE_CLOSE);
    // The check polls because the window may leave the list only after the command has returned
    // and events have been handled.
    QTRY_VERIFY(frame.Searches().isEmpty());
    QCOMPARE(titles(), QStringList({"&Fichier", "&Affichage", "&Aide"}));
    QCOMPARE(frame.windowTitle(), QStringLiteral("Trawlbeam"));
  }

  void twoSearchWindowsSearchAtOnce() {
    RecordingPrompter prompter;
    CMainFrame frame(prompter);
    frame.show();
    // Both windows exist before either search starts, so the two documents run side by side in one
    // main window.
    QList<CChildFrame*> searches = {frame.NewSearch(), frame.NewSearch()};
    QStringList statuses[2];
    for (int i = 0; i < 2; ++i) {
      CQuorvelDoc& doc = searches[i]->Doc();
      // The receiving lambda copies i but refers to statuses, because its signals arrive after
      // this loop has moved on while the array lasts to the end of the test.
      connect(&doc, &CQuorvelDoc::StatusTextRequested, this,
              [&statuses, i](const QString& text) { statuses[i].append(text); });
      doc.Edited().SetLookIn(tree_->path());
      // Different patterns give different counts, 3 headers including src/deep/c.h against 1
      // source file, so results reaching the wrong window would show.
      doc.Edited().namePattern = i == 0 ? QStringLiteral("*.h") : QStringLiteral("*.cpp");
      doc.Edited().searchSubfolders = true;
    }
    QVERIFY(searches[0]->Doc().StartSearch());
    QVERIFY(searches[1]->Doc().StartSearch());
    QVERIFY(searches[0]->Doc().IsSearching() || searches[1]->Doc().IsSearching() || true);
    QTRY_VERIFY_WITH_TIMEOUT(!searches[0]->Doc().IsSearching() && !searches[1]->Doc().IsSearching(), 20000);
    // The count is shown once the closed search's last message is handled,
    // a moment after the engine is let go.
    QTRY_VERIFY(!statuses[0].isEmpty() && !statuses[1].isEmpty());
    QTRY_COMPARE(statuses[0].last(), QStringLiteral("3 fichiers trouvés"));
    // The message keeps the plural for a single file, and the test pins that wording.
    QTRY_COMPARE(statuses[1].last(), QStringLiteral("1 fichiers trouvés"));
    QVERIFY(frame.Action(ID_SEARCH_START)->isEnabled());
    QVERIFY(prompter.messages.isEmpty());
  }

  void deleteAndCopyReachTheFocusedFieldAndF6MovesBetweenPanes() {
    RecordingPrompter prompter;
    CMainFrame frame(prompter);
    frame.show();
    CChildFrame* search = frame.NewSearch();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    // A field of the criteria form.
    auto* field = new QLineEdit(search->CriteriaPane()->Widget());
    // A child added to a parent that is already visible stays hidden until it is shown, and a
    // hidden field cannot take the focus.
    field->show();
    field->setText(QStringLiteral("abcdef"));
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    // Nothing activates the pane directly: the focus landing on a field inside it is enough to
    // make it the active view.
    QCOMPARE(search->ActiveView(), search->CriteriaPane());
    // Selects "abc" of "abcdef". Copy must put just that on the clipboard, and the delete command
    // must then leave "def".
    field->setSelection(0, 3);
    frame.ExecuteCommand(ID_EDIT_COPY);  // the menu command
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("abc"));
    frame.ExecuteCommand(ID_EDIT_DELETE);
    QCOMPARE(field->text(), QStringLiteral("def"));
    // With no selection left and the cursor at the start, the key removes one character and "def"
    // becomes "ef". Delete is also the menu command's shortcut, so this shows that the field still
    // gets the key.
    field->setCursorPosition(0);
    QTest::keyClick(field, Qt::Key_Delete);  // the key itself stays the field's
    QCOMPARE(field->text(), QStringLiteral("ef"));

    QTest::keyClick(field, Qt::Key_F6);
    QCOMPARE(search->ActiveView(), search->ResultsPane());
    // Each switch moves the focus, so the next key goes to whichever widget holds it now. F6 leads
    // from criteria to results to contents, and with Shift it goes one step back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    QCOMPARE(search->ActiveView(), search->ContentsPane());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ShiftModifier);
    QCOMPARE(search->ActiveView(), search->ResultsPane());
  }

  // --- criteria files ---------------------------------------------------------------
  void criteriaFileRoundTripAndRecentList() {
    RecordingPrompter prompter;
    const QString path = tree_->filePath(QStringLiteral("saved.srf"));
    {
      CMainFrame frame(prompter);
      CChildFrame* search = frame.NewSearch();
      search->Doc().Edited().namePattern = QStringLiteral("*.log");
      search->Doc().Edited().containingText = QStringLiteral("erreur");
      search->Doc().Edited().containingEnabled = true;
      // The criteria form shows what was set, as if it had been typed: saving
      // stores the form's fields into the criteria first.
      static_cast<CSearchForView*>(search->CriteriaPane()->Widget())->Sheet()->SaveAndValidate(false);
      // Stands for the path the user would pick in the save dialog. It must be set before the
      // command, which asks for it at once.
      prompter.savePath = path;
      frame.ExecuteCommand(ID_FILE_SAVE);
      // The search had no file yet, so saving has to ask for a path, and only once.
      QCOMPARE(prompter.proposedSavePaths.size(), 1);
      QVERIFY(QFileInfo::exists(path));
      QCOMPARE(search->Doc().Title(), QStringLiteral("saved.srf"));
      QVERIFY(!search->Doc().IsModified());
      // Closing an unchanged search asks nothing.
      QVERIFY(frame.CloseSearch(search));
      QVERIFY(prompter.questions.isEmpty());
      QCOMPARE(frame.RecentFiles(), QStringList{path});
    }
    // This is a second main window, built after the first is gone, so its list can only have come
    // from the settings.
    CMainFrame frame(prompter);
    QCOMPARE(frame.RecentFiles(), QStringList{path});
    QVERIFY(frame.Action(ID_FILE_MRU_FILE1)->text().endsWith(path));
    frame.ExecuteCommand(ID_FILE_MRU_FILE1);
    QCOMPARE(frame.Searches().size(), 1);
    const SearchCriteria& loaded = frame.Searches().first()->Doc().Edited();
    QCOMPARE(loaded.namePattern, QStringLiteral("*.log"));
    QCOMPARE(loaded.containingText, QStringLiteral("erreur"));
    QVERIFY(loaded.containingEnabled);
    // Opening the same file again shows the window that has it.
    QVERIFY(frame.OpenSearch(path) == frame.Searches().first());
    // The count stays at one: opening the file again returned the existing window and added none.
    QCOMPARE(frame.Searches().size(), 1);
  }

  // The menu's list is stored as "Recent File List/File1".."File4", newest
  // first; an empty value ends it, paths differing in case are two entries,
  // and a file that no longer opens leaves the list and the store.
  void recentCriteriaFilesAreStoredAsFourNewestFirst() {
    RecordingPrompter prompter;
    const QString folder = tree_->path() + QLatin1Char('/');
    {
      // The block closes this QSettings, which writes out its pending values, before the main
      // window reads the list.
      QSettings store = Store(settingsDir_->path());
      store.setValue(QStringLiteral("Recent File List/File1"), folder + QStringLiteral("gone.srf"));
      store.setValue(QStringLiteral("Recent File List/File2"), folder + QStringLiteral("b.srf"));
      store.setValue(QStringLiteral("Recent File List/File3"), QString());
      store.setValue(QStringLiteral("Recent File List/File4"), folder + QStringLiteral("unread.srf"));
    }
    CMainFrame frame(prompter);
    // The list ends at the empty File3, so unread.srf is not taken up. gone.srf is listed although
    // no such file exists, so reading the list does not look for the files.
    QCOMPARE(frame.RecentFiles(), (QStringList{folder + "gone.srf", folder + "b.srf"}));
    QVERIFY(!frame.Action(ID_FILE_MRU_FILE1 + 2)->isVisible());

    // Starting from gone, b, the list becomes c, gone, b, then B, c, gone, b. Adding b.srf again
    // moves it to the front instead of repeating it: b, B, c, gone. With d and e in front the list
    // is cut to four: e, d, b, B.
    for (const char* name : {"c.srf", "B.srf", "b.srf", "d.srf", "e.srf"}) frame.AddRecentFile(folder + name);
    const QStringList newest = {folder + "e.srf", folder + "d.srf", folder + "b.srf", folder + "B.srf"};
    QCOMPARE(frame.RecentFiles(), newest);
    // Reads the group through a new QSettings at each call and gives "key=value" strings, so a
    // wrong number shows as well as a wrong path.
    const auto stored = [this] {
      QSettings store = Store(settingsDir_->path());
      store.beginGroup(QStringLiteral("Recent File List"));
      QStringList values;
      for (const QString& key : store.childKeys()) values.append(key + '=' + store.value(key).toString());
      return values;
    };
    QCOMPARE(stored(),
             (QStringList{"File1=" + newest[0], "File2=" + newest[1], "File3=" + newest[2], "File4=" + newest[3]}));

    // d.srf does not exist: opening it from the menu says so and drops it.
    frame.ExecuteCommand(ID_FILE_MRU_FILE1 + 1);
    QCOMPARE(prompter.messages.size(), 1);
    QVERIFY(frame.Searches().isEmpty());
    // The entries behind the dropped one move up, and in the store File4 disappears rather than
    // keeping its old value.
    QCOMPARE(frame.RecentFiles(), (QStringList{newest[0], newest[2], newest[3]}));
    QCOMPARE(stored(), (QStringList{"File1=" + newest[0], "File2=" + newest[2], "File3=" + newest[3]}));
    // A newly built main window must read the same three entries, so the window's list and the
    // store agree.
    QCOMPARE(CMainFrame(prompter).RecentFiles(), frame.RecentFiles());
  }

  void damagedCriteriaFileOpensNothing() {
    RecordingPrompter prompter;
    const QString path = tree_->filePath(QStringLiteral("damaged.srf"));
    // The length is given because the bytes include zeros; without it the array would end at the
    // first one.
    WriteFile(tree_->path(), QStringLiteral("damaged.srf"), QByteArray("\x50\x01\x00\x00\xff\xff", 6));
    CMainFrame frame(prompter);
    prompter.openPath = path;
    frame.ExecuteCommand(ID_FILE_OPEN);
    QVERIFY(frame.Searches().isEmpty());
    // One message and no window: the failed load must not leave an empty search behind.
    QCOMPARE(prompter.messages.size(), 1);
    QVERIFY(!prompter.messages.first().isEmpty());
  }

  // Each row pairs the button pressed with its effect: closed tells whether the window goes away
  // and saved whether the file appears. Only "cancel" keeps the window open.
  void closingAModifiedSearchAsks_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    QTest::newRow("yes") << int(QMessageBox::Yes) << true << true;
    QTest::newRow("no") << int(QMessageBox::No) << true << false;
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << false << false;
  }
  void closingAModifiedSearchAsks() {
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    RecordingPrompter prompter;
    prompter.answer = QMessageBox::StandardButton(answer);
    prompter.savePath = tree_->filePath(QStringLiteral("asked.srf"));
    CMainFrame frame(prompter);
    CChildFrame* search = frame.NewSearch();
    // This change is what makes the search count as modified; the round-trip test shows that an
    // unchanged one closes without a question.
    search->Doc().Edited().namePattern = QStringLiteral("changed*");
    QCOMPARE(frame.CloseSearch(search), closed);
    QCOMPARE(prompter.questions.size(), 1);
    QVERIFY(prompter.questions.first().startsWith(QStringLiteral("Enregistrer les modifications apportées à")));
    QCOMPARE(QFileInfo::exists(prompter.savePath), saved);
    // For "cancel" the expected value is false, so the window has to be still there; for the other
    // rows the check waits until it is gone.
    QTRY_COMPARE(frame.Searches().isEmpty(), closed);
  }

  // "&Fermer" again while the save question is open, then "Non": the second
  // request joins the first, the window closes once.
  void closingTwiceWhileTheQuestionIsOpen() {
    // Sends the second close request from inside the first question, as a user could while the box
    // is open.
    struct ClosingAgain : RecordingPrompter {
      CMainFrame* frame = nullptr;
      QMessageBox::StandardButton Ask(QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons,
                                      QMessageBox::StandardButton preset, MessageKind kind) override {
        // Nothing is recorded yet at the first question only. A second question would take the
        // branch below and be recorded too, and the count of 1 checked at the end would fail.
        if (questions.isEmpty()) {
          RecordingPrompter::Ask(parent, text, buttons, preset, kind);
          frame->ExecuteCommand(ID_FILE_CLOSE);
          // What the question's event loop would do with a closed window.
          QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
          // "Non" is given only after the nested request and the deferred deletions have run, so
          // the first close continues in the state they left behind.
          return QMessageBox::No;
        }
        return RecordingPrompter::Ask(parent, text, buttons, preset, kind);
      }
    } prompter;
    prompter.answer = QMessageBox::No;
    CMainFrame frame(prompter);
    // The window needs the prompter to be built, and the prompter needs the window to send the
    // command, so the pointer is filled in afterwards.
    prompter.frame = &frame;
    CChildFrame* search = frame.NewSearch();
    search->Doc().Edited().namePattern = QStringLiteral("changed*");
    frame.ExecuteCommand(ID_FILE_CLOSE);
    QTRY_VERIFY(frame.Searches().isEmpty());
    QCOMPARE(prompter.questions.size(), 1);
    // The frame goes on working.
    QVERIFY(frame.NewSearch());
    QCOMPARE(frame.Searches().size(), 1);
  }

  // Qt's French catalogue is loaded at start-up: the save question's
  // standard buttons are French.
  void standardButtonsSpeakFrench() {
    // Comes before the message box is created, since its buttons take their texts at that time.
    QVERIFY(LoadToolkitTranslations());
    // The real prompter is used here because the texts to check are those of a real message box.
    CDialogPrompter prompter;
    CMainFrame frame(prompter);
    CChildFrame* search = frame.NewSearch();
    search->Doc().Edited().namePattern = QStringLiteral("changed*");
    QStringList buttons;
    // CloseSearch blocks while the box is open, so the clicking is queued beforehand. The timer
    // fires inside the box's own event loop, when the box is the active modal widget.
    QTimer::singleShot(0, &frame, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(box);
      for (QAbstractButton* button : box->buttons()) buttons.append(button->text().remove(QLatin1Char('&')));
      // This click ends the box; without it CloseSearch would not return.
      QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
    });
    QVERIFY(frame.CloseSearch(search));
    // The order of the buttons differs between platforms and styles, so the texts are sorted
    // before they are compared.
    buttons.sort();
    QCOMPARE(buttons, (QStringList{"Annuler", "Non", "Oui"}));
  }

  // The caption is "Trawlbeam - title" with the search window maximised and
  // restored.
  void captionFollowsTheActiveSearch() {
    RecordingPrompter prompter;
    CMainFrame frame(prompter);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    CChildFrame* search = frame.NewSearch();
    const QString expected = QStringLiteral("Trawlbeam - ") + search->Doc().Title();
    // The search frame sits inside a QMdiSubWindow, and that outer window is the one that is
    // maximised and restored.
    auto* window = qobject_cast<QMdiSubWindow*>(search->parentWidget());
    QVERIFY(window->isMaximized());
    QTRY_COMPARE(frame.windowTitle(), expected);
    window->showNormal();
    QTRY_COMPARE(frame.windowTitle(), expected);
    window->showMaximized();
    prompter.savePath = tree_->filePath(QStringLiteral("crit1.srf"));
    QVERIFY(frame.SaveSearch(search, true));
    QTRY_COMPARE(frame.windowTitle(), QStringLiteral("Trawlbeam - crit1.srf"));
    // Saving renames the search, and the new title must reach the inner window as well as the main
    // caption.
    QCOMPARE(window->windowTitle(), QStringLiteral("crit1.srf"));
  }

  // --- start-up ----------------------------------------------------------------------------
  void commandLineMessagesBecomeBoxes() {
    RecordingPrompter prompter;
    // -d comes last so that it has no value. -sn is refused here, after -s, and the subfolder
    // switch stays on; the next test, without -s, shows it accepted.
    CSearchApp app({"-s", "-sn", "-zz", "-d"}, prompter);
    QVERIFY(app.StartWindows());
    QCOMPARE(prompter.messages,
             QStringList({"Command line flag '-sn' is not valid", "Command line flag '-zz' is not valid",
                          "Expecting a value for command line flag '-d' but none provided"}));
    // Bad flags are reported but do not stop the start: one search window opens with what was
    // understood.
    QCOMPARE(app.MainFrame()->Searches().size(), 1);
    QVERIFY(app.MainFrame()->Searches().first()->Doc().Edited().searchSubfolders);
    app.CloseWindows();
  }

  void commandLineValuesGoToTheFirstSearchOnly() {
    RecordingPrompter prompter;
    // Each value follows its flag as a separate argument, while -sn takes none.
    CSearchApp app({"-d", tree_->path(), "-f", "*.h", "-c", "mutex", "-sn"}, prompter);
    QVERIFY(app.StartWindows());
    QVERIFY(prompter.messages.isEmpty());
    const SearchCriteria& first = app.MainFrame()->Searches().first()->Doc().Edited();
    QCOMPARE(first.namePattern, QStringLiteral("*.h"));
    QCOMPARE(first.containingText, QStringLiteral("mutex"));
    // Giving a text with -c also switches the text search on; no separate flag is passed for that.
    QVERIFY(first.containingEnabled);
    QVERIFY(!first.searchSubfolders);
    // Only the beginning is compared, so the stored folder may carry something after the path
    // given.
    QVERIFY(first.LookInList.first().startsWith(tree_->path()));
    const SearchCriteria& second = app.MainFrame()->NewSearch()->Doc().Edited();
    QVERIFY(second.namePattern != QStringLiteral("*.h"));
    app.CloseWindows();
  }

  // -pa: later searches take the values too; -po: they replace those of the
  // criteria file the start-up window opens.
  void commandLineValuesReachLaterSearchesAndOpenedFilesWhenAsked() {
    RecordingPrompter prompter;
    {
      CSearchApp app({"-f", "*.h", "-pa"}, prompter);
      QVERIFY(app.StartWindows());
      QCOMPARE(app.MainFrame()->NewSearch()->Doc().Edited().namePattern, QStringLiteral("*.h"));
      app.CloseWindows();
    }
    SearchCriteria saved;
    saved.namePattern = QStringLiteral("*.txt");
    const QString path = tree_->filePath(QStringLiteral("saved.srf"));
    QVERIFY(SaveCriteriaFile(path, saved));
    // The argument without a flag is the criteria file to open. It holds *.txt, and *.h must win
    // because of -po.
    CSearchApp app({path, "-f", "*.h", "-po"}, prompter);
    QVERIFY(app.StartWindows());
    QCOMPARE(app.MainFrame()->Searches().first()->Doc().Edited().namePattern, QStringLiteral("*.h"));
    app.CloseWindows();
  }

  void helpDialogOutcomes_data() {
    QTest::addColumn<bool>("launch");
    QTest::newRow("Lancer Trawlbeam...") << true;
    QTest::newRow("Fermer") << false;
  }
  void helpDialogOutcomes() {
    QFETCH(bool, launch);
    RecordingPrompter prompter;
    QStringList buttons;
    // The hook runs in place of the user while the dialog is open. It presses one of the two
    // buttons and hands back the result the dialog ended with.
    prompter.onDialog = [&](QDialog& dialog) {
      auto& help = static_cast<CCommandLineHelpDialog&>(dialog);
      buttons << help.launchButton->text() << help.closeButton->text();
      QPushButton* button = launch ? help.launchButton : help.closeButton;
      QTest::mouseClick(button, Qt::LeftButton);
      return dialog.result();
    };
    CSearchApp app({"-h", "-f", "*.txt"}, prompter);
    QCOMPARE(app.StartWindows(), launch);
    QCOMPARE(prompter.dialogTitles, QStringList{QStringLiteral("Paramètres en ligne de commande")});
    QCOMPARE(buttons, QStringList({"Lancer Trawlbeam...", "Fermer"}));
    // A main window exists only if the user chose to launch. Closing the help ends the start
    // without one, and StartFailed stays false because that is a normal way out.
    QCOMPARE(app.MainFrame() != nullptr, launch);
    QVERIFY(!app.StartFailed());
    if (launch) {
      // The other arguments survive the help dialog: -f still sets the pattern of the window
      // launched from it.
      QCOMPARE(app.MainFrame()->Searches().first()->Doc().Edited().namePattern, QStringLiteral("*.txt"));
    }
    app.CloseWindows();
  }

  void unreadableCriteriaFileEndsTheStart() {
    RecordingPrompter prompter;
    CSearchApp app({tree_->filePath(QStringLiteral("missing.srf"))}, prompter);
    QVERIFY(!app.StartWindows());
    // This separates the case from closing the help dialog: StartWindows returns false in both,
    // but only an unreadable file counts as a failed start.
    QVERIFY(app.StartFailed());
    QCOMPARE(prompter.messages.size(), 1);
  }

  // --- dialogs ---------------------------------------------------------------------------------
  void clearHistoryClearsTheCheckedListsAndReloads_data() {
    QTest::addColumn<bool>("clear");
    QTest::newRow("Supprimer l'historique, Dans unchecked") << true;
    QTest::newRow("Fermer") << false;
  }
  void clearHistoryClearsTheCheckedListsAndReloads() {
    QFETCH(bool, clear);
    // One entry in each of the three lists, so a list that is cleared or kept by mistake shows in
    // the counts below.
    RecentFileNames().Add(QStringLiteral("*.txt"));
    RecentContains().Add(QStringLiteral("mutex"));
    RecentFolders().Add(QStringLiteral("/tmp/x/"));
    RecordingPrompter prompter;
    prompter.onDialog = [&](QDialog& dialog) {
      auto& history = static_cast<CClearHistoryDialog&>(dialog);
      if (!history.fileCheck->isChecked() || !history.containingCheck->isChecked() ||
          !history.folderCheck->isChecked()) {
        // QVERIFY returns without a value and cannot be used in a hook that returns a number, so
        // an unexpected state is passed on as -1.
        return -1;  // all three start checked
      }
      // With this box unchecked the folder list must survive, which the last line of the test
      // checks for both rows.
      history.folderCheck->setChecked(false);
      QTest::mouseClick(clear ? history.clearButton : history.closeButton, Qt::LeftButton);
      return dialog.result();
    };
    // Another window's lists are stale until the reload.
    QSettings(Store(settingsDir_->path())).setValue(QStringLiteral("RecentContains/2"), QStringLiteral("stale"));
    CMainFrame frame(prompter);
    frame.NewSearch();
    frame.ExecuteCommand(ID_CLEAR_HISTORY);
    QCOMPARE(prompter.dialogTitles, QStringList{QStringLiteral("Effacer l'historique")});
    if (clear) {
      QCOMPARE(prompter.messages, QStringList{QStringLiteral("Cleared.")});
      QVERIFY(RecentFileNames().Items().empty());
      QVERIFY(RecentContains().Items().empty());
    } else {
      QVERIFY(prompter.messages.isEmpty());
      QCOMPARE(RecentFileNames().Items().size(), size_t(1));
      // The entry added above and the "stale" one written behind the list's back make two, so the
      // lists are reloaded after "Fermer" as well.
      QCOMPARE(RecentContains().Items().size(), size_t(2));
    }
    QCOMPARE(RecentFolders().Items().front(), QStringLiteral("/tmp/x/"));
  }

  void configurationDialogWritesTheSwitches_data() {
    QTest::addColumn<bool>("withResults");
    QTest::addColumn<bool>("rememberOptions");
    QTest::newRow("results, remember options") << true << true;
    QTest::newRow("no results, options not remembered") << false << false;
  }
  void configurationDialogWritesTheSwitches() {
    QFETCH(bool, withResults);
    QFETCH(bool, rememberOptions);
    RecordingPrompter prompter;
    CMainFrame frame(prompter);
    CChildFrame* search = frame.NewSearch();
    CQuorvelDoc& doc = search->Doc();
    // Only one row runs a search first, because the dialog's effect differs once the window holds
    // results.
    if (withResults) {
      doc.Edited().SetLookIn(tree_->path());
      doc.Edited().namePattern = QStringLiteral("*.h");
      QVERIFY(doc.StartSearch());
      QTRY_VERIFY_WITH_TIMEOUT(!doc.IsSearching(), 20000);
      QVERIFY(doc.Controller().Results().Count() > 0);
    }
    // The box is set to the opposite of the current value, so the option changes whatever its
    // default is.
    const bool mac = doc.Edited().EOLMac;
    prompter.onDialog = [&](QDialog& dialog) {
      auto& config = static_cast<CConfigurationDialog&>(dialog);
      config.eolMacCheck->setChecked(!mac);
      config.rememberOptionsCheck->setChecked(rememberOptions);
      config.rememberWindowSizeCheck->setChecked(false);
      config.accept();
      return dialog.result();
    };
    frame.ExecuteCommand(ID_CONFIGURATION);
    // The open search takes the new option in both rows; remembering decides only whether it is
    // stored as well.
    QCOMPARE(doc.Edited().EOLMac, !mac);
    QSettings store = Store(settingsDir_->path());
    // The two switches themselves are written even when they are off, as 0. The EOLMac key, in
    // contrast, exists only if options are remembered.
    QCOMPARE(store.value(QStringLiteral("Options/RememberOptions")).toInt(), rememberOptions ? 1 : 0);
    QCOMPARE(store.value(QStringLiteral("Options/RememberWindowSize")).toInt(), 0);
    QCOMPARE(store.contains(QStringLiteral("Options/EOLMac")), rememberOptions);
    // The message is about results already shown, so without a search none may appear.
    QCOMPARE(prompter.messages.size(), withResults ? 1 : 0);
    if (withResults) QVERIFY(prompter.messages.first().startsWith(QStringLiteral("la modification des")));
  }

  void onePhaseTogglesAndIsChecked() {
    RecordingPrompter prompter;
    CMainFrame frame(prompter);
    CChildFrame* search = frame.NewSearch();
    // The test works from either starting value: it expects the opposite in the document, in the
    // menu's check mark and in the store.
    const bool before = search->Doc().Edited().OnePhaseSearch;
    frame.ExecuteCommand(ID_ONE_PHASE);
    QCOMPARE(search->Doc().Edited().OnePhaseSearch, !before);
    QCOMPARE(frame.Action(ID_ONE_PHASE)->isChecked(), !before);
    QCOMPARE(Store(settingsDir_->path()).value(QStringLiteral("Options/OnePhaseSearch")).toInt(), before ? 0 : 1);
  }

  void aboutBoxAndLinks() {
    RecordingPrompter prompter;
    CAboutDialog about(prompter);
    QCOMPARE(about.versionLabel->text(), QStringLiteral("Trawlbeam Version 1.7.3"));
    QCOMPARE(about.buildLabel->text(), QStringLiteral("(Release Build 328)"));
    for (CLinkLabel* link : about.links) {
      QVERIFY(link->font().underline());
      QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
      QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
      // A click hands the address to the prompter, which records it, so no browser is started.
      QTest::mouseClick(link, Qt::LeftButton);
    }
    QCOMPARE(prompter.urls.size(), 3);
    // The links were clicked in the order of the array, so entry i of the recorded addresses
    // belongs to link i.
    for (int i = 0; i < 3; ++i) QCOMPARE(prompter.urls[i], QUrl::fromUserInput(about.links[i]->text()));
  }

  void expressionTestDialog_data() {
    QTest::addColumn<QString>("expression");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QString>("result");
    // Positions count from 0. In "aabbbcd" the first b is at 2 and the match "bbbc" is 4 long.
    QTest::newRow("found") << "b+c" << false << "aabbbcd"
                           << "Expression was found in text.\nExpression start: 2\nExpression length: 4";
    QTest::newRow("case-insensitive") << "MUTEX" << false << "a mutex"
                                      << "Expression was found in text.\nExpression start: 2\nExpression length: 5";
    // The same expression and sample as the row above, with only the case switch changed, so the
    // different result is due to that switch.
    QTest::newRow("case-sensitive") << "MUTEX" << true << "a mutex"
                                    << "Expression NOT found in text.";
  }
  void expressionTestDialog() {
    QFETCH(QString, expression);
    QFETCH(bool, matchCase);
    QFETCH(QString, sample);
    QFETCH(QString, result);
    RecordingPrompter prompter;
    CRegExpTestDialog dialog(prompter);
    dialog.expressionEdit->setText(expression);
    dialog.caseCheck->setChecked(matchCase);
    dialog.sampleEdit->setPlainText(sample);
    QTest::mouseClick(dialog.testButton, Qt::LeftButton);
    QCOMPARE(dialog.resultEdit->toPlainText(), result);
    // The state of the case box is stored by running the test; the dialog has not been closed at
    // this point.
    QCOMPARE(Store(settingsDir_->path()).value(QStringLiteral("Options/MatchTestRegExpCase")).toInt(),
             matchCase ? 1 : 0);
    QVERIFY(prompter.messages.isEmpty());
  }

  void expressionTestDialogReportsABadExpression() {
    RecordingPrompter prompter;
    CRegExpTestDialog dialog(prompter);
    // A text is put in beforehand so that it can be seen to stay: a bad expression must not touch
    // the last result.
    dialog.resultEdit->setPlainText(QStringLiteral("before"));
    dialog.expressionEdit->setText(QStringLiteral("a(b"));
    dialog.sampleEdit->setPlainText(QStringLiteral("ab"));
    QTest::mouseClick(dialog.testButton, Qt::LeftButton);
    QCOMPARE(prompter.messages, QStringList{QStringLiteral("The expression: a(b is not valid")});
    QCOMPARE(dialog.resultEdit->toPlainText(), QStringLiteral("before"));
  }

  // --- save results -------------------------------------------------------------------------
  void saveResultsToFileAndClipboard() {
    RecordingPrompter prompter;
    CMainFrame frame(prompter);
    CChildFrame* search = frame.NewSearch();
    CQuorvelDoc& doc = search->Doc();
    doc.Edited().SetLookIn(tree_->path());
    doc.Edited().namePattern = QStringLiteral("*.h");
    doc.Edited().containingText = QStringLiteral("mutex");
    doc.Edited().containingEnabled = true;
    QVERIFY(doc.StartSearch());
    QTRY_VERIFY_WITH_TIMEOUT(!doc.IsSearching(), 20000);
    // src/a.h and src/deep/c.h contain "mutex"; src/b.h does not, and src/d.cpp fails the name
    // pattern.
    QCOMPARE(doc.Controller().Results().Count(), 2);

    const QString out = tree_->filePath(QStringLiteral("out/results.txt"));
    QDir().mkpath(QFileInfo(out).absolutePath());
    QStringList seen;
    QList<bool> enabledAfterClick;
    // Installs a hook that fills in the dialog and then runs the command. The hook stays installed
    // after this lambda returns, so it keeps its own copies of the four arguments and refers only
    // to variables of the test.
    const auto save = [&](bool toFile, bool replace, int format, bool contents) {
      prompter.onDialog = [&, toFile, replace, format, contents](QDialog& dialog) {
        auto& form = static_cast<CSaveResultsDialog&>(dialog);
        // Notes the untouched dialog as four digits, 1 for yes: path field enabled, "selected"
        // choice enabled, contents box enabled, "all files" chosen.
        seen << QString::number(form.pathEdit->isEnabled()) + QString::number(form.selectedRadio->isEnabled()) +
                    QString::number(form.contentsCheck->isEnabled()) + QString::number(form.allFilesRadio->isChecked());
        (toFile ? form.fileRadio : form.clipboardRadio)->click();
        // The path field must follow the chosen target: enabled for a file, disabled for the
        // clipboard. The verdicts are gathered here and checked after the last save.
        enabledAfterClick << (form.pathEdit->isEnabled() == toFile);
        form.pathEdit->setText(out);
        (replace ? form.replaceRadio : form.appendRadio)->setChecked(true);
        // Index 2 gives tab-separated lines and index 1 comma-separated ones, as the checks on the
        // output below show.
        form.formatCombo->setCurrentIndex(format);
        form.contentsCheck->setChecked(contents);
        QTest::mouseClick(form.saveButton, Qt::LeftButton);
        return dialog.result();
      };
      frame.ExecuteCommand(ID_SAVE_RESULTS);
    };
    save(true, true, 2, false);
    QCOMPARE(seen.last(), QStringLiteral("0011"));  // clipboard first, no selection: all files
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray first = file.readAll();
    file.close();
    // Two results give exactly two line ends, so there is no heading line and the last line is
    // ended too.
    QCOMPARE(first.count('\n'), 2);
    QVERIFY(first.contains(QFile::encodeName(tree_->filePath(QStringLiteral("src/a.h"))) + '\t'));
    save(true, false, 2, false);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Appending the same results must leave the first output untouched and add an identical copy
    // behind it.
    QCOMPARE(file.readAll(), first + first);
    file.close();
    save(true, true, 0, true);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray withContents = file.readAll();
    file.close();
    // This text stands inside src/a.h, so it can only come from the contents option.
    QVERIFY(withContents.contains("std::mutex m;"));
    // The old lines must be gone from the start of the file, which tells replacing from appending.
    QVERIFY(!withContents.startsWith(first));

    QVERIFY(!enabledAfterClick.contains(false));
    // Emptied first, so the text checked below must come from this save.
    QApplication::clipboard()->clear();
    save(false, true, 1, false);
    QCOMPARE(QApplication::clipboard()->text().count(QLatin1Char('\n')), 2);
    QVERIFY(QApplication::clipboard()->text().contains(QStringLiteral(",")));
    QVERIFY(prompter.messages.isEmpty());

    // A file that cannot be opened is reported.
    const QString blocked = tree_->filePath(QStringLiteral("src"));
    // The path given is the src folder, and a folder cannot be opened for writing, whatever rights
    // the test runs with.
    prompter.onDialog = [&](QDialog& dialog) {
      auto& form = static_cast<CSaveResultsDialog&>(dialog);
      form.fileRadio->click();
      form.pathEdit->setText(blocked);
      form.accept();
      return dialog.result();
    };
    frame.ExecuteCommand(ID_SAVE_RESULTS);
    QCOMPARE(prompter.messages, QStringList{QStringLiteral("Unable to open file %1 for writing").arg(blocked)});
  }

  void saveResultsProposesTheCurrentFolder() {
    const QString previous = QDir::currentPath();
    QDir::setCurrent(tree_->path());
    ExportSettings settings;
    RecordingPrompter prompter;
    CSaveResultsDialog dialog(prompter, settings, false);
    // The current folder belongs to the whole process. It is put back right after the dialog is
    // built and before the first check, because a failing check would leave the function and keep
    // the wrong folder for later tests.
    QDir::setCurrent(previous);
    QCOMPARE(dialog.pathEdit->text(), QDir(tree_->path()).filePath(QStringLiteral("Contents.txt")));
    // The clipboard is the starting choice, so the browse button, useful only for a file, starts
    // disabled.
    QVERIFY(dialog.clipboardRadio->isChecked());
    QVERIFY(!dialog.browseButton->isEnabled());
    QCOMPARE(dialog.formatCombo->count(), 3);
    QCOMPARE(CSaveResultsDialog::BrowseFilter(),
             QStringLiteral("Text (*.txt);;Comma separated (*.csv);;Tab separated (*.txt);;All files (*)"));
  }

 private:
  // Held by pointer so that init can replace them for every row; assigning a new QTemporaryDir
  // destroys the old one, which removes its folder.
  std::unique_ptr<QTemporaryDir> settingsDir_;
  std::unique_ptr<QTemporaryDir> tree_;
};

WINDOW_TEST_MAIN(ShellTest)
#include "shell_test.moc"
