// Renders the editor with misspelt words underlined and the context menu of
// one of them. With TESSARY_SHOTS_DIR set the pictures are saved there
// (docs/tessary-spelling-shots.sh uses it); in every run the words must be
// marked and the menu must offer the corrections.
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include "gui_fixture.h"
#include "ini_file.h"
#include "spell_controller.h"
#include "spell_highlighter.h"
#include "window_test_main.h"

using namespace tessary;
using namespace tessary::testing;

class TessarySpellShots : public QObject {
  Q_OBJECT

 private slots:
  void underlinedWordsAndTheirMenu() {
    if (!QFileInfo::exists(QStringLiteral("/usr/share/hunspell/en_US.dic"))) QSKIP("hunspell-en-us is not installed");
    MainFixture f;
    clsIniFile ini;
    ini.SetFile(f.Path(QStringLiteral("Config/Preferences.txt")));
    ini.SetSection(QStringLiteral("Preferences"));
    ini.SetValue(QStringLiteral("SpellDictionary"), QStringLiteral("en_US"));
    frmMain& w = f.Open();
    w.resize(720, 540);
    Post(w)->setFocus();
    QTest::keyClicks(Post(w),
                     QStringLiteral("[b]Thiss post has a misstake[/b] and a [url=http://exmaple.org]link[/url]."));
    QTest::keyClick(Post(w), Qt::Key_Return);
    QTest::keyClicks(Post(w),
                     QStringLiteral("Tags, links like www.exmaple.org and [code]int mian();[/code] are left alone;"));
    QTest::keyClick(Post(w), Qt::Key_Return);
    QTest::keyClicks(Post(w), QStringLiteral("only the words of the post are chekced as you type."));
    QCoreApplication::processEvents();
    Spelling(w).Highlighter()->CheckVisibleNow();
    int marks = 0;
    for (QTextBlock b = Post(w)->document()->firstBlock(); b.isValid(); b = b.next())
      marks += static_cast<int>(b.layout()->formats().size());
    QCOMPARE(marks, 3);

    // Inside "chekced", so that the menu leaves the other marks in sight.
    QTextCursor cursor(Post(w)->document()->lastBlock());
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.movePosition(QTextCursor::PreviousWord, QTextCursor::MoveAnchor, 5);
    const QPoint at = Post(w)->cursorRect(cursor).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, Post(w)->viewport()->mapToGlobal(at));
    QApplication::sendEvent(Post(w)->viewport(), &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("checked"));
    menu->setActiveAction(menu->actions().first());

    const QString dir = qEnvironmentVariable("TESSARY_SHOTS_DIR");
    if (!dir.isEmpty()) {
      Post(w)->setCursorWidth(0);
      // The window with the menu drawn where the click was (the popup
      // itself may have been moved to fit the offscreen screen).
      QPixmap shot = w.grab();
      QPainter painter(&shot);
      painter.drawPixmap(Post(w)->viewport()->mapTo(&w, at), menu->grab());
      painter.end();
      QVERIFY(shot.save(dir + QStringLiteral("/tessary-spelling.png")));
    }
    menu->close();
  }
};

WINDOW_TEST_MAIN(TessarySpellShots)
#include "spell_shots.moc"
