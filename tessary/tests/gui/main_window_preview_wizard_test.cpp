// Preview and post wizard driven from the real main window: its buttons, the
// captions and enabled controls they switch, and the post they produce.
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFileInfo>
#include <QMenu>
#include <QTimer>

#include <functional>

#include "frm_news.h"
#include "gui_fixture.h"
#include "modal_dialog.h"
#include "post_wizard_controller.h"
#include "preview_controller.h"
#include "program_folder.h"
#include "window_test_main.h"

using namespace tessary;
using namespace tessary::testing;

// Drives the preview and the post wizard through the buttons of a real main window and checks
// captions, enabled controls and the text that ends up in the post. The preview tests set the
// post, click Preview and wait for rendering to finish before they look at the page or the
// reported error. The wizard tests fill the form dialog, or feed copies one at a time to the auto
// entry, whose timer picks them up. Two tests use the real clipboard instead of the scripted one,
// because they depend on how its changes are counted.
class MainWindowPreviewWizardTest : public QObject {
  Q_OBJECT

 private slots:
  void previewShowsInsideTheWindowAndReturns() {
    MainFixture f;
    frmMain& w = f.Open();
    w.SetPostText(QStringLiteral("[B]bold[/B] and [color=red]red[/color]\r\nsecond line"));
    QVERIFY(Button(w, "cmdPreview")->isEnabled());
    QTest::mouseClick(Button(w, "cmdPreview"), Qt::LeftButton);
    // The page is rendered and loaded while the event loop runs, so both waits must be over before
    // the browser's text and the written page are checked.
    QTRY_VERIFY(!IsPreviewRendering(w));
    QTRY_VERIFY(!Browser(w)->IsLoading());
    QVERIFY(f.prompts.asked.isEmpty());
    QCOMPARE(Button(w, "cmdPreview")->text(), QStringLiteral("Edit Post"));
    QCOMPARE(Label(w, "lblHeaders1")->text(), QStringLiteral("Post Preview"));
    QVERIFY(Browser(w)->isVisible());
    QVERIFY(!Post(w)->isVisible());
    QVERIFY(!Button(w, "cmdBold")->isEnabled());
    QVERIFY(!List(w, "cmbFont")->isEnabled());
    QVERIFY(!Menu(w, "mnuFile")->menuAction()->isEnabled());
    // Copy stays available during the preview, although the tag buttons, the lists and the File
    // menu are switched off.
    QVERIFY(Button(w, "cmdCopy")->isEnabled());
    QVERIFY(Browser(w)->toPlainText().contains(QStringLiteral("bold and red")));
    const QByteArray page = ReadBytes(f.Path(QStringLiteral("preview.html")));
    // The upper-case [B] comes out as a lower-case b element, and the CR LF as one br element.
    QVERIFY(page.contains("<b>bold</b> and <span style='color:red'>red</span><br />second line"));

    QTest::mouseClick(Button(w, "cmdPreview"), Qt::LeftButton);
    QCOMPARE(Button(w, "cmdPreview")->text(), QStringLiteral("Preview Post"));
    QCOMPARE(Label(w, "lblHeaders1")->text(), QStringLiteral("Post Editor"));
    QVERIFY(Post(w)->isVisible());
    QVERIFY(!Browser(w)->isVisible());
    QVERIFY(Button(w, "cmdBold")->isEnabled());
    // The post comes back with its upper-case tags and its line break, so rendering worked without
    // rewriting the text.
    QCOMPARE(w.PostText(), QStringLiteral("[B]bold[/B] and [color=red]red[/color]\r\nsecond line"));
  }

  void minimisingDuringThePreviewReturnsToTheEditor() {
    MainFixture f;
    frmMain& w = f.Open();
    w.SetPostText(QStringLiteral("[i]x[/i]"));
    QTest::mouseClick(Button(w, "cmdPreview"), Qt::LeftButton);
    // The preview must be up before the window is minimised; otherwise the next wait would pass at
    // once without testing the return to the editor.
    QTRY_VERIFY(w.IsPreviewShowing());
    w.setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY(!w.IsPreviewShowing());
    QCOMPARE(Button(w, "cmdPreview")->text(), QStringLiteral("Preview Post"));
    QVERIFY(Button(w, "cmdBold")->isEnabled());
  }

