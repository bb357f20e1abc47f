#include "form_main.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "app_info.h"
#include "color_box.h"
#include "file_list_model.h"
#include "form_about.h"
#include "image_tool.h"
#include "codecs/known_image_formats.h"
#include "languages.h"
#include "message_box_prompter.h"
#include "path_scanner.h"
#include "store/settings.h"
#include "store/storage.h"
#include "translation_hook.h"
#include "window_services.h"

namespace {

constexpr int kMaxSize = 10000;

QString WithLineFeeds(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

// Selects the entry whose value is `value`, else the first one.
void SelectByValue(QComboBox* box, int value) {
  const int index = box->findData(value);
  box->setCurrentIndex(index >= 0 ? index : 0);
}

// A round "?" for the fitting-methods help button.
QIcon HelpIcon() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x2f, 0x6f, 0xc0));
  painter.drawEllipse(QRectF(2, 2, 28, 28));
  QFont font;
  font.setPixelSize(22);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(QRectF(2, 2, 28, 28), Qt::AlignCenter, QStringLiteral("?"));
  return QIcon(pixmap);
}

QString LastPatternComponent(const QString& pattern) {
  const qsizetype slash = std::max(pattern.lastIndexOf(QLatin1Char('/')), pattern.lastIndexOf(QLatin1Char('\\')));
  return pattern.mid(slash + 1);
}

}  // namespace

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
  SettingsToWindow(AppSettings());

  TLanguages& languages = TLanguages::Instance();
  languages.Load(GetDataFolder() + QStringLiteral("Languages"), GetDataFolder() + QStringLiteral("Languages/Flags"));
  languages.OnLanguageSelected = [this](const QString& code) { LanguageSelected(code); };
  languages.OnHowToTranslate = [this] { OpenPath(GetDataFolder() + QLatin1String(app_info::kHowToTranslatePage)); };
  languages.BuildMenu(Menu_Language, AppSettings().LanguageCode);

  form_about_ = new TFormAbout(this);
  form_about_->OnOpenLink = [this](const QString& link) { OpenPath(link); };

  UpdateActions();
  resize(860, 560);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}

TFormMain::~TFormMain() {
  TLanguages& languages = TLanguages::Instance();
  languages.OnLanguageSelected = nullptr;
  languages.OnHowToTranslate = nullptr;
  controller_->TerminateBatch();
  // The scanner's thread ends before the model it feeds, and the model goes
  // before the controller whose items it shows.
  delete scanner_;
  scanner_ = nullptr;
  LV_Files->setModel(nullptr);
  delete model_;
  model_ = nullptr;
}

