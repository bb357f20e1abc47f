// The spelling underline in a real editor: typed text, scrolling, [code]
// blocks opened and closed above the lines on screen, and a change of the
// checker's words, all with real keys and the real American English
// dictionary.
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include "../spell_test_dictionaries.h"
#include "post_text_edit.h"
#include "spell_checker.h"
#include "spell_highlighter.h"
#include "window_test_main.h"

using namespace tessary;

// Types into a PostTextEdit that has a SpellHighlighter attached and reads the marks back from the
// text layout. init() builds a fresh editor and highlighter for each test, while the checker
// object is shared by all of them and is emptied again in cleanup(). After a change a test calls
// Settle() and only then Marked(), because Marked() reads what the layout holds and starts no
// check itself.
class TessarySpellHighlighter : public QObject {
  Q_OBJECT

  SpellChecker checker_;
  // Declared after checker_ and so destroyed before it; the highlighter is built on both, and
  // cleanup() keeps the same order.
  std::unique_ptr<PostTextEdit> edit_;
  // Never deleted by this class. After cleanup() it still holds the old address until init()
  // assigns the next one, so it is for use within a test.
  SpellHighlighter* highlighter_ = nullptr;

  // The underlined stretches of a line, as text.
  QStringList Marked(int line) const {
    // Lines count from 0 and the line must exist: an invalid block has no layout to read. The
    // marks are extra formats of the layout and not part of the document's own character formats.
    const QTextBlock block = edit_->document()->findBlockByNumber(line);
    QStringList marked;
    for (const QTextLayout::FormatRange& r : block.layout()->formats()) {
      if (r.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
        marked.append(block.text().mid(r.start, r.length));
    }
    return marked;
  }

  // Delivers pending events first, so that the highlighter knows of the latest edit or scroll,
  // then has the lines on screen checked at once, which spares the tests a timed wait.
  void Settle() {
    QCoreApplication::processEvents();
    highlighter_->CheckVisibleNow();
  }

 private slots:
  void init() {
    const SpellDictionary en = testing::SystemDictionary(QStringLiteral("en_US"));
    // A skip here leaves out the test function, but cleanup() still runs, with edit_ null.
    if (en.code.isEmpty()) QSKIP("hunspell-en-us is not installed");
    QVERIFY(checker_.Load(en));
    edit_ = std::make_unique<PostTextEdit>();
    edit_->resize(500, 300);
    highlighter_ = new SpellHighlighter(edit_.get(), checker_);
    edit_->show();
    QVERIFY(QTest::qWaitForWindowExposed(edit_.get()));
    edit_->setFocus();
  }

  void cleanup() {
    edit_.reset();
    checker_.Unload();
    // The checker outlives the test, so a word added in one test would otherwise count as correct
    // in the next.
    checker_.SetPersonalWords({});
  }

  void typingMarksTheMisspeltWordsWithARedWave() {
    QSignalSpy changes(edit_.get(), &QPlainTextEdit::textChanged);
    const QString text = QStringLiteral("Thiss post has a misstake [url=http://exmaple.org]link[/url]");
    QTest::keyClicks(edit_.get(), text);
    Settle();
    QCOMPARE(Marked(0), (QStringList{QStringLiteral("Thiss"), QStringLiteral("misstake")}));
    const QTextLayout::FormatRange first = edit_->document()->firstBlock().layout()->formats().first();
    QCOMPARE(first.format.underlineColor(), QColor(Qt::red));
    // Underlining is no edit: one change per key and nothing more.
    QCOMPARE(changes.count(), text.size());
    QCOMPARE(edit_->toPlainText(), text);
    // "Thiss post has a " is 17 characters long, so the word covers 17 to 24 and position 20 falls
    // on its fourth letter.
    const auto at = highlighter_->MisspeltAt(20);  // inside "misstake"
    QVERIFY(at.has_value());
    QCOMPARE(at->start, 17);
    QCOMPARE(at->length, 8);
    QVERIFY(!highlighter_->MisspeltAt(8).has_value());  // "post"

    // Fixing the word by keyboard takes its mark away.
    QTest::keyClick(edit_.get(), Qt::Key_Home);
    // Five steps from the line's start put the caret behind "Thiss"; Backspace then leaves "This".
    for (int i = 0; i < 5; ++i) QTest::keyClick(edit_.get(), Qt::Key_Right);
    QTest::keyClick(edit_.get(), Qt::Key_Backspace);
    Settle();
    QCOMPARE(Marked(0), QStringList{QStringLiteral("misstake")});
  }

  void theWordBeingTypedIsMarkedOnceItIsLeft() {
    QTest::keyClicks(edit_.get(), QStringLiteral("misstake"));
    Settle();
    QVERIFY(Marked(0).isEmpty());
    QTest::keyClicks(edit_.get(), QStringLiteral(" anothr"));
    Settle();
    QCOMPARE(Marked(0), QStringList{QStringLiteral("misstake")});
    // The caret now stands before the final "r", still inside the word. Moving it without typing
    // is enough to end the word's exemption.
    QTest::keyClick(edit_.get(), Qt::Key_Left);
    Settle();
    QCOMPARE(Marked(0), (QStringList{QStringLiteral("misstake"), QStringLiteral("anothr")}));
    QTest::keyClick(edit_.get(), Qt::Key_End);
    QTest::keyClicks(edit_.get(), QStringLiteral(" wrld"));
    Settle();
    // "wrld" is the word being typed, so the two earlier marks are all there is until the editor
    // loses the focus.
    QCOMPARE(Marked(0).size(), 2);
    edit_->clearFocus();
    Settle();
    QCOMPARE(Marked(0).last(), QStringLiteral("wrld"));
  }

  void aCodeBlockAboveTheScreenChangesTheLinesOnIt() {
    QTest::keyClicks(edit_.get(), QStringLiteral("Frist"));
    QTest::keyClick(edit_.get(), Qt::Key_Return);
    QTest::keyClicks(edit_.get(), QStringLiteral("Secnod line"));
    QTest::keyClick(edit_.get(), Qt::Key_Return);
    Settle();
    QCOMPARE(Marked(1), QStringList{QStringLiteral("Secnod")});
    QTest::keyClick(edit_.get(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(edit_.get(), QStringLiteral("[code]"));
    Settle();
    QVERIFY(Marked(0).isEmpty());
    QVERIFY(Marked(1).isEmpty());
    QTest::keyClick(edit_.get(), Qt::Key_End, Qt::ControlModifier);
    // The space at the end matters: without it "Thirdd" would still be the word being typed and
    // get no mark.
    QTest::keyClicks(edit_.get(), QStringLiteral("[/code] Thirdd "));
    Settle();
    QCOMPARE(Marked(2), QStringList{QStringLiteral("Thirdd")});
    // Taking the opening tag away brings the marks back.
    QTest::keyClick(edit_.get(), Qt::Key_Home, Qt::ControlModifier);
    // Six deletions remove exactly "[code]" and leave "Frist" whole.
    for (int i = 0; i < 6; ++i) QTest::keyClick(edit_.get(), Qt::Key_Delete);
    Settle();
    QCOMPARE(Marked(0), QStringList{QStringLiteral("Frist")});
    QCOMPARE(Marked(1), QStringList{QStringLiteral("Secnod")});
  }

  void onlyTheLinesOnScreenAreChecked() {
    QStringList lines;
    for (int i = 0; i < 5000; ++i) lines.append(QStringLiteral("Line %1 has a misstake").arg(i));
    edit_->setPlainText(lines.join(u'\n'));
    Settle();
    const qint64 at_top = highlighter_->LinesChecked();
    // The upper bound is far below 5000, which shows that the rest of the post was left alone; the
    // lower one shows that a screenful was really checked.
    QVERIFY2(at_top > 5 && at_top < 100, qPrintable(QString::number(at_top)));
    QCOMPARE(Marked(0), QStringList{QStringLiteral("misstake")});
    QVERIFY(Marked(2500).isEmpty());
    edit_->verticalScrollBar()->setValue(edit_->verticalScrollBar()->maximum());
    Settle();
    QCOMPARE(Marked(4999), QStringList{QStringLiteral("misstake")});
    QVERIFY(Marked(2500).isEmpty());
    // The count runs on over both positions. With 20 lines checked at the top the total must stay
    // below 50, so the jump to the end may not check the lines it passes.
    QVERIFY(highlighter_->LinesChecked() < 2 * at_top + 10);
  }

  void aVeryLongLineIsCheckedWhereItIsSeen() {
    const QString unit = QStringLiteral("good misstake ");  // 14 characters
    QString line;
    for (int i = 0; i < 20000; ++i) line += unit;
    edit_->setPlainText(line);
    Settle();
    const QList<QTextLayout::FormatRange> marks = edit_->document()->firstBlock().layout()->formats();
    QVERIFY(!marks.isEmpty());
    // "good " takes 5 characters, so the first mark starts at 5.
    QCOMPARE(marks.first().start, 5);
    // The line has 20000 * 14 = 280000 characters; marks beyond 100000 would mean that far more
    // than the visible part was checked.
    QVERIFY2(marks.last().start < 100000, qPrintable(QString::number(marks.last().start)));
    // Far from the part on screen a word is checked when asked about.
    const int far = 19000 * unit.size() + 7;
    // far is 19000 * 14 + 7 = 266007. The unit there begins at 266000 and its "misstake" at
    // 266005, hence far - 2.
    const auto at = highlighter_->MisspeltAt(far);
    QVERIFY(at.has_value());
    QCOMPARE(at->start, far - 2);
    QCOMPARE(at->length, 8);
  }

  void newWordsTakeEffectOnRehighlight() {
    QTest::keyClicks(edit_.get(), QStringLiteral("Tessary is grate"));
    Settle();
    QCOMPARE(Marked(0), QStringList{QStringLiteral("Tessary")});
    checker_.AddPersonalWord(QStringLiteral("Tessary"));
    // The post did not change when the word was added, so the line has to be checked anew on
    // request for its old mark to go.
    highlighter_->Rehighlight();
    Settle();
    QVERIFY(Marked(0).isEmpty());
    checker_.Unload();
    QTest::keyClicks(edit_.get(), QStringLiteral(" misstake"));
    Settle();
    QVERIFY(Marked(0).isEmpty());
  }
};

WINDOW_TEST_MAIN(TessarySpellHighlighter)
#include "spell_highlighter_test.moc"
