/*
 * Joins the window's widgets to the batch controller, the file list model and the path scanner.
 * Added paths go to the scanner, whose finds the model appends to the controller's items;
 * ProcessImages then hands the controller a tool made from what the widgets show. The controller's
 * progress comes back through BatchStarting, BatchStarted, ItemStateChanged, ProgressChanged and
 * BatchFinished, which lock and unlock the controls and switch the big button between start and
 * cancel. Settings are loaded into the widgets on creation and read back on closing. Dialogs and
 * messages go through the prompter and services, which a caller may supply.
 */
#include "form_main.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <algorithm>

#include "app_info.h"
#include "codecs/known_image_formats.h"
#include "color_box.h"
#include "file_list_model.h"
#include "form_about.h"
#include "image_tool.h"
#include "languages.h"
#include "message_box_prompter.h"
#include "path_scanner.h"
#include "store/settings.h"
#include "store/storage.h"
#include "translation_hook.h"
#include "window_services.h"

namespace {

// Turns each CR LF pair into one LF for the message boxes; a CR standing alone stays. The
// parameter is a copy, so the caller's text is not changed.
QString WithLineFeeds(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

// Selects the entry whose value is `value`, else the first one.
void SelectByValue(QComboBox* box, int value) {
  // findData gives -1 for an unknown value, which becomes entry 0. In an empty box nothing can be
  // selected and the index stays -1, which is why WindowToSettings checks for it.
  const int index = box->findData(value);
  box->setCurrentIndex(index >= 0 ? index : 0);
}

// Takes either kind of slash as a separator, whichever comes last: in "a/b\c.png" they stand at 1
// and 3, so the result starts at 4 and is "c.png". Without a slash both searches give -1 and the
// whole pattern is returned; a pattern ending in a slash gives an empty text.
QString LastPatternComponent(const QString& pattern) {
  const qsizetype slash = std::max(pattern.lastIndexOf(QLatin1Char('/')), pattern.lastIndexOf(QLatin1Char('\\')));
  return pattern.mid(slash + 1);
}

}  // namespace

// A null prompter or services makes the window create and own a default one; a given object is
// only referenced and must outlive the window. Members are initialised in the order of their
// declaration, so the owning pointers have to be declared before the references bound to them, and
// prompter_ before the controller that takes it.
TFormMain::TFormMain(TBatchPrompter* prompter, TWindowServices* services, QWidget* parent)
    : QMainWindow(parent),
      own_prompter_(prompter == nullptr ? std::make_unique<TMessageBoxPrompter>(this) : nullptr),
      own_services_(services == nullptr ? std::make_unique<TWindowServices>() : nullptr),
      prompter_(prompter != nullptr ? *prompter : *own_prompter_),
      services_(services != nullptr ? *services : *own_services_),
      controller_(std::make_unique<TBatchController>(prompter_, this)) {
  setObjectName(QStringLiteral("FormMain"));
  setWindowTitle(QLatin1String(kApplicationName));
  setAcceptDrops(true);

  model_ = new TFileListModel(*controller_, this);
  scanner_ = new TPathScanner(this);
  connect(scanner_, &TPathScanner::Found, model_, &TFileListModel::AppendPaths);
  // Starts the batch that ProcessImages put off while files were still being looked for. The flag
  // is cleared before the call because ProcessImages sets it again if the scanner is still busy.
  connect(scanner_, &TPathScanner::Finished, this, [this](int pending) {
    if (pending == 0 && process_after_scan_) {
      process_after_scan_ = false;
      ProcessImages();
    }
  });

  CreateActions();
  CreateControls();
  CreateMenus();

  // Window creation order: the panel inside the list, the progress bar
  // hidden, the cancel action off, the lists filled, the settings shown,
  // the language menu built.
  PlaceDragAndDropPanel();
  ProgressBar->setVisible(false);
  ActionCancelProcessImages->setEnabled(false);
  FillLists();
  // Has to come after FillLists: SelectByValue finds only entries that are already in the boxes.
  SettingsToWindow(AppSettings());

  TLanguages& languages = TLanguages::Instance();
  languages.Load(GetDataFolder() + QStringLiteral("Languages"), GetDataFolder() + QStringLiteral("Languages/Flags"));
  // The language list is a single shared object, so these callbacks hold this window's pointer
  // until the destructor clears them.
  languages.OnLanguageSelected = [this](const QString& code) { LanguageSelected(code); };
  languages.OnHowToTranslate = [this] { OpenPath(GetDataFolder() + QLatin1String(app_info::kHowToTranslatePage)); };
  languages.BuildMenu(Menu_Language, AppSettings().LanguageCode);

  form_about_ = new TFormAbout(this);
  form_about_->OnOpenLink = [this](const QString& link) { OpenPath(link); };

  UpdateActions();
  resize(860, 560);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // The frame is read after resize(), so the window is centred by its new size. The available
    // geometry leaves out the space taken by task bars and docks.
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}

// The shared language list outlives the window, so its callbacks are cleared first; a later call
// would otherwise use a destroyed window. The batch is ended next, before the objects that show
// its state go.
TFormMain::~TFormMain() {
  TLanguages& languages = TLanguages::Instance();
  languages.OnLanguageSelected = nullptr;
  languages.OnHowToTranslate = nullptr;
  controller_->TerminateBatch();
  // The scanner's thread ends before the model it feeds, and the model goes
  // before the controller whose items it shows.
  delete scanner_;
  scanner_ = nullptr;
  // The view is destroyed later than this body runs, with the window's other children, so it has
  // to let go of the model before the model is deleted.
  LV_Files->setModel(nullptr);
  delete model_;
  model_ = nullptr;
}

void TFormMain::SettingsToWindow(const TSettings& settings) {
  SpinEdit_Width->setValue(settings.TargetWidth);
  SpinEdit_Height->setValue(settings.TargetHeight);
  ColorBox_Background->SetSelected(settings.BackgroundColor);
  SelectByValue(ComboBox_Format, settings.OutputFormat);
  SelectByValue(ComboBox_Fit, settings.ResizeFit);
  Edit_Pattern->setText(settings.TargetPattern);
  ActionNoUpscale->setChecked(settings.NoUpscale);
  ActionScanRecursively->setChecked(settings.ScanRecursively);
  SelectByValue(ComboBox_JpegQuality, settings.JpegQuality);
  ActionPercentageSize->setChecked(settings.PercentageSize);
  ActionShowFinishedMessage->setChecked(settings.ShowFinishedMessage);
  ActionKeepCreatedDate->setChecked(settings.KeepCreatedDate);
  ActionKeepModifiedDate->setChecked(settings.KeepModifiedDate);
  // The toggles above reach the controller through their signals only when
  // they change; the controller starts from the stored values either way.
  controller_->SetScanRecursively(settings.ScanRecursively);
  controller_->SetShowFinishedMessage(settings.ShowFinishedMessage);
  controller_->SetKeepCreatedDate(settings.KeepCreatedDate);
  controller_->SetKeepModifiedDate(settings.KeepModifiedDate);
  UpdateSizeLabels();
}

// Writes just the fields that have a widget here. LanguageCode is left alone, so a language chosen
// in the menu is kept when closeEvent calls this. A combo box without a selection gives a
// fallback: imgNone for the format, 0 for the fit and 10 for the JPEG quality.
void TFormMain::WindowToSettings(TSettings& settings) const {
  settings.TargetWidth = SpinEdit_Width->value();
  settings.TargetHeight = SpinEdit_Height->value();
  settings.BackgroundColor = ColorBox_Background->Selected();
  settings.OutputFormat = ComboBox_Format->currentIndex() >= 0 ? ComboBox_Format->currentData().toInt() : imgNone;
  settings.ResizeFit = ComboBox_Fit->currentIndex() >= 0 ? ComboBox_Fit->currentData().toInt() : 0;
  settings.TargetPattern = Edit_Pattern->text();
  settings.NoUpscale = ActionNoUpscale->isChecked();
  settings.ScanRecursively = ActionScanRecursively->isChecked();
  settings.JpegQuality = static_cast<uint8_t>(
      ComboBox_JpegQuality->currentIndex() >= 0 ? ComboBox_JpegQuality->currentData().toInt() : 10);
  settings.PercentageSize = ActionPercentageSize->isChecked();
  settings.ShowFinishedMessage = ActionShowFinishedMessage->isChecked();
  settings.KeepCreatedDate = ActionKeepCreatedDate->isChecked();
  settings.KeepModifiedDate = ActionKeepModifiedDate->isChecked();
}

// Reads the widgets into a fresh TSettings instead of AppSettings(), so a batch uses what the
// window shows now and the stored settings stay untouched until closing. Fields without a widget
// keep their TSettings defaults.
std::unique_ptr<TImageTool> TFormMain::CreateTool() const {
  TSettings values;
  WindowToSettings(values);
  auto tool = std::make_unique<TImageTool>();
  values.ConfigureTool(*tool);
  return tool;
}

// The unit takes the place of %s in the translated text, giving "Width (px):" or "Width (%):" by
// default.
void TFormMain::UpdateSizeLabels() {
  const QString unit = ActionPercentageSize->isChecked() ? QStringLiteral("%") : QStringLiteral("px");
  Label_Width->setText(FormatText(TranslateText("fmain.swidthlabel", "Width (%s):"), {unit}));
  Label_Height->setText(FormatText(TranslateText("fmain.sheightlabel", "Height (%s):"), {unit}));
}

void TFormMain::UpdateFormatWarning() {
  QString warning;
  const bool has_warning =
      TKnownImageFormats::Instance().GetFormatWarning(ComboBox_Format->currentData().toInt(), warning);
  SpeedButton_FormatWarning->setVisible(has_warning);
}

// Asks for the warning again for the format selected now, and shows nothing if that format has
// none.
void TFormMain::ShowFormatWarning() {
  QString warning;
  if (!TKnownImageFormats::Instance().GetFormatWarning(ComboBox_Format->currentData().toInt(), warning)) return;
  prompter_.ShowMessage(pkWarning,
                        TranslateText("fmain.sformatlimitations", "Selected image format has some limitations!") +
                            QStringLiteral("\n\n") + warning,
                        pbOk);
}

// Leaves the cancel action alone: BatchStarted enables it, and CancelProcessImages and
// BatchFinished disable it.
void TFormMain::UpdateActions() {
  const bool processing = controller_->Processing();
  SetBatchLockedActionsEnabled(!processing);
  ActionProcessImages->setEnabled(!processing);
}

// The controller reports an item by its index, so removing rows during a batch would make
// ItemStateChanged point at another file. The two date options are locked along with the list
// actions.
void TFormMain::SetBatchLockedActionsEnabled(bool enabled) {
  for (QAction* action : {ActionAddFiles, ActionAddFolder, ActionKeepCreatedDate, ActionKeepModifiedDate,
                          ActionRemoveSelected, ActionRemoveSuccessful, ActionRemoveAll}) {
    action->setEnabled(enabled);
  }
}

void TFormMain::SetControlsEnabled(bool enabled) {
  // The list type is spelled out because the pointers are of different widget classes, from which
  // no common type can be deduced.
  for (QWidget* control : std::initializer_list<QWidget*>{Label_Width,
                                                          SpinEdit_Width,
                                                          Label_Height,
                                                          SpinEdit_Height,
                                                          CheckBox_PercentageSize,
                                                          CheckBox_NoUpscale,
                                                          Label_Fit,
                                                          ComboBox_Fit,
                                                          SpeedButton_FittingMethodsHelp,
                                                          Label_Format,
                                                          ComboBox_Format,
                                                          SpeedButton_FormatWarning,
                                                          Label_JpegQuality,
                                                          ComboBox_JpegQuality,
                                                          Label_Background,
                                                          ColorBox_Background,
                                                          Label_Pattern,
                                                          Edit_Pattern,
                                                          SpeedButton_InsertTag,
                                                          SpeedButton_SelectFolder}) {
    control->setEnabled(enabled);
  }
}

// Makes the big button mirror one action's text, icon and enabled state. The old action's changed
// signal is cut off from this window first; otherwise a later change of that action would
// overwrite the button. The direct call to follow() at the end copies the present state, since
// changed is sent only for later changes.
void TFormMain::BindBigButton(QAction* action) {
  if (big_button_action_ != nullptr) disconnect(big_button_action_, &QAction::changed, this, nullptr);
  big_button_action_ = action;
  auto follow = [this, action] {
    BitBtn_ProcessImages->setText(action->text());
    BitBtn_ProcessImages->setIcon(action->icon());
    BitBtn_ProcessImages->setEnabled(action->isEnabled());
  };
  connect(action, &QAction::changed, this, follow);
  follow();
}

// Centres the panel in the list, at most 320 by 120 and with 16 pixels less than the viewport in
// each direction. In a viewport of 600 by 400 the centre is (299, 199), so the panel keeps its
// full size and its corner lies at (139, 139).
void TFormMain::PlaceDragAndDropPanel() {
  if (Panel_DragAndDrop == nullptr) return;
  const QRect area = LV_Files->viewport()->rect();
  const QSize size(std::min(area.width() - 16, 320), std::min(area.height() - 16, 120));
  Panel_DragAndDrop->setGeometry(QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size));
}

