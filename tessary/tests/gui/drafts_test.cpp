// Drafts, import and export, autosave, closing, the tray, the preferences
// dialog and the About box, with real files and the prompts answered by the
// test.
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "frm_about.h"
#include "frm_prefs.h"
#include "gui_fixture.h"
#include "settings_store.h"
#include "window_test_main.h"

using namespace tessary;
using namespace tessary::testing;

// Each window test builds its own MainFixture, so files and settings do not leak from one test to
// the next. Preference files are written before Open(), because the window takes its settings at
// start. Answers must be queued in the prompts before the action that asks, since the action runs
// straight through its questions; what was asked is then read back from the asked list. Menu
// items, labels and timers are found by object name, so renaming one in the window breaks these
// tests.
class TessaryDrafts : public QObject {
  Q_OBJECT

 private slots:
  // Follows one draft through load, edit and save. Empty lines before the first text and the final
  // break are dropped on load, while the empty line in the middle stays. Loading counts as no
  // change, so Save Draft stays disabled until a key is typed.
  void loadDropsLeadingEmptyLinesAndSaveEndsWithOneBreak() {
    MainFixture f;
    WriteBytes(f.Path(QStringLiteral("Drafts/TessaryDefault.txt")), "\r\n\r\nfirst\r\n\r\nlast\r\n");
    frmMain& w = f.Open();
    Item(w, "mnuFileOpenDraft")->trigger();
    QCOMPARE(w.PostText(), QStringLiteral("first\r\n\r\nlast"));
    QVERIFY(!w.IsChanged());
    QVERIFY(!Item(w, "mnuFileSaveDraft")->isEnabled());
    // The caret sits at the start after a load, which is why the typed x ends up before "first" in
    // the saved file.
    QCOMPARE(Caret(w), 0);
    QTest::keyClicks(Post(w), QStringLiteral("x"));
    QVERIFY(w.IsChanged());
    Item(w, "mnuFileSaveDraft")->trigger();
    // The post holds CR LF breaks in memory, but the file gets plain LF and one closing break.
    QCOMPARE(ReadBytes(f.Path(QStringLiteral("Drafts/TessaryDefault.txt"))), QByteArray("xfirst\n\nlast\n"));
    QVERIFY(!w.IsChanged());
    // Typing the x had armed the autosave timer; a save by hand has to stop it, as there is
    // nothing left to save.
    QVERIFY(!Find<QTimer>(w, "tmrDraftAutoSave")->isActive());
  }

  void fileMessages() {
    MainFixture f;
    frmMain& w = f.Open();
    // The fixture's folder holds no draft yet, so opening it gives the first message.
    Item(w, "mnuFileOpenDraft")->trigger();
    // Save Draft is disabled at start; enabled, it still refuses an empty post.
    QVERIFY(!Item(w, "mnuFileSaveDraft")->isEnabled());
    Item(w, "mnuFileSaveDraft")->setEnabled(true);
    Item(w, "mnuFileSaveDraft")->trigger();
    QCOMPARE(f.prompts.MessageTexts(),
             (QStringList{QStringLiteral("File not found."), QStringLiteral("Nothing to save.")}));
    QCOMPARE(f.prompts.asked[0].title, QStringLiteral("File load error"));
    QCOMPARE(f.prompts.asked[1].title, QStringLiteral("File save error"));
    QCOMPARE(f.prompts.asked[1].icon, Prompts::Icon::Exclamation);
  }

