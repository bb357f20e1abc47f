// The expression wizard: building expressions from descriptions (a table of
// cases checked against our own regular-expression engine), the special
// character test, the element editor, and the sheet driven page by page with
// real keys and clicks.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <vector>

#include "wizards/expr_wizard.h"
#include "report/message_sink.h"
#include "regex/regex_matcher.h"
#include "store/settings_store.h"
#include "gui_sandbox.h"
#include "message_sinks.h"
#include "window_test_main.h"

using Elements = std::vector<ExprElement>;
// Test data columns store their values by metatype, so this lets a row hold a whole list of
// elements.
Q_DECLARE_METATYPE(Elements)

namespace {

// The three helpers differ only in the place they give the element. The tables below pass kinds as
// plain numbers that match the entries of the kind box: 0 is "Don't know", 5 a phrase, and 7
// yields [0-9].
ExprElement B(int kind, const QString& text = {}, int occ = kOnceOnly) {
  return MakeElement(kExprBegin, kind, text, occ);
}
ExprElement F(int kind, const QString& text = {}, int occ = kOnceOnly) {
  return MakeElement(kExprFollowedBy, kind, text, occ);
}
ExprElement E(int kind, const QString& text = {}, int occ = kOnceOnly) {
  return MakeElement(kExprEnd, kind, text, occ);
}

// Chooses entry index of a combo box with the keyboard, as a user would.
void ChooseWithKeys(QComboBox* box, int index) {
  box->setFocus();
  // Home goes to entry 0, then each Down moves one entry, so index 5 takes five presses. The form
  // also sees every entry passed on the way, with whatever resets that brings.
  QTest::keyClick(box, Qt::Key_Home);
  for (int i = 0; i < index; ++i) QTest::keyClick(box, Qt::Key_Down);
  QCOMPARE(box->currentIndex(), index);
}

bool FinishShown(QWizard& wizard) {
  // On a page that can end the wizard, Finish takes the place of Next, so both are tested.
  // isVisible is true only once the wizard itself is shown.
  return wizard.button(QWizard::FinishButton)->isVisible() && !wizard.button(QWizard::NextButton)->isVisible();
}

// The point is in viewport coordinates, so mouse events must be sent to list->viewport() and not
// to the list. The row must exist, as topLevelItem returns null otherwise.
QPoint RowCenter(QTreeWidget* list, int row) { return list->visualItemRect(list->topLevelItem(row)).center(); }

}  // namespace

class ExprWizardTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(settingsDir_.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir_.path());
  }
  // Runs before each test and each data row. Without it, the "don't show" setting written by one
  // test would make the next sheet skip its introduction.
  void init() { settings::OpenSettings()->clear(); }

  void buildExpression_data() {
    QTest::addColumn<Elements>("elements");
    QTest::addColumn<bool>("escape");
    QTest::addColumn<QString>("expected");

    // Unknown elements at both ends add neither text nor anchors, and an unknown middle is an any
    // run with nothing around it, so the result is empty.
    QTest::newRow("all don't know") << Elements{B(0), F(0), E(0)} << true << "";
    QTest::newRow("digits then log") << Elements{B(7, {}, kOnceOrMany), E(5, "log")} << true << "^[0-9]+(log)$";
    // Between two known parts, "Don't know" becomes .* because anything may stand there; at the
    // beginning or the end it would vanish together with its anchor.
    QTest::newRow("a, anything, txt") << Elements{B(2, "a"), F(0), E(5, "txt")} << true << "^a.*(txt)$";
    QTest::newRow("phrase escaped") << Elements{B(0), F(5, "a.b"), E(0)} << true << "(a\\.b)";
    QTest::newRow("phrase left as typed") << Elements{B(0), F(5, "a.b"), E(0)} << false << "(a.b)";
    QTest::newRow("character keeps the first") << Elements{F(2, "xy")} << true << "x";
    // Kinds that need a text but have none contribute nothing, not even the ^ of the beginning.
    // Only the end element remains: any one character, then $.
    QTest::newRow("empty texts are skipped") << Elements{B(2), F(3), F(4), F(5), E(1)} << true << ".$";
    // A leading .* adds nothing to an unanchored search, so only the space and its + remain.
    QTest::newRow("leading any run dropped") << Elements{F(1, {}, kZeroOrMany), F(6, {}, kOnceOrMany)} << true << " +";
    // Both the explicit .* and the one from the unknown element are removed, so stripping has to
    // repeat: (a).*.* becomes (a).
    QTest::newRow("trailing any runs stripped") << Elements{F(5, "a"), F(1, {}, kZeroOrMany), F(0)} << true << "(a)";
    // The text ends in .* but its dot is escaped, so it means literal dots. Stripping it would
    // leave a lone backslash at the end.
    QTest::newRow("escaped dot before star kept") << Elements{F(5, "a"), F(2, ".", kZeroOrMany)} << true << "(a)\\.*";
    // Before stripping, the text is two backslashes and .* after them. The backslashes pair up, so
    // the dot is not escaped and the run goes; looking only at the character before the dot would
    // wrongly keep it.
    QTest::newRow("escaped backslash, then any run") << Elements{F(2, "\\"), F(0)} << true << "\\\\";
    // The final .+ stays, unlike a .* there, because it requires at least one more character.
    QTest::newRow("occurrence suffixes") << Elements{F(8, {}, kZeroOrOnce), F(7, {}, kZeroOrMany),
                                                     F(1, {}, kOnceOrMany)}
                                         << true << "[A-Za-z]?[0-9]*.+";
    // Inside brackets a ] is literal only in first place, so it is moved to the front.
    QTest::newRow("set with ] first") << Elements{F(3, "a]")} << true << "[]a]";
    // A ^ in first place would negate the set, so it is moved behind the other characters.
    QTest::newRow("set with leading ^") << Elements{F(3, "^a")} << true << "[a^]";
    // The - is literal in last place, so the moved ^ goes just before it. Put after it, as in
    // [a-^], it would turn the dash into a range.
    QTest::newRow("set ^ stays off a final -") << Elements{F(3, "^a-")} << true << "[a^-]";
    // With no other character to put first, the ^ cannot stand in a set, so it is written as an
    // escaped character without brackets.
    QTest::newRow("set of only ^") << Elements{F(3, "^")} << true << "\\^";
    QTest::newRow("except ]") << Elements{F(4, "]")} << true << "[^]]";
    QTest::newRow("except ^") << Elements{F(4, "^")} << true << "[^^]";
    // A dot is already literal inside brackets, and an added backslash would become a member of
    // the set.
    QTest::newRow("set without backslashes") << Elements{F(3, "a.b")} << true << "[a.b]";
    // Without escaping, the ^ keeps its place and its special meaning: the set now matches any
    // character except a.
    QTest::newRow("set left as typed") << Elements{F(3, "^a")} << false << "[^a]";
  }

  void buildExpression() {
    QFETCH(Elements, elements);
    QFETCH(bool, escape);
    QFETCH(QString, expected);
    const QString built = BuildExpression(elements, escape);
    QCOMPARE(built, expected);
    RegexMatcher matcher;
    // Comparing strings alone would not notice an expected value that our engine rejects. The
    // first row also requires the engine to accept an empty expression.
    QVERIFY2(matcher.SetExpression(built, true), qPrintable(built));
  }

  // An escaped set matches each character typed and nothing else.
  void escapedSetsMatchTheirCharacters_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("] and ^") << int(kKindAnyOf) << "]^";
    QTest::newRow("dot, caret, dash") << int(kKindAnyOf) << "^.-";
    QTest::newRow("except ] and ^") << int(kKindAnyExcept) << "]^";
  }
  void escapedSetsMatchTheirCharacters() {
    QFETCH(int, kind);
    QFETCH(QString, text);
    RegexMatcher matcher;
    // The anchors force the set to account for the whole one-character subject, so a match speaks
    // for that character alone.
    QVERIFY(matcher.SetExpression(QLatin1Char('^') + BuildExpression({F(kind, text)}, true) + QLatin1Char('$'), true));
    const bool inSet = kind == kKindAnyOf;
    for (const QChar c : text) QCOMPARE(matcher.Find(QString(c).toStdString(), nullptr, nullptr), inSet);
    // A backslash written into the set as an escape would become a member and match here. The
    // expected answer is reversed for the "except" kind, which must accept what was not typed.
    QCOMPARE(matcher.Find("\\", nullptr, nullptr), !inSet);
    QCOMPARE(matcher.Find("z", nullptr, nullptr), !inSet);
  }

  void hasSpecialCharacters_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("special");
    QTest::newRow("character dot") << int(kKindTheCharacter) << "." << true;
    QTest::newRow("character backslash") << int(kKindTheCharacter) << "\\" << true;
    QTest::newRow("character letter") << int(kKindTheCharacter) << "x" << false;
    QTest::newRow("phrase a.b") << int(kKindPhrase) << "a.b" << true;
    QTest::newRow("phrase with ]") << int(kKindPhrase) << "a]" << true;
    QTest::newRow("plain phrase") << int(kKindPhrase) << "readme" << false;
    // A ] in first place is literal anyway, so there is nothing to ask the user about; after
    // another character, as in "a]", it would close the set.
    QTest::newRow("set ] alone") << int(kKindAnyOf) << "]" << false;
    QTest::newRow("set leading ^") << int(kKindAnyOf) << "^a" << true;
    QTest::newRow("set ] after first") << int(kKindAnyOf) << "a]" << true;
    QTest::newRow("set with dot") << int(kKindAnyOf) << "a.b" << false;
    QTest::newRow("except is never tested") << int(kKindAnyExcept) << "]^." << false;
  }
  void hasSpecialCharacters() {
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(bool, special);
    RecordingPrompter sink;
    // The unknown elements around the tested one must not count as special themselves. The
    // prompter serves as the message sink and has to stay empty, so the test for special
    // characters is silent.
    QCOMPARE(HasSpecialCharacters({B(0), F(kind, text), E(0)}, sink), special);
    QVERIFY(sink.messages.isEmpty());
  }

  void elementEditor() {
    QWidget host;
    ExprElementEditor editor(&host, QStringLiteral("t"));
    host.show();
    // New: "Don't know", occurrence "Zero or many times" shown but disabled.
    QCOMPARE(editor.kindBox()->currentIndex(), 0);
    QCOMPARE(editor.occurrenceBox()->currentIndex(), 1);
    QVERIFY(!editor.occurrenceBox()->isEnabled());
    QVERIFY(!editor.textEdit()->isEnabled());

    ChooseWithKeys(editor.kindBox(), kKindPhrase);
    QVERIFY(editor.textEdit()->isEnabled());
    QVERIFY(editor.occurrenceBox()->isEnabled());
    QVERIFY(editor.occursLabel()->isEnabled());
    // Each kind brings its own default occurrence: a phrase is expected once, while the single
    // character below starts with zero or many.
    QCOMPARE(editor.occurrenceBox()->currentIndex(), int(kOnceOnly));
    QTest::keyClicks(editor.textEdit(), "txt");
    // The editor doesn't know its place in the expression; the caller passes it in, so the same
    // class can serve all three places.
    QCOMPARE(editor.element(kExprEnd), E(5, "txt", kOnceOnly));

    // Another kind clears the text and selects its own default.
    ChooseWithKeys(editor.kindBox(), kKindTheCharacter);
    QCOMPARE(editor.textEdit()->text(), QString());
    QCOMPARE(editor.occurrenceBox()->currentIndex(), int(kZeroOrMany));
    // One character: the last typed one stays.
    QTest::keyClicks(editor.textEdit(), "xy");
    // The y replaces the x, and the cursor ends behind it, ready for the next key. BuildExpression
    // does the opposite with a longer text and keeps its first character.
    QCOMPARE(editor.textEdit()->text(), QStringLiteral("y"));
    QCOMPARE(editor.textEdit()->cursorPosition(), 1);

    ChooseWithKeys(editor.kindBox(), kKindNumeric);
    QVERIFY(!editor.textEdit()->isEnabled());
    ChooseWithKeys(editor.kindBox(), kKindDontKnow);
    QVERIFY(!editor.occurrenceBox()->isEnabled());
    QVERIFY(!editor.occursLabel()->isEnabled());
    // Going back to "Don't know" leaves no occurrence selected, whereas a new editor shows entry 1
    // for the same kind.
    QCOMPARE(editor.occurrenceBox()->currentIndex(), -1);
  }

  void introPageAndItsSetting() {
    ExprWizardState state = MakeFileNameWizardState();
    {
      CExprWizSheet sheet(prompter_, nullptr, state);
      QCOMPARE(sheet.windowTitle(), QStringLiteral("Filename Expression Wizard"));
      sheet.show();
      QCOMPARE(sheet.currentId(), int(CExprWizSheet::kIntroPage));
      QCOMPARE(sheet.introPage()->findChild<QLabel*>("note")->text(), expr_wizard_text::FileNameNote());
      QVERIFY(!sheet.button(QWizard::FinishButton)->isVisible());
      QVERIFY(!sheet.button(QWizard::BackButton)->isVisible());
      auto* dontShow = sheet.introPage()->findChild<QCheckBox*>("dontShowIntro");
      QVERIFY(!dontShow->isChecked());
      // Clicks near the left edge, at mid-height, to hit the box itself; the widget can be wider
      // than its text, and a click in its centre could then miss.
      QTest::mouseClick(dontShow, Qt::LeftButton, {}, QPoint(5, dontShow->height() / 2));
      QVERIFY(dontShow->isChecked());
      // The setting is stored by the click itself, before the wizard is finished or closed.
      QCOMPARE(settings::OpenSettings()->value("Options/ExprWiz_DontShowIntro").toInt(), 1);
    }
    CExprWizSheet again(prompter_, nullptr, state);
    again.show();
    QCOMPARE(again.currentId(), int(CExprWizSheet::kMainPage));
  }

  void sheetPageByPage() {
    ExprWizardState state = MakeContainingTextWizardState();
    QVERIFY(!state.leaveSpecialChars);
    CExprWizSheet sheet(prompter_, nullptr, state);
    sheet.show();
    // The settings were cleared, so the sheet opens on the introduction and Next leads to the main
    // page.
    QTest::mouseClick(sheet.button(QWizard::NextButton), Qt::LeftButton);
    CExprWizMain* page = sheet.mainPage();
    QCOMPARE(sheet.currentPage(), page);
    // With nothing described yet there are no special characters, so the main page is the last
    // one.
    QVERIFY(FinishShown(sheet));

    ChooseWithKeys(page->beginEditor()->kindBox(), kKindNumeric);
    ChooseWithKeys(page->beginEditor()->occurrenceBox(), kOnceOrMany);
    ChooseWithKeys(page->endEditor()->kindBox(), kKindPhrase);
    QTest::keyClicks(page->endEditor()->textEdit(), "log");
    // The result follows each change without a button: digits once or many at the beginning give
    // ^[0-9]+ and the phrase at the end gives (log)$.
    QCOMPARE(page->result()->text(), QStringLiteral("^[0-9]+(log)$"));
    QVERIFY(FinishShown(sheet));

    // A phrase with a dot: escaped, and the special page follows.
    ChooseWithKeys(page->followedEditor()->kindBox(), kKindPhrase);
    QTest::keyClicks(page->followedEditor()->textEdit(), "a.b");
    QTest::mouseClick(page->addButton(), Qt::LeftButton);
    QCOMPARE(page->list()->topLevelItemCount(), 1);
    QCOMPARE(page->list()->topLevelItem(0)->text(0), QStringLiteral("The phrase"));
    QCOMPARE(page->list()->topLevelItem(0)->text(1), QStringLiteral("a.b"));
    QCOMPARE(page->list()->topLevelItem(0)->text(2), QStringLiteral("Once only"));
    QCOMPARE(page->followedEditor()->kindBox()->currentIndex(), 0);  // reset after adding
    QCOMPARE(page->result()->text(), QStringLiteral("^[0-9]+(a\\.b)(log)$"));
    // The dot in a.b makes the special character page necessary, so the main page is no longer the
    // last and Next comes back.
    QVERIFY(!FinishShown(sheet));
    QVERIFY(sheet.button(QWizard::NextButton)->isEnabled());

    QTest::mouseClick(sheet.button(QWizard::NextButton), Qt::LeftButton);
    QCOMPARE(sheet.currentPage(), sheet.specialPage());
    QVERIFY(sheet.specialPage()->escapeButton()->isChecked());
    QVERIFY(FinishShown(sheet));
    QTest::mouseClick(sheet.specialPage()->leaveButton(), Qt::LeftButton);
    QTest::mouseClick(sheet.button(QWizard::BackButton), Qt::LeftButton);
    // The choice made on the special page is already applied on going back: the same elements are
    // rebuilt with the dot left as typed.
    QCOMPARE(page->result()->text(), QStringLiteral("^[0-9]+(a.b)(log)$"));
    QTest::mouseClick(sheet.button(QWizard::NextButton), Qt::LeftButton);
    QVERIFY(sheet.specialPage()->leaveButton()->isChecked());
    QTest::mouseClick(sheet.button(QWizard::FinishButton), Qt::LeftButton);
    QCOMPARE(sheet.result(), int(QDialog::Accepted));

    const ExprWizardState& result = sheet.Result();
    QVERIFY(result.leaveSpecialChars);
    // One element for the beginning, one for the single list row and one for the end.
    QCOMPARE(result.elements.size(), std::size_t(3));
    QCOMPARE(result.Expression(), QStringLiteral("^[0-9]+(a.b)(log)$"));
    QVERIFY(!state.leaveSpecialChars);  // the caller's copy is untouched until it takes the result
    // "LeaveSpecialChars" is never written.
    QVERIFY(!settings::OpenSettings()->contains("Options/LeaveSpecialChars"));

    // A second run on the kept state shows the same description.
    CExprWizSheet second(prompter_, nullptr, result);
    second.show();
    QTest::mouseClick(second.button(QWizard::NextButton), Qt::LeftButton);
    QCOMPARE(second.mainPage()->list()->topLevelItemCount(), 1);
    QCOMPARE(second.mainPage()->beginEditor()->kindBox()->currentIndex(), int(kKindNumeric));
    QCOMPARE(second.mainPage()->endEditor()->textEdit()->text(), QStringLiteral("log"));
    // The kept state includes the choice to leave special characters, so the dot is still not
    // escaped.
    QCOMPARE(second.mainPage()->result()->text(), QStringLiteral("^[0-9]+(a.b)(log)$"));
  }

  void listAddModifyRemoveAndDrag() {
    ExprWizardState state = MakeFileNameWizardState();
    // The unknown ends add nothing to the expression, so each phrase in the result stands for one
    // list row and shows the row order directly.
    state.elements = {B(0), F(5, "one"), F(5, "two"), F(5, "three"), E(0)};
    settings::Write(settings::kExprWizDontShowIntro, true);
    CExprWizSheet sheet(prompter_, nullptr, state);
    sheet.show();
    // The row positions used for the clicks below need a window that has been laid out and shown.
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    CExprWizMain* page = sheet.mainPage();
    ExprElementList* list = page->list();
    QCOMPARE(page->result()->text(), QStringLiteral("(one)(two)(three)"));
    QVERIFY(!page->modifyButton()->isEnabled());
    QVERIFY(!page->removeButton()->isEnabled());

    // Selecting a row loads it into the "followed by" editor.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowCenter(list, 1));
    QVERIFY(page->modifyButton()->isEnabled());
    QCOMPARE(page->followedEditor()->textEdit()->text(), QStringLiteral("two"));
    // Selecting all makes the typed text replace "two" instead of being added to it.
    page->followedEditor()->textEdit()->selectAll();
    QTest::keyClicks(page->followedEditor()->textEdit(), "deux");
    QTest::mouseClick(page->modifyButton(), Qt::LeftButton);
    QCOMPARE(page->result()->text(), QStringLiteral("(one)(deux)(three)"));

    // Removing the last row selects the row now last.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowCenter(list, 2));
    QTest::mouseClick(page->removeButton(), Qt::LeftButton);
    QCOMPARE(list->topLevelItemCount(), 2);
    QVERIFY(list->topLevelItem(1)->isSelected());
    QCOMPARE(page->result()->text(), QStringLiteral("(one)(deux)"));

    // Dragging the first row below the rows moves it to the end.
    QWidget* viewport = list->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, RowCenter(list, 0));
    // The pointer moves in two steps, so the list sees it leave the pressed row before it reaches
    // the drop point.
    QTest::mouseMove(viewport, RowCenter(list, 0) + QPoint(0, 20));
    QTest::mouseMove(viewport, QPoint(10, viewport->height() - 5));
    // Two rows are left, so 2 means the place after the last one. It counts the rows before the
    // dragged one is taken out.
    QCOMPARE(list->dropRowAt(QPoint(10, viewport->height() - 5)), 2);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(10, viewport->height() - 5));
    QCOMPARE(page->result()->text(), QStringLiteral("(deux)(one)"));
    // A point over the header lands at the top row.
    QCOMPARE(list->dropRowAt(QPoint(10, -30)), 0);
  }

 private:
  QTemporaryDir settingsDir_;
  RecordingPrompter prompter_;
};

WINDOW_TEST_MAIN(ExprWizardTest)
#include "expr_wizard_test.moc"
