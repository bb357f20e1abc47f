// The results list's context menu acts on the row it was asked for: real
// context-menu events at the first, a middle and the last row and below the
// last one, by mouse and by the keyboard (Menu, Shift+F10), and the files
// the menu's "&Copy" and "&Delete" then act on.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>

#include "app/prompter.h"
#include "results/file_list_view.h"
#include "document/quorvel_doc.h"
#include "results/result_set.h"
#include "results/results_model.h"
#include "results_test_support.h"
#include "search/search_controller.h"
#include "results/shell_operations.h"
#include "window_test_main.h"

// Says yes to the trash confirmation.
class YesPrompter : public CDialogPrompter {
 public:
  bool ConfirmTrash(QWidget*, const QString&) override { return true; }
};

namespace {

// Chooses the entry `caption` of the next popup menu that opens; remembers
// whether one opened.
class MenuChooser : public QObject {
 public:
  explicit MenuChooser(const QString& caption) : caption_(caption) {
    connect(&poll_, &QTimer::timeout, this, [this] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      poll_.stop();
      opened = true;
      for (QAction* action : menu->actions()) {
        if (action->text() != caption_) continue;
        menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_Return);
        return;
      }
      menu->close();
    });
    poll_.start(5);
  }
  bool opened = false;

 private:
  QString caption_;
  QTimer poll_;
};

}  // namespace

class ListContextMenuTest : public QObject {
  Q_OBJECT

  SettingsSandbox sandbox_;
  TempTree tree_;
  YesPrompter yes_;
  std::unique_ptr<CQuorvelDoc> document_;
  std::unique_ptr<CFileListView> list_;
  static constexpr int kRows = 5;

  QByteArray PathOfRow(int row) const { return QByteArray::fromStdString(list_->Model().ItemAt(row)->FullPath()); }
  QPoint CenterOfRow(int row) const { return list_->visualRect(list_->Model().index(row, 0)).center(); }