void TFormMain::CreateActions() {
  struct TActionDef {
    QAction** action;
    const char* name;
    const char* id;
    const char* caption;
    const char* category;
    QKeySequence shortcut;
    bool checkable;
  };
  const TActionDef defs[] = {
      {&ActionAddFiles, "ActionAddFiles", "tformmain.actionaddfiles.caption", "Add files", "File",
       QKeySequence(Qt::Key_F3), false},
      {&ActionAddFolder, "ActionAddFolder", "tformmain.actionaddfolder.caption", "Add folder", "File",
       QKeySequence(Qt::Key_F4), false},
      {&ActionProcessImages, "ActionProcessImages", "tformmain.actionprocessimages.caption", "Process Images", "File",
       QKeySequence(Qt::Key_F6), false},
      {&ActionCancelProcessImages, "ActionCancelProcessImages", "tformmain.actioncancelprocessimages.caption",
       "Cancel Processing", "File", QKeySequence(), false},
      {&ActionExit, "ActionExit", "tformmain.actionexit.caption", "Exit", "File", QKeySequence(), false},
      {&ActionScanRecursively, "ActionScanRecursively", "tformmain.actionscanrecursively.caption",
       "Scan directories recursively", "Options", QKeySequence(), true},
      {&ActionShowFinishedMessage, "ActionShowFinishedMessage", "tformmain.actionshowfinishedmessage.caption",
       "Show message upon finishing", "Options", QKeySequence(), true},
      {&ActionKeepCreatedDate, "ActionKeepCreatedDate", "tformmain.actionkeepcreateddate.caption",
       "Keep original created date", "Options", QKeySequence(), true},
      {&ActionKeepModifiedDate, "ActionKeepModifiedDate", "tformmain.actionkeepmodifieddate.caption",
       "Keep original modified date", "Options", QKeySequence(), true},
      {&ActionNoUpscale, "ActionNoUpscale", "tformmain.actionnoupscale.caption", "No upscale of images", "Options",
       QKeySequence(), true},
      {&ActionPercentageSize, "ActionPercentageSize", "tformmain.actionpercentagesize.caption",
       "Target size is a percentage", "Options", QKeySequence(), true},
      {&ActionOpenSelected, "ActionOpenSelected", "tformmain.actionopenselected.caption", "Open", "Images",
       QKeySequence(), false},
      {&ActionOpenContainingFolder, "ActionOpenContainingFolder", "tformmain.actionopencontainingfolder.caption",
       "Open containing folder", "Images", QKeySequence(), false},
      {&ActionExportPathsToClipboard, "ActionExportPathsToClipboard", "tformmain.actionexportpathstoclipboard.caption",
       "Export paths to clipboard", "Images", QKeySequence(), false},
      {&ActionRemoveSelected, "ActionRemoveSelected", "tformmain.actionremoveselected.caption", "Remove", "Images",
       QKeySequence(Qt::Key_Delete), false},
      {&ActionRemoveSuccessful, "ActionRemoveSuccessful", "tformmain.actionremovesuccessful.caption",
       "Remove successful", "Images", QKeySequence(), false},
      {&ActionRemoveAll, "ActionRemoveAll", "tformmain.actionremoveall.caption", "Remove all", "Images",
       QKeySequence(Qt::CTRL | Qt::Key_Delete), false},
      {&ActionHelp, "ActionHelp", "tformmain.actionhelp.caption", "Help (online)", "Help", QKeySequence(), false},
      {&ActionForum, "ActionForum", "tformmain.actionforum.caption", "Forum (online)", "Help", QKeySequence(), false},
      {&ActionHistory, "ActionHistory", "tformmain.actionhistory.caption", "Version History", "Help", QKeySequence(),
       false},
      {&ActionAbout, "ActionAbout", "tformmain.actionabout.caption", "About", "Help",
       QKeySequence(Qt::SHIFT | Qt::Key_F1), false},
  };
  for (const TActionDef& def : defs) {
    auto* action = new QAction(TranslateText(def.id, def.caption), this);
    action->setObjectName(QLatin1String(def.name));
    action->setProperty("category", QLatin1String(def.category));
    action->setShortcut(def.shortcut);
    action->setCheckable(def.checkable);
    addAction(action);  // shortcuts work wherever the focus is in the window
    *def.action = action;
  }
  ActionProcessImages->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  ActionCancelProcessImages->setIcon(style()->standardIcon(QStyle::SP_MediaStop));

  connect(ActionAddFiles, &QAction::triggered, this, &TFormMain::AddFilesFromDialog);
  connect(ActionAddFolder, &QAction::triggered, this, &TFormMain::AddFolderFromDialog);
  connect(ActionProcessImages, &QAction::triggered, this, &TFormMain::ProcessImages);
  connect(ActionCancelProcessImages, &QAction::triggered, this, &TFormMain::CancelProcessImages);
  connect(ActionExit, &QAction::triggered, this, &QWidget::close);
  connect(ActionScanRecursively, &QAction::toggled, this, [this](bool on) { controller_->SetScanRecursively(on); });
  connect(ActionShowFinishedMessage, &QAction::toggled, this,
          [this](bool on) { controller_->SetShowFinishedMessage(on); });
  connect(ActionKeepCreatedDate, &QAction::toggled, this, [this](bool on) { controller_->SetKeepCreatedDate(on); });
  connect(ActionKeepModifiedDate, &QAction::toggled, this, [this](bool on) { controller_->SetKeepModifiedDate(on); });
  connect(ActionPercentageSize, &QAction::toggled, this, &TFormMain::UpdateSizeLabels);
  connect(ActionOpenSelected, &QAction::triggered, this, &TFormMain::OpenSelected);
  connect(ActionOpenContainingFolder, &QAction::triggered, this, &TFormMain::OpenContainingFolder);
  connect(ActionExportPathsToClipboard, &QAction::triggered, this, &TFormMain::ExportPathsToClipboard);
  connect(ActionRemoveSelected, &QAction::triggered, this, [this] {
    if (!controller_->Processing()) model_->RemoveRows(SelectedRows());
  });
  connect(ActionRemoveSuccessful, &QAction::triggered, this, [this] {
    if (!controller_->Processing()) model_->RemoveIf(fsDone);
  });
  connect(ActionRemoveAll, &QAction::triggered, this, [this] {
    if (!controller_->Processing()) model_->Clear();
  });
  connect(ActionHelp, &QAction::triggered, this,
          [this] { OpenPath(GetDataFolder() + QLatin1String(app_info::kHelpPage)); });
  connect(ActionForum, &QAction::triggered, this,
          [this] { OpenPath(GetDataFolder() + QLatin1String(app_info::kForumPage)); });
  connect(ActionHistory, &QAction::triggered, this,
          [this] { OpenPath(GetDataFolder() + QStringLiteral("History.txt")); });
  connect(ActionAbout, &QAction::triggered, this, [this] { form_about_->open(); });
}

