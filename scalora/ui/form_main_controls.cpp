// Building TFormMain's controls, area by area. The settings panel on the
// left fills its grid from the top: the big button with the progress bar,
// the size box, the output box (fitting method, format, JPEG quality,
// background) and the output name pattern; the file list with its
// drag-and-drop panel sits on the right. Controls are made in the order
// they are laid out, which is the order the Tab key walks them; the
// actions, menus and the lists' entries follow.
#include "form_main.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

#include "app_info.h"
#include "codecs/known_image_formats.h"
#include "color_box.h"
#include "file_list_model.h"
#include "form_about.h"
#include "image_tool.h"
#include "store/storage.h"
#include "translation_hook.h"
#include "window_services.h"

namespace {

// Upper bound of both size boxes. CreateSizeArea pairs it with a lower bound of 1, so neither box
// can hold zero or a negative number.
constexpr int kMaxSize = 10000;

// A round "?" for the fitting-methods help button.
QIcon HelpIcon() {
  QPixmap pixmap(32, 32);
  // A new pixmap starts with undefined contents, so it has to be cleared before painting; the
  // corners outside the circle then stay see-through.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x2f, 0x6f, 0xc0));
  painter.drawEllipse(QRectF(2, 2, 28, 28));
  QFont font;
  // Sized in pixels rather than points, so the glyph keeps its proportion to the 28-pixel circle
  // whatever the screen's resolution is.
  font.setPixelSize(22);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(QRectF(2, 2, 28, 28), Qt::AlignCenter, QStringLiteral("?"));
  return QIcon(pixmap);
}

}  // namespace

// The settings panel's grid as the areas fill it, row after row: a control
// across the whole width, or a label with its control (and a button) beside
// it.
struct TFormMain::TSettingsGrid {
  // Parent of the labels and tool buttons made by the helpers below. The areas give the same
  // parent to the controls they create themselves.
  QWidget* panel;
  QGridLayout* layout;
  QStyle* style;
  // The next free row. The areas share one grid by reference, so an area goes on where the one
  // before it stopped, and after the last area this is the first row below the content.
  int row = 0;

  // The grid has three columns: label, control, button. A wide control spans them all.
  void Wide(QWidget* control) { layout->addWidget(control, row++, 0, 1, 3); }
  void Wide(QLayout* controls) { layout->addLayout(controls, row++, 0, 1, 3); }
  // Only the second call advances the row, which keeps the pair on one line. Starting at row 3,
  // the label goes to (3, 0), the control to (3, 1) across columns 1 and 2, and row becomes 4.
  void Labelled(QLabel* label, QWidget* control) {
    layout->addWidget(label, row, 0);
    layout->addWidget(control, row++, 1, 1, 2);
  }
  void Labelled(QLabel* label, QLayout* controls) {
    layout->addWidget(label, row, 0);
    layout->addLayout(controls, row++, 1, 1, 2);
  }
  // With a button the control keeps to column 1, so the button gets column 2. The row moves on
  // with the last of the three calls.
  void Labelled(QLabel* label, QWidget* control, QWidget* button) {
    layout->addWidget(label, row, 0);
    layout->addWidget(control, row, 1);
    layout->addWidget(button, row++, 2);
  }
  // A little room between two groups of rows.
  void Gap() { layout->setRowMinimumHeight(row++, 6); }

  // The buddy gets the focus when the label's mnemonic is pressed, so the control has to exist
  // before its label. The text may be empty at first, as it is for the two size labels.
  QLabel* Label(const char* name, const QString& text, QWidget* buddy) const {
    auto* label = new QLabel(text, panel);
    label->setObjectName(QLatin1String(name));
    label->setBuddy(buddy);
    return label;
  }
  // A flat button named for assistive technology by its hint.
  QToolButton* ToolButton(const char* name, const char* hintId, const char* hint, const QIcon& icon) const {
    auto* button = new QToolButton(panel);
    button->setObjectName(QLatin1String(name));
    const QString text = TranslateText(hintId, hint);
    button->setToolTip(text);
    button->setAccessibleName(text);
    button->setIcon(icon);
    button->setAutoRaise(true);
    // Tool buttons take the focus from the Tab key alone by default; this adds taking it by a
    // click.
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
  }
  // Same button with one of the style's standard icons, looked up through the style the grid was
  // built with.
  QToolButton* ToolButton(const char* name, const char* hintId, const char* hint, QStyle::StandardPixmap icon) const {
    return ToolButton(name, hintId, hint, style->standardIcon(icon));
  }
};

