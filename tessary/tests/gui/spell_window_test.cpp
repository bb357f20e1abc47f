// Spelling in the editor window with real keys, context-menu events and
// files: the underline as the post is typed, corrections from the context
// menu as one step of the history, words added to the personal list and
// the choice of dictionary, both kept across a restart, and a machine
// without dictionaries.
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include "../spell_test_dictionaries.h"
#include "gui_fixture.h"
#include "ini_file.h"
#include "spell_controller.h"
#include "spell_highlighter.h"
#include "spell_word_list.h"
#include "window_test_main.h"

using namespace tessary;
using namespace tessary::testing;

// Works the whole editor window: typed words, the context menu, the Spelling submenu and the files
// behind them. The tests share no members; each makes its own MainFixture, and what has to be on
// disk at the start, such as the stored dictionary choice, is written before Open(). Closing the
// window and calling Open() again on the same fixture plays a restart with the same files.
// Marked() settles the highlighter itself, so a test may read the marks directly after an action.
class TessarySpellWindow : public QObject {
  Q_OBJECT

  static void StoreChoice(MainFixture& f, const QString& choice) {
    clsIniFile ini;
    ini.SetFile(f.Path(QStringLiteral("Config/Preferences.txt")));
    ini.SetSection(QStringLiteral("Preferences"));
    ini.SetValue(QStringLiteral("SpellDictionary"), choice);
  }

  // Reads through a new clsIniFile, so the answer comes from the preferences file and not from
  // what the window holds in memory.
  static QString StoredChoice(MainFixture& f) {
    clsIniFile ini;
    ini.SetFile(f.Path(QStringLiteral("Config/Preferences.txt")));
    ini.SetSection(QStringLiteral("Preferences"));
    return ini.GetValue(QStringLiteral("SpellDictionary"));
  }

  static void Settle(frmMain& w) {
    QCoreApplication::processEvents();
    Spelling(w).Highlighter()->CheckVisibleNow();
  }

  // The underlined stretches of the post, as text.
  static QStringList Marked(frmMain& w) {
    Settle(w);
    QStringList marked;
    for (QTextBlock b = Post(w)->document()->firstBlock(); b.isValid(); b = b.next()) {
      // Blocks are visited from first to last, so the words come back in reading order and a test
      // can compare the whole list.
      for (const QTextLayout::FormatRange& r : b.layout()->formats())
        if (r.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
          marked.append(b.text().mid(r.start, r.length));
    }
    return marked;
  }

  // Right-clicks the post at a text position and returns the menu that
  // opens (closed again by the caller).
  static QMenu* ContextMenuAt(frmMain& w, int position) {
    QTextCursor cursor(Post(w)->document());
    cursor.setPosition(position);
    // cursorRect() gives the caret's strip at the left edge of the character, in viewport
    // coordinates. One pixel to the right puts the click on the character itself.
    const QPoint at = Post(w)->cursorRect(cursor).center() + QPoint(1, 0);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, Post(w)->viewport()->mapToGlobal(at));
    QApplication::sendEvent(Post(w)->viewport(), &event);
    // sendEvent() returns after the event was handled, with the menu still open, so the popup can
    // be picked up here. The result is null if no menu came up, which is why callers check it
    // first.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu;
  }

  static QStringList Texts(const QMenu* menu) {
    QStringList texts;
    // Separators are listed as "-", so that a comparison also covers where the groups of the menu
    // end.
    for (const QAction* a : menu->actions()) texts.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
  }

  // Compares the whole text and returns the first match, or null if there is none. Callers that
  // trigger the result directly count on the entry being there.
  static QAction* Entry(const QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
      if (a->text() == text) return a;
    return nullptr;
  }

  // Inserts at the caret and replaces nothing. The editor keeps the focus afterwards, so a
  // misspelt word at the very end of the text still counts as being typed and gets no mark.
  static void Type(frmMain& w, const QString& text) {
    Post(w)->setFocus();
    QTest::keyClicks(Post(w), text);
  }

 private slots:
  void init() {
    // Applies to each test here, also to the one that runs without dictionaries.
    if (testing::SystemDictionary(QStringLiteral("en_US")).code.isEmpty()) QSKIP("hunspell-en-us is not installed");
  }

