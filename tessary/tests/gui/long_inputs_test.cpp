// Long and hostile inputs in the real window: importing a long post leaves
// the window answering, typing in it costs the keystroke in the history, and
// undo gives back every step exactly; a FIFO for the settings and /dev/zero
// for a menu file do not stop the start; a menu file of 200,000 entries
// starts at once.
#include <QMenu>
#include <QTest>

#include <sys/stat.h>

#include <algorithm>

#include "gui_fixture.h"
#include "window_test_main.h"

using namespace tessary;
using namespace tessary::testing;

class TessaryLongInputs : public QObject {
  Q_OBJECT

 private slots:
  void importTypeAndUndoInALongPost() {
    MainFixture f;
    // 20 MB of text in 400,000 lines.
    const QByteArray line("The quick brown fox jumps over the lazy dog [b]x[/b]\n");
    WriteBytes(f.Path(QStringLiteral("Drafts/long.txt")), line.repeated(400000));
    frmMain& w = f.Open();
    f.prompts.file_answers.enqueue(f.Path(QStringLiteral("Drafts/long.txt")));

    // The window answers while the post goes in: a timer of its thread
    // fires between the slices, with part of the post in the editor. (How
    // long a slice takes is measured by the benchmarks, not here.)
    QList<int> sizes_seen;  // the editor's size at each turn, when it changed
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&] {
      const int size = Post(w)->document()->characterCount();
      if (sizes_seen.isEmpty() || sizes_seen.last() != size) sizes_seen.append(size);
    });
    turn.start();
    Item(w, "mnuFileImport")->trigger();
    const qsizetype whole = (line.size() + 1) * 400000 - 2;
    QTRY_COMPARE_WITH_TIMEOUT(w.PostText().size(), whole, 60000);
    turn.stop();
    const int full = Post(w)->document()->characterCount();
    const auto part =
        std::count_if(sizes_seen.begin(), sizes_seen.end(), [&](int size) { return size > 1 && size < full; });
    QVERIFY2(part >= 10, qPrintable(QStringLiteral("the window answered at %1 sizes of the post going in").arg(part)));
    const QString loaded = w.PostText();
    QCOMPARE(loaded.size(), qsizetype{(line.size() + 1) * 400000 - 2});
    QVERIFY(!w.IsChanged());

    // 100 keystrokes spread over the text.
    Post(w)->setFocus();
    QStringList before_key;  // the text before every tenth key
    const int length = static_cast<int>(Post(w)->toPlainText().size());
    for (int key = 0; key < 100; ++key) {
      if (key % 10 == 0) before_key.append(Post(w)->toPlainText());
      QTextCursor cursor = Post(w)->textCursor();
      cursor.setPosition(length / 100 * key);
      Post(w)->setTextCursor(cursor);
      QTest::keyClick(Post(w), key % 3 == 2 ? Qt::Key_Delete : Qt::Key_Q);
    }
    const QString final_text = Post(w)->toPlainText();
    QCOMPARE(final_text.size(), qsizetype{length + 67 - 33});
    // 100 states are kept (the import and the first key fell off): undo
    // goes back through 99 keys, each exactly (checked every tenth).
    for (int key = 99; key >= 1; --key) {
      Item(w, "mnuEditUndo")->trigger();
      if (key % 10 == 0) QCOMPARE(Post(w)->toPlainText(), before_key[key / 10]);
    }
    const QString oldest = Post(w)->toPlainText();
    Item(w, "mnuEditUndo")->trigger();
    QCOMPARE(Post(w)->toPlainText(), oldest);
    for (int key = 1; key < 100; ++key) Item(w, "mnuEditRedo")->trigger();
    QCOMPARE(Post(w)->toPlainText(), final_text);
  }

  void hostileConfigurationFilesDoNotStopTheStart() {
    // The settings a FIFO nobody writes to, the Web menu a link to /dev/zero:
    // the window starts with the defaults and reports the menu file.
    MainFixture f;
    QFile::remove(f.Path(QStringLiteral("Config/Preferences.txt")));
    QFile::remove(f.Path(QStringLiteral("Config/Menu_Web.txt")));
    QVERIFY(::mkfifo(QFile::encodeName(f.Path(QStringLiteral("Config/Preferences.txt"))).constData(), 0600) == 0);
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), f.Path(QStringLiteral("Config/Menu_Web.txt"))));
    frmMain& w = f.Open();
    QCOMPARE(w.windowTitle(), QStringLiteral("Hollowbrook Tessary 0.9 Beta"));
    QCOMPARE(w.Settings().prefs.draft_autosave, 1);
    QVERIFY(Menu(w, "mnuInsert")->menuAction()->isVisible());
    QVERIFY(!Menu(w, "mnuWeb")->menuAction()->isVisible());
    QCOMPARE(f.prompts.asked.size(), 1);
    QVERIFY(f.prompts.asked[0].title.endsWith(QStringLiteral(" Error 75 in Main.Load")));
  }

  void aMenuFileOfManyEntriesShowsTheFirstThousand() {
    MainFixture f;
    QByteArray menu("F|one\\ntwo\n");
    menu += QByteArray("E|t\n").repeated(199999);  // 800 KB, within the cap
    WriteBytes(f.Path(QStringLiteral("Config/Menu_Insert.txt")), menu);
    frmMain& w = f.Open();
    QVERIFY(f.prompts.asked.isEmpty());
    QVERIFY(Menu(w, "mnuInsert")->menuAction()->isVisible());
    QCOMPARE(Menu(w, "mnuInsert")->actions().size(), 1000);
    Menu(w, "mnuInsert")->actions().first()->trigger();
    QCOMPARE(w.PostText(), QStringLiteral("one\r\ntwo"));
  }
};

WINDOW_TEST_MAIN(TessaryLongInputs)
#include "long_inputs_test.moc"