void TFormMain::CreateControls() {
  auto* central = new QWidget(this);
  auto* panel = new QWidget(central);
  panel->setObjectName(QStringLiteral("Panel_Settings"));
  auto* form = new QGridLayout(panel);
  form->setContentsMargins(0, 0, 0, 0);
  form->setHorizontalSpacing(6);
  form->setVerticalSpacing(4);
  int row = 0;

  auto tool_button = [&](const char* name, const char* hintId, const char* hint, QStyle::StandardPixmap icon) {
    auto* button = new QToolButton(panel);
    button->setObjectName(QLatin1String(name));
    const QString text = TranslateText(hintId, hint);
    button->setToolTip(text);
    button->setAccessibleName(text);
    if (icon != QStyle::SP_CustomBase) button->setIcon(style()->standardIcon(icon));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
  };
  auto label = [&](const char* name, const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text, panel);
    l->setObjectName(QLatin1String(name));
    l->setBuddy(buddy);
    return l;
  };

  BitBtn_ProcessImages = new QPushButton(panel);
  BitBtn_ProcessImages->setObjectName(QStringLiteral("BitBtn_ProcessImages"));
  BitBtn_ProcessImages->setIconSize(QSize(28, 28));
  BitBtn_ProcessImages->setMinimumHeight(52);
  BitBtn_ProcessImages->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  QFont big = BitBtn_ProcessImages->font();
  big.setPointSizeF(big.pointSizeF() * 1.3);
  big.setBold(true);
  BitBtn_ProcessImages->setFont(big);
  connect(BitBtn_ProcessImages, &QPushButton::clicked, this, [this] {
    if (big_button_action_ != nullptr) big_button_action_->trigger();
  });
  BindBigButton(ActionProcessImages);
  form->addWidget(BitBtn_ProcessImages, row++, 0, 1, 3);

  ProgressBar = new QProgressBar(panel);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->setRange(0, 100);
  ProgressBar->setAccessibleName(TranslateText("tformmain.progressbar.hint", "Progress"));
  form->addWidget(ProgressBar, row++, 0, 1, 3);
  form->setRowMinimumHeight(row++, 6);

  SpinEdit_Width = new QSpinBox(panel);
  SpinEdit_Width->setObjectName(QStringLiteral("SpinEdit_Width"));
  SpinEdit_Height = new QSpinBox(panel);
  SpinEdit_Height->setObjectName(QStringLiteral("SpinEdit_Height"));
  Label_Width = label("Label_Width", QString(), SpinEdit_Width);
  Label_Height = label("Label_Height", QString(), SpinEdit_Height);
  for (QSpinBox* spin : {SpinEdit_Width, SpinEdit_Height}) spin->setRange(1, kMaxSize);
  form->addWidget(Label_Width, row, 0);
  form->addWidget(SpinEdit_Width, row++, 1, 1, 2);
  form->addWidget(Label_Height, row, 0);
  form->addWidget(SpinEdit_Height, row++, 1, 1, 2);

  CheckBox_PercentageSize = new QCheckBox(ActionPercentageSize->text(), panel);
  CheckBox_PercentageSize->setObjectName(QStringLiteral("CheckBox_PercentageSize"));
  CheckBox_NoUpscale = new QCheckBox(ActionNoUpscale->text(), panel);
  CheckBox_NoUpscale->setObjectName(QStringLiteral("CheckBox_NoUpscale"));
  for (auto [box, action] :
       {std::pair{CheckBox_PercentageSize, ActionPercentageSize}, std::pair{CheckBox_NoUpscale, ActionNoUpscale}}) {
    connect(box, &QCheckBox::toggled, action, &QAction::setChecked);
    connect(action, &QAction::toggled, box, &QCheckBox::setChecked);
  }
  form->addWidget(CheckBox_PercentageSize, row++, 0, 1, 3);
  form->addWidget(CheckBox_NoUpscale, row++, 0, 1, 3);
  form->setRowMinimumHeight(row++, 6);

  ComboBox_Fit = new QComboBox(panel);
  ComboBox_Fit->setObjectName(QStringLiteral("ComboBox_Fit"));
  Label_Fit = label("Label_Fit", TranslateText("tformmain.label_fit.caption", "Fitting method:"), ComboBox_Fit);
  SpeedButton_FittingMethodsHelp =
      tool_button("SpeedButton_FittingMethodsHelp", "tformmain.speedbutton_fittingmethodshelp.hint",
                  "Fitting methods explained (online)", QStyle::SP_CustomBase);
  SpeedButton_FittingMethodsHelp->setIcon(HelpIcon());
  connect(SpeedButton_FittingMethodsHelp, &QToolButton::clicked, this,
          [this] { OpenPath(GetDataFolder() + QLatin1String(app_info::kFittingMethodsPage)); });
  form->addWidget(Label_Fit, row, 0);
  form->addWidget(ComboBox_Fit, row, 1);
  form->addWidget(SpeedButton_FittingMethodsHelp, row++, 2);

  ComboBox_Format = new QComboBox(panel);
  ComboBox_Format->setObjectName(QStringLiteral("ComboBox_Format"));
  Label_Format =
      label("Label_Format", TranslateText("tformmain.label_format.caption", "Output format:"), ComboBox_Format);
  SpeedButton_FormatWarning = tool_button("SpeedButton_FormatWarning", "tformmain.speedbutton_formatwarning.hint",
                                          "Limitations of the selected format", QStyle::SP_MessageBoxWarning);
  connect(SpeedButton_FormatWarning, &QToolButton::clicked, this, &TFormMain::ShowFormatWarning);
  connect(ComboBox_Format, &QComboBox::currentIndexChanged, this, &TFormMain::UpdateFormatWarning);
  // The warning button sits left of the list; keep its room so the list
  // does not jump when it appears.
  auto* format_row = new QHBoxLayout;
  format_row->setSpacing(2);
  format_row->addWidget(SpeedButton_FormatWarning);
  format_row->addWidget(ComboBox_Format, 1);
  QSizePolicy keep = SpeedButton_FormatWarning->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  SpeedButton_FormatWarning->setSizePolicy(keep);
  form->addWidget(Label_Format, row, 0);
  form->addLayout(format_row, row++, 1, 1, 2);

  ComboBox_JpegQuality = new QComboBox(panel);
  ComboBox_JpegQuality->setObjectName(QStringLiteral("ComboBox_JpegQuality"));
  Label_JpegQuality = label("Label_JpegQuality", TranslateText("tformmain.label_jpegquality.caption", "JPEG Quality:"),
                            ComboBox_JpegQuality);
  form->addWidget(Label_JpegQuality, row, 0);
  form->addWidget(ComboBox_JpegQuality, row++, 1, 1, 2);

  ColorBox_Background = new TColorBox(panel);
  ColorBox_Background->setObjectName(QStringLiteral("ColorBox_Background"));
  ColorBox_Background->ChooseColor = [this](const QColor& initial) { return services_.ChooseColor(this, initial); };
  Label_Background = label("Label_Background", TranslateText("tformmain.label_background.caption", "Background color:"),
                           ColorBox_Background);
  form->addWidget(Label_Background, row, 0);
  form->addWidget(ColorBox_Background, row++, 1, 1, 2);
  form->setRowMinimumHeight(row++, 6);

  Edit_Pattern = new QLineEdit(panel);
  Edit_Pattern->setObjectName(QStringLiteral("Edit_Pattern"));
  Label_Pattern = label("Label_Pattern", TranslateText("tformmain.label_pattern.caption", "Output filename pattern:"),
                        Edit_Pattern);
  SpeedButton_InsertTag =
      tool_button("SpeedButton_InsertTag", "tformmain.speedbutton_inserttag.hint", "Insert tag", QStyle::SP_ArrowDown);
  SpeedButton_InsertTag->setPopupMode(QToolButton::InstantPopup);
  SpeedButton_SelectFolder = tool_button("SpeedButton_SelectFolder", "tformmain.speedbutton_selectfolder.hint",
                                         "Select a folder", QStyle::SP_DirOpenIcon);
  connect(SpeedButton_SelectFolder, &QToolButton::clicked, this, &TFormMain::SelectOutputFolder);
  form->addWidget(Label_Pattern, row++, 0, 1, 3);
  auto* pattern_row = new QHBoxLayout;
  pattern_row->setSpacing(2);
  pattern_row->addWidget(Edit_Pattern, 1);
  pattern_row->addWidget(SpeedButton_InsertTag);
  pattern_row->addWidget(SpeedButton_SelectFolder);
  form->addLayout(pattern_row, row++, 0, 1, 3);
  form->setRowStretch(row, 1);
  form->setColumnStretch(1, 1);

  LV_Files = new QListView(central);
  LV_Files->setObjectName(QStringLiteral("LV_Files"));
  LV_Files->setAccessibleName(TranslateText("tformmain.lv_files.hint", "Files to process"));
  LV_Files->setModel(model_);
  LV_Files->setSelectionMode(QAbstractItemView::ExtendedSelection);
  LV_Files->setSelectionBehavior(QAbstractItemView::SelectRows);
  LV_Files->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Every row is one line of the same height: the view then lays out
  // 100,000 rows without measuring each.
  LV_Files->setUniformItemSizes(true);
  LV_Files->setLayoutMode(QListView::Batched);
  LV_Files->setBatchSize(2000);
  LV_Files->setContextMenuPolicy(Qt::CustomContextMenu);
  LV_Files->viewport()->installEventFilter(this);
  connect(LV_Files, &QListView::doubleClicked, this, [this] { ActionOpenSelected->trigger(); });
  connect(LV_Files, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { PopupMenu_Files->popup(LV_Files->viewport()->mapToGlobal(pos)); });

  Panel_DragAndDrop = new QLabel(TranslateText("tformmain.panel_draganddrop.caption", "Drag and drop your files here"),
                                 LV_Files->viewport());
  Panel_DragAndDrop->setObjectName(QStringLiteral("Panel_DragAndDrop"));
  Panel_DragAndDrop->setAlignment(Qt::AlignCenter);
  Panel_DragAndDrop->setWordWrap(true);
  QFont hint_font = Panel_DragAndDrop->font();
  hint_font.setPointSizeF(hint_font.pointSizeF() * 1.4);
  Panel_DragAndDrop->setFont(hint_font);
  Panel_DragAndDrop->setStyleSheet(QStringLiteral("color: palette(mid);"));
  Panel_DragAndDrop->setAttribute(Qt::WA_TransparentForMouseEvents);

  Timer_ProgressBar = new QTimer(this);
  Timer_ProgressBar->setObjectName(QStringLiteral("Timer_ProgressBar"));
  Timer_ProgressBar->setInterval(1000);
  Timer_ProgressBar->setSingleShot(true);
  connect(Timer_ProgressBar, &QTimer::timeout, this, [this] { ProgressBar->setVisible(false); });

  panel->setFixedWidth(std::max(panel->sizeHint().width(), 280));
  auto* layout = new QHBoxLayout(central);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(8);
  layout->addWidget(panel);
  layout->addWidget(LV_Files, 1);
  setCentralWidget(central);
  UpdateSizeLabels();
}

