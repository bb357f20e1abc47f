// The editor window with real widgets, keys and files: tag buttons and
// lists, prompts, the history through the keyboard, Copy Post, the menus
// from their files, and the start-up errors.
#include <QMenu>
#include <QAbstractItemView>
#include <QMenuBar>
#include <QTest>

#include "gui_fixture.h"
#include "line_breaks.h"
#include "window_test_main.h"

using namespace tessary;
using namespace tessary::testing;

// Runs the editor window on real widgets and checks start-up, tagging, undo history, the
// clipboard, user menus and layout. Most tests follow one path: build a MainFixture, write
// configuration files and queue prompt answers, call Open(), act through buttons, keys or menu
// items, then compare the post and what the scripted prompts recorded. Configuration has to be
// written before Open(), because loading reads it there. PostText() gives CR LF line breaks while
// the editor counts one position per break, so caret checks use the editor's own text.
class TessaryMainWindow : public QObject {
  Q_OBJECT

 private slots:
  void startsWithDefaultsAndCreatesFolders() {
    MainFixture f(false);
    // The fixture makes an empty Config folder even without the shipped files. Removing it leaves
    // the window to create both Config and Drafts itself.
    QDir(f.Folder()).rmdir(QStringLiteral("Config"));
    frmMain& w = f.Open();
    QCOMPARE(w.windowTitle(), QStringLiteral("Hollowbrook Tessary 0.9 Beta"));
    QVERIFY(QFileInfo(f.Path(QStringLiteral("Config"))).isDir());
    QVERIFY(QFileInfo(f.Path(QStringLiteral("Drafts"))).isDir());
    QVERIFY(!Button(w, "cmdCopy")->isEnabled());
    QVERIFY(!Button(w, "cmdPreview")->isEnabled());
    QVERIFY(!Item(w, "mnuFileSaveDraft")->isEnabled());
    QVERIFY(!Item(w, "mnuFileExport")->isEnabled());
    QVERIFY(!Menu(w, "mnuInsert")->menuAction()->isVisible());
    QVERIFY(!Menu(w, "mnuWeb")->menuAction()->isVisible());
    // isVisibleTo() tells whether the button would show with its window, so it finds a button that
    // was hidden itself, whatever state the window is in.
    QVERIFY(!Button(w, "cmdNewsManual")->isVisibleTo(&w));
    QCOMPARE(List(w, "cmbFont")->currentText(), QStringLiteral("Font"));
    QCOMPARE(List(w, "cmbSize")->currentText(), QStringLiteral("Size"));
    QCOMPARE(List(w, "cmbColor")->currentText(), QStringLiteral("Color"));
    QVERIFY(f.prompts.asked.isEmpty());
  }

  void brandingAndDisablePrefs_data() {
    QTest::addColumn<QByteArray>("branding");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("prefs_visible");
    QTest::newRow("default") << QByteArray() << QStringLiteral("Hollowbrook Tessary 0.9 Beta") << true;
    // A brand name goes in front and the usual caption moves into brackets behind it.
    QTest::newRow("brand") << QByteArray("Name=Acme Forum\n")
                           << QStringLiteral("Acme Forum  [Hollowbrook Tessary 0.9 Beta]") << true;
    QTest::newRow("disabled") << QByteArray("DisablePrefs=true\n") << QStringLiteral("Hollowbrook Tessary 0.9 Beta")
                              << false;
    // The key being present is not enough to hide the item: its value counts, and False leaves
    // Preferences visible.
    QTest::newRow("false") << QByteArray("DisablePrefs=False\n") << QStringLiteral("Hollowbrook Tessary 0.9 Beta")
                           << true;
  }

  void brandingAndDisablePrefs() {
    QFETCH(QByteArray, branding);
    QFETCH(QString, caption);
    QFETCH(bool, prefs_visible);
    MainFixture f;
    // This takes the place of the shipped settings file, so it has to come after the fixture's
    // constructor, which copies that file, and before Open(), which reads it.
    WriteBytes(f.Path(QStringLiteral("Config/Preferences.txt")), "[Branding]\n" + branding);
    frmMain& w = f.Open();
    QCOMPARE(w.windowTitle(), caption);
    QCOMPARE(w.AppCaption(), caption);
    QCOMPARE(Item(w, "mnuFilePrefs")->isVisible(), prefs_visible);
    QCOMPARE(Menu(w, "mnuFileAdv")->menuAction()->isVisible(), prefs_visible);
    // The separator goes together with the items it divides off, so no stray line is left in the
    // File menu.
    QCOMPARE(Item(w, "mnuFileSepExit")->isVisible(), prefs_visible);
  }