  void previewErrorIsReportedAndLogged() {
    MainFixture f;
    frmMain& w = f.Open();
    // The size is a word where a number is expected, which makes the rendering fail with error 13.
    w.SetPostText(QStringLiteral("[size=huge]x[/size]"));
    QTest::mouseClick(Button(w, "cmdPreview"), Qt::LeftButton);
    QTRY_VERIFY(!IsPreviewRendering(w));
    // After a failed rendering the window stays in the editor, and the failure is told once in a
    // prompt and once more in the log.
    QVERIFY(!w.IsPreviewShowing());
    QCOMPARE(f.prompts.asked.size(), 1);
    QVERIFY(f.prompts.asked[0].title.endsWith(QStringLiteral("Error 13 in Main.Preview")));
    QVERIFY(ReadBytes(f.Path(QStringLiteral("ErrorLog.txt"))).contains("Error 13 in Main.Preview - Type mismatch"));
  }

  void formWizardFillsThePost() {
    MainFixture f;
    frmMain& w = f.Open();
    QVERIFY(Button(w, "cmdNewsManual")->isVisible());
    QVERIFY(Button(w, "cmdNewsAuto")->isVisible());
    // The dialog is modal and holds up the click on cmdNewsManual until it closes, so the code
    // that fills it in has to be registered before that click.
    WhenModalOpens([](QDialog* modal) {
      auto* news = qobject_cast<frmNews*>(modal);
      QVERIFY(news);
      QTest::keyClicks(Field(*news, 0), QStringLiteral("A fine site"));
      QTest::keyClicks(Field(*news, 1), QStringLiteral("www"));
      QTest::keyClicks(Field(*news, 1), QStringLiteral(".example.com/article"));
      QTest::mouseClick(Button(*news, "cmdOK"), Qt::LeftButton);
    });
    QTest::mouseClick(Button(w, "cmdNewsManual"), Qt::LeftButton);
    const QString post = w.PostText();
    QVERIFY2(post.contains(QStringLiteral("[b]A fine site[/b]")), qPrintable(post));
    QVERIFY2(post.contains(QStringLiteral("[url=http://www.example.com]Example[/url]")), qPrintable(post));
    // The insertion is an edit like any other.
    QVERIFY(w.IsChanged());
    QVERIFY(Item(w, "mnuFileSaveDraft")->isEnabled());
  }

  void autoEntryRunsFromTheAutoButtonAndCancels() {
    MainFixture f;
    frmMain& w = f.Open();
    // The button that starts the auto entry becomes its Cancel button, so it has to stay enabled
    // while Preview, Copy and the editor are off.
    QTest::mouseClick(Button(w, "cmdNewsAuto"), Qt::LeftButton);
    QCOMPARE(Button(w, "cmdNewsAuto")->text(), QStringLiteral("Cancel"));
    QCOMPARE(Item(w, "mnuFileNewsAuto")->text(), QStringLiteral("Cancel Auto Entry"));
    QVERIFY(Button(w, "cmdNewsAuto")->isEnabled());
    QVERIFY(!Button(w, "cmdPreview")->isEnabled());
    QVERIFY(!Button(w, "cmdCopy")->isEnabled());
    QVERIFY(!Post(w)->isEnabled());
    QTRY_COMPARE(w.windowTitle(), QStringLiteral("Title (1/5) [Awaiting copy]"));

    QTest::mouseClick(Button(w, "cmdNewsAuto"), Qt::LeftButton);
    QCOMPARE(Button(w, "cmdNewsAuto")->text(), QStringLiteral("Auto"));
    QCOMPARE(Item(w, "mnuFileNewsAuto")->text(), QStringLiteral("Auto Entry"));
    QCOMPARE(w.windowTitle(), w.AppCaption());
    QVERIFY(Post(w)->isEnabled());
    QVERIFY(Button(w, "cmdBold")->isEnabled());
    // With the timer stopped, a later copy can't be taken into a sequence that was cancelled.
    QVERIFY(!Find<QTimer>(w, "tmrAuto")->isActive());
    QVERIFY(w.PostText().isEmpty());
  }