void TFormMain::CreateMenus() {
  Menu_File = menuBar()->addMenu(TranslateText("tformmain.menuitem_file.caption", "File"));
  Menu_File->setObjectName(QStringLiteral("Menu_File"));
  Menu_File->addAction(ActionAddFiles);
  Menu_File->addAction(ActionAddFolder);
  Menu_File->addSeparator();
  Menu_File->addAction(ActionProcessImages);
  Menu_File->addAction(ActionCancelProcessImages);
  Menu_File->addSeparator();
  Menu_File->addAction(ActionExit);

  Menu_Options = menuBar()->addMenu(TranslateText("tformmain.menuitem_options.caption", "Options"));
  Menu_Options->setObjectName(QStringLiteral("Menu_Options"));
  Menu_Options->addAction(ActionScanRecursively);
  Menu_Options->addAction(ActionShowFinishedMessage);
  Menu_Options->addSeparator();
  Menu_Options->addAction(ActionKeepCreatedDate);
  Menu_Options->addAction(ActionKeepModifiedDate);

  Menu_Language = menuBar()->addMenu(TranslateText("tformmain.menuitem_language.caption", "Language"));
  Menu_Language->setObjectName(QStringLiteral("Menu_Language"));

  Menu_Help = menuBar()->addMenu(TranslateText("tformmain.menuitem_help.caption", "Help"));
  Menu_Help->setObjectName(QStringLiteral("Menu_Help"));
  Menu_Help->addAction(ActionHelp);
  Menu_Help->addAction(ActionForum);
  Menu_Help->addSeparator();
  Menu_Help->addAction(ActionHistory);
  Menu_Help->addAction(ActionAbout);

  PopupMenu_Files = new QMenu(this);
  PopupMenu_Files->setObjectName(QStringLiteral("PopupMenu_Files"));
  PopupMenu_Files->addAction(ActionOpenSelected);
  PopupMenu_Files->addAction(ActionOpenContainingFolder);
  PopupMenu_Files->addSeparator();
  PopupMenu_Files->addAction(ActionExportPathsToClipboard);
  PopupMenu_Files->addSeparator();
  PopupMenu_Files->addAction(ActionRemoveSelected);
  PopupMenu_Files->addAction(ActionRemoveAll);
  PopupMenu_Files->addAction(ActionRemoveSuccessful);

  PopupMenu_Tags = new QMenu(this);
  PopupMenu_Tags->setObjectName(QStringLiteral("PopupMenu_Tags"));
  SpeedButton_InsertTag->setMenu(PopupMenu_Tags);
}

