// The post wizard with real widgets: the clear prompt, form entry typed into
// frmNews, its layout rules, auto entry driven by its timer, cancelling it,
// and load errors.
#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include "find_control.h"
#include "frm_news.h"
#include "modal_dialog.h"
#include "post_wizard_controller.h"
#include "program_folder.h"
#include "stand_in_post_window.h"
#include "window_test_main.h"

using namespace tessary;
using tessary::testing::WhenModalOpens;

namespace {

// Runs the post wizard against a small post window that records prompts, captions, interface calls
// and errors. StartPostWizard takes the window and a flag: false opens frmNews as a modal form,
// true starts auto entry, where a timer collects the fields while frmNews stays hidden. Both ways
// read the tags and template files from the window's folder, so a test changes those files before
// it starts the wizard. Scripted answers must also be queued first, because the form blocks its
// caller and the timer takes answers as it ticks.
const char kTags[] =
    "# test fields\n"
    "%TITLE%|Title|False|False|1|0|0\n"
    "%URL%|Address|False|True|0|0|0\n"
    "%SITE%|Site|False|False|0|1|2\n"
    "%ROOT%|Root|False|False|0|2|2\n"
    "%BODY%|Text|True|False|2|0|0\n";
// The tokens stand in a different order from the tag lines, which shows that they are replaced by
// name and not by position. The comment line does not reach the post.
const char kTemplate[] = "# comment\n[b]%TITLE%[/b]\n[url=%ROOT%]%SITE%[/url] %URL%\n%BODY%\n";

}  // namespace

class PostWizardWindowTest : public QObject {
  Q_OBJECT

  // Auto entry's timer and its hidden window, found in the window by name.
  static QTimer* AutoTimer(StandInPostWindow& window) { return window.findChild<QTimer*>(QStringLiteral("tmrAuto")); }
  static frmNews* HiddenForm(StandInPostWindow& window) {
    return window.findChild<frmNews*>(QStringLiteral("frmNews"));
  }

 private slots:
  void init() {
    // A fresh folder for each test. Assigning the new one destroys the old QTemporaryDir, which
    // removes its files.
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // A tag line has seven parts. The third marks a multi-line field and the fourth an address.
    // The fifth decides auto entry: 0 skips the field, 1 waits for a copy, 2 asks. The last two
    // derive a value: 1 gives the site name and 2 the root address of the field whose number,
    // counted from 1, comes last. So %SITE% with 1|2 takes its name from %URL%.
    WriteFixture(ProgramPath(dir_->path(), kPostwizTagsFile), kTags);
    WriteFixture(ProgramPath(dir_->path(), kPostwizTemplateFile), kTemplate);
  }

  void filesDecideWhetherTheWizardIsOffered() {
    QVERIFY(PostWizardFilesExist(dir_->path()));
    // The wizard needs both files, so losing the template alone is enough to withdraw it.
    QVERIFY(QFile::remove(ProgramPath(dir_->path(), kPostwizTemplateFile)));
    QVERIFY(!PostWizardFilesExist(dir_->path()));
  }

