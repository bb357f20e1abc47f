// The main window with real widgets, real files and real batches: adding
// files and folders, the list and its commands, the batch run from the
// window, the settings round trip, menus, the about box and the language
// choice. Message boxes and desktop dialogs are answered by stand-ins.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "../batch_test_support.h"
#include "../hostile_files.h"
#include "../test_files.h"
#include "app_info.h"
#include "color_box.h"
#include "file_list_model.h"
#include "form_about.h"
#include "form_main.h"
#include "store/ini_file.h"
#include "store/settings.h"
#include "store/storage.h"
#include "window_test_main.h"
#include "window_test_support.h"

using window_test::TRecordingServices;
using window_test::TScriptedPrompter;

// Drives a real TFormMain through its actions, widgets and public methods, then checks the
// controller's items, the files written, the boxes shown and the settings. QtTest runs
// initTestCase once to lay out sample images in a temporary folder, and init and cleanup around
// every test to build and drop the window with its prompter and services. The folder and the
// global AppSettings() outlive a single test, so init resets the settings and removes earlier
// results. Scans and batches finish later than the call that starts them, so tests wait through
// Add, RunBatch or a QTRY macro before reading Items. Answers for boxes and dialogs have to be set
// before the action that asks for them.
class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  // Shared by all tests of the run. What a test writes here stays for the later ones unless init
  // or the test itself removes it.
  QTemporaryDir dir_;
  // The window gets this and services_ as plain pointers, while cleanup deletes them. Both have to
  // outlive the window.
  TScriptedPrompter* prompter_ = nullptr;
  TRecordingServices* services_ = nullptr;
  // Null between tests, and also after a test that deletes the window itself.
  TFormMain* window_ = nullptr;

  QString Path(const QString& name) const { return dir_.filePath(name); }

  // Gives the controller's own order, unsorted. Paths are made relative to the temporary folder so
  // that expectations can be written as "in/a.png" whatever the folder is called.
  QStringList ListedPaths() const {
    QStringList paths;
    for (const TBatchItem& item : window_->Controller().Items) paths << QDir(dir_.path()).relativeFilePath(item.Path);
    return paths;
  }

  // Returned as int so that a whole batch can be compared with one list of fs values in a single
  // QCOMPARE.
  QList<int> States() const {
    QList<int> states;
    for (const TBatchItem& item : window_->Controller().Items) states << item.State;
    return states;
  }

  // AddPaths may return before its scan has delivered, so the wait belongs to it: after Add the
  // items can be read at once.
  void Add(const QStringList& paths) {
    window_->AddPaths(paths);
    window_->WaitForScans();
  }

  // Triggering only starts the batch; the macro keeps the event loop running until it ends or 20
  // seconds pass. It looks at Processing() alone, so scans must be over before, as they are after
  // Add. A timeout leaves only this helper: the test fails, but the caller's next lines still run.
  void RunBatch() {
    window_->ActionProcessImages->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!window_->Controller().Processing(), 20000);
  }

  // Menu entries as captions, separators as "-".
  static QStringList Entries(const QMenu* menu) {
    // Captions are taken raw from QAction::text(), so an ampersand for a mnemonic would show up in
    // the comparison.
    QStringList entries;
    for (const QAction* action : menu->actions())
      entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return entries;
  }

 private slots:
  void initTestCase() {
#if defined(__SANITIZE_THREAD__)
    // Qt Gui hands image work to pooled threads whose own bookkeeping the
    // thread checker cannot see into (Qt is not built with it); one pooled
    // thread keeps that out of the report. Our own threads are unaffected.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
#endif
    // Checked first because the storage and every sample file below depend on this folder. A
    // failure in initTestCase keeps the tests from running.
    QVERIFY(dir_.isValid());
    // The settings of these tests live in the temporary folder.
    InitStorage(QStringLiteral("Storage.ini"), QStringLiteral("Quillmoor"), QStringLiteral("Scalora"), dir_.path());
    // Creates the parents too. The images lie at three depths, so a flat scan of "in" can be told
    // from a recursive one: two files against four.
    QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("in/sub/deeper")));
    batch_test::WriteImage(Path("in/a.png"), 20, 10, imgPNG);
    // The capital extension makes the folder scan prove that it does not depend on case.
    batch_test::WriteImage(Path("in/B.JPG"), 20, 10, imgJPG);
    batch_test::WriteImage(Path("in/sub/c.bmp"), 20, 10, imgBMP);
    batch_test::WriteImage(Path("in/sub/deeper/d.tif"), 20, 10, imgTIF);
    // Text files beside the images, at two levels: a folder scan has to pass over them, while a
    // file picked by hand is listed whatever it is.
    QVERIFY(test_files::WriteFile(Path("in/readme.txt"), "not an image"));
    QVERIFY(test_files::WriteFile(Path("in/sub/readme.txt"), "not an image"));
    // An image by name only. It gets into the list and fails when the batch reads it, which gives
    // the batch tests their failing item.
    QVERIFY(test_files::WriteFile(Path("broken.png"), "this is no PNG"));
  }

  void init() {
    // The settings object is global, so without this the values of the previous test would show in
    // the new window. It has to come before the window is built, which fills its controls from the
    // settings.
    AppSettings().SetDefaults();
    // Small enough that results differ clearly from the 20 by 10 sources;
    // closingInMidFileLetsThatFileFinish looks for this width of 8 in its output.
    AppSettings().TargetWidth = 8;
    AppSettings().TargetHeight = 8;
    AppSettings().ShowFinishedMessage = true;
    // Old results would bring up the overwrite question in tests that do not expect it. This
    // folder also lies inside "in", which the scan tests read.
    QDir(Path("in/Resized")).removeRecursively();
    QDir(Path("Resized")).removeRecursively();
    prompter_ = new TScriptedPrompter;
    services_ = new TRecordingServices;
    window_ = new TFormMain(prompter_, services_);
    window_->show();
    // The tests check isVisible() and send mouse and key events, which needs a window that is
    // really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(window_));
  }

  void cleanup() {
    // The window goes first because it still holds the other two pointers. If the test has already
    // deleted it, window_ is null and the delete does nothing.
    delete window_;
    window_ = nullptr;
    delete prompter_;
    delete services_;
  }

  void folderScan_data() {
    QTest::addColumn<bool>("recursive");
    QTest::addColumn<QStringList>("expected");
    // The expected lists are in sorted order, where capitals come before small letters: "in/B.JPG"
    // stands before "in/a.png".
    QTest::newRow("flat") << false << QStringList{"in/B.JPG", "in/a.png"};
    QTest::newRow("recursive") << true << QStringList{"in/B.JPG", "in/a.png", "in/sub/c.bmp", "in/sub/deeper/d.tif"};
  }

  void folderScan() {
    QFETCH(bool, recursive);
    QFETCH(QStringList, expected);
    window_->ActionScanRecursively->setChecked(recursive);
    // The folder the dialog will return; it must be set before the action asks.
    services_->folder = Path("in");
    window_->ActionAddFolder->trigger();
    window_->WaitForScans();
    // Comparing the whole list also proves that just one dialog was opened.
    QCOMPARE(services_->dialogTitles, QStringList{"Select directory:"});
    QStringList listed = ListedPaths();
    // Sorted because the order in which a folder's files arrive is not what is tested here.
    listed.sort();
    QCOMPARE(listed, expected);
    // The view's model must show as many rows as the controller has items; the two are read
    // through different objects.
    QCOMPARE(window_->LV_Files->model()->rowCount(), expected.size());
  }

  void dragAndDropPanelGoesWithTheFirstAddEvenAnEmptyOne() {
    QVERIFY(window_->Panel_DragAndDrop->isVisible());
    // A path that does not exist adds no item, yet the attempt alone takes the panel away.
    Add({Path("no such file.png")});
    QVERIFY(!window_->Panel_DragAndDrop->isVisible());
    QCOMPARE(window_->Controller().Items.size(), size_t{0});
  }

  void pathsKeepTheirOrderAndFilesAreTakenAsGiven() {
    // With recursion off, "in/sub" contributes c.bmp only and not deeper/d.tif.
    window_->ActionScanRecursively->setChecked(false);
    services_->files = {Path("in/readme.txt"), Path("in/a.png")};
    window_->ActionAddFiles->trigger();
    window_->WaitForScans();
    // One call mixing files and a folder: the folder's content takes the folder's place between
    // its neighbours. "in/a.png" is listed a second time, so duplicates are kept. "in/readme.txt"
    // was chosen by name and stays, whereas the readme.txt inside "in/sub" is dropped.
    Add({Path("broken.png"), Path("in/sub"), Path("in/a.png")});
    QCOMPARE(ListedPaths(), (QStringList{"in/readme.txt", "in/a.png", "broken.png", "in/sub/c.bmp", "in/a.png"}));
    QCOMPARE(services_->dialogTitles, QStringList{"Add files"});
  }

  void sameFileTwiceIsConvertedTwice() {
    Add({Path("in/a.png"), Path("in/a.png")});
    // One answer is enough: the first item creates in/Resized/a.png, the second finds it there and
    // asks. With the summary that makes two boxes.
    prompter_->answers = {pbYes};  // the second time the target exists
    RunBatch();
    QCOMPARE(States(), (QList<int>{fsDone, fsDone}));
    QCOMPARE(prompter_->shown.size(), 2);
    QVERIFY(prompter_->shown[0].text.startsWith("Destination file name already exists, overwrite it?\n\n"));
    QCOMPARE(prompter_->shown[1].text, QStringLiteral("Finished processing images.\n\n2 file(s) processed."));
  }

  void batchWithAFailureThenRemoveSuccessful() {
    Add({Path("in/a.png"), Path("broken.png"), Path("in/B.JPG")});
    // Yes to the error box means carry on: the third item is done although the second failed.
    prompter_->answers = {pbYes};
    RunBatch();
    QCOMPARE(States(), (QList<int>{fsDone, fsFailed, fsDone}));
    // A single failure turns the summary into a warning.
    QCOMPARE(prompter_->shown.last().kind, pkWarning);
    QCOMPARE(prompter_->shown.last().text,
             QStringLiteral("Finished processing images.\n\n2 file(s) processed.\n1 file(s) failed!"));
    // The failed row tells why in its tooltip and shows its state picture.
    const QModelIndex failed = window_->Model().index(1);
    // The same message must turn up in three places: the item, the row's tooltip and the error box
    // shown during the batch.
    const QString message = window_->Controller().Items[1].ErrorMessage;
    QVERIFY(!message.isEmpty());
    QCOMPARE(failed.data(Qt::ToolTipRole).toString(), message);
    QVERIFY(prompter_->shown[0].text.contains(message));
    // QIcon has no comparison operator, so the cache keys are compared. They match only if the
    // model hands out the very icon that StateIcon returns; two icons built separately from one
    // picture would differ.
    QCOMPARE(failed.data(Qt::DecorationRole).value<QIcon>().cacheKey(), TFileListModel::StateIcon(fsFailed).cacheKey());
    QVERIFY(QFile::exists(Path("in/Resized/a.png")));

    // The bar shows 100 and goes a second later.
    QCOMPARE(window_->ProgressBar->value(), 100);
    QVERIFY(window_->ProgressBar->isVisible());
    // Three seconds leave room for a slow machine beyond the one second the bar stays.
    QTRY_VERIFY_WITH_TIMEOUT(!window_->ProgressBar->isVisible(), 3000);

    // Only done items go; the failed one stays in the list.
    window_->ActionRemoveSuccessful->trigger();
    QCOMPARE(ListedPaths(), QStringList{"broken.png"});
  }

  void cancelDuringABatch() {
    Add({Path("in/a.png"), Path("broken.png"), Path("in/B.JPG"), Path("in/a.png")});
    // A failing QVERIFY inside the callback leaves just the callback, and a box that never came
    // would leave no trace at all. The flag, set on the callback's last line, shows that every
    // check in it was reached.
    bool checked_during_batch = false;
    // Runs while the error box for item two is open, so the window is seen in its busy state with
    // two items still to come.
    prompter_->onShow = [&](const window_test::TShownBox& box) {
      // The summary goes through the same callback, when the controls are no longer in the busy
      // state.
      if (!box.text.startsWith("An error occurred")) return;
      // Inside the batch: only the big button (now Cancel) and the list work.
      QVERIFY(!window_->SpinEdit_Width->isEnabled());
      QVERIFY(!window_->Edit_Pattern->isEnabled());
      QVERIFY(!window_->ComboBox_Format->isEnabled());
      QVERIFY(window_->LV_Files->isEnabled());
      QVERIFY(window_->BitBtn_ProcessImages->isEnabled());
      QCOMPARE(window_->BitBtn_ProcessImages->text(), QStringLiteral("Cancel Processing"));
      QVERIFY(!window_->ActionProcessImages->isEnabled());
      QVERIFY(!window_->ActionAddFiles->isEnabled());
      QVERIFY(!window_->ActionRemoveAll->isEnabled());
      QVERIFY(window_->ActionCancelProcessImages->isEnabled());
      // The same button that starts a batch cancels it while one is running.
      QTest::mouseClick(window_->BitBtn_ProcessImages, Qt::LeftButton);
      QVERIFY(!window_->ActionCancelProcessImages->isEnabled());  // disabled once pressed
      checked_during_batch = true;
    };
    // Yes would let the batch go on, as in the test before, so the last two items stay pending
    // because of the cancel and not because of the answer.
    prompter_->answers = {pbYes};
    RunBatch();
    QVERIFY(checked_during_batch);
    // Pending items are what the summary calls skipped: one done, one failed and two skipped make
    // the four that were added.
    QCOMPARE(States(), (QList<int>{fsDone, fsFailed, fsPending, fsPending}));
    QCOMPARE(prompter_->shown.last().text, QStringLiteral("Finished processing images.\n\n1 file(s) processed.\n"
                                                          "2 file(s) skipped.\n1 file(s) failed!"));
    QVERIFY(window_->SpinEdit_Width->isEnabled());
    QCOMPARE(window_->BitBtn_ProcessImages->text(), QStringLiteral("Process Images"));
    QVERIFY(window_->ActionProcessImages->isEnabled());
    QVERIFY(!window_->ActionCancelProcessImages->isEnabled());
  }

  void toolIsTakenFromTheControlsWhenProcessIsPressed() {
    Add({Path("in/a.png")});
    window_->SpinEdit_Width->setValue(5);
    window_->SpinEdit_Height->setValue(4);
    // Chosen by value, not by position, since the two differ in this list (see
    // listsAndTheirValues).
    window_->ComboBox_Fit->setCurrentIndex(window_->ComboBox_Fit->findData(static_cast<int>(fitStretch)));
    window_->ComboBox_Format->setCurrentIndex(window_->ComboBox_Format->findData(static_cast<int>(imgBMP)));
    // An absolute pattern, so the result lands in "out" and not beside the source. It has no
    // extension: the chosen format supplies it, and a.png becomes out/a-small.bmp.
    window_->Edit_Pattern->setText(Path("out/%FILE%-small"));
    RunBatch();
    const batch_test::LoadedImage out = batch_test::LoadImage(Path("out/a-small.bmp"));
    // Only stretching gives exactly 5 by 4 from a 20 by 10 source; keeping the ratio would make
    // the height 2 or 3 at width 5.
    QCOMPARE(out.width, 5);
    QCOMPARE(out.height, 4);
    QCOMPARE(out.format, static_cast<int>(imgBMP));
  }

  void optionsReachTheControllerWhenToggled() {
    TBatchController& controller = window_->Controller();
    for (QAction* action : {window_->ActionScanRecursively, window_->ActionShowFinishedMessage,
                            window_->ActionKeepCreatedDate, window_->ActionKeepModifiedDate}) {
      // Brings all four options to a known off state, so that each trigger below switches one on.
      action->setChecked(false);
    }
    window_->ActionKeepModifiedDate->trigger();
    window_->ActionScanRecursively->trigger();
    QVERIFY(controller.KeepModifiedDate);
    QVERIFY(controller.ScanRecursively);
    QVERIFY(!controller.KeepCreatedDate);
    QVERIFY(!controller.ShowFinishedMessage);
    Add({Path("in/a.png")});
    // RunBatch ends by Processing() and not by the summary box, so it also works with the summary
    // switched off.
    RunBatch();
    QVERIFY(prompter_->shown.isEmpty());  // no summary with the option off
  }

  void exportPathsToClipboard() {
    Add({Path("in/a.png"), Path("in/B.JPG"), Path("broken.png")});
    // One row is made current to show that the export takes the whole list and not the selection.
    window_->LV_Files->setCurrentIndex(window_->Model().index(1));
    window_->ActionExportPathsToClipboard->trigger();
    // Every path ends with a newline, the last one included.
    QCOMPARE(QApplication::clipboard()->text(),
             Path("in/a.png") + "\n" + Path("in/B.JPG") + "\n" + Path("broken.png") + "\n");
  }

  void selectAllThenDelete() {
    Add({Path("in/a.png"), Path("in/B.JPG"), Path("broken.png")});
    // The list needs the focus, since key presses such as Ctrl+A are handled by the widget that
    // has it.
    window_->LV_Files->setFocus();
    QTest::keyClick(window_->LV_Files, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(window_->LV_Files->selectionModel()->selectedRows().size(), 3);
    QTest::keyClick(window_->LV_Files, Qt::Key_Delete);
    QCOMPARE(window_->Controller().Items.size(), size_t{0});
  }

  void removeSelectedAndRemoveAll() {
    Add({Path("in/a.png"), Path("in/B.JPG"), Path("broken.png")});
    // Selects the middle row, so the check below shows that its neighbours on both sides stay and
    // keep their order.
    window_->LV_Files->selectionModel()->select(window_->Model().index(1), QItemSelectionModel::Select);
    window_->ActionRemoveSelected->trigger();
    QCOMPARE(ListedPaths(), (QStringList{"in/a.png", "broken.png"}));
    window_->LV_Files->setFocus();
    // The same key with Ctrl must reach "Remove all": nothing is selected on purpose here, yet
    // both remaining rows go.
    QTest::keyClick(window_->LV_Files, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(ListedPaths(), QStringList{});
  }

  void formatWarningButtonFollowsTheFormat() {
    // Picks a format by its stored value, so the test does not depend on the order of the list.
    auto select = [&](int tag) { window_->ComboBox_Format->setCurrentIndex(window_->ComboBox_Format->findData(tag)); };
    select(imgGIF);
    QVERIFY(window_->SpeedButton_FormatWarning->isVisible());
    QTest::mouseClick(window_->SpeedButton_FormatWarning, Qt::LeftButton);
    QCOMPARE(prompter_->shown.size(), 1);
    QVERIFY(
        prompter_->shown[0].text.startsWith("Selected image format has some limitations!\n\nCurrent version of GIF"));
    select(imgPNG);
    QVERIFY(!window_->SpeedButton_FormatWarning->isVisible());
  }

  void percentageRelabelsTheSizes() {
    window_->SpinEdit_Width->setValue(640);
    QCOMPARE(window_->Label_Width->text(), QStringLiteral("Width (px):"));
    QCOMPARE(window_->Label_Height->text(), QStringLiteral("Height (px):"));
    // The check box and the action mirror each other. The click here must switch the action, and
    // the trigger further down must clear the check box.
    QTest::mouseClick(window_->CheckBox_PercentageSize, Qt::LeftButton);
    QVERIFY(window_->ActionPercentageSize->isChecked());
    QCOMPARE(window_->Label_Width->text(), QStringLiteral("Width (%):"));
    QCOMPARE(window_->Label_Height->text(), QStringLiteral("Height (%):"));
    // Changing the unit changes the labels only; 640 pixels become 640 percent without any
    // conversion.
    QCOMPARE(window_->SpinEdit_Width->value(), 640);
    window_->ActionPercentageSize->trigger();
    QCOMPARE(window_->Label_Width->text(), QStringLiteral("Width (px):"));
    QVERIFY(!window_->CheckBox_PercentageSize->isChecked());
  }

  void listsAndTheirValues() {
    QCOMPARE(window_->ComboBox_Fit->count(), 7);
    QCOMPARE(window_->ComboBox_Fit->itemText(0), QStringLiteral("Stretch"));
    QCOMPARE(window_->ComboBox_Fit->itemText(6), QStringLiteral("Outside and Crop"));
    // Position and stored value are not the same: the entry at index 5 stands for fit 6. Code that
    // stores or restores a fit has to go through the item data.
    QCOMPARE(window_->ComboBox_Fit->itemData(5).toInt(), 6);
    QStringList formats;
    for (int i = 0; i < window_->ComboBox_Format->count(); ++i) formats << window_->ComboBox_Format->itemText(i);
    QCOMPARE(formats, (QStringList{"Original", "BMP", "GIF", "PNG", "JPG", "TIF", "WEBP", "AVIF"}));
    // Qualities run downwards, 10 to 0, so index 1 shows "9" and index 10 shows "0 (Worst)".
    QCOMPARE(window_->ComboBox_JpegQuality->count(), 11);
    QCOMPARE(window_->ComboBox_JpegQuality->itemText(0), QStringLiteral("10 (Best)"));
    QCOMPARE(window_->ComboBox_JpegQuality->itemText(1), QStringLiteral("9"));
    QCOMPARE(window_->ComboBox_JpegQuality->itemText(10), QStringLiteral("0 (Worst)"));
    QCOMPARE(window_->SpinEdit_Width->maximum(), 10000);
    QCOMPARE(window_->SpinEdit_Width->minimum(), 1);
  }

  void settingsSurviveCloseAndReopen() {
    window_->SpinEdit_Width->setValue(1234);
    window_->SpinEdit_Height->setValue(77);
    window_->ComboBox_Fit->setCurrentIndex(window_->ComboBox_Fit->findData(static_cast<int>(fitOutsideAndCrop)));
    window_->ComboBox_Format->setCurrentIndex(window_->ComboBox_Format->findData(static_cast<int>(imgTIF)));
    window_->ComboBox_JpegQuality->setCurrentIndex(window_->ComboBox_JpegQuality->findData(3));
    // Red sits in the lowest byte of a colour value, so 0x0000FF has to come back as "Red" and not
    // as blue.
    window_->ColorBox_Background->SetSelected(0x0000FF);
    window_->Edit_Pattern->setText(QStringLiteral("small/%FILE%_%COUNTER%"));
    window_->ActionNoUpscale->setChecked(true);
    window_->ActionPercentageSize->setChecked(true);
    window_->ActionKeepCreatedDate->setChecked(true);
    window_->ActionShowFinishedMessage->setChecked(false);
    // Closing is what carries the controls into AppSettings(); saving before it would write the
    // old values.
    window_->close();
    QVERIFY(AppSettings().SaveToFile(GetSettingsFileName()));

    // Wipes the values in memory, so whatever the new window shows can only have come from the
    // file.
    AppSettings().SetDefaults();
    AppSettings().LoadFromFile(GetSettingsFileName());
    // A second window on the same prompter and services. It is a local variable, so it is gone
    // before cleanup deletes them.
    TFormMain reopened(prompter_, services_);
    QCOMPARE(reopened.SpinEdit_Width->value(), 1234);
    QCOMPARE(reopened.SpinEdit_Height->value(), 77);
    QCOMPARE(reopened.ComboBox_Fit->currentText(), QStringLiteral("Outside and Crop"));
    QCOMPARE(reopened.ComboBox_Format->currentText(), QStringLiteral("TIF"));
    QCOMPARE(reopened.ComboBox_JpegQuality->currentText(), QStringLiteral("3"));
    QCOMPARE(reopened.ColorBox_Background->currentText(), QStringLiteral("Red"));
    QCOMPARE(reopened.Edit_Pattern->text(), QStringLiteral("small/%FILE%_%COUNTER%"));
    QVERIFY(reopened.CheckBox_NoUpscale->isChecked());
    QVERIFY(reopened.CheckBox_PercentageSize->isChecked());
    QCOMPARE(reopened.Label_Width->text(), QStringLiteral("Width (%):"));
    QVERIFY(reopened.ActionKeepCreatedDate->isChecked());
    // The one option left untouched, which shows that its neighbours' values did not spill over
    // into it.
    QVERIFY(!reopened.ActionKeepModifiedDate->isChecked());
    QVERIFY(!reopened.ActionShowFinishedMessage->isChecked());
  }

  void storedValuesNoListHoldsBecomeTheFirstEntry() {
    TSettings stored;
    // No entry carries any of these numbers, as they might come from a file edited by hand.
    stored.ResizeFit = 9;
    stored.OutputFormat = 17;
    stored.JpegQuality = 200;
    stored.BackgroundColor = 0x123456;
    window_->SettingsToWindow(stored);
    QCOMPARE(window_->ComboBox_Fit->currentText(), QStringLiteral("Stretch"));
    QCOMPARE(window_->ComboBox_Format->currentText(), QStringLiteral("Original"));
    QCOMPARE(window_->ComboBox_JpegQuality->currentText(), QStringLiteral("10 (Best)"));
    TSettings read;
    window_->WindowToSettings(read);
    // The value of the first entry, "Stretch", is 1, so the invalid 9 is replaced on reading back
    // and not passed on.
    QCOMPARE(read.ResizeFit, 1);
    QCOMPARE(read.OutputFormat, 0);
    // The braces turn the quality into an int, and would not compile if that could lose part of
    // the value.
    QCOMPARE(int{read.JpegQuality}, 10);
    QCOMPARE(read.BackgroundColor, uint32_t{0x123456});  // kept in the custom entry
    // Lists with no selection read back as the defaults.
    window_->ComboBox_Fit->setCurrentIndex(-1);
    window_->ComboBox_Format->setCurrentIndex(-1);
    window_->ComboBox_JpegQuality->setCurrentIndex(-1);
    window_->WindowToSettings(read);
    // Not the 1 of the first entry: an empty selection is a case of its own and reads as 0.
    QCOMPARE(read.ResizeFit, 0);
    QCOMPARE(read.OutputFormat, 0);
    QCOMPARE(int{read.JpegQuality}, 10);
  }

  void outputFolderKeepsTheLastPatternComponent_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("expected");
    // Everything up to the last separator is replaced: "Resized/" goes, "%FILE%" stays and is
    // joined to the chosen folder.
    QTest::newRow("default") << "Resized/%FILE%"
                             << "/data/out"
                             << "/data/out/%FILE%";
    // Backslashes count as separators too, and the slash at the end of the chosen folder is not
    // doubled.
    QTest::newRow("backslash") << "old\\sub\\%FILE%_x"
                               << "/data/out/"
                               << "/data/out/%FILE%_x";
    // Without a separator the whole pattern is the last component and is kept.
    QTest::newRow("no folder") << "%FILE%"
                               << "/data"
                               << "/data/%FILE%";
  }

  void outputFolderKeepsTheLastPatternComponent() {
    QFETCH(QString, pattern);
    QFETCH(QString, chosen);
    QFETCH(QString, expected);
    window_->Edit_Pattern->setText(pattern);
    services_->folder = chosen;
    QTest::mouseClick(window_->SpeedButton_SelectFolder, Qt::LeftButton);
    QCOMPARE(window_->Edit_Pattern->text(), expected);
  }

  void tagMenuInsertsTokens() {
    const QList<QAction*> tags = window_->PopupMenu_Tags->actions();
    QCOMPARE(tags.size(), 8);
    QCOMPARE(tags[0]->text(), QStringLiteral("File name (%FILE%)"));
    QCOMPARE(tags[7]->text(), QStringLiteral("Counter (%COUNTER%)"));
    window_->Edit_Pattern->setText(QStringLiteral("out/x.y"));
    // Position 4 follows "out/". The token replaces the selected character and leaves the caret
    // behind itself, so the next token lands before ".y".
    window_->Edit_Pattern->setSelection(4, 1);  // the "x"
    tags[0]->trigger();
    QCOMPARE(window_->Edit_Pattern->text(), QStringLiteral("out/%FILE%.y"));
    tags[7]->trigger();  // at the caret
    QCOMPARE(window_->Edit_Pattern->text(), QStringLiteral("out/%FILE%%COUNTER%.y"));
  }

  void menusInOrder() {
    QCOMPARE(Entries(window_->Menu_File),
             (QStringList{"Add files", "Add folder", "-", "Process Images", "Cancel Processing", "-", "Exit"}));
    QCOMPARE(Entries(window_->Menu_Options),
             (QStringList{"Scan directories recursively", "Show message upon finishing", "-",
                          "Keep original created date", "Keep original modified date"}));
    QCOMPARE(Entries(window_->Menu_Help),
             (QStringList{"Help (online)", "Forum (online)", "-", "Version History", "About"}));
    QCOMPARE(Entries(window_->PopupMenu_Files),
             (QStringList{"Open", "Open containing folder", "-", "Export paths to clipboard", "-", "Remove",
                          "Remove all", "Remove successful"}));
    QCOMPARE(window_->ActionAddFiles->shortcut(), QKeySequence(Qt::Key_F3));
    QCOMPARE(window_->ActionAddFolder->shortcut(), QKeySequence(Qt::Key_F4));
    QCOMPARE(window_->ActionProcessImages->shortcut(), QKeySequence(Qt::Key_F6));
    // Delete and Ctrl+Delete differ only by the modifier, so the two actions need to keep these
    // exact sequences apart.
    QCOMPARE(window_->ActionRemoveSelected->shortcut(), QKeySequence(Qt::Key_Delete));
    QCOMPARE(window_->ActionRemoveAll->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    QCOMPARE(window_->ActionAbout->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F1));
    QCOMPARE(window_->ActionRemoveSuccessful->property("category").toString(), QStringLiteral("Images"));
    QCOMPARE(window_->windowTitle(), QStringLiteral("Scalora"));
  }

  void everyControlIsNamedForAssistiveTechnology() {
    // A control is named by its caption, its own accessible name or a label
    // that has it as buddy.
    QHash<QWidget*, QString> buddies;
    // A buddy label points at its control and not the other way round, so the links are gathered
    // into a map that can be asked by control.
    for (QLabel* label : window_->findChildren<QLabel*>()) {
      if (label->buddy() != nullptr) buddies.insert(label->buddy(), label->text());
    }
    const QList<QWidget*> controls = {
        window_->BitBtn_ProcessImages,           window_->SpinEdit_Width,           window_->SpinEdit_Height,
        window_->CheckBox_PercentageSize,        window_->CheckBox_NoUpscale,       window_->ComboBox_Fit,
        window_->SpeedButton_FittingMethodsHelp, window_->ComboBox_Format,          window_->SpeedButton_FormatWarning,
        window_->ComboBox_JpegQuality,           window_->ColorBox_Background,      window_->Edit_Pattern,
        window_->SpeedButton_InsertTag,          window_->SpeedButton_SelectFolder, window_->LV_Files};
    for (QWidget* control : controls) {
      const auto* button = qobject_cast<QAbstractButton*>(control);
      const bool named = !control->accessibleName().isEmpty() || buddies.contains(control) ||
                         (button != nullptr && !button->text().isEmpty());
      // The object name is printed on failure, since the loop would not tell otherwise which
      // control has no name.
      QVERIFY2(named, qPrintable(control->objectName()));
      QVERIFY2(control->focusPolicy() & Qt::TabFocus, qPrintable(control->objectName()));
    }
    QCOMPARE(window_->SpeedButton_InsertTag->accessibleName(), QStringLiteral("Insert tag"));
    QCOMPARE(window_->SpeedButton_SelectFolder->toolTip(), QStringLiteral("Select a folder"));
    QCOMPARE(window_->Label_Fit->text(), QStringLiteral("Fitting method:"));
    QCOMPARE(window_->Label_Pattern->text(), QStringLiteral("Output filename pattern:"));
    QCOMPARE(window_->Panel_DragAndDrop->text(), QStringLiteral("Drag and drop your files here"));
    // Tab walks the panel from top to bottom, then the list.
    window_->activateWindow();
    window_->SpinEdit_Width->setFocus();
    QList<QWidget*> order;
    // A few presses more than the thirteen expected stops. Focus may sit on an inner part of a
    // control, so the walk climbs to the nearest parent in the list, and a control seen before is
    // not added twice.
    for (int i = 0; i < 16; ++i) {
      QWidget* focused = QApplication::focusWidget();
      while (focused != nullptr && !controls.contains(focused)) focused = focused->parentWidget();
      if (focused != nullptr && !order.contains(focused)) order << focused;
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // SpeedButton_FormatWarning is not among the stops: it shows only for formats with
    // limitations, and Tab passes over hidden widgets.
    const QList<QWidget*> expected = {window_->SpinEdit_Width,
                                      window_->SpinEdit_Height,
                                      window_->CheckBox_PercentageSize,
                                      window_->CheckBox_NoUpscale,
                                      window_->ComboBox_Fit,
                                      window_->SpeedButton_FittingMethodsHelp,
                                      window_->ComboBox_Format,
                                      window_->ComboBox_JpegQuality,
                                      window_->ColorBox_Background,
                                      window_->Edit_Pattern,
                                      window_->SpeedButton_InsertTag,
                                      window_->SpeedButton_SelectFolder,
                                      window_->LV_Files};
    // Names are compared in place of pointers so that a failure can be read.
    QList<QString> names, expected_names;
    for (QWidget* w : order) names << w->objectName();
    for (QWidget* w : expected) expected_names << w->objectName();
    // Cuts off whatever was visited after the list, such as controls reached when Tab wraps round
    // to the top.
    QCOMPARE(names.mid(0, expected_names.size()), expected_names);
  }

  void openingFiles() {
    Add({Path("in/a.png"), Path("in/B.JPG")});
    window_->LV_Files->selectionModel()->select(window_->Model().index(1), QItemSelectionModel::Select);
    window_->ActionOpenSelected->trigger();
    QCOMPARE(services_->opened, QList<QUrl>{QUrl::fromLocalFile(Path("in/B.JPG"))});

    window_->ActionOpenContainingFolder->trigger();
    QCOMPARE(services_->shownInFileManager, QStringList{Path("in/B.JPG")});
    // When the file manager does not take the request, the window falls back to opening the folder
    // itself, so the path ends at "in" without the file name.
    services_->fileManagerAnswers = false;
    window_->ActionOpenContainingFolder->trigger();
    QCOMPARE(services_->opened.last(), QUrl::fromLocalFile(Path("in")));

    // A double click opens the file under the mouse.
    services_->opened.clear();
    const QRect row = window_->LV_Files->visualRect(window_->Model().index(0));
    // A real double click begins with a single one. Row 1 is still selected from above, so this
    // also moves the selection to the row under the mouse.
    QTest::mouseClick(window_->LV_Files->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(window_->LV_Files->viewport(), Qt::LeftButton, {}, row.center());
    QVERIFY(services_->opened.contains(QUrl::fromLocalFile(Path("in/a.png"))));
    QVERIFY(prompter_->shown.isEmpty());
  }

  void failedOpenShowsThePath() {
    services_->openSucceeds = false;
    window_->ActionForum->trigger();
    // Built the same way as the path the window opens; the services record an attempt even when
    // they report failure.
    const QString forum = GetDataFolder() + QLatin1String(app_info::kForumPage);
    QCOMPARE(services_->opened, QList<QUrl>{QUrl::fromLocalFile(forum)});
    QCOMPARE(prompter_->shown.size(), 1);
    QCOMPARE(prompter_->shown[0].kind, pkWarning);
    QCOMPARE(prompter_->shown[0].text, QStringLiteral("Could not open the following path:\n\n") + forum);
    window_->ActionHistory->trigger();
    // The history is looked up in the program folder, unlike the forum page, which comes from the
    // data folder.
    QCOMPARE(services_->opened.last(), QUrl::fromLocalFile(GetProgramFolder() + "History.txt"));
  }

  void customBackgroundColour() {
    services_->color = QColor(0x12, 0x34, 0x56);
    TColorBox* box = window_->ColorBox_Background;
    QCOMPARE(box->currentText(), QStringLiteral("None"));
    QCOMPARE(box->Selected(), kNoBackgroundColor);
    // The custom entry is the last one in the box.
    const int custom = box->count() - 1;
    box->setCurrentIndex(custom);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the signal is sent by hand to bring up the colour dialog.
    emit box->activated(custom);
    // Red goes into the lowest byte: 0x12, 0x34 and 0x56 for red, green and blue become 0x563412.
    QCOMPARE(box->Selected(), uint32_t{0x563412});
    services_->color.reset();  // cancelled: the previous choice stays
    // Makes "Black" the previous choice, so the cancelled dialog has something other than the
    // custom colour to return to.
    box->setCurrentIndex(1);
    emit box->activated(1);
    box->setCurrentIndex(custom);
    emit box->activated(custom);
    QCOMPARE(box->currentText(), QStringLiteral("Black"));
  }

  void aboutBox_data() {
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QString>("text");
    QTest::newRow("major.minor") << QList<int>{1, 0, 0, 0} << "1.0";
    QTest::newRow("release") << QList<int>{2, 3, 4, 0} << "2.3.4";
    QTest::newRow("build") << QList<int>{2, 3, 0, 7} << "2.3.0.7 Beta";
    QTest::newRow("both") << QList<int>{2, 3, 4, 7} << "2.3.4.7 Beta";
  }

  void aboutBox() {
    QFETCH(QList<int>, numbers);
    QFETCH(QString, text);
    QCOMPARE(app_info::VersionText(numbers[0], numbers[1], numbers[2], numbers[3]), text);

    window_->ActionAbout->trigger();
    TFormAbout* about = window_->FormAbout();
    QVERIFY(QTest::qWaitForWindowExposed(about));
    QVERIFY(about->findChild<QLabel*>("Label_Version")->text().startsWith("Version: "));
    QCOMPARE(about->findChild<QLabel*>("Label_Date")->text(), "Date: " + app_info::ReleaseDateText());
    QVERIFY(QRegularExpression("^\\d{4}-\\d{2}-\\d{2}$").match(app_info::ReleaseDateText()).hasMatch());
    // Emptied first, so the text found afterwards must come from the click on the header.
    QApplication::clipboard()->clear();
    QTest::mouseClick(about->Label_Header(), Qt::RightButton);
    QCOMPARE(QApplication::clipboard()->text(),
             "Scalora " + app_info::VersionText() + " (" + app_info::ReleaseDateText() + ")");
    // The signal is emitted directly because the label is hidden here and cannot be clicked.
    emit about->Label_Mail()->linkActivated(QStringLiteral("mailto:") + app_info::kSupportMail +
                                            QStringLiteral("?subject=Scalora"));
    QCOMPARE(services_->opened.last().scheme(), QStringLiteral("mailto"));
    QVERIFY(about->Label_Mail()->text().contains("subject=Scalora"));
    // Without an address of the maker the links are left out.
    QVERIFY(!about->Label_Mail()->isVisible());
    QVERIFY(!about->findChild<QLabel*>("Label_WebSite")->isVisible());
    QTest::keyClick(about, Qt::Key_Escape);
    QVERIFY(!about->isVisible());
  }

  void languageChoice() {
    // LanguageSelected compares with the stored code, so it is set first to make the next call a
    // choice of the active language.
    AppSettings().LanguageCode = QStringLiteral("DEFAULT");
    window_->LanguageSelected(QStringLiteral("DEFAULT"));
    QVERIFY(prompter_->shown.isEmpty());  // the active language: nothing happens
    window_->LanguageSelected(QStringLiteral("xx"));
    // The new code is stored right away, while the box asks for the restart that puts it to use.
    QCOMPARE(AppSettings().LanguageCode, QStringLiteral("xx"));
    QCOMPARE(prompter_->shown.size(), 1);
    QCOMPARE(prompter_->shown[0].kind, pkInformation);
    // No catalogue for "xx": the box has no Language line.
    QCOMPARE(prompter_->shown[0].text,
             QStringLiteral("You have selected a different language.\n\nPlease restart the application."));
    // The menu's last entry opens the page on translating.
    const QList<QAction*> entries = window_->Menu_Language->actions();
    QCOMPARE(entries.first()->text(), QStringLiteral("Original (English)"));
    QCOMPARE(entries.last()->text(), QStringLiteral("How to translate?"));
    entries.last()->trigger();
    QCOMPARE(services_->opened.last(), QUrl::fromLocalFile(GetDataFolder() + app_info::kHowToTranslatePage));
  }

  void processWaitsForARunningScan() {
    // Process pressed right after the add: the batch starts once the scan
    // has delivered every file.
    window_->ActionScanRecursively->setChecked(true);
    // AddPaths is called directly, as Add would wait for the scan and leave nothing to overlap
    // with.
    window_->AddPaths({Path("in")});
    window_->ActionProcessImages->trigger();
    // Both conditions are needed: while the scan is still running the batch has not begun, and
    // Processing() alone could end the wait too early.
    QTRY_VERIFY_WITH_TIMEOUT(!window_->Scanning() && !window_->Controller().Processing(), 20000);
    QCOMPARE(window_->Controller().Items.size(), size_t{4});
    QCOMPARE(States(), (QList<int>{fsDone, fsDone, fsDone, fsDone}));
    QVERIFY(prompter_->shown.last().text.contains("4 file(s) processed."));
  }

  void closingDuringABatchIsAllowed() {
    Add({Path("in/a.png"), Path("broken.png"), Path("in/B.JPG")});
    prompter_->onShow = [&](const window_test::TShownBox& box) {
      // The window is closed from inside the error box, while the batch is waiting for the answer.
      if (box.text.startsWith("An error occurred")) QVERIFY(window_->close());
    };
    window_->ActionProcessImages->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!window_->Controller().Processing(), 10000);
    QVERIFY(!window_->isVisible());
    // The summary never came: the batch was forgotten.
    QCOMPARE(prompter_->shown.size(), 1);
  }

  void closingInMidFileLetsThatFileFinish() {
    // Real photos; the second one's target is there already, so the worker
    // stops in the middle of that file (loaded and resized, not yet saved)
    // to ask, and the window is closed while the question is open.
    QStringList files;
    for (int i = 0; i < 4; ++i) {
      files << Path(QStringLiteral("mid/p%1.png").arg(i));
      QVERIFY(QDir().mkpath(Path(QStringLiteral("mid"))));
      batch_test::WriteImage(files.last(), 400, 300, imgPNG);
    }
    QVERIFY(QDir().mkpath(Path(QStringLiteral("mid/Resized"))));
    // Not an image, so finding one of the right width at this path later proves that the file was
    // overwritten.
    QVERIFY(test_files::WriteFile(Path(QStringLiteral("mid/Resized/p1.png")), "old"));
    Add(files);
    prompter_->onShow = [&](const window_test::TShownBox& box) {
      if (!box.text.startsWith("Destination file name already exists")) return;
      QVERIFY(window_->close());
      // Closing lets go of the batch at once, even though the worker is still in the middle of p1.
      QVERIFY(!window_->Controller().Processing());
    };
    // The answer to the overwrite question. It still counts after the close, so p1 gets written.
    prompter_->answers = {pbYes};
    window_->ActionProcessImages->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!window_->isVisible(), 20000);
    // Deleting the window waits for the worker to end its file.
    delete window_;
    // Keeps cleanup from deleting the window a second time.
    window_ = nullptr;
    // p0 was complete before the question and p1 is finished after it; p2 and p3 must never be
    // started.
    QCOMPARE(batch_test::LoadImage(Path(QStringLiteral("mid/Resized/p0.png"))).width, 8);
    QCOMPARE(batch_test::LoadImage(Path(QStringLiteral("mid/Resized/p1.png"))).width, 8);
    QVERIFY(!QFile::exists(Path(QStringLiteral("mid/Resized/p2.png"))));
    QVERIFY(!QFile::exists(Path(QStringLiteral("mid/Resized/p3.png"))));
    QCOMPARE(prompter_->shown.size(), 1);
  }

  void unreadableSettingsFileIsWarnedAboutAndKept() {
    const QString path = GetSettingsFileName();
    QByteArray oversized = "[General]\nTargetWidth=77\n;";
    // Adds 2 MiB behind the semicolon that opens a comment line. The settings above it are well
    // formed, so it is the size that makes the load fail.
    oversized += QByteArray(2 << 20, 'x');
    QVERIFY(test_files::WriteFile(path, oversized));
    QString error;
    QVERIFY(!AppSettings().LoadFromFile(path, &error));
    window_->WarnSettingsUnreadable(path, error);
    QCOMPARE(prompter_->shown.size(), 1);
    QCOMPARE(prompter_->shown[0].kind, pkWarning);
    QVERIFY(prompter_->shown[0].text.startsWith(QStringLiteral("The settings file cannot be read:\n") + path +
                                                QStringLiteral("\n\nError: ") + error));
    window_->close();
    // After a failed load saving is refused, otherwise closing the window would replace the user's
    // file with the defaults.
    QVERIFY(!AppSettings().SaveToFile(path));
    QCOMPARE(test_files::ReadFile(path), oversized);
    // The next test puts its own entries at this path.
    QVERIFY(QFile::remove(path));
  }

  // Whatever stands in place of the settings file: the window warns at
  // once, runs on the defaults and leaves the entry as it was.
  void hostileSettingsFileIsWarnedAboutAndKept() {
    const QString path = GetSettingsFileName();
    for (const hostile_files::THostileCase& c : hostile_files::Cases()) {
      // The reader's size limit is passed along, so the cases follow it if it changes.
      QVERIFY2(hostile_files::Make(c.kind, path, TIniFile::kMaxIniFileBytes), c.label);
      QElapsedTimer clock;
      // Spans loading, warning and the refused save. An entry that holds up any of them for long
      // breaks the five second limit below.
      clock.start();
      QString error;
      QVERIFY2(!AppSettings().LoadFromFile(path, &error), c.label);
      // The prompter keeps the boxes of all cases, so each round counts from where the last one
      // ended.
      const auto shown = prompter_->shown.size();
      window_->WarnSettingsUnreadable(path, error);
      QCOMPARE(prompter_->shown.size(), shown + 1);
      QCOMPARE(prompter_->shown.back().kind, pkWarning);
      QVERIFY2(!AppSettings().SaveToFile(path), c.label);
      QVERIFY2(clock.elapsed() < 5000, c.label);
      // Checked after the refused save, which is the step that could have altered the entry.
      QVERIFY2(hostile_files::Unchanged(c.kind, path, TIniFile::kMaxIniFileBytes), c.label);
      hostile_files::Remove(path);
    }
  }
};

// The moc include below has to stay, because a Q_OBJECT class defined in a .cpp file needs its
// generated code in the same file.
WINDOW_TEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