  // A right click at pos (viewport coordinates), as the window delivers it.
  void RightClickAt(const QPoint& pos) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, list_->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(list_->viewport(), &event);
  }

  QByteArray CopiedUris() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data ? data->data(QStringLiteral("text/uri-list")) : QByteArray();
  }

 private slots:
  void initTestCase() {
    // "&Delete" trashes for real: into the trash of a home of the test's
    // own, on the files' file system, whose ~/.local/share does not exist yet.
    qputenv("HOME", QFile::encodeName(tree_.RootText()));
    qunsetenv("XDG_DATA_HOME");
  }

  void init() {
    sandbox_.Clear();
    document_ = std::make_unique<CQuorvelDoc>(yes_);
    list_ = std::make_unique<CFileListView>(*document_);
    list_->resize(600, 400);
    ResultSet& set = document_->Controller().Results();
    for (int i = 0; i < kRows; ++i) {
      const std::string name = "file" + std::to_string(i) + ".txt";
      QVERIFY(tree_.File(name, "x"));
      set.Add(FileResult(tree_.Root(), name, 1, 0));
    }
    list_->AppendNewResults();
    list_->show();
    QVERIFY(QTest::qWaitForWindowExposed(list_.get()));
    QGuiApplication::clipboard()->clear();
  }

  void cleanup() {
    list_.reset();
    document_.reset();
  }

  void rightClickCopiesTheRowClicked_data() {
    QTest::addColumn<int>("row");
    QTest::newRow("first") << 0;
    QTest::newRow("middle") << 2;
    QTest::newRow("last") << kRows - 1;
  }

  void rightClickCopiesTheRowClicked() {
    QFETCH(int, row);
    // Another row is selected: the click selects its own.
    list_->SelectOnly(row == 0 ? 1 : 0);
    MenuChooser chooser(QString::fromLatin1(shell_text::kCopy));
    RightClickAt(CenterOfRow(row));
    QVERIFY(chooser.opened);
    QCOMPARE(CopiedUris(), FileUri(PathOfRow(row)) + "\r\n");
    QCOMPARE(list_->SelectedPaths(), std::vector<std::string>{PathOfRow(row).toStdString()});
    // The row's top and bottom pixels belong to the row, not its neighbours.
    const QRect rect = list_->visualRect(list_->Model().index(row, 0));
    for (const QPoint& edge : {rect.topLeft() + QPoint(2, 0), rect.bottomLeft() + QPoint(2, 0)}) {
      MenuChooser again(QString::fromLatin1(shell_text::kCopy));
      QGuiApplication::clipboard()->clear();
      RightClickAt(edge);
      QCOMPARE(CopiedUris(), FileUri(PathOfRow(row)) + "\r\n");
    }
  }

  void rightClickBelowTheLastRowActsOnNoFile() {
    list_->SelectOnly(kRows - 1);
    const QRect last = list_->visualRect(list_->Model().index(kRows - 1, 0));
    MenuChooser chooser(QString::fromLatin1(shell_text::kCopy));
    RightClickAt(last.bottomLeft() + QPoint(2, 6));
    QVERIFY(!chooser.opened);
    QVERIFY(CopiedUris().isEmpty());
  }

  void deleteTrashesTheRowClicked() {
    QTemporaryDir workdir;
    const QString previousDir = QDir::currentPath();
    QDir::setCurrent(workdir.path());
    const QByteArray target = PathOfRow(2);
    MenuChooser chooser(QString::fromLatin1(shell_text::kDelete));
    RightClickAt(CenterOfRow(2));
    QDir::setCurrent(previousDir);
    QVERIFY(chooser.opened);
    QVERIFY(!QFile::exists(QString::fromUtf8(target)));
    // The trash was made in the home, nothing in the working folder.
    QVERIFY(QFile::exists(tree_.RootText() + QStringLiteral(".local/share/Trash/files/file2.txt")));
    QVERIFY(QFile::exists(tree_.RootText() + QStringLiteral(".local/share/Trash/info/file2.txt.trashinfo")));
    QVERIFY(QDir(workdir.path()).isEmpty());
    for (int row = 0; row < list_->Model().rowCount(); ++row) QVERIFY(QFile::exists(QString::fromUtf8(PathOfRow(row))));
    QCOMPARE(list_->Model().rowCount(), kRows - 1);
  }

  void severalSelectedRowsShareTheMenu() {
    list_->selectionModel()->select(QItemSelection(list_->Model().index(1, 0), list_->Model().index(3, 0)),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    MenuChooser chooser(QString::fromLatin1(shell_text::kCopy));
    RightClickAt(CenterOfRow(3));
    QCOMPARE(CopiedUris(),
             FileUri(PathOfRow(1)) + "\r\n" + FileUri(PathOfRow(2)) + "\r\n" + FileUri(PathOfRow(3)) + "\r\n");
  }

  // Files of the selection that are gone after a menu command leave the
  // list at once; the rows that stay keep their selection.
  void vanishedFilesOfTheSelectionLeave_data() {
    QTest::addColumn<int>("gone");
    QTest::newRow("a few") << 3;
    QTest::newRow("many at once") << 100;
  }

  void vanishedFilesOfTheSelectionLeave() {
    QFETCH(int, gone);
    constexpr int kMany = 150;
    ResultSet& set = document_->Controller().Results();
    for (int i = kRows; i < kMany; ++i) {
      const std::string name = "file" + std::to_string(i) + ".txt";
      QVERIFY(tree_.File(name, "x"));
      set.Add(FileResult(tree_.Root(), name, 1, 0));
    }
    list_->AppendNewResults();
    list_->selectAll();
    list_->ShowSelectionContents();
    QStringList expected;
    for (int row = 0; row < kMany; ++row) {
      if (row >= 20 && row < 20 + gone) {
        QVERIFY(QFile::remove(QString::fromUtf8(PathOfRow(row))));
      } else {
        expected.append(QString::fromUtf8(PathOfRow(row)));
      }
    }
    MenuChooser chooser(QString::fromLatin1(shell_text::kCopy));
    RightClickAt(CenterOfRow(0));
    QVERIFY(chooser.opened);
    QCOMPARE(list_->Model().rowCount(), kMany - gone);
    QStringList rows;
    for (int row = 0; row < list_->Model().rowCount(); ++row) rows.append(QString::fromUtf8(PathOfRow(row)));
    QCOMPARE(rows, expected);
    QCOMPARE(int(list_->selectionModel()->selectedRows().size()), kMany - gone);
    QCOMPARE(document_->DisplayedEntries().size(), std::size_t(kMany - gone));
  }

  void keyboardOpensTheMenuOfTheCurrentRow_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    QTest::newRow("Menu") << int(Qt::Key_Menu) << int(Qt::NoModifier);
  }

  void keyboardOpensTheMenuOfTheCurrentRow() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    list_->setFocus();
    list_->SelectOnly(0);
    list_->setCurrentIndex(list_->Model().index(3, 0));
    MenuChooser chooser(QString::fromLatin1(shell_text::kCopy));
    QTest::keyClick(list_.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(chooser.opened);
    QCOMPARE(CopiedUris(), FileUri(PathOfRow(3)) + "\r\n");
  }

  // The window turns the menu key into a keyboard context menu event for
  // the list, then delivers the key too: one menu only.
  void keyboardContextMenuEventOpensOneMenu() {
    list_->setCurrentIndex(list_->Model().index(4, 0));
    MenuChooser chooser(QString::fromLatin1(shell_text::kCopy));
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(0, 0), list_->mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(list_.get(), &event);
    QVERIFY(chooser.opened);
    QCOMPARE(CopiedUris(), FileUri(PathOfRow(4)) + "\r\n");
    MenuChooser echo(QString::fromLatin1(shell_text::kCopy));
    QTest::keyClick(list_.get(), Qt::Key_Menu);
    QVERIFY(!echo.opened);
  }
};

WINDOW_TEST_MAIN(ListContextMenuTest)
#include "list_context_menu_test.moc"
