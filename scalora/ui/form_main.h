// TFormMain: Scalora's main window. Conversion settings on the left under
// the big process/cancel button and its progress bar, the list of source
// files on the right. The window collects files (dialogs, folder scans on a
// worker thread, drag and drop, the command line), starts and cancels
// batches through its TBatchController, shows each file's state, and copies
// the settings to and from TSettings. The controls are built area by area
// in form_main_controls.cpp; what they do is in form_main.cpp.
//
// Controls and actions carry the names the rest of the program and the
// catalogues know them by (SpinEdit_Width, ActionProcessImages, ...); their
// texts are looked up as TFORMMAIN.<NAME>.<PROPERTY>.
#pragma once

#include <QMainWindow>
#include <memory>

#include "batch_controller.h"
#include "batch_prompter.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTimer;
class QToolButton;
class TColorBox;
class TFileListModel;
class TFormAbout;
class TImageTool;
class TPathScanner;
class TWindowServices;
struct TSettings;

class TFormMain : public QMainWindow, public TBatchView {
  Q_OBJECT

 public:
  // `prompter` and `services` default to message boxes and the desktop's
  // own dialogs; tests pass their own. Both must outlive the window.
  explicit TFormMain(TBatchPrompter* prompter = nullptr, TWindowServices* services = nullptr,
                     QWidget* parent = nullptr);
  ~TFormMain() override;

  TBatchController& Controller() { return *controller_; }
  TFileListModel& Model() { return *model_; }

  // Every way of adding files ends here. The panel "Drag and drop your files
  // here" goes for good; files are listed as given, folders are scanned on a
  // worker thread (recursively when the option is on); entries keep the
  // order of the paths and of the file system.
  void AddPath(const QString& path);
  void AddPaths(const QStringList& paths);
  // True while an add operation is still scanning.
  bool Scanning() const;
  // Dispatches events until every add operation has delivered its files.
  void WaitForScans();

  void SettingsToWindow(const TSettings& settings);
  void WindowToSettings(TSettings& settings) const;

  // A tool set from the controls as they are now.
  std::unique_ptr<TImageTool> CreateTool() const;

  // Opens a file, folder or address with its default program; a failure
  // shows "Could not open the following path:" with the path.
  void OpenPath(const QString& pathOrUrl);

  // Warns that the settings file exists but cannot be read: the window
  // shows the defaults and the file is left as it is.
  void WarnSettingsUnreadable(const QString& fileName, const QString& reason);

  // The about box, created with the window.
  TFormAbout* FormAbout() const { return form_about_; }

  // Controls.
  QPushButton* BitBtn_ProcessImages;
  QProgressBar* ProgressBar;
  QLabel* Label_Width;
  QSpinBox* SpinEdit_Width;
  QLabel* Label_Height;
  QSpinBox* SpinEdit_Height;
  QCheckBox* CheckBox_PercentageSize;
  QCheckBox* CheckBox_NoUpscale;
  QLabel* Label_Fit;
  QComboBox* ComboBox_Fit;
  QToolButton* SpeedButton_FittingMethodsHelp;
  QLabel* Label_Format;
  QComboBox* ComboBox_Format;
  QToolButton* SpeedButton_FormatWarning;
  QLabel* Label_JpegQuality;
  QComboBox* ComboBox_JpegQuality;
  QLabel* Label_Background;
  TColorBox* ColorBox_Background;
  QLabel* Label_Pattern;
  QLineEdit* Edit_Pattern;
  QToolButton* SpeedButton_InsertTag;
  QToolButton* SpeedButton_SelectFolder;
  QListView* LV_Files;
  QLabel* Panel_DragAndDrop;
  QTimer* Timer_ProgressBar;
  QMenu* Menu_File;
  QMenu* Menu_Options;
  QMenu* Menu_Language;
  QMenu* Menu_Help;
  QMenu* PopupMenu_Files;
  QMenu* PopupMenu_Tags;

  // Actions.
  QAction* ActionAddFiles;
  QAction* ActionAddFolder;
  QAction* ActionProcessImages;
  QAction* ActionCancelProcessImages;
  QAction* ActionExit;
  QAction* ActionScanRecursively;
  QAction* ActionShowFinishedMessage;
  QAction* ActionKeepCreatedDate;
  QAction* ActionKeepModifiedDate;
  QAction* ActionNoUpscale;
  QAction* ActionPercentageSize;
  QAction* ActionOpenSelected;
  QAction* ActionOpenContainingFolder;
  QAction* ActionExportPathsToClipboard;
  QAction* ActionRemoveSelected;
  QAction* ActionRemoveSuccessful;
  QAction* ActionRemoveAll;
  QAction* ActionHelp;
  QAction* ActionForum;
  QAction* ActionHistory;
  QAction* ActionAbout;

  // The language menu's handler: stores a different choice and asks for a
  // restart.
  void LanguageSelected(const QString& code);
  static QString RestartMessage(const QString& code);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Building the window, area by area (form_main_controls.cpp).
  struct TSettingsGrid;
  void CreateActions();
  void CreateControls();
  QWidget* CreateSettingsPanel(QWidget* parent);
  // The big process/cancel button, the progress bar and its hide timer.
  void CreateProcessArea(TSettingsGrid& grid);
  // Width, height, percentage and no-upscale.
  void CreateSizeArea(TSettingsGrid& grid);
  // Fitting method, output format, JPEG quality and background colour.
  void CreateOutputArea(TSettingsGrid& grid);
  // The output name pattern with its tag and folder buttons.
  void CreatePatternArea(TSettingsGrid& grid);
  // The file list with the drag-and-drop panel inside it.
  void CreateFileList(QWidget* parent);
  void CreateMenus();
  void FillLists();
  void UpdateActions();
  // Adding, removing and the date options: off while a batch runs.
  void SetBatchLockedActionsEnabled(bool enabled);
  void SetControlsEnabled(bool enabled);
  void UpdateSizeLabels();
  void UpdateFormatWarning();
  void PlaceDragAndDropPanel();
  // Puts the big button on `action`: its caption, glyph and enabled state.
  void BindBigButton(QAction* action);
  QList<int> SelectedRows() const;

  void ProcessImages();
  void CancelProcessImages();
  void AddFilesFromDialog();
  void AddFolderFromDialog();
  void SelectOutputFolder();
  void ShowFormatWarning();
  void OpenSelected();
  void OpenContainingFolder();
  void ExportPathsToClipboard();

  // TBatchView
  void BatchStarting() override;
  void BatchStarted() override;
  void ItemStateChanged(int index, int state) override;
  void ProgressChanged(int percent) override;
  void BatchFinished() override;

  std::unique_ptr<TBatchPrompter> own_prompter_;
  std::unique_ptr<TWindowServices> own_services_;
  TBatchPrompter& prompter_;
  TWindowServices& services_;
  std::unique_ptr<TBatchController> controller_;
  TFileListModel* model_;
  TPathScanner* scanner_;
  TFormAbout* form_about_;
  bool process_after_scan_ = false;
  QAction* big_button_action_ = nullptr;
};