  void formEntryFillsThePostByTyping() {
    StandInPostWindow window(dir_->path());
    window.show();
    window.Text().setPlainText(QStringLiteral("Existing"));
    window.Scripted().message_answers.enqueue(Prompts::Answer::No);
    WhenModalOpens([](QWidget* modal) {
      auto* news = qobject_cast<frmNews*>(modal);
      QVERIFY(news);
      QCOMPARE(news->windowTitle(), QStringLiteral("Post Wizard"));
      QCOMPARE(Fields(*news).size(), 5);
      QTest::keyClicks(Field(*news, 0), QStringLiteral("My title"));
      // Enter in a one-line field moves to the next field.
      QTest::keyClick(Field(*news, 0), Qt::Key_Return);
      QCOMPARE(QApplication::focusWidget(), Field(*news, 1));
      QTest::keyClicks(Field(*news, 1), QStringLiteral("www"));
      QCOMPARE(Field(*news, 1)->toPlainText(), QStringLiteral("http://www"));
      QCOMPARE(Field(*news, 1)->textCursor().position(), 10);
      QTest::keyClicks(Field(*news, 1), QStringLiteral(".example.com/page"));
      QCOMPARE(Field(*news, 2)->toPlainText(), QStringLiteral("Example"));
      QCOMPARE(Field(*news, 3)->toPlainText(), QStringLiteral("http://www.example.com"));
      // In the multi-line field Enter starts a new line.
      QTest::keyClicks(Field(*news, 4), QStringLiteral("one"));
      QTest::keyClick(Field(*news, 4), Qt::Key_Return);
      QTest::keyClicks(Field(*news, 4), QStringLiteral("two"));
      QCOMPARE(Field(*news, 4)->toPlainText(), QStringLiteral("one\ntwo"));
      QTest::mouseClick(Button(*news, "cmdOK"), Qt::LeftButton);
    });
    StartPostWizard(window, false);
    QCOMPARE(window.Scripted().asked.size(), 1);
    QCOMPARE(window.Scripted().asked[0].text, QStringLiteral("Clear the current post?"));
    QCOMPARE(window.Scripted().asked[0].title, QStringLiteral("New Post"));
    QCOMPARE(window.Scripted().asked[0].buttons, Prompts::Buttons::YesNoCancel);
    QCOMPARE(window.restores, 1);
    QVERIFY(window.errors.isEmpty());
    // "No" appends the generated post at the end of the existing one.
    QCOMPARE(window.Text().toPlainText(),
             QStringLiteral("Existing[b]My title[/b]\n[url=http://www.example.com]Example[/url] "
                            "http://www.example.com/page\none\ntwo"));
  }

  void enterInTheLastOneLineFieldMovesToCreate() {
    WriteFixture(ProgramPath(dir_->path(), kPostwizTagsFile),
                 "%A%|Alpha|False|False|0|0|0\n%B%|Beta|False|False|0|0|0\n");
    StandInPostWindow window(dir_->path());
    window.show();
    WhenModalOpens([](QWidget* modal) {
      auto* news = qobject_cast<frmNews*>(modal);
      QVERIFY(news);
      Field(*news, 1)->setFocus();
      QTest::keyClicks(Field(*news, 1), QStringLiteral("b"));
      QTest::keyClick(Field(*news, 1), Qt::Key_Return);
      QCOMPARE(QApplication::focusWidget(), Button(*news, "cmdOK"));
      QTest::keyClick(Button(*news, "cmdOK"), Qt::Key_Return);
    });
    StartPostWizard(window, false);
    QVERIFY2(window.Scripted().asked.isEmpty(), "an empty post is not questioned");
    QCOMPARE(window.Text().toPlainText(), QStringLiteral("[b]%TITLE%[/b]\n[url=%ROOT%]%SITE%[/url] %URL%\n%BODY%"));
  }

  void layoutFollowsTheRowRules() {
    StandInPostWindow window(dir_->path());
    WizardFiles files =
        LoadWizardFiles(ProgramPath(dir_->path(), kPostwizTagsFile), ProgramPath(dir_->path(), kPostwizTemplateFile));
    frmNews news(window, files);
    QCOMPARE(Field(news, 0)->height(), 21);
    QCOMPARE(Field(news, 4)->height(), 78);
    int widest = 0;
    for (int i = 0; i < Fields(news).size(); ++i) {
      widest = std::max(widest, FieldCaption(news, i)->width());
      QCOMPARE(FieldCaption(news, i)->text(), files.fields[static_cast<size_t>(i)].caption + QStringLiteral(":"));
      QCOMPARE(FieldCaption(news, i)->buddy(), Field(news, i));
      QCOMPARE(FieldCaption(news, i)->y(), Field(news, i)->y() + 2);
      if (i > 0) QCOMPARE(Field(news, i)->y(), Field(news, i - 1)->geometry().bottom() + 1 + 8);
    }
    for (int i = 0; i < Fields(news).size(); ++i) {
      QCOMPARE(Field(news, i)->x(), widest + 14);
      QCOMPARE(Field(news, i)->width(), news.width() - widest - 23);
      QCOMPARE(FieldCaption(news, i)->geometry().right() + 1, widest + 8);
    }
    QCOMPARE(Button(news, "cmdOK")->y(), Fields(news).last()->geometry().bottom() + 1 + 12);
    QCOMPARE(Button(news, "cmdCancel")->y(), Button(news, "cmdOK")->y());
    QVERIFY(Button(news, "cmdOK")->geometry().bottom() < news.height());
  }