  void invalidSettingIsReportedOnceAndSkipsTheRest() {
    MainFixture f;
    // The word blue can't be read as a colour value here, which ends loading with a type mismatch.
    WriteBytes(f.Path(QStringLiteral("Config/Preferences.txt")), "[Visual]\nSkinHeaderB=blue\n");
    frmMain& w = f.Open();
    QCOMPARE(f.prompts.asked.size(), 1);
    QVERIFY(f.prompts.asked[0].title.endsWith(QStringLiteral(" Error 13 in Main.Load")));
    QVERIFY(f.prompts.asked[0].text.contains(QStringLiteral("[ Type mismatch ]")));
    QCOMPARE(f.prompts.asked[0].icon, Prompts::Icon::Critical);
    const QList<QByteArray> lines = ReadBytes(f.Path(QStringLiteral("ErrorLog.txt"))).split('\n');
    QCOMPARE(lines.size(), 2);  // one line and its line end
    QVERIFY(lines[0].endsWith(" Error 13 in Main.Load - Type mismatch"));
    // The steps after the colours did not run: no Insert menu.
    QVERIFY(!Menu(w, "mnuInsert")->menuAction()->isVisible());
  }

  void menuLineWithoutBarIsReportedAsMainLoad() {
    MainFixture f;
    // A lone dash is a separator and needs no bar. The third line is neither a separator nor an
    // entry with a bar, so building stops there: Good and the separator make two actions, and
    // Later is not added.
    WriteBytes(f.Path(QStringLiteral("Config/Menu_Insert.txt")), "Good|text\n-\nno bar here\nLater|x\n");
    // This file is valid, so a hidden Web menu can only mean that loading stopped before reaching
    // it.
    WriteBytes(f.Path(QStringLiteral("Config/Menu_Web.txt")), "Site|http://example.org/\n");
    frmMain& w = f.Open();
    QCOMPARE(f.prompts.asked.size(), 1);
    QVERIFY(f.prompts.asked[0].title.endsWith(QStringLiteral(" Error 9 in Main.Load")));
    // The entries above the bad line were built; the rest of start-up (the
    // Web menu) was skipped.
    QVERIFY(Menu(w, "mnuInsert")->menuAction()->isVisible());
    QCOMPARE(Menu(w, "mnuInsert")->actions().size(), 2);
    QCOMPARE(Menu(w, "mnuInsert")->actions()[0]->text(), QStringLiteral("Good"));
    QVERIFY(Menu(w, "mnuInsert")->actions()[1]->isSeparator());
    QVERIFY(!Menu(w, "mnuWeb")->menuAction()->isVisible());
  }

  void boldButtonWrapsTheSelection() {
    MainFixture f;
    frmMain& w = f.Open();
    QTest::keyClicks(Post(w), QStringLiteral("say hello"));
    // In "say hello" the word starts at position 4 and is 5 characters long.
    Select(w, 4, 5);
    QTest::mouseClick(Button(w, "cmdBold"), Qt::LeftButton);
    QCOMPARE(w.PostText(), QStringLiteral("say [b]hello[/b]"));
    // The selection stays on the word inside the new tags, so a second tag button would wrap the
    // same word again.
    QCOMPARE(Selected(w), QStringLiteral("hello"));
    QVERIFY(Post(w)->hasFocus());
    // Without a selection the caret sits between the tags.
    Select(w, 0, 0);
    QTest::mouseClick(Button(w, "cmdQuote"), Qt::LeftButton);
    QCOMPARE(w.PostText(), QStringLiteral("[quote][/quote]say [b]hello[/b]"));
    // [quote] is 7 characters long, so position 7 is just before [/quote].
    QCOMPARE(Caret(w), 7);
  }