  void autoEntryCompletesAndInsertsThePost() {
    MainFixture f;
    frmMain& w = f.Open();
    QTest::mouseClick(Button(w, "cmdNewsAuto"), Qt::LeftButton);
    // Each copy waits until the timer took it (and cleared the clipboard),
    // so every copy lands on its own field.
    const QStringList copies = {QStringLiteral("Title here"), QStringLiteral("http://forum.example.org/t/1"),
                                QStringLiteral("http://forum.example.org/p.png"), QStringLiteral("Line one")};
    // The title counts five fields but there are four copies: the rating comes from an input
    // prompt. Its answer is queued before the first copy, so that it is waiting whenever the
    // prompt opens.
    f.prompts.input_answers.enqueue(QStringLiteral("9"));
    for (const QString& copy : copies) {
      f.prompts.Copy(copy);
      QTRY_VERIFY2(f.prompts.clipboard.isEmpty(), qPrintable(copy));
    }
    QTRY_VERIFY(!w.IsAutoEntryRunning());
    QCOMPARE(Button(w, "cmdNewsAuto")->text(), QStringLiteral("Auto"));
    QCOMPARE(w.windowTitle(), w.AppCaption());
    QVERIFY(Post(w)->isEnabled());
    QVERIFY(Button(w, "cmdPreview")->isEnabled());
    const QString post = w.PostText();
    QVERIFY2(post.startsWith(QStringLiteral("[size=7][b]Title here[/b][/size]")), qPrintable(post));
    // The path /t/1 is dropped and the first part of the host, forum, becomes the link text Forum.
    QVERIFY2(post.contains(QStringLiteral("[url=http://forum.example.org]Forum[/url]")), qPrintable(post));
    QVERIFY2(post.contains(QStringLiteral("[b]Rating:[/b] 9/10")), qPrintable(post));
    QVERIFY(w.IsChanged());
  }

  void theClipboardCountsCopiesButNotItsOwnClear() {
    QtPrompts prompts;
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard is shared with the whole program, so the test compares with the count at its
    // start instead of expecting a fixed number.
    const quint64 before = prompts.ClipboardChanges();
    clipboard->setText(QStringLiteral("copied elsewhere"));
    QCOMPARE(prompts.ClipboardChanges(), before + 1);
    prompts.ClearClipboard();
    // The count stays at one more than before: if the clear were counted too, the auto entry would
    // mistake it for a new copy.
    QCOMPARE(prompts.ClipboardChanges(), before + 1);
    QVERIFY(clipboard->text().isEmpty());
  }

  void autoEntryTakesEachRealCopyOnceWhenClearingFails() {
    // The desktop refuses every clear, as X11 does when this program cannot
    // take the selection over: the copied text stays on the clipboard.
    class RefusedClear : public QtPrompts {
     public:
      void ClearClipboard() override {}
    };
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Config"));
    // Two fields joined by a plus sign show which copy went where: one+two is right, while a copy
    // taken twice would give one+one.
    WriteBytes(dir.filePath(QStringLiteral("Config/Postwiz_Tags.txt")),
               "{a}|First|False|False|1|0|0\n{b}|Second|False|False|1|0|0\n");
    WriteBytes(dir.filePath(QStringLiteral("Config/Postwiz_Template.txt")), "{a}+{b}\n");
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("copied before"));
    RefusedClear prompts;
    FakeTray tray;
    // The window is declared after the folder, the prompts and the tray it is given, so it is
    // destroyed before them.
    frmMain w(dir.path(), prompts, tray, SystemDictionaryFolders());
    QVERIFY(w.Load());
    w.show();
    PostWizardController& wizard = PostWizardController::Of(w);
    QTest::mouseClick(Button(w, "cmdNewsAuto"), Qt::LeftButton);
    QVERIFY(w.IsAutoEntryRunning());
    // A few ticks of the 250 ms timer.
    auto ticks = [] { QTest::qWait(800); };
    ticks();
    QCOMPARE(wizard.Sequence().CurrentField(), 0);  // a copy from before the start is not taken

    clipboard->setText(QStringLiteral("one"));
    QTRY_COMPARE(wizard.Sequence().CurrentField(), 1);
    // The text "one" is still on the clipboard during these ticks, and must not be taken again for
    // the second field.
    ticks();
    QCOMPARE(wizard.Sequence().CurrentField(), 1);
    QCOMPARE(clipboard->text(), QStringLiteral("one"));  // the clear failed
    QCOMPARE(w.windowTitle(), QStringLiteral("Second (2/2) [Awaiting copy]"));

    clipboard->setText(QStringLiteral("two"));
    QTRY_VERIFY(!w.IsAutoEntryRunning());
    QCOMPARE(w.PostText(), QStringLiteral("one+two"));
    // These prompts are real ones without scripted answers, so the change mark is removed before
    // the window goes away, leaving nothing to ask about.
    w.ClearChanged();
  }
};

// The class has Q_OBJECT inside a .cpp file, so the generated .moc has to be included here, after
// the class.
WINDOW_TEST_MAIN(MainWindowPreviewWizardTest)
#include "main_window_preview_wizard_test.moc"