// Builds the actions from a table, then wires them. It has to run before CreateControls and
// CreateMenus: the big button is bound to ActionProcessImages, the size check boxes take their
// captions from two actions, and the menus add the pointers filled in here. A new action needs a
// member, a row in the table and a connection.
void TFormMain::CreateActions() {
  struct TActionDef {
    // Address of the member pointer, not its value: the members are still unset when the table is
    // built, and the loop stores the new action through this address.
    QAction** action;
    const char* name;
    const char* id;
    const char* caption;
    // Stored on the action as the dynamic property "category", as plain untranslated text.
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
  // The window is the parent of the actions and deletes them. The object name repeats the member's
  // name, so a row whose name and address disagree would make the action findable under the wrong
  // name.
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
  // Leaves through close(), so closeEvent runs just as it does for the window's own close button.
  connect(ActionExit, &QAction::triggered, this, &QWidget::close);
  // The option actions use toggled, not triggered, so the controller also hears of changes made by
  // code through setChecked. The lambdas read controller_ when the signal arrives, so it must be
  // set by the first toggle, not yet at this point.
  connect(ActionScanRecursively, &QAction::toggled, this, [this](bool on) { controller_->SetScanRecursively(on); });
  connect(ActionShowFinishedMessage, &QAction::toggled, this,
          [this](bool on) { controller_->SetShowFinishedMessage(on); });
  connect(ActionKeepCreatedDate, &QAction::toggled, this, [this](bool on) { controller_->SetKeepCreatedDate(on); });
  connect(ActionKeepModifiedDate, &QAction::toggled, this, [this](bool on) { controller_->SetKeepModifiedDate(on); });
  // The signal's bool is dropped; UpdateSizeLabels takes no argument.
  connect(ActionPercentageSize, &QAction::toggled, this, &TFormMain::UpdateSizeLabels);
  connect(ActionOpenSelected, &QAction::triggered, this, &TFormMain::OpenSelected);
  connect(ActionOpenContainingFolder, &QAction::triggered, this, &TFormMain::OpenContainingFolder);
  connect(ActionExportPathsToClipboard, &QAction::triggered, this, &TFormMain::ExportPathsToClipboard);
  // A running batch reports its items by index through ItemStateChanged, so rows must not move
  // under it. The three removing actions test Processing() themselves and do not rely on being
  // disabled in time.
  connect(ActionRemoveSelected, &QAction::triggered, this, [this] {
    if (!controller_->Processing()) model_->RemoveRows(SelectedRows());
  });
  connect(ActionRemoveSuccessful, &QAction::triggered, this, [this] {
    // Takes out the rows whose state is fsDone and leaves the others in the list.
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
  // open() shows the box and returns at once, unlike exec(), which would run an event loop of its
  // own here. The pointer is read when the action fires.
  connect(ActionAbout, &QAction::triggered, this, [this] { form_about_->open(); });
}

// Puts the settings panel and the file list side by side. The panel is made first, which puts its
// controls before the list in the Tab order. The actions and model_ must exist by now, since both
// halves use them.
void TFormMain::CreateControls() {
  auto* central = new QWidget(this);
  QWidget* panel = CreateSettingsPanel(central);
  CreateFileList(central);
  auto* layout = new QHBoxLayout(central);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(8);
  // No stretch for the panel and a factor of 1 for the list: width gained by enlarging the window
  // goes to the list.
  layout->addWidget(panel);
  layout->addWidget(LV_Files, 1);
  setCentralWidget(central);
  // CreateSizeArea makes the width and height labels without text; this gives them their first
  // one. It needs both labels, so it comes after the panel.
  UpdateSizeLabels();
}

// Fills the grid by calling the areas from top to bottom. Their order here decides both the rows
// and the Tab order, so moving a call moves the controls in both.
QWidget* TFormMain::CreateSettingsPanel(QWidget* parent) {
  auto* panel = new QWidget(parent);
  panel->setObjectName(QStringLiteral("Panel_Settings"));
  auto* form = new QGridLayout(panel);
  form->setContentsMargins(0, 0, 0, 0);
  form->setHorizontalSpacing(6);
  form->setVerticalSpacing(4);
  // The row member is left out and starts at its default of 0.
  TSettingsGrid grid{panel, form, style()};
  CreateProcessArea(grid);
  CreateSizeArea(grid);
  CreateOutputArea(grid);
  CreatePatternArea(grid);
  // The row is now the first unused one. Giving it the stretch sends spare height below the last
  // control; otherwise the rows would be spread over the height of the window.
  form->setRowStretch(grid.row, 1);
  form->setColumnStretch(1, 1);
  // Measured after the areas have added their controls, so wide contents count. A hint of 250
  // gives 280, a hint of 340 stays 340. The width is then fixed.
  panel->setFixedWidth(std::max(panel->sizeHint().width(), 280));
  return panel;
}

void TFormMain::CreateProcessArea(TSettingsGrid& grid) {
  BitBtn_ProcessImages = new QPushButton(grid.panel);
  BitBtn_ProcessImages->setObjectName(QStringLiteral("BitBtn_ProcessImages"));
  BitBtn_ProcessImages->setIconSize(QSize(28, 28));
  BitBtn_ProcessImages->setMinimumHeight(52);
  BitBtn_ProcessImages->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // font() returns a copy, so the changed font has to be set back on the button.
  QFont big = BitBtn_ProcessImages->font();
  big.setPointSizeF(big.pointSizeF() * 1.3);
  big.setBold(true);
  BitBtn_ProcessImages->setFont(big);
  // This connection stays for the life of the button; BindBigButton changes which action it
  // reaches by way of big_button_action_. Going through trigger() means a disabled action does
  // nothing, and the check covers a click while no action is bound.
  connect(BitBtn_ProcessImages, &QPushButton::clicked, this, [this] {
    if (big_button_action_ != nullptr) big_button_action_->trigger();
  });
  // Start state: the button processes. It needs the button and ActionProcessImages, so it cannot
  // move above either.
  BindBigButton(ActionProcessImages);
  grid.Wide(BitBtn_ProcessImages);

  ProgressBar = new QProgressBar(grid.panel);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  // Matches the percentage that ProgressChanged receives, so no scaling is needed.
  ProgressBar->setRange(0, 100);
  ProgressBar->setAccessibleName(TranslateText("tformmain.progressbar.hint", "Progress"));
  grid.Wide(ProgressBar);
  grid.Gap();

  // The bar stays a second at 100 after a batch.
  Timer_ProgressBar = new QTimer(this);
  Timer_ProgressBar->setObjectName(QStringLiteral("Timer_ProgressBar"));
  Timer_ProgressBar->setInterval(1000);
  // One timeout for one start. A repeating timer would go on firing each second and could hide the
  // bar in the middle of a later batch.
  Timer_ProgressBar->setSingleShot(true);
  connect(Timer_ProgressBar, &QTimer::timeout, this, [this] { ProgressBar->setVisible(false); });
}

// Makes the boxes before their labels, because the labels take them as buddies, then adds both
// pairs to the grid with width above height.
void TFormMain::CreateSizeArea(TSettingsGrid& grid) {
  SpinEdit_Width = new QSpinBox(grid.panel);
  SpinEdit_Width->setObjectName(QStringLiteral("SpinEdit_Width"));
  SpinEdit_Height = new QSpinBox(grid.panel);
  SpinEdit_Height->setObjectName(QStringLiteral("SpinEdit_Height"));
  Label_Width = grid.Label("Label_Width", QString(), SpinEdit_Width);
  Label_Height = grid.Label("Label_Height", QString(), SpinEdit_Height);
  for (QSpinBox* spin : {SpinEdit_Width, SpinEdit_Height}) spin->setRange(1, kMaxSize);
  grid.Labelled(Label_Width, SpinEdit_Width);
  grid.Labelled(Label_Height, SpinEdit_Height);

  // The check boxes repeat two actions and borrow their captions, already translated, so the
  // wording is looked up in one place.
  CheckBox_PercentageSize = new QCheckBox(ActionPercentageSize->text(), grid.panel);
  CheckBox_PercentageSize->setObjectName(QStringLiteral("CheckBox_PercentageSize"));
  CheckBox_NoUpscale = new QCheckBox(ActionNoUpscale->text(), grid.panel);
  CheckBox_NoUpscale->setObjectName(QStringLiteral("CheckBox_NoUpscale"));
  // Box and action are tied in both directions. This does not loop, because setChecked emits
  // toggled only on a change: ticking the box checks the action, the action's toggled calls
  // setChecked(true) on the box, the box is already ticked, and the chain ends.
  for (auto [box, action] :
       {std::pair{CheckBox_PercentageSize, ActionPercentageSize}, std::pair{CheckBox_NoUpscale, ActionNoUpscale}}) {
    connect(box, &QCheckBox::toggled, action, &QAction::setChecked);
    connect(action, &QAction::toggled, box, &QCheckBox::setChecked);
  }
  grid.Wide(CheckBox_PercentageSize);
  grid.Wide(CheckBox_NoUpscale);
  grid.Gap();
}

// Creates the output controls and their labels. The fitting, format and quality lists stay empty
// until FillLists adds their entries.
void TFormMain::CreateOutputArea(TSettingsGrid& grid) {
  ComboBox_Fit = new QComboBox(grid.panel);
  ComboBox_Fit->setObjectName(QStringLiteral("ComboBox_Fit"));
  Label_Fit = grid.Label("Label_Fit", TranslateText("tformmain.label_fit.caption", "Fitting method:"), ComboBox_Fit);
  SpeedButton_FittingMethodsHelp =
      grid.ToolButton("SpeedButton_FittingMethodsHelp", "tformmain.speedbutton_fittingmethodshelp.hint",
                      "Fitting methods explained (online)", HelpIcon());
  connect(SpeedButton_FittingMethodsHelp, &QToolButton::clicked, this,
          [this] { OpenPath(GetDataFolder() + QLatin1String(app_info::kFittingMethodsPage)); });
  grid.Labelled(Label_Fit, ComboBox_Fit, SpeedButton_FittingMethodsHelp);

  ComboBox_Format = new QComboBox(grid.panel);
  ComboBox_Format->setObjectName(QStringLiteral("ComboBox_Format"));
  Label_Format =
      grid.Label("Label_Format", TranslateText("tformmain.label_format.caption", "Output format:"), ComboBox_Format);
  SpeedButton_FormatWarning = grid.ToolButton("SpeedButton_FormatWarning", "tformmain.speedbutton_formatwarning.hint",
                                              "Limitations of the selected format", QStyle::SP_MessageBoxWarning);
  connect(SpeedButton_FormatWarning, &QToolButton::clicked, this, &TFormMain::ShowFormatWarning);
  // This also fires while FillLists runs, since the first entry added to an empty list becomes the
  // current one. UpdateFormatWarning must therefore cope with a list that is only partly filled.
  connect(ComboBox_Format, &QComboBox::currentIndexChanged, this, &TFormMain::UpdateFormatWarning);
  // The warning button sits left of the list; keep its room so the list
  // does not jump when it appears.
  auto* format_row = new QHBoxLayout;
  format_row->setSpacing(2);
  format_row->addWidget(SpeedButton_FormatWarning);
  format_row->addWidget(ComboBox_Format, 1);
  // sizePolicy() returns a copy; the changed policy takes effect when it is set back on the
  // button.
  QSizePolicy keep = SpeedButton_FormatWarning->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  SpeedButton_FormatWarning->setSizePolicy(keep);
  grid.Labelled(Label_Format, format_row);

  ComboBox_JpegQuality = new QComboBox(grid.panel);
  ComboBox_JpegQuality->setObjectName(QStringLiteral("ComboBox_JpegQuality"));
  Label_JpegQuality = grid.Label(
      "Label_JpegQuality", TranslateText("tformmain.label_jpegquality.caption", "JPEG Quality:"), ComboBox_JpegQuality);
  grid.Labelled(Label_JpegQuality, ComboBox_JpegQuality);

  ColorBox_Background = new TColorBox(grid.panel);
  ColorBox_Background->setObjectName(QStringLiteral("ColorBox_Background"));
  // The colour dialog is reached through services_, so a window built with other services, as in a
  // test, opens no dialog of the desktop. The window is passed along as the first argument.
  ColorBox_Background->ChooseColor = [this](const QColor& initial) { return services_.ChooseColor(this, initial); };
  Label_Background =
      grid.Label("Label_Background", TranslateText("tformmain.label_background.caption", "Background color:"),
                 ColorBox_Background);
  grid.Labelled(Label_Background, ColorBox_Background);
  grid.Gap();
}

// The label gets a row of its own and the edit line shares the next one with its two buttons,
// which leaves the pattern more width than a label beside it would.
void TFormMain::CreatePatternArea(TSettingsGrid& grid) {
  Edit_Pattern = new QLineEdit(grid.panel);
  Edit_Pattern->setObjectName(QStringLiteral("Edit_Pattern"));
  Label_Pattern = grid.Label(
      "Label_Pattern", TranslateText("tformmain.label_pattern.caption", "Output filename pattern:"), Edit_Pattern);
  SpeedButton_InsertTag = grid.ToolButton("SpeedButton_InsertTag", "tformmain.speedbutton_inserttag.hint", "Insert tag",
                                          QStyle::SP_ArrowDown);
  // A click opens the menu at once, without a separate arrow or a delay. The menu itself is
  // attached in CreateMenus and gets its entries in FillLists.
  SpeedButton_InsertTag->setPopupMode(QToolButton::InstantPopup);
  SpeedButton_SelectFolder = grid.ToolButton("SpeedButton_SelectFolder", "tformmain.speedbutton_selectfolder.hint",
                                             "Select a folder", QStyle::SP_DirOpenIcon);
  connect(SpeedButton_SelectFolder, &QToolButton::clicked, this, &TFormMain::SelectOutputFolder);
  grid.Wide(Label_Pattern);
  auto* pattern_row = new QHBoxLayout;
  pattern_row->setSpacing(2);
  pattern_row->addWidget(Edit_Pattern, 1);
  pattern_row->addWidget(SpeedButton_InsertTag);
  pattern_row->addWidget(SpeedButton_SelectFolder);
  grid.Wide(pattern_row);
}

// Needs model_ to be set. The view does not take ownership of the model, and parent has to be the
// central widget, whose layout receives LV_Files in CreateControls.
void TFormMain::CreateFileList(QWidget* parent) {
  LV_Files = new QListView(parent);
  LV_Files->setObjectName(QStringLiteral("LV_Files"));
  LV_Files->setAccessibleName(TranslateText("tformmain.lv_files.hint", "Files to process"));
  LV_Files->setModel(model_);
  LV_Files->setSelectionMode(QAbstractItemView::ExtendedSelection);
  LV_Files->setSelectionBehavior(QAbstractItemView::SelectRows);
  LV_Files->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Every row is one line of the same height: the view then lays out
  // 100,000 rows without measuring each.
  LV_Files->setUniformItemSizes(true);
  // Rows are laid out in portions with the event loop running in between, so a long list does not
  // freeze the window: 100,000 rows make 50 portions of 2,000.
  LV_Files->setLayoutMode(QListView::Batched);
  LV_Files->setBatchSize(2000);
  LV_Files->setContextMenuPolicy(Qt::CustomContextMenu);
  // Events of the viewport pass through TFormMain::eventFilter first. The drag-and-drop panel
  // below is a child of the viewport that no layout places, so its position has to be set by code.
  LV_Files->viewport()->installEventFilter(this);
  // Going through the action rather than calling OpenSelected directly means a double click does
  // nothing while the action is disabled.
  connect(LV_Files, &QListView::doubleClicked, this, [this] { ActionOpenSelected->trigger(); });
  // For a scroll area the position comes in the viewport's coordinates, not the widget's, hence
  // the mapping through viewport(). PopupMenu_Files is created later, in CreateMenus, and is read
  // here when the menu is asked for.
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
  // Takes the colour from the palette, so the hint follows the desktop's colour scheme.
  Panel_DragAndDrop->setStyleSheet(QStringLiteral("color: palette(mid);"));
  // Clicks on the hint reach the list underneath, so its context menu works there too.
  Panel_DragAndDrop->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Places the actions in the menus; the same QAction objects serve the menu bar, the popup and the
// shortcuts, so disabling one takes effect in each place. Runs after CreateActions and also after
// CreateControls, because the tag button gets its menu at the end.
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

  // Left without entries here. LanguageSelected handles a choice made in it.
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
  // setMenu does not take ownership; the menu belongs to the window. It is still empty at this
  // point.
  SpeedButton_InsertTag->setMenu(PopupMenu_Tags);
}

// Fills the lists and the tag menu, so the controls and PopupMenu_Tags must exist. Entries carry
// their value as item data, and that data, not the row number, is what identifies a choice.
void TFormMain::FillLists() {
  // Walks the fitting methods as consecutive numbers, so a method added to the enumeration has to
  // lie between these two ends to be listed.
  for (int fit = fitStretch; fit <= fitOutsideAndCrop; ++fit) ComboBox_Fit->addItem(GetImageFitDisplayName(fit), fit);
  // "Original" comes first and carries imgNone, which stands for no particular output format.
  ComboBox_Format->addItem(TranslateText("fmain.soriginal", "Original"), static_cast<int>(imgNone));
  const TKnownImageFormats& formats = TKnownImageFormats::Instance();
  for (int tag = TKnownImageFormats::kFirstTag; tag <= TKnownImageFormats::kLastTag; ++tag) {
    // Formats that cannot be written are passed over. From the first one skipped, row numbers and
    // tags run apart, so a tag must be looked up with findData and not used as an index.
    if (formats.IsOutputFormat(tag)) ComboBox_Format->addItem(formats.Format(tag)->Name, tag);
  }
  for (int tag = 0; tag < kImageNameTagCount; ++tag) {
    const QString token = GetImageNameTagToken(tag);
    QAction* entry =
        PopupMenu_Tags->addAction(GetImageNameTagDisplayName(tag) + QStringLiteral(" (") + token + QLatin1Char(')'));
    // The token is captured by value, since the loop's variable is gone when the entry is clicked.
    // insert() puts it at the cursor and replaces selected text, leaving the rest of the pattern
    // alone.
    connect(entry, &QAction::triggered, this, [this, token] { Edit_Pattern->insert(token); });
  }
  // Counts down, so the row is 10 minus the level: level 10 is row 0 and reads "10 (Best)", level
  // 8 is row 2, level 0 is row 10 and reads "0 (Worst)".
  for (int level = 10; level >= 0; --level) {
    QString text = QString::number(level);
    if (level == 10) text += QStringLiteral(" (") + TranslateText("fmain.sbest", "Best") + QLatin1Char(')');
    if (level == 0) text += QStringLiteral(" (") + TranslateText("fmain.sworst", "Worst") + QLatin1Char(')');
    ComboBox_JpegQuality->addItem(text, level);
  }
  // Starts the lists on their first entries: fitStretch, Original and quality 10.
  for (QComboBox* box : {ComboBox_Fit, ComboBox_Format, ComboBox_JpegQuality}) box->setCurrentIndex(0);
  // The format list was already on row 0 from its first entry, so setCurrentIndex(0) emitted no
  // signal. This call brings the warning button in line with the finished list.
  UpdateFormatWarning();
}