  void theExamplePostMarksTwoWordsAndTheMenuCorrectsThem() {
    MainFixture f;
    StoreChoice(f, QStringLiteral("en_US"));
    frmMain& w = f.Open();
    Type(w, QStringLiteral("Thiss post has a misstake [url=http://exmaple.org]link[/url]"));
    QCOMPARE(Marked(w), (QStringList{QStringLiteral("Thiss"), QStringLiteral("misstake")}));

    QMenu* menu = ContextMenuAt(w, 20);  // inside "misstake"
    QVERIFY(menu);
    const QStringList texts = Texts(menu);
    const int add = static_cast<int>(texts.indexOf(QStringLiteral("Add to dictionary")));
    // The position of "Add to dictionary" equals the number of corrections above it, so one to
    // five are accepted. A missing entry gives -1 and fails as well.
    QVERIFY2(add >= 1 && add <= 5, qPrintable(texts.join(u'|')));
    QCOMPARE(texts.first(), QStringLiteral("mistake"));
    // Behind the two spelling entries and a separator the usual Edit entries follow, beginning
    // with Undo.
    QCOMPARE(texts.mid(add, 4), (QStringList{QStringLiteral("Add to dictionary"), QStringLiteral("Ignore"),
                                             QStringLiteral("-"), QStringLiteral("Undo")}));
    QCOMPARE(texts.last(), QStringLiteral("Spelling"));
    // trigger() runs the entry without closing the popup, so the menu is closed by hand before the
    // test goes on.
    menu->actions().first()->trigger();
    menu->close();
    QCOMPARE(w.PostText(), QStringLiteral("Thiss post has a mistake [url=http://exmaple.org]link[/url]"));
    QCOMPARE(Marked(w), QStringList{QStringLiteral("Thiss")});
    QVERIFY(w.IsChanged());
    // One step of the history: Undo brings the word back whole.
    Item(w, "mnuEditUndo")->trigger();
    QCOMPARE(w.PostText(), QStringLiteral("Thiss post has a misstake [url=http://exmaple.org]link[/url]"));
    Item(w, "mnuEditRedo")->trigger();
    QCOMPARE(w.PostText(), QStringLiteral("Thiss post has a mistake [url=http://exmaple.org]link[/url]"));

    // A word spelt right gets the plain Edit menu.
    menu = ContextMenuAt(w, 8);  // "post"
    QVERIFY(menu);
    // Compares the menu objects: this is the window's own Edit menu and not a second one with
    // equal entries.
    QCOMPARE(menu, Menu(w, "mnuEdit"));
    QCOMPARE(Texts(menu).first(), QStringLiteral("Undo"));
    menu->close();
  }

  void addedWordsAndIgnoredWords() {
    MainFixture f;
    StoreChoice(f, QStringLiteral("en_US"));
    {
      frmMain& w = f.Open();
      // The full stop ends "Hollowbrook"; without it the last word would still be the one being
      // typed and stay unmarked.
      Type(w, QStringLiteral("Tessary and Hollowbrook."));
      QCOMPARE(Marked(w), (QStringList{QStringLiteral("Tessary"), QStringLiteral("Hollowbrook")}));
      QMenu* menu = ContextMenuAt(w, 2);
      QVERIFY(menu);
      Entry(menu, QStringLiteral("Add to dictionary"))->trigger();
      menu->close();
      // "Tessary and " is 12 characters long, so position 15 lies inside "Hollowbrook".
      menu = ContextMenuAt(w, 15);
      QVERIFY(menu);
      Entry(menu, QStringLiteral("Ignore"))->trigger();
      menu->close();
      QVERIFY(Marked(w).isEmpty());
      QCOMPARE(w.PostText(), QStringLiteral("Tessary and Hollowbrook."));
      // The exact bytes show both that the added word was written at once, before the window
      // closes, and that the ignored one was not.
      QCOMPARE(ReadBytes(f.Path(kPersonalWordsFile)), QByteArray("Tessary\n"));
      f.CloseQuietly();
    }
    // After a restart the added word stays accepted; the ignored one was
    // for that run only.
    frmMain& w = f.Open();
    Type(w, QStringLiteral("Tessary and Hollowbrook."));
    QCOMPARE(Marked(w), QStringList{QStringLiteral("Hollowbrook")});
  }