void TFormMain::FillLists() {
  for (int fit = fitStretch; fit <= fitOutsideAndCrop; ++fit) ComboBox_Fit->addItem(GetImageFitDisplayName(fit), fit);
  ComboBox_Format->addItem(TranslateText("fmain.soriginal", "Original"), static_cast<int>(imgNone));
  const TKnownImageFormats& formats = TKnownImageFormats::Instance();
  for (int tag = TKnownImageFormats::kFirstTag; tag <= TKnownImageFormats::kLastTag; ++tag) {
    if (formats.IsOutputFormat(tag)) ComboBox_Format->addItem(formats.Format(tag)->Name, tag);
  }
  for (int tag = 0; tag < kImageNameTagCount; ++tag) {
    const QString token = GetImageNameTagToken(tag);
    QAction* entry =
        PopupMenu_Tags->addAction(GetImageNameTagDisplayName(tag) + QStringLiteral(" (") + token + QLatin1Char(')'));
    connect(entry, &QAction::triggered, this, [this, token] { Edit_Pattern->insert(token); });
  }
  for (int level = 10; level >= 0; --level) {
    QString text = QString::number(level);
    if (level == 10) text += QStringLiteral(" (") + TranslateText("fmain.sbest", "Best") + QLatin1Char(')');
    if (level == 0) text += QStringLiteral(" (") + TranslateText("fmain.sworst", "Worst") + QLatin1Char(')');
    ComboBox_JpegQuality->addItem(text, level);
  }
  for (QComboBox* box : {ComboBox_Fit, ComboBox_Format, ComboBox_JpegQuality}) box->setCurrentIndex(0);
  UpdateFormatWarning();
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

std::unique_ptr<TImageTool> TFormMain::CreateTool() const {
  TSettings values;
  WindowToSettings(values);
  auto tool = std::make_unique<TImageTool>();
  values.ConfigureTool(*tool);
  return tool;
}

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

void TFormMain::ShowFormatWarning() {
  QString warning;
  if (!TKnownImageFormats::Instance().GetFormatWarning(ComboBox_Format->currentData().toInt(), warning)) return;
  prompter_.ShowMessage(pkWarning,
                        TranslateText("fmain.sformatlimitations", "Selected image format has some limitations!") +
                            QStringLiteral("\n\n") + warning,
                        pbOk);
}

void TFormMain::UpdateActions() {
  const bool processing = controller_->Processing();
  for (QAction* action : {ActionAddFiles, ActionAddFolder, ActionKeepCreatedDate, ActionKeepModifiedDate,
                          ActionRemoveSelected, ActionRemoveSuccessful, ActionRemoveAll, ActionProcessImages}) {
    action->setEnabled(!processing);
  }
}

void TFormMain::SetControlsEnabled(bool enabled) {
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

void TFormMain::PlaceDragAndDropPanel() {
  if (Panel_DragAndDrop == nullptr) return;
  const QRect area = LV_Files->viewport()->rect();
  const QSize size(std::min(area.width() - 16, 320), std::min(area.height() - 16, 120));
  Panel_DragAndDrop->setGeometry(QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size));
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched == LV_Files->viewport() && event->type() == QEvent::Resize) PlaceDragAndDropPanel();
  return QMainWindow::eventFilter(watched, event);
}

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
  scanner_->Scan(paths, ActionScanRecursively->isChecked());
}