  void exportAppendsTxt_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("no extension") << QStringLiteral("post") << QStringLiteral("post.txt");
    // The extension is compared with case: "post.TXT" does not count as ending in ".txt" and gets
    // a second one, while "post.txt" is left alone.
    QTest::newRow("capitals") << QStringLiteral("post.TXT") << QStringLiteral("post.TXT.txt");
    QTest::newRow("txt") << QStringLiteral("post.txt") << QStringLiteral("post.txt");
  }

  void exportAppendsTxt() {
    QFETCH(QString, typed);
    QFETCH(QString, written);
    MainFixture f;
    frmMain& w = f.Open();
    w.SetPostText(QStringLiteral("hello"));
    f.prompts.file_answers.enqueue(f.Path(typed));
    Item(w, "mnuFileExport")->trigger();
    // The last prompt still being the file dialog also shows that a successful export raises no
    // message after it. The dialog's filter is recorded as its text.
    QCOMPARE(f.prompts.asked.last().title, QStringLiteral("Export"));
    QCOMPARE(f.prompts.asked.last().text, QStringLiteral("Plain Text (*.txt)"));
    QCOMPARE(ReadBytes(f.Path(written)), QByteArray("hello\n"));
  }

  void importLoadsWindows1252Text() {
    MainFixture f;
    // The single byte E9 followed by a line break is not valid UTF-8. Read as Windows-1252 it is
    // the letter U+00E9, which the post must hold.
    WriteBytes(f.Path(QStringLiteral("old.txt")), "caf\xe9\r\n");
    frmMain& w = f.Open();
    f.prompts.file_answers.enqueue(f.Path(QStringLiteral("old.txt")));
    Item(w, "mnuFileImport")->trigger();
    QCOMPARE(f.prompts.asked.last().title, QStringLiteral("Import"));
    // The dialog starts in the Drafts folder, although the file picked here lies one level above
    // it.
    QCOMPARE(f.prompts.asked.last().preset, f.Path(QStringLiteral("Drafts")));
    QCOMPARE(w.PostText(), QStringLiteral("caf\u00e9"));
  }

  void unwritableFileIsReported() {
    MainFixture f;
    frmMain& w = f.Open();
    w.SetPostText(QStringLiteral("keep me"));
    // The parent folders do not exist and the export does not create them, so writing fails with
    // error 76. The failure ends in an error report that names the menu action, not in a lost
    // post.
    f.prompts.file_answers.enqueue(f.Path(QStringLiteral("no/such/folder/out.txt")));
    Item(w, "mnuFileExport")->trigger();
    QVERIFY(f.prompts.asked.last().title.endsWith(QStringLiteral("Error 76 in Main.mnuFileExport")));
    QCOMPARE(w.PostText(), QStringLiteral("keep me"));
    // The post must still count as changed after a failed export, or closing the window would drop
    // it without a question.
    QVERIFY(w.IsChanged());
  }

  // Yes saves the draft and clears the post, No clears it without saving, and Cancel leaves both
  // the post and the disk as they were.
  void newAsksWhenChanged_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("draft_written");
    QTest::newRow("yes") << int(Prompts::Answer::Yes) << QString() << true;
    QTest::newRow("no") << int(Prompts::Answer::No) << QString() << false;
    QTest::newRow("cancel") << int(Prompts::Answer::Cancel) << QStringLiteral("post") << false;
  }

  void newAsksWhenChanged() {
    QFETCH(int, answer);
    QFETCH(QString, text);
    QFETCH(bool, draft_written);
    MainFixture f;
    frmMain& w = f.Open();
    w.SetPostText(QStringLiteral("post"));
    // The answer travels through the data table as an int and is cast back to the enum here.
    f.prompts.message_answers.enqueue(static_cast<Prompts::Answer>(answer));
    Item(w, "mnuFileNew")->trigger();
    QCOMPARE(f.prompts.asked.last().text, QStringLiteral("Save changes to the current file?"));
    QCOMPARE(f.prompts.asked.last().title, QStringLiteral("Start New File"));
    QCOMPARE(f.prompts.asked.last().buttons, Prompts::Buttons::YesNoCancel);
    QCOMPARE(w.PostText(), text);
    QCOMPARE(QFileInfo::exists(f.Path(QStringLiteral("Drafts/TessaryDefault.txt"))), draft_written);
  }

  // Yes has the opposite effect here to the question New asks: it gives up the current text
  // instead of saving it. No therefore has to keep "mine", and the draft replaces it after Yes.
  void openDraftAsksWhenChanged() {
    MainFixture f;
    WriteBytes(f.Path(QStringLiteral("Drafts/TessaryDefault.txt")), "draft\n");
    frmMain& w = f.Open();
    w.SetPostText(QStringLiteral("mine"));
    f.prompts.message_answers.enqueue(Prompts::Answer::No);
    Item(w, "mnuFileOpenDraft")->trigger();
    QCOMPARE(f.prompts.asked.last().text, QStringLiteral("Lose unsaved changes to current file?"));
    QCOMPARE(f.prompts.asked.last().title, QStringLiteral("Open Draft"));
    QCOMPARE(w.PostText(), QStringLiteral("mine"));
    f.prompts.message_answers.enqueue(Prompts::Answer::Yes);
    Item(w, "mnuFileOpenDraft")->trigger();
    QCOMPARE(w.PostText(), QStringLiteral("draft"));
  }

  void autosaveFiresAfterTheFirstUnsavedEdit() {
    MainFixture f;
    frmMain& w = f.Open();
    // The interval is shortened before the first key press, because that edit starts the timer.
    // Waiting for the normal interval would outlast the time limit below.
    Find<QTimer>(w, "tmrDraftAutoSave")->setInterval(200);
    QVERIFY(!Label(w, "lblDraftAutoSave")->isVisible());
    QTest::keyClicks(Post(w), QStringLiteral("ab"));
    QVERIFY(Find<QTimer>(w, "tmrDraftAutoSave")->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(Label(w, "lblDraftAutoSave")->isVisible(), 5000);
    QVERIFY(Label(w, "lblDraftAutoSave")->text().startsWith(QStringLiteral("Draft autosaved at ")));
    // The time itself is unknown to the test, so the length is compared: hours and minutes must
    // have two digits each.
    QCOMPARE(Label(w, "lblDraftAutoSave")->text().size(), QStringLiteral("Draft autosaved at 00:00").size());
    QCOMPARE(ReadBytes(f.Path(QStringLiteral("Drafts/TessaryDefault.txt"))), QByteArray("ab\n"));
    // An autosave counts as a save: it clears the changed state and stops the timer. The next
    // edit, the C typed below, has to arm it again.
    QVERIFY(!w.IsChanged());
    QVERIFY(!Find<QTimer>(w, "tmrDraftAutoSave")->isActive());
    // Emptying the text switches it off.
    QTest::keyClick(Post(w), Qt::Key_C);
    QVERIFY(Find<QTimer>(w, "tmrDraftAutoSave")->isActive());
    Item(w, "mnuEditClearAll")->trigger();
    QVERIFY(!Find<QTimer>(w, "tmrDraftAutoSave")->isActive());
  }

  // The same typing as in the test before would start the timer with the default settings; the
  // stored 0 must prevent that.
  void autosaveOffLeavesTheTimerOff() {
    MainFixture f;
    WriteBytes(f.Path(QStringLiteral("Config/Preferences.txt")), "[Preferences]\nDraftAutosave=0\n");
    frmMain& w = f.Open();
    QTest::keyClicks(Post(w), QStringLiteral("ab"));
    QVERIFY(!Find<QTimer>(w, "tmrDraftAutoSave")->isActive());
  }

  // Closes the window twice: Cancel must keep it open and write no draft, Yes must save the draft,
  // remove the preview file and store the window size.
  void closingPrompts() {
    MainFixture f;
    frmMain& w = f.Open();
    WriteBytes(f.Path(QStringLiteral("preview.html")), "<p>old</p>");
    w.SetPostText(QStringLiteral("unsaved"));
    f.prompts.message_answers.enqueue(Prompts::Answer::Cancel);
    // close() returns false when the window refuses the close event, which is how a cancelled
    // question shows here.
    QVERIFY(!w.close());
    QCOMPARE(f.prompts.asked.last().text,
             QStringLiteral("Current post hasn't been copied or saved. Save before exiting?"));
    QCOMPARE(f.prompts.asked.last().title, QStringLiteral("Save Draft?"));
    QVERIFY(w.isVisible());
    QVERIFY(!QFileInfo::exists(f.Path(QStringLiteral("Drafts/TessaryDefault.txt"))));

    // Resizing between the two attempts gives a size that differs from the one at start, so the
    // stored values must come from the moment of closing.
    w.resize(700, 450);
    f.prompts.message_answers.enqueue(Prompts::Answer::Yes);
    QVERIFY(w.close());
    QCOMPARE(ReadBytes(f.Path(QStringLiteral("Drafts/TessaryDefault.txt"))), QByteArray("unsaved\n"));
    QVERIFY(!QFileInfo::exists(f.Path(QStringLiteral("preview.html"))));
    clsIniFile ini;
    ini.SetFile(f.Path(QStringLiteral("Config/Preferences.txt")));
    ini.SetSection(QStringLiteral("Visual"));
    // Sizes are stored as pixels times 15 and measured with the frame: an outer width of 700 would
    // be written as 10500, and a height of 450 as 6750.
    QCOMPARE(ini.GetValue(QStringLiteral("MainWidth")), QString::number(w.frameGeometry().width() * 15));
    QCOMPARE(ini.GetValue(QStringLiteral("MainHeight")), QString::number(w.frameGeometry().height() * 15));
  }

  void savedSizeIsUsedAtStart() {
    MainFixture f;
    // Reading divides by the same 15: 12000 becomes 800 pixels and 7500 becomes 500.
    WriteBytes(f.Path(QStringLiteral("Config/Preferences.txt")), "[Visual]\nMainWidth=12000\nMainHeight=7500\n");
    frmMain& w = f.Open();
    QCOMPARE(w.frameGeometry().size(), QSize(800, 500));
  }

  // The two rows swap which side is too large and which is negative. 2147483647 and -2147483648
  // are the ends of the 32-bit int range, so they also test the arithmetic: the first is about 143
  // million pixels after dividing by 15.
  void storedSizesTheScreenCannotHoldAreFittedToIt_data() {
    QTest::addColumn<QByteArray>("visual");
    QTest::newRow("huge and negative") << QByteArray("MainWidth=2147483647\nMainHeight=-5\n");
    QTest::newRow("negative and huge") << QByteArray("MainWidth=-2147483648\nMainHeight=999999\n");
  }

  void storedSizesTheScreenCannotHoldAreFittedToIt() {
    QFETCH(QByteArray, visual);
    MainFixture f;
    WriteBytes(f.Path(QStringLiteral("Config/Preferences.txt")), "[Visual]\n" + visual);
    frmMain& w = f.Open();
    const QRect area = w.screen()->availableGeometry();
    // contains() checks the position as well as the size: the whole frame has to lie within the
    // part of the screen left free by panels.
    QVERIFY2(area.contains(w.frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                              .arg(w.frameGeometry().x())
                                                              .arg(w.frameGeometry().y())
                                                              .arg(w.frameGeometry().width())
                                                              .arg(w.frameGeometry().height())));
    // Negative sizes must not shrink the window to nothing; 200 by 150 is the least this test
    // accepts.
    QVERIFY(w.frameGeometry().width() >= 200);
    QVERIFY(w.frameGeometry().height() >= 150);
    QVERIFY(w.menuBar()->isVisible());
  }

  void trayTypeOneHidesAndRestores() {
    MainFixture f;
    WriteBytes(f.Path(QStringLiteral("Config/Preferences.txt")), "[Preferences]\nWindowMinimizeType=1\n");
    frmMain& w = f.Open();
    // Maximised first, so that the restore below has to bring back the previous state and not
    // simply a normal window.
    w.showMaximized();
    QTest::qWait(10);
    w.showMinimized();
    QVERIFY(f.tray.visible);
    QCOMPARE(f.tray.tip, QStringLiteral("Hollowbrook Tessary"));
    // The tray icon is there as soon as showMinimized() returns, but hiding the window may need a
    // turn of the event loop, so this check retries.
    QTRY_VERIFY(!w.isVisible());
    // Activating the icon (a click on today's panels) brings the window back
    // in its previous state.
    f.tray.Activate();
    QVERIFY(!f.tray.visible);
    QVERIFY(w.isVisible());
    QVERIFY(w.windowState().testFlag(Qt::WindowMaximized));
    QVERIFY(!w.IsMinimized());
  }

  void trayMenuLeadsWithRestoreThenTheFileMenu() {
    MainFixture f;
    WriteBytes(f.Path(QStringLiteral("Config/Preferences.txt")), "[Preferences]\nWindowMinimizeType=1\n");
    frmMain& w = f.Open();
    // The tray has its menu as soon as the window is open, before it is first minimised.
    QCOMPARE(f.tray.menu, Menu(w, "mnuTray"));
    const QList<QAction*> items = Menu(w, "mnuTray")->actions();
    QCOMPARE(items.at(0)->text(), QStringLiteral("Restore"));
    QVERIFY(items.at(1)->isSeparator());
    // The lists hold pointers, so this compares identity: the tray menu must share the File menu's
    // own actions. A copy with equal texts would fail, and would not follow when an item is
    // enabled or disabled.
    QCOMPARE(items.mid(2), Menu(w, "mnuFile")->actions());
    w.showMinimized();
    QTRY_VERIFY(!w.isVisible());
    Item(w, "mnuTrayRestore")->trigger();
    QVERIFY(w.isVisible());
    QVERIFY(!w.IsMinimized());
    QVERIFY(!f.tray.visible);
  }

  void everyActivationButTheMenuRestores_data() {
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("restores");
    QTest::newRow("click") << int(QSystemTrayIcon::Trigger) << true;
    QTest::newRow("double-click") << int(QSystemTrayIcon::DoubleClick) << true;
    QTest::newRow("middle click") << int(QSystemTrayIcon::MiddleClick) << true;
    // Context is the request for the icon's menu. Restoring on it would bring up the window while
    // the user is still choosing an item.
    QTest::newRow("menu") << int(QSystemTrayIcon::Context) << false;
    QTest::newRow("unknown") << int(QSystemTrayIcon::Unknown) << false;
  }

  void everyActivationButTheMenuRestores() {
    QFETCH(int, reason);
    QFETCH(bool, restores);
    QtTray tray;
    int calls = 0;
    tray.on_activated = [&] { ++calls; };
    // The signal is emitted by hand on the real tray class, so its filtering of reasons is tested
    // without a desktop panel.
    emit tray.icon()->activated(static_cast<QSystemTrayIcon::ActivationReason>(reason));
    QCOMPARE(calls, restores ? 1 : 0);
  }

  void helpMenuItemsInOrder() {
    MainFixture f;
    frmMain& w = f.Open();
    QStringList items;
    // Separators are written as "-", so one slipping in between the expected items makes the
    // comparison fail.
    for (QAction* a : Menu(w, "mnuHelp")->actions()) items.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(items, QStringList({QStringLiteral("Read Me"), QStringLiteral("Check for Update"),
                                 QStringLiteral("Hollowbrook on the Web"), QStringLiteral("Donate!"),
                                 QStringLiteral("About...")}));
  }

  // Type 2 shows the tray icon but leaves the window on the taskbar. Type 1 without a tray has to
  // do the same minus the icon, because a hidden window with no icon could not be brought back.
  void trayTypeTwoKeepsTheTaskbarAndNoTrayFallsBack() {
    {
      MainFixture f;
      WriteBytes(f.Path(QStringLiteral("Config/Preferences.txt")), "[Preferences]\nWindowMinimizeType=2\n");
      frmMain& w = f.Open();
      w.showMinimized();
      QVERIFY(f.tray.visible);
      // This wait gives a delayed hide the chance to happen; without it the next check could pass
      // too early.
      QTest::qWait(20);
      QVERIFY(w.isVisible());
      w.showNormal();
      QVERIFY(!f.tray.visible);
    }
    {
      MainFixture f;
      // The tray is made unavailable before Open(), so the window meets that state from its start.
      f.tray.available = false;
      WriteBytes(f.Path(QStringLiteral("Config/Preferences.txt")), "[Preferences]\nWindowMinimizeType=1\n");
      frmMain& w = f.Open();
      w.showMinimized();
      QTest::qWait(20);
      QVERIFY(!f.tray.visible);
      QVERIFY(w.isVisible());
    }
  }

  void preferencesTestOkCancel() {
    MainFixture f;
    frmMain& w = f.Open();
    // This is a copy of the window's settings. The dialog works on the copy and the ini file, so
    // the checks at the end look at those two and not at the main window.
    TessarySettings settings = w.Settings();
    ScriptedPrompts prompts;
    clsIniFile ini = f.Ini();
    frmPrefs dialog(settings, ini, prompts);
    dialog.show();
    // The option order on screen is 0, 2, 1; the label toggles its box.
    QCOMPARE(Find<QRadioButton>(dialog, "optMinimize0")->toolTip(), QStringLiteral("Show in the taskbar only"));
    QVERIFY(Find<QRadioButton>(dialog, "optMinimize0")->isChecked());
    QVERIFY(Find<QCheckBox>(dialog, "chkCopyRemove")->isChecked());
    QVERIFY(!Find<QCheckBox>(dialog, "chkCopyGotoURL")->isChecked());
    // Picks the label by its position among the dialog's labels, so a new label before it shifts
    // the index; the text check below catches that.
    auto* label = qobject_cast<QLabel*>(dialog.findChildren<ClickLabel*>().at(3));  // "Open URL #1"
    QCOMPARE(label->text(), QStringLiteral("Open URL #1"));
    QTest::mouseClick(label, Qt::LeftButton);
    QVERIFY(Find<QCheckBox>(dialog, "chkCopyGotoURL")->isChecked());

    // Header B: the picker gets the greys and the header colour; Line follows.
    prompts.colour_answers.enqueue(QColor(255, 0, 0));
    QTest::mouseClick(Accessible<QPushButton>(dialog, "Header background color"), Qt::LeftButton);
    QCOMPARE(prompts.custom_colours_seen.last().size(), 16);
    QCOMPARE(prompts.custom_colours_seen.last().last(), QColor(240, 240, 240));
    QCOMPARE(prompts.asked.last().text, QColor(0xD1, 0xDC, 0xEB).name());
    // Colour values keep red in the lowest byte, so pure red is 255. In the same way the default
    // header colour D1, DC, EB is the number 0xEBDCD1.
    QCOMPARE(dialog.SwatchValue(frmPrefs::kHeader).back, 255);
    QCOMPARE(dialog.SwatchValue(frmPrefs::kLine).back, 255);
    // A cancelled picker keeps the colour.
    QTest::mouseClick(Accessible<QPushButton>(dialog, "Main background color"), Qt::LeftButton);
    QCOMPARE(dialog.SwatchValue(frmPrefs::kMain).back, 0xF7F2EE);

    // Test recolours the dialog's headers but not its "B" buttons.
    const QColor b_before = Accessible<QPushButton>(dialog, "Main background color")->palette().color(QPalette::Button);
    QTest::mouseClick(Button(dialog, "cmdTest"), Qt::LeftButton);
    auto* header = dialog.findChildren<SkinShape*>().first();
    QCOMPARE(header->fill(), QColor(255, 0, 0));
    QCOMPARE(Accessible<QPushButton>(dialog, "Main background color")->palette().color(QPalette::Button), b_before);

    Find<QRadioButton>(dialog, "optMinimize1")->setChecked(true);
    QTest::mouseClick(Button(dialog, "cmdOK"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(settings.prefs.window_minimize_type, 1);
    QCOMPARE(settings.prefs.copy_goto_url, 1);
    QCOMPARE(settings.colours.header_b, 255);
    TessarySettings stored;
    // Reading the file into fresh settings shows that OK wrote it, and did not just change the
    // settings in memory.
    ReadAllSettings(ini, stored);
    QCOMPARE(stored.prefs, settings.prefs);
    QCOMPARE(stored.colours, settings.colours);
  }

  void cancelAfterDefaultChangesNothing() {
    MainFixture f;
    WriteBytes(f.Path(QStringLiteral("Config/Preferences.txt")), "[Visual]\nSkinHeaderB=255\n");
    frmMain& w = f.Open();
    const QByteArray file_before = ReadBytes(f.Path(QStringLiteral("Config/Preferences.txt")));
    TessarySettings settings = w.Settings();
    ScriptedPrompts prompts;
    clsIniFile ini = f.Ini();
    frmPrefs dialog(settings, ini, prompts);
    // Default puts the built-in colours into the dialog's swatches and nowhere else. After Cancel
    // the settings, the file and the main window must all still have the stored red.
    QTest::mouseClick(Button(dialog, "cmdDefault"), Qt::LeftButton);
    QCOMPARE(dialog.SwatchValue(frmPrefs::kHeader).back, 0xEBDCD1);
    QTest::mouseClick(Button(dialog, "cmdCancel"), Qt::LeftButton);
    QCOMPARE(settings.colours.header_b, 255);
    QCOMPARE(ReadBytes(f.Path(QStringLiteral("Config/Preferences.txt"))), file_before);
    QCOMPARE(Find<SkinShape>(w, "shpHeaders0")->fill(), QColor(255, 0, 0));
  }

  void okRecoloursTheMainWindowAtOnce() {
    MainFixture f;
    frmMain& w = f.Open();
    f.prompts.colour_answers.enqueue(QColor(0, 0, 255));
    // The preferences dialog is modal, so trigger() does not return until it closes. The clicks
    // are therefore queued beforehand and run in the dialog's own event loop. If no dialog is up,
    // the function returns and the colour checks below fail.
    QTimer::singleShot(0, [] {
      auto* dialog = qobject_cast<frmPrefs*>(QApplication::activeModalWidget());
      if (!dialog) return;
      Accessible<QPushButton>(*dialog, "Main background color")->click();
      Button(*dialog, "cmdOK")->click();
    });
    Item(w, "mnuFilePrefs")->trigger();
    // With red in the lowest byte, pure blue is 0xFF0000.
    QCOMPARE(w.Settings().colours.background_b, ColourValue(0xFF0000));
    QCOMPARE(Button(w, "cmdBold")->palette().color(QPalette::Button), QColor(0, 0, 255));
    QCOMPARE(Find<QWidget>(w, "picContainer")->palette().color(QPalette::Window), QColor(0, 0, 255));
  }

  void systemColourReferencesFollowThePalette() {
    MainFixture f;
    // As an unsigned 32-bit number this is 0x80000005. The set top bit marks a reference to a
    // system colour instead of a colour value, so the text area must take the palette's Base
    // colour.
    WriteBytes(f.Path(QStringLiteral("Config/Preferences.txt")), "[Visual]\nSkinTextAreaB=-2147483643\n");
    frmMain& w = f.Open();
    QCOMPARE(Post(w)->palette().color(QPalette::Base), QPalette().color(QPalette::Base));
    // Closed before the file is rewritten, since closing stores the window size in that same file
    // and the next Open() has to read the new colour.
    f.CloseQuietly();
    WriteBytes(f.Path(QStringLiteral("Config/Preferences.txt")), "[Visual]\nSkinTextAreaB=255\n");
    frmMain& red = f.Open();
    QCOMPARE(Post(red)->palette().color(QPalette::Base), QColor(255, 0, 0));
  }

  void aboutBox() {
    ScriptedPrompts prompts;
    frmAbout about(prompts);
    QCOMPARE(about.windowTitle(), QStringLiteral("About Tessary"));
    QCOMPARE(Label(about, "lblVersion")->text(), QStringLiteral("Version 0.9 Beta (Build 60)"));
    // This build has no maker's addresses: no mail, web site or donation.
    about.show();
    // A child counts as not visible while its window is not shown. Waiting for the window first
    // makes the checks below mean that these parts are hidden themselves; the visible version
    // label confirms it.
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QVERIFY(!Label(about, "lblEmail")->isVisible());
    QVERIFY(!Label(about, "lblWebsite")->isVisible());
    QVERIFY(!Button(about, "cmdDonate")->isVisible());
    QVERIFY(Label(about, "lblVersion")->isVisible());
    // A link is blue, red while pressed, and opens on release.
    LinkLabel link(QStringLiteral("https://forum.test/"));
    bool clicked = false;
    connect(&link, &LinkLabel::clicked, this, [&clicked] { clicked = true; });
    link.show();
    QCOMPARE(link.CurrentColour(), QColor(Qt::blue));
    QTest::mousePress(&link, Qt::LeftButton);
    QCOMPARE(link.CurrentColour(), QColor(Qt::red));
    QTest::mouseRelease(&link, Qt::LeftButton);
    QCOMPARE(link.CurrentColour(), QColor(Qt::blue));
    QVERIFY(clicked);
  }
};

// The class is declared in a .cpp file, so the moc output has to be included below it for the
// signals and slots code to be built.
WINDOW_TEST_MAIN(TessaryDrafts)
#include "drafts_test.moc"