  void cancelInTheClearPromptDoesNothing() {
    StandInPostWindow window(dir_->path());
    window.Text().setPlainText(QStringLiteral("keep"));
    // The clear prompt comes before auto entry starts, so Cancel leaves no timer running and no
    // controls locked.
    window.Scripted().message_answers.enqueue(Prompts::Answer::Cancel);
    StartPostWizard(window, true);
    QVERIFY(!window.IsAutoEntryRunning());
    QCOMPARE(window.Text().toPlainText(), QStringLiteral("keep"));
  }

  void autoEntryCollectsEachFieldOnItsTimer() {
    StandInPostWindow window(dir_->path());
    window.show();
    window.Text().setPlainText(QStringLiteral("old"));
    window.Scripted().message_answers.enqueue(Prompts::Answer::Yes);
    window.Scripted().clipboard = QStringLiteral("stale");
    StartPostWizard(window, true);
    PostWizardController& controller = PostWizardController::Of(window);
    QVERIFY(window.IsAutoEntryRunning());
    QVERIFY(AutoTimer(window)->isActive());
    QCOMPARE(AutoTimer(window)->interval(), 250);
    QCOMPARE(window.interface_calls, QStringList{QStringLiteral("0,1")});
    QVERIFY(!window.Text().isEnabled());
    QVERIFY2(window.Scripted().clipboard.isEmpty(), "the clipboard is cleared at the start");
    QVERIFY2(window.Text().toPlainText().isEmpty(), "Yes cleared the post");
    QVERIFY(!window.IsChanged());
    QVERIFY(HiddenForm(window) && !HiddenForm(window)->isVisible());

    QTRY_COMPARE(window.Caption(), QStringLiteral("Title (1/2) [Awaiting copy]"));
    QTest::qWait(600);
    QCOMPARE(controller.Sequence().CurrentField(), 0);

    window.Scripted().input_answers.enqueue(QStringLiteral("Body text"));
    window.Scripted().Copy(QStringLiteral("  Copied title  "));
    QTRY_VERIFY(!window.IsAutoEntryRunning());
    QVERIFY(window.captions.contains(QStringLiteral("Text (2/2) [Awaiting input]")));
    QCOMPARE(window.Caption(), window.AppCaption());
    QCOMPARE(window.interface_calls.last(), QStringLiteral("1,1"));
    QVERIFY(window.Text().isEnabled());
    QVERIFY(!AutoTimer(window)->isActive());
    const ScriptedPrompts::Asked& input = window.Scripted().asked.last();
    QCOMPARE(input.kind, QStringLiteral("input"));
    QCOMPARE(input.text, QStringLiteral("Text:"));
    QCOMPARE(input.title, QStringLiteral("Input Required"));
    QCOMPARE(window.Text().toPlainText(), QStringLiteral("[b]Copied title[/b]\n[url=][/url] \nBody text"));
    QVERIFY(window.errors.isEmpty());
  }

  void aTickWaitingForItsInputBoxIsNotEnteredAgain() {
    WriteFixture(ProgramPath(dir_->path(), kPostwizTagsFile), "%A%|Asked|False|False|2|0|0\n");
    WriteFixture(ProgramPath(dir_->path(), kPostwizTemplateFile), "<%A%>\n");
    StandInPostWindow window(dir_->path());
    // The input box stays open for 1000 ms, about four timer intervals. A tick entered again
    // meanwhile would open a second box.
    window.Scripted().input_open_ms = 1000;
    window.Scripted().input_answers.enqueue(QStringLiteral("answer"));
    StartPostWizard(window, true);
    QTRY_VERIFY_WITH_TIMEOUT(!window.IsAutoEntryRunning(), 5000);
    int inputs = 0;
    // Adds 1 for each input box, so prompts of another kind do not disturb the count.
    for (const ScriptedPrompts::Asked& asked : window.Scripted().asked) inputs += asked.kind == u"input";
    QCOMPARE(inputs, 1);
    QCOMPARE(window.Text().toPlainText(), QStringLiteral("<answer>"));
  }