  void theChoiceOfDictionaryIsKept() {
    if (testing::SystemDictionary(QStringLiteral("fr")).code.isEmpty()) QSKIP("hunspell-fr is not installed");
    MainFixture f;
    // A dictionary in the user's own folder is offered beside the system's.
    WriteDictionary(f.Path(QStringLiteral("Dictionaries")), QStringLiteral("xx_Test"), "UTF-8", {"blorp"});
    StoreChoice(f, QStringLiteral("en_US"));
    {
      frmMain& w = f.Open();
      Type(w, QStringLiteral("la maison."));
      QCOMPARE(Marked(w), QStringList{QStringLiteral("maison")});
      // Sends the signal that Qt emits just before a menu opens, so the submenu is handled as if
      // opened, without a popup on screen.
      emit Menu(w, "mnuEditSpelling")->aboutToShow();
      const QStringList texts = Texts(Menu(w, "mnuEditSpelling"));
      QVERIFY(texts.contains(QStringLiteral("English (United States)")));
      QVERIFY(texts.contains(QStringLiteral("xx_Test")));
      QCOMPARE(texts.mid(texts.size() - 2), (QStringList{QStringLiteral("-"), QStringLiteral("None")}));
      QVERIFY(Entry(Menu(w, "mnuEditSpelling"), QStringLiteral("English (United States)"))->isChecked());
      Entry(Menu(w, "mnuEditSpelling"), QStringLiteral("French"))->trigger();
      // No key was pressed since the last check: the change of dictionary alone must have the post
      // checked again.
      QVERIFY(Marked(w).isEmpty());
      // Read before the window closes, so the choice has to be saved when it is made.
      QCOMPARE(StoredChoice(f), QStringLiteral("fr"));
      f.CloseQuietly();
    }
    {
      frmMain& w = f.Open();
      QCOMPARE(Spelling(w).Current(), QStringLiteral("fr"));
      QVERIFY(Entry(Menu(w, "mnuEditSpelling"), QStringLiteral("French"))->isChecked());
      Type(w, QStringLiteral("la maison, the house"));
      // Looks for "maison" alone, because the French dictionary may well mark the English words.
      QVERIFY(!Marked(w).contains(QStringLiteral("maison")));
      Entry(Menu(w, "mnuEditSpelling"), QStringLiteral("None"))->trigger();
      QVERIFY(Marked(w).isEmpty());
      // Switching spelling off is stored as a choice of its own, so the next start keeps it
      // although dictionaries are installed.
      QCOMPARE(StoredChoice(f), QStringLiteral("None"));
      f.CloseQuietly();
    }
    frmMain& w = f.Open();
    QCOMPARE(Spelling(w).Current(), QStringLiteral("None"));
    Type(w, QStringLiteral("misstake"));
    QVERIFY(Marked(w).isEmpty());
  }

  void aDictionaryThatCannotBeReadLeavesTheOneInUse() {
    MainFixture f;
    // The dictionary names an encoding that does not exist: it is offered in the menu, but loading
    // it fails.
    WriteDictionary(f.Path(QStringLiteral("Dictionaries")), QStringLiteral("zz_Bad"), "NO-SUCH-CODE", {"word"});
    StoreChoice(f, QStringLiteral("en_US"));
    frmMain& w = f.Open();
    emit Menu(w, "mnuEditSpelling")->aboutToShow();
    Entry(Menu(w, "mnuEditSpelling"), QStringLiteral("zz_Bad"))->trigger();
    QCOMPARE(Spelling(w).Current(), QStringLiteral("en_US"));
    QCOMPARE(StoredChoice(f), QStringLiteral("en_US"));
    // Triggering a checkable entry changes its tick before the dictionary is tried, so after the
    // failure the tick must be back on the one in use.
    QVERIFY(Entry(Menu(w, "mnuEditSpelling"), QStringLiteral("English (United States)"))->isChecked());
    QVERIFY(!Entry(Menu(w, "mnuEditSpelling"), QStringLiteral("zz_Bad"))->isChecked());
  }

  void withoutDictionariesNothingIsMarkedAndTheMenuSaysSo() {
    MainFixture f;
    // Has to come before Open(), so that the window starts with no folder to search.
    f.dictionary_folders.clear();
    frmMain& w = f.Open();
    Type(w, QStringLiteral("Thiss post has a misstake"));
    QVERIFY(Marked(w).isEmpty());
    QCOMPARE(Texts(Menu(w, "mnuEditSpelling")),
             (QStringList{QStringLiteral("No dictionaries installed"), QStringLiteral("-"), QStringLiteral("None")}));
    // The first entry is a notice and cannot be chosen, while "None" below it carries the tick.
    QVERIFY(!Menu(w, "mnuEditSpelling")->actions().first()->isEnabled());
    QVERIFY(Menu(w, "mnuEditSpelling")->actions().last()->isChecked());
    QMenu* menu = ContextMenuAt(w, 2);
    QVERIFY(menu);
    // With nothing to check against, even "Thiss" gets the plain Edit menu.
    QCOMPARE(menu, Menu(w, "mnuEdit"));
    menu->close();
  }

  void underliningALoadedDraftChangesNothing() {
    MainFixture f;
    StoreChoice(f, QStringLiteral("en_US"));
    WriteBytes(f.Path(QStringLiteral("Drafts/TessaryDefault.txt")), "Frist line\r\n[code]\r\nretrun;\r\n[/code]\r\n");
    frmMain& w = f.Open();
    Item(w, "mnuFileOpenDraft")->trigger();
    // "retrun" is misspelt too but stands inside the [code] block. Reading the marks here also
    // makes sure the underlining is in place before the next lines ask whether the post counts as
    // changed.
    QCOMPARE(Marked(w), QStringList{QStringLiteral("Frist")});
    QVERIFY(!w.IsChanged());
    QVERIFY(!Item(w, "mnuFileSaveDraft")->isEnabled());
  }
};

WINDOW_TEST_MAIN(TessarySpellWindow)
#include "spell_window_test.moc"