// The panel is placed by hand and not by a layout, so it has to be moved whenever the viewport
// changes size. The event is always passed on, so the view still handles it.
bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched == LV_Files->viewport() && event->type() == QEvent::Resize) PlaceDragAndDropPanel();
  return QMainWindow::eventFilter(watched, event);
}

// The selection model gives rows in no useful order, so they are sorted to make callers work from
// the top of the list down.
QList<int> TFormMain::SelectedRows() const {
  QList<int> rows;
  for (const QModelIndex& index : LV_Files->selectionModel()->selectedRows()) rows << index.row();
  std::sort(rows.begin(), rows.end());
  return rows;
}

void TFormMain::AddPath(const QString& path) { AddPaths({path}); }

void TFormMain::AddPaths(const QStringList& paths) {
  // Hidden for good by the first add operation, even one that adds nothing.
  Panel_DragAndDrop->setVisible(false);
  // The recursion option is read at this moment; changing it later does not affect a scan already
  // asked for.
  scanner_->Scan(paths, ActionScanRecursively->isChecked());
}

bool TFormMain::Scanning() const { return scanner_->Busy(); }

// Blocks the caller but keeps the event loop running, so the scanner's signals and user input are
// still handled. A batch put off by ProcessImages can therefore start before this returns.
void TFormMain::WaitForScans() {
  while (Scanning()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void TFormMain::AddFilesFromDialog() {
  if (controller_->Processing()) return;
  QString masks = TKnownImageFormats::Instance().GetFileMasks();
  // Qt's file dialog filters separate masks by spaces and whole filters by ";;". Masks such as
  // "*.bmp;*.png" become "Image files (*.bmp *.png);;All files (*)".
  masks.replace(QLatin1Char(';'), QLatin1Char(' '));
  const QString filter = TranslateText("fmain.simagefiles", "Image files") + QStringLiteral(" (") + masks +
                         QStringLiteral(");;") + TranslateText("fmain.sallfiles", "All files") + QStringLiteral(" (*)");
  const QStringList files =
      services_.ChooseFiles(this, TranslateText("tformmain.opendialog_addfiles.title", "Add files"), filter);
  if (!files.isEmpty()) AddPaths(files);
}

void TFormMain::AddFolderFromDialog() {
  if (controller_->Processing()) return;
  const QString folder =
      services_.ChooseFolder(this, TranslateText("tformmain.selectdirectorydialog.title", "Select directory:"));
  if (!folder.isEmpty()) AddPath(folder);
}

// Replaces the folder part of the pattern and keeps its last component: choosing "/out" with the
// pattern "old/name.png" gives "/out/name.png". A root folder already ends in a slash and gets no
// second one. An empty answer leaves the pattern as it was.
void TFormMain::SelectOutputFolder() {
  QString folder =
      services_.ChooseFolder(this, TranslateText("tformmain.selectdirectorydialog.title", "Select directory:"));
  if (folder.isEmpty()) return;
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  Edit_Pattern->setText(folder + LastPatternComponent(Edit_Pattern->text()));
}

void TFormMain::ProcessImages() {
  if (controller_->Processing()) return;
  // The batch starts once every add operation has delivered its files.
  if (Scanning()) {
    process_after_scan_ = true;
    return;
  }
  controller_->StartBatch(CreateTool());
}

void TFormMain::CancelProcessImages() {
  if (!controller_->Processing()) return;
  // Disabled at once, so the user cannot ask twice while the batch winds down; the button follows
  // because BatchStarted bound it to this action.
  ActionCancelProcessImages->setEnabled(false);
  controller_->CancelBatch();
}

void TFormMain::BatchStarting() {
  // BatchFinished starts this timer, and it may still be running from the previous batch when a
  // new one begins.
  Timer_ProgressBar->stop();
  ActionProcessImages->setEnabled(false);
  SetBatchLockedActionsEnabled(false);
  SetControlsEnabled(false);
  ProgressBar->setValue(0);
  ProgressBar->setVisible(true);
  model_->AllRowsChanged();
}

void TFormMain::BatchStarted() {
  // Until this point the button stays bound to the disabled process action, so it can be used
  // neither to start nor to cancel while the batch is being set up.
  ActionCancelProcessImages->setEnabled(true);
  BindBigButton(ActionCancelProcessImages);
}

// The state is not needed here, because the model is a view over the controller's items and only
// has to be told which row to refresh.
void TFormMain::ItemStateChanged(int index, int /*state*/) { model_->RowChanged(index); }

void TFormMain::ProgressChanged(int percent) { ProgressBar->setValue(percent); }

void TFormMain::BatchFinished() {
  ActionCancelProcessImages->setEnabled(false);
  ActionProcessImages->setEnabled(true);
  SetBatchLockedActionsEnabled(true);
  BindBigButton(ActionProcessImages);
  SetControlsEnabled(true);
  UpdateFormatWarning();
  ProgressBar->setValue(100);
  Timer_ProgressBar->start();
}

void TFormMain::OpenPath(const QString& pathOrUrl) {
  // "mailto:" needs its own test because such an address has no "://". Everything else is taken as
  // a local path, and fromLocalFile keeps characters such as '#' as part of the file name, where
  // parsing it as a URL would cut the name there.
  const bool is_url = pathOrUrl.contains(QStringLiteral("://")) || pathOrUrl.startsWith(QLatin1String("mailto:"));
  const QUrl url = is_url ? QUrl(pathOrUrl) : QUrl::fromLocalFile(pathOrUrl);
  if (services_.OpenUrl(url)) return;
  prompter_.ShowMessage(pkWarning,
                        TranslateText("fmain.scouldnotopenpath", "Could not open the following path:") +
                            QStringLiteral("\n\n") + pathOrUrl,
                        pbOk);
}

void TFormMain::WarnSettingsUnreadable(const QString& fileName, const QString& reason) {
  prompter_.ShowMessage(
      pkWarning,
      WithLineFeeds(FormatText(TranslateText("fmain.ssettingsunreadable",
                                             "The settings file cannot be read:\r\n%s\r\n\r\nError: %s\r\n\r\n"
                                             "The default settings are used and the file is left as it is."),
                               {fileName, reason})),
      pbOk);
}

void TFormMain::OpenSelected() {
  // A row number is also the index of its item, as the model shows the controller's items in their
  // own order.
  for (int row : SelectedRows()) OpenPath(controller_->Items[static_cast<size_t>(row)].Path);
}

void TFormMain::OpenContainingFolder() {
  for (int row : SelectedRows()) {
    const QString path = controller_->Items[static_cast<size_t>(row)].Path;
    // If the file manager cannot show the file itself, its folder is opened instead, and OpenPath
    // warns if that fails too.
    if (!services_.ShowInFileManager(QFileInfo(path).absoluteFilePath())) OpenPath(QFileInfo(path).absolutePath());
  }
}

// Copies the whole list and not just the selection, one path per line with a line feed after the
// last. An empty list replaces the clipboard's content with an empty text.
void TFormMain::ExportPathsToClipboard() {
  QString text;
  for (const TBatchItem& item : controller_->Items) text += item.Path + QLatin1Char('\n');
  QApplication::clipboard()->setText(text);
}

// The first text ends in a line break, so the line break added before the language leaves an empty
// line between them. If the code is unknown nothing is appended and trimmed() removes that last
// break. The translators' line appears only when the language names some.
QString TFormMain::RestartMessage(const QString& code) {
  QString text = TranslateText("fmain.slanguagechanged",
                               "You have selected a different language.\r\n\r\nPlease restart the application.\r\n");
  if (const TLanguageInfo* info = TLanguages::Instance().FindLanguage(code)) {
    text += QStringLiteral("\r\n") + TranslateText("fmain.slanguage", "Language") + QStringLiteral(": ") +
            info->DisplayName();
    if (!info->Translators.isEmpty()) {
      text += QStringLiteral("\r\n") + TranslateText("fmain.stranslators", "Translators") + QStringLiteral(": ") +
              info->Translators;
    }
  }
  return WithLineFeeds(text.trimmed());
}

// Stores the code at once but does not translate the open window again, hence the request to
// restart. Choosing the current language does nothing.
void TFormMain::LanguageSelected(const QString& code) {
  TSettings& settings = AppSettings();
  if (code == settings.LanguageCode) return;
  settings.LanguageCode = code;
  prompter_.ShowMessage(pkInformation, RestartMessage(code), pbOk);
}

void TFormMain::closeEvent(QCloseEvent* event) {
  // A running batch is told to stop and forgotten; closing is always allowed.
  if (controller_->Processing()) controller_->TerminateBatch();
  // Without this, a scan that finishes after the window has closed would still start the batch
  // that was waiting for it.
  process_after_scan_ = false;
  WindowToSettings(AppSettings());
  event->accept();
}

// Accepts a drag by the presence of URLs alone; whether they are local files is decided in
// dropEvent.
void TFormMain::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TFormMain::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls()) {
    // Web addresses are skipped, so a mixed drop adds its local files and folders, and a drop
    // without local paths is not accepted.
    if (url.isLocalFile()) paths << url.toLocalFile();
  }
  if (paths.isEmpty()) return;
  AddPaths(paths);
  event->acceptProposedAction();
}