  void autoButtonCancelsARunningAutoEntry() {
    StandInPostWindow window(dir_->path());
    StartPostWizard(window, true);
    QVERIFY(window.IsAutoEntryRunning());
    QPointer<frmNews> hidden = HiddenForm(window);
    QTRY_COMPARE(window.Caption(), QStringLiteral("Title (1/2) [Awaiting copy]"));
    StartPostWizard(window, true);
    QVERIFY(!window.IsAutoEntryRunning());
    QVERIFY(!AutoTimer(window)->isActive());
    QCOMPARE(window.Caption(), window.AppCaption());
    QCOMPARE(window.interface_calls.last(), QStringLiteral("1,1"));
    QVERIFY(window.Text().isEnabled());
    QTRY_VERIFY(hidden.isNull());
    QVERIFY(window.Text().toPlainText().isEmpty());
  }

  void closingTheMainWindowUnloadsAutoEntry() {
    StandInPostWindow window(dir_->path());
    StartPostWizard(window, true);
    QPointer<frmNews> hidden = HiddenForm(window);
    QVERIFY(hidden);
    window.RunCloseHandler();
    QVERIFY(!AutoTimer(window)->isActive());
    QTRY_VERIFY(hidden.isNull());
  }

  void loadErrorsAreReported_data() {
    QTest::addColumn<QByteArray>("tags");
    QTest::addColumn<bool>("remove_template");
    QTest::addColumn<QString>("error");
    // One part short of seven gives error 9, a word that is not True or False gives 13, and a file
    // that cannot be found gives 53.
    QTest::newRow("six parts") << QByteArray("%A%|A|False|False|0|0\n") << false << "News_Load 9";
    QTest::newRow("not a boolean") << QByteArray("%A%|A|Yes|False|0|0|0\n") << false << "News_Load 13";
    QTest::newRow("template removed") << QByteArray(kTags) << true << "News_Load 53";
  }

  void loadErrorsAreReported() {
    QFETCH(QByteArray, tags);
    QFETCH(bool, remove_template);
    QFETCH(QString, error);
    WriteFixture(ProgramPath(dir_->path(), kPostwizTagsFile), tags);
    if (remove_template) QVERIFY(QFile::remove(ProgramPath(dir_->path(), kPostwizTemplateFile)));
    StandInPostWindow window(dir_->path());
    StartPostWizard(window, false);
    // The form and auto entry load through the same checks, so both starts must report the same
    // error.
    StartPostWizard(window, true);
    QCOMPARE(window.errors, (QStringList{error, error}));
    QVERIFY(!window.IsAutoEntryRunning());
    // Loading comes before the interface is locked. A failed load therefore has nothing to
    // restore.
    QVERIFY(window.interface_calls.isEmpty());
  }

  void sourceThatIsNotANumberIsReportedWhileTyping() {
    WriteFixture(ProgramPath(dir_->path(), kPostwizTagsFile), "%A%|A|False|False|0|0|0\n%B%|B|False|False|0|1|one\n");
    StandInPostWindow window(dir_->path());
    frmNews news(window, LoadWizardFiles(ProgramPath(dir_->path(), kPostwizTagsFile),
                                         ProgramPath(dir_->path(), kPostwizTemplateFile)));
    QTest::keyClicks(Field(news, 0), QStringLiteral("x"));
    QCOMPARE(window.errors, QStringList{QStringLiteral("News.txtField 13")});
  }

 private:
  // Holds the program folder of the running test. init replaces it, so no test sees files changed
  // by another.
  std::unique_ptr<QTemporaryDir> dir_;
};

WINDOW_TEST_MAIN(PostWizardWindowTest)
#include "post_wizard_window_test.moc"