bool TFormMain::Scanning() const { return scanner_->Busy(); }

void TFormMain::WaitForScans() {
  while (Scanning()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void TFormMain::AddFilesFromDialog() {
  if (controller_->Processing()) return;
  QString masks = TKnownImageFormats::Instance().GetFileMasks();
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
  ActionCancelProcessImages->setEnabled(false);
  controller_->CancelBatch();
}

void TFormMain::BatchStarting() {
  Timer_ProgressBar->stop();
  ActionProcessImages->setEnabled(false);
  for (QAction* action : {ActionAddFiles, ActionAddFolder, ActionKeepCreatedDate, ActionKeepModifiedDate,
                          ActionRemoveSelected, ActionRemoveSuccessful, ActionRemoveAll}) {
    action->setEnabled(false);
  }
  SetControlsEnabled(false);
  ProgressBar->setValue(0);
  ProgressBar->setVisible(true);
  model_->AllRowsChanged();
}

void TFormMain::BatchStarted() {
  ActionCancelProcessImages->setEnabled(true);
  BindBigButton(ActionCancelProcessImages);
}

void TFormMain::ItemStateChanged(int index, int /*state*/) { model_->RowChanged(index); }

void TFormMain::ProgressChanged(int percent) { ProgressBar->setValue(percent); }

void TFormMain::BatchFinished() {
  ActionCancelProcessImages->setEnabled(false);
  ActionProcessImages->setEnabled(true);
  for (QAction* action : {ActionAddFiles, ActionAddFolder, ActionKeepCreatedDate, ActionKeepModifiedDate,
                          ActionRemoveSelected, ActionRemoveSuccessful, ActionRemoveAll}) {
    action->setEnabled(true);
  }
  BindBigButton(ActionProcessImages);
  SetControlsEnabled(true);
  UpdateFormatWarning();
  ProgressBar->setValue(100);
  Timer_ProgressBar->start();
}

void TFormMain::OpenPath(const QString& pathOrUrl) {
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
  for (int row : SelectedRows()) OpenPath(controller_->Items[static_cast<size_t>(row)].Path);
}

void TFormMain::OpenContainingFolder() {
  for (int row : SelectedRows()) {
    const QString path = controller_->Items[static_cast<size_t>(row)].Path;
    if (!services_.ShowInFileManager(QFileInfo(path).absoluteFilePath())) OpenPath(QFileInfo(path).absolutePath());
  }
}

void TFormMain::ExportPathsToClipboard() {
  QString text;
  for (const TBatchItem& item : controller_->Items) text += item.Path + QLatin1Char('\n');
  QApplication::clipboard()->setText(text);
}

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

void TFormMain::LanguageSelected(const QString& code) {
  TSettings& settings = AppSettings();
  if (code == settings.LanguageCode) return;
  settings.LanguageCode = code;
  prompter_.ShowMessage(pkInformation, RestartMessage(code), pbOk);
}

void TFormMain::closeEvent(QCloseEvent* event) {
  // A running batch is told to stop and forgotten; closing is always allowed.
  if (controller_->Processing()) controller_->TerminateBatch();
  process_after_scan_ = false;
  WindowToSettings(AppSettings());
  event->accept();
}

void TFormMain::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TFormMain::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls()) {
    if (url.isLocalFile()) paths << url.toLocalFile();
  }
  if (paths.isEmpty()) return;
  AddPaths(paths);
  event->acceptProposedAction();
}