  void listsInsertAndShowTheirHeadingAgain_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");
    // The index counts entries below the heading, which is entry 0: two steps down the colour list
    // reach red, three down the size list reach 14.
    QTest::newRow("colour") << QStringLiteral("color") << 2 << QStringLiteral("[color=red]word[/color]");
    QTest::newRow("size") << QStringLiteral("size") << 3 << QStringLiteral("[size=14]word[/size]");
    QTest::newRow("font") << QStringLiteral("font") << 1 << QStringLiteral("[font=Arial]word[/font]");
    // Choosing the heading itself must leave the post as it was.
    QTest::newRow("heading") << QStringLiteral("color") << 0 << QStringLiteral("word");
  }

  void listsInsertAndShowTheirHeadingAgain() {
    QFETCH(QString, list);
    QFETCH(int, index);
    QFETCH(QString, expected);
    MainFixture f;
    frmMain& w = f.Open();
    w.SetPostText(QStringLiteral("word"));
    Select(w, 0, 4);
    QComboBox* box = list == QLatin1String("color")  ? List(w, "cmbColor")
                     : list == QLatin1String("size") ? List(w, "cmbSize")
                                                     : List(w, "cmbFont");
    // The heading is read before anything is chosen, to compare with what the closed list shows at
    // the end.
    const QString heading = box->itemText(0);
    box->setFocus();
    // Arrow keys on the closed list open it instead of choosing.
    QTest::keyClick(box, Qt::Key_Down);
    // If the first Down chose an entry on the closed list, a tag would already be in the post
    // here.
    QCOMPARE(w.PostText(), QStringLiteral("word"));
    QVERIFY(box->view()->isVisible());
    // Choose in the open list as a user would: move, accept.
    for (int i = 0; i < index; ++i) QTest::keyClick(box->view(), Qt::Key_Down);
    QTest::keyClick(box->view(), Qt::Key_Return);
    QCOMPARE(w.PostText(), expected);
    // Going back to the heading lets the same entry be chosen again, as from a menu.
    QCOMPARE(box->currentText(), heading);
  }

  void urlAndListPrompts() {
    MainFixture f;
    frmMain& w = f.Open();
    w.SetPostText(QStringLiteral("site"));
    Select(w, 0, 4);
    f.prompts.input_answers.enqueue(QStringLiteral("http://x.org"));
    QTest::mouseClick(Button(w, "cmdURL"), Qt::LeftButton);
    QCOMPARE(f.prompts.asked.last().text, QStringLiteral("Enter the URL for the link:"));
    QCOMPARE(f.prompts.asked.last().title, QStringLiteral("Insert URL"));
    QCOMPARE(f.prompts.asked.last().preset, QStringLiteral("http://"));
    QCOMPARE(w.PostText(), QStringLiteral("[url=http://x.org]site[/url]"));
    QCOMPARE(Caret(w), 22);

    w.SetPostText(QString());
    f.prompts.input_answers.enqueue(QStringLiteral("one"));
    f.prompts.input_answers.enqueue(QStringLiteral("two"));
    f.prompts.input_answers.enqueue(QString());
    // The URL prompt above is already recorded, so the list's prompts are counted from here: one,
    // two and the blank answer that ends the list make three.
    const qsizetype asked_before = f.prompts.asked.size();
    QTest::mouseClick(Button(w, "cmdList"), Qt::LeftButton);
    QCOMPARE(f.prompts.asked.size() - asked_before, 3);
    QCOMPARE(f.prompts.asked.last().text,
             QStringLiteral("Enter a list item (enter blank or press cancel to end list)"));
    QCOMPARE(f.prompts.asked.last().title, QStringLiteral("Insert List"));
    QCOMPARE(w.PostText(), QStringLiteral("[list]\r\n[*]one\r\n[*]two\r\n[/list]"));
    QCOMPARE(Post(w)->toPlainText(), QStringLiteral("[list]\n[*]one\n[*]two\n[/list]"));
    // The caret is an editor position, so it is applied to the editor's text. In PostText() the
    // three CR LF breaks before it would put it off by three characters.
    QCOMPARE(Post(w)->toPlainText().mid(Caret(w)), QStringLiteral("[/list]"));

    // Cancel at once: nothing happens.
    QTest::mouseClick(Button(w, "cmdURL"), Qt::LeftButton);
    // A list ended at its first prompt must not leave an empty [list] pair in the post.
    QTest::mouseClick(Button(w, "cmdList"), Qt::LeftButton);
    QCOMPARE(w.PostText(), QStringLiteral("[list]\r\n[*]one\r\n[*]two\r\n[/list]"));
  }

  void historyThroughTheKeyboard() {
    MainFixture f;
    frmMain& w = f.Open();
    Post(w)->setFocus();
    // Two keys make two steps in the history, so the first undo gives "a" and the second an empty
    // post.
    QTest::keyClick(Post(w), Qt::Key_A);
    QTest::keyClick(Post(w), Qt::Key_B);
    QCOMPARE(w.PostText(), QStringLiteral("ab"));
    QTest::keyClick(Post(w), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.PostText(), QStringLiteral("a"));
    QTest::keyClick(Post(w), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.PostText(), QString());
    // This undo has nothing left to go back to and must change nothing. The two redos below then
    // suffice to bring "ab" back, which shows that the extra undo was not counted as a step.
    QTest::keyClick(Post(w), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.PostText(), QString());
    QTest::keyClick(Post(w), Qt::Key_Y, Qt::ControlModifier);
    QTest::keyClick(Post(w), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(w.PostText(), QStringLiteral("ab"));
    // No control character was typed by any of these.
    QVERIFY(!w.PostText().contains(QChar(0x1A)));
  }

  void ctrlKeysInTheText() {
    MainFixture f;
    frmMain& w = f.Open();
    Post(w)->setFocus();
    QTest::keyClicks(Post(w), QStringLiteral("hello world "));
    // After a space, Ctrl+Backspace removes just that space. Pressed again after a word, it
    // removes the word together with the space in front of it, so "hello world" becomes "hello".
    QTest::keyClick(Post(w), Qt::Key_Backspace, Qt::ControlModifier);
    QCOMPARE(w.PostText(), QStringLiteral("hello world"));
    QTest::keyClick(Post(w), Qt::Key_Backspace, Qt::ControlModifier);
    QCOMPARE(w.PostText(), QStringLiteral("hello"));
    Select(w, 0, 5);
    QTest::keyClick(Post(w), Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(w.PostText(), QStringLiteral("[b]hello[/b]"));
    // While Ctrl is held nothing is typed.
    QTest::keyPress(Post(w), Qt::Key_Control);
    // Ctrl is sent as a key of its own before and after this one, as a keyboard does, so the
    // editor sees it held down when Q arrives.
    QTest::keyClick(Post(w), Qt::Key_Q, Qt::ControlModifier);
    QTest::keyRelease(Post(w), Qt::Key_Control);
    QCOMPARE(w.PostText(), QStringLiteral("[b]hello[/b]"));
  }

  void editMenuUsesTheClipboardInterface() {
    MainFixture f;
    frmMain& w = f.Open();
    w.SetPostText(QStringLiteral("one\r\ntwo"));
    Post(w)->setFocus();
    QTest::keyClick(Post(w), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(Post(w), Qt::Key_X, Qt::ControlModifier);
    // The cut text goes to the scripted prompts and not to the desktop's clipboard. It holds a
    // bare LF, where PostText() gave CR LF; pasting it back gives CR LF again.
    QCOMPARE(f.prompts.clipboard, QStringLiteral("one\ntwo"));
    QCOMPARE(w.PostText(), QString());
    QTest::keyClick(Post(w), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w.PostText(), QStringLiteral("one\r\ntwo"));
    Item(w, "mnuEditClearAll")->trigger();
    QCOMPARE(w.PostText(), QString());
    // Clearing the post also has to switch Copy off, since nothing is left to copy.
    QVERIFY(!Button(w, "cmdCopy")->isEnabled());
  }

  void copyPost_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("prefs");
    QTest::addColumn<bool>("error");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<bool>("minimised");
    QTest::addColumn<QString>("opened");
    // A single character is refused as no message. The clipboard must still hold the text put
    // there beforehand, which shows that nothing was written to it.
    QTest::newRow("one character") << QStringLiteral("x") << QString() << true << QStringLiteral("untouched") << false
                                   << QString();
    // With no settings given, the defaults apply: the run of four line breaks shrinks to two, and
    // the window is minimised after copying.
    QTest::newRow("breaks reduced, minimised")
        << QStringLiteral("a\r\n\r\n\r\n\r\nb") << QString() << false << QStringLiteral("a\n\nb") << true << QString();
    // The same text with the three settings turned round: the four breaks stay, the window stays
    // up, and the page is opened.
    QTest::newRow("breaks kept, url opened")
        << QStringLiteral("a\r\n\r\n\r\n\r\nb") << QStringLiteral("CopyRemoveBreaks=0\nCopyMinimize=0\nCopyGotoURL=1\n")
        << false << QStringLiteral("a\n\n\n\nb") << false << QStringLiteral("https://en.wikipedia.org/wiki/BBCode");
  }

  void copyPost() {
    QFETCH(QString, text);
    QFETCH(QString, prefs);
    QFETCH(bool, error);
    QFETCH(QString, clipboard);
    QFETCH(bool, minimised);
    QFETCH(QString, opened);
    MainFixture f;
    WriteBytes(f.Path(QStringLiteral("Config/Preferences.txt")), "[Preferences]\n" + prefs.toUtf8());
    f.prompts.clipboard = QStringLiteral("untouched");
    frmMain& w = f.Open();
    w.SetPostText(text);
    QVERIFY(w.IsChanged());
    // A disabled button ignores clicks, so it is enabled by hand to make the click reach the
    // copying code whatever state the window gave it.
    Button(w, "cmdCopy")->setEnabled(true);
    QTest::mouseClick(Button(w, "cmdCopy"), Qt::LeftButton);
    QCOMPARE(f.prompts.clipboard, clipboard);
    if (error) {
      QCOMPARE(f.prompts.MessageTexts(), QStringList{QStringLiteral("You must enter a message to post!")});
      QCOMPARE(f.prompts.asked.last().title, QStringLiteral("Error"));
      QCOMPARE(f.prompts.asked.last().icon, Prompts::Icon::Exclamation);
      QVERIFY(w.IsChanged());
    } else {
      // A successful copy clears the change mark, while the refused one above leaves it set.
      QVERIFY(!w.IsChanged());
      // Reduced breaks are written back to the post as well, so the editor and the clipboard hold
      // the same text apart from the kind of line break.
      QCOMPARE(w.PostText(), ToCrLf(clipboard));
    }
    QCOMPARE(w.IsMinimized(), minimised);
    QCOMPARE(f.prompts.opened.isEmpty() ? QString() : f.prompts.opened.last(), opened);
  }

  void userMenusFromTheirFiles() {
    MainFixture f;
    WriteBytes(f.Path(QStringLiteral("Config/Menu_Insert.txt")),
               "# comment\nTo&day|dt:yyyy-MM-dd\n-\nTwo lines|first\\nsecond\n");
    WriteBytes(f.Path(QStringLiteral("Config/Menu_Web.txt")), "Forum|http://forum.example/\n");
    // Without its tags file the post wizard and its Advanced items stay hidden.
    QVERIFY(QFile::remove(f.Path(QStringLiteral("Config/Postwiz_Tags.txt"))));
    frmMain& w = f.Open();
    QVERIFY(Menu(w, "mnuInsert")->menuAction()->isVisible());
    // Four lines give three actions, because the comment line is skipped and the dash becomes a
    // separator.
    QCOMPARE(Menu(w, "mnuInsert")->actions().size(), 3);
    QVERIFY(Menu(w, "mnuInsert")->actions()[1]->isSeparator());
    QCOMPARE(Menu(w, "mnuInsert")->actions()[0]->text(), QStringLiteral("To&day"));
    // The Advanced items follow their own files: the Insert menu's file exists, and the tags file
    // was removed above.
    QVERIFY(Item(w, "mnuFileAdvEditInsert")->isVisible());
    QVERIFY(!Item(w, "mnuFileAdvEditTags")->isVisible());
    Menu(w, "mnuInsert")->actions()[0]->trigger();
    // An entry that starts with dt: inserts the current date in the pattern that follows, not the
    // text itself.
    QCOMPARE(w.PostText(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    w.SetPostText(QString());
    Menu(w, "mnuInsert")->actions()[2]->trigger();
    // The file holds a backslash and the letter n, and the entry turns the two into a real line
    // break.
    QCOMPARE(w.PostText(), QStringLiteral("first\r\nsecond"));
    Menu(w, "mnuWeb")->actions()[0]->trigger();
    QCOMPARE(f.prompts.opened, QStringList{QStringLiteral("http://forum.example/")});
  }

  void wizardIsOfferedWhenBothFilesExist() {
    MainFixture f;
    // The tags and the template are both written before Open(), because the wizard's buttons,
    // header and menu items are decided while the window loads.
    WriteBytes(f.Path(QStringLiteral("Config/Postwiz_Tags.txt")), "{t}|Title|False|False|1|0|0\n");
    WriteBytes(f.Path(QStringLiteral("Config/Postwiz_Template.txt")), "{t}\n");
    frmMain& w = f.Open();
    QVERIFY(Button(w, "cmdNewsManual")->isVisible());
    QVERIFY(Button(w, "cmdNewsAuto")->isVisible());
    QVERIFY(Label(w, "lblHeaders2")->isVisible());
    QVERIFY(Menu(w, "mnuFileNews")->menuAction()->isVisible());
    QVERIFY(Item(w, "mnuFileAdvEditTemplate")->isVisible());
  }

  void setInterfaceDisablesTogether() {
    MainFixture f;
    frmMain& w = f.Open();
    // An empty post keeps Copy and Preview disabled by itself, so there has to be text for their
    // state to show what SetInterface() does.
    w.SetPostText(QStringLiteral("text"));
    w.SetInterface(false);
    QVERIFY(!Button(w, "cmdBold")->isEnabled());
    QVERIFY(!List(w, "cmbColor")->isEnabled());
    QVERIFY(!Menu(w, "mnuFile")->menuAction()->isEnabled());
    QVERIFY(Button(w, "cmdCopy")->isEnabled());
    // Without the second argument the call leaves Copy as it is; with true it switches Copy and
    // Preview along with the editing controls.
    w.SetInterface(false, true);
    QVERIFY(!Button(w, "cmdCopy")->isEnabled());
    QVERIFY(!Button(w, "cmdPreview")->isEnabled());
    w.SetInterface(true, true);
    QVERIFY(Button(w, "cmdBold")->isEnabled());
    QVERIFY(Button(w, "cmdPreview")->isEnabled());
    QVERIFY(Menu(w, "mnuEdit")->menuAction()->isEnabled());
  }

  void layoutFollowsTheWindowSize() {
    MainFixture f;
    frmMain& w = f.Open();
    for (const QSize size : {QSize(640, 420), QSize(900, 700)}) {
      w.resize(size);
      // The resize has to be handled before the sizes are read, or the checks could measure the
      // old layout.
      QApplication::processEvents();
      const int cw = Find<QWidget>(w, "picContainer")->width();
      const int ch = Find<QWidget>(w, "picContainer")->height();
      QCOMPARE(Post(w)->width(), cw - 12);
      QCOMPARE(Post(w)->height(), ch - 154);
      // The browser takes exactly the editor's place, so switching to the preview moves nothing.
      QCOMPARE(Browser(w)->geometry(), Post(w)->geometry());
      // QRect::bottom() is the last row inside the shape, so ch - 2 leaves one free row at the
      // container's lower edge.
      QCOMPARE(Find<SkinShape>(w, "shpButtons")->geometry().bottom(), ch - 2);
      // The two buttons meet around the middle with a gap of 4. In a container 640 wide, Copy ends
      // at 316 and Preview starts at 320.
      QCOMPARE(Button(w, "cmdCopy")->geometry().right() + 1, cw / 2 - 4);
      QCOMPARE(Button(w, "cmdPreview")->x(), Button(w, "cmdCopy")->geometry().right() + 1 + 4);
      QCOMPARE(Button(w, "cmdCopy")->y(), Find<SkinShape>(w, "shpButtons")->y() + 5);
    }
  }

  void f1AndTheContextMenu() {
    MainFixture f;
    frmMain& w = f.Open();
    // The key goes to a button and not to the editor, to show that help opens from other controls
    // too.
    QTest::keyClick(Button(w, "cmdBold"), Qt::Key_F1);
    QCOMPARE(f.prompts.opened, QStringList{f.Path(QStringLiteral("Read Me.html"))});
    emit Post(w)->customContextMenuRequested(QPoint(5, 5));
    QTRY_VERIFY(Menu(w, "mnuEdit")->isVisible());
    // The menu is hidden again so that no open popup is left when the fixture closes the window.
    Menu(w, "mnuEdit")->hide();
  }

  void accessibleNamesAndBuddies() {
    MainFixture f;
    frmMain& w = f.Open();
    // The check runs over the window's buttons as found, not over a list of names, so a button
    // added later without an accessible name fails it too.
    for (QPushButton* b : w.findChildren<QPushButton*>())
      QVERIFY2(!b->accessibleName().isEmpty(), qPrintable(b->text()));
    for (QComboBox* c : w.findChildren<QComboBox*>()) QVERIFY(!c->accessibleName().isEmpty());
    // QCOMPARE needs both sides to have the same type, and buddy() returns a QWidget pointer,
    // hence the cast.
    QCOMPARE(Label(w, "lblHeaders1")->buddy(), static_cast<QWidget*>(Post(w)));
  }
};

WINDOW_TEST_MAIN(TessaryMainWindow)
#include "main_window_test.moc"
