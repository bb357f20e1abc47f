// frmMain: the editor window. It owns the controls, the menus, the post's
// history, the tray behaviour and the start-up; the draft, its autosave and
// the closing rules are DraftSession's (draft_session.h), wired here. The
// editing itself is done by the core's functions on CR LF text (editing.h),
// converted at this window's edge. Other windows (preview, post wizard) see
// it as a PostWindow.
#pragma once

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>

#include <functional>
#include <optional>

#include "draft_session.h"
#include "editing.h"
#include "ini_file.h"
#include "menu_file.h"
#include "post_history.h"
#include "post_text_edit.h"
#include "post_window.h"
#include "preview_browser.h"
#include "settings.h"
#include "skin.h"
#include "tray.h"

class QAction;
class QMenu;

namespace tessary {

class Prompts;
class SpellController;

class frmMain : public QMainWindow, public PostWindow {
  Q_OBJECT

 public:
  frmMain(const QString& program_folder, Prompts& prompts, Tray& tray, QWidget* parent = nullptr);
  ~frmMain() override;

  // The start-up sequence after the single-instance check: folders,
  // settings, caption, skin, wizard, menus. An error is reported as
  // "Main.Load" and the remaining steps are skipped. Returns false then.
  bool Load();

  // PostWindow
  QString PostText() const override;
  void SetPostText(const QString& crlf_text) override;
  void ReplaceSelection(const QString& crlf_text) override;
  void MoveCaretToEnd() override;
  void SetPostEnabled(bool enable) override;
  bool IsChanged() const override { return draft_.IsChanged(); }
  void ClearChanged() override { draft_.ClearChanged(); }
  void SetInterface(bool enable, bool copy_preview = false) override;
  QString Caption() const override { return windowTitle(); }
  void SetCaption(const QString& caption) override { setWindowTitle(caption); }
  QString AppCaption() const override { return strAppCaption; }
  void RestoreWindow() override;
  bool IsMinimized() const override;
  QString ProgramFolder() const override { return folder_; }
  const TessarySettings& Settings() const override { return settings_; }
  Prompts& prompts() override { return prompts_; }
  void ReportCurrentError(const QString& label) override;
  QWidget* widget() override { return this; }
  void ShowPreviewPage(const QString& html_path) override;
  void ShowEditorPage() override;
  bool IsPreviewShowing() const override;
  void SetAutoEntryRunning(bool running) override;
  bool IsAutoEntryRunning() const override { return auto_running_; }
  void SetCloseHandler(std::function<void()> handler) override { close_handler_ = std::move(handler); }

  // Editor state in CR LF terms, and writing one back as a single edit.
  EditState State() const;
  void ApplyEdit(const EditState& after);

  // Operations behind the buttons and menus (public so tests and the other
  // windows reach them the way a click does).
  void InsertTag(const QString& tag, const QString& value = {});
  void LoadFile(const QString& path);
  bool SaveFile(const QString& path, bool silent = false);
  void mnuHelpReadMe_Click();
  void mnuHelpDonate_Click();

  // Spelling of the post: its checker, underline and menus.
  SpellController& Spelling() { return *spelling_; }

  // Test hook: a shorter autosave interval.
  void SetAutosaveInterval(int ms) { tmrDraftAutoSave->setInterval(ms); }
  clsIniFile& Ini() { return ini_; }

  // Controls, named as the rest of the program knows them.
  QWidget* picContainer = nullptr;
  QList<SkinShape*> shpHeaders;
  QList<QLabel*> lblHeaders;
  SkinLine* Line1 = nullptr;
  QPushButton* cmdBold = nullptr;
  QPushButton* cmdItalic = nullptr;
  QPushButton* cmdUnderlined = nullptr;
  QComboBox* cmbFont = nullptr;
  QComboBox* cmbSize = nullptr;
  QComboBox* cmbColor = nullptr;
  QPushButton* cmdNewsManual = nullptr;
  QPushButton* cmdNewsAuto = nullptr;
  QPushButton* cmdURL = nullptr;
  QPushButton* cmdImage = nullptr;
  QPushButton* cmdEmail = nullptr;
  QPushButton* cmdQuote = nullptr;
  QPushButton* cmdCode = nullptr;
  QPushButton* cmdList = nullptr;
  PostTextEdit* txtPost = nullptr;
  PreviewBrowser* WebBrowser = nullptr;
  SkinShape* shpButtons = nullptr;
  QPushButton* cmdCopy = nullptr;
  QPushButton* cmdPreview = nullptr;
  QLabel* lblDraftAutoSave = nullptr;
  QTimer* tmrDraftAutoSave = nullptr;

  QMenu* mnuFile = nullptr;
  QAction* mnuFileNew = nullptr;
  QMenu* mnuFileNews = nullptr;
  QAction* mnuFileNewsManual = nullptr;
  QAction* mnuFileNewsAuto = nullptr;
  QAction* mnuFileOpenDraft = nullptr;
  QAction* mnuFileSaveDraft = nullptr;
  QAction* mnuFileImport = nullptr;
  QAction* mnuFileExport = nullptr;
  QAction* mnuFilePrefs = nullptr;
  QMenu* mnuFileAdv = nullptr;
  QAction* mnuFileAdvEditInsert = nullptr;
  QAction* mnuFileAdvEditWeb = nullptr;
  QAction* mnuFileAdvEditTags = nullptr;
  QAction* mnuFileAdvEditTemplate = nullptr;
  QAction* mnuFileAdvEditPrefs = nullptr;
  QAction* mnuFileAdvEditPreview = nullptr;
  QAction* mnuFileSepExit = nullptr;
  QAction* mnuFileExit = nullptr;
  QMenu* mnuEdit = nullptr;
  QAction* mnuEditUndo = nullptr;
  QAction* mnuEditRedo = nullptr;
  QAction* mnuEditCut = nullptr;
  QAction* mnuEditCopy = nullptr;
  QAction* mnuEditPaste = nullptr;
  QAction* mnuEditSelectAll = nullptr;
  QAction* mnuEditClearAll = nullptr;
  QMenu* mnuEditSpelling = nullptr;
  QMenu* mnuInsert = nullptr;
  QList<QAction*> mnuInsertUser;
  QMenu* mnuWeb = nullptr;
  QList<QAction*> mnuWebURL;
  QMenu* mnuHelp = nullptr;
  // The tray icon's menu: "Restore", then the File menu's items.
  QMenu* mnuTray = nullptr;
  QAction* mnuTrayRestore = nullptr;

  QString strAppCaption;

  // Click handlers.
  void cmdCopy_Click();
  void cmdPreview_Click();
  void cmdURL_Click();
  void cmdList_Click();
  void cmdNewsManual_Click();
  void cmdNewsAuto_Click();
  void mnuFileNew_Click();
  void mnuFileOpenDraft_Click();
  void mnuFileSaveDraft_Click();
  void mnuFileImport_Click();
  void mnuFileExport_Click();
  void mnuFilePrefs_Click();
  void mnuEditUndo_Click();
  void mnuEditRedo_Click();
  void mnuEditCut_Click();
  void mnuEditCopy_Click();
  void mnuEditPaste_Click();
  void mnuEditSelectAll_Click();
  void mnuEditClearAll_Click();
  void mnuHelpAbout_Click();
  void tmrDraftAutoSave_Timer();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildControls();
  void BuildMenus();
  void LayoutControls();
  // The stored outer size, fitted into the screen's available area.
  QSize WantedOuterSize() const;
  // Gives the window the wanted outer size, centred on the screen.
  void ApplyWindowSize();
  void FitFrame();
  void HideWhenIconified();
  void txtPost_Change();
  void txtPost_ContextMenu(const QPoint& at);
  void txtPost_Edited(int at, int removed, const QString& inserted);
  // Puts an undo or redo step into the editor without recording it.
  void ApplyHistoryEdit(const std::optional<PostHistory::Step>& edit);
  bool txtPost_CtrlKey(int key);
  void ListChosen(QComboBox* list, const QString& tag);
  void BuildUserMenu(const QString& file, QMenu* menu, QList<QAction*>& items, QList<MenuEntry>& entries,
                     QAction* edit_item, bool web);
  void InsertUserEntry(int index);
  void OpenWebEntry(int index);
  void FocusPost();
  void SetSaveState(bool has_text);
  QString DraftPath() const { return draft_.DraftPath(); }
  // Puts a draft question to the user and turns the answer into the rules' reply.
  DraftSession::Reply Ask(const DraftSession::Question& question);

  QString folder_;
  Prompts& prompts_;
  Tray& tray_;
  clsIniFile ini_;
  TessarySettings settings_;
  PostHistory history_;
  SpellController* spelling_ = nullptr;
  QList<MenuEntry> insert_entries_;
  QList<MenuEntry> web_entries_;
  // The draft life-cycle, autosave and close rules; this window only wires them.
  DraftSession draft_;
  bool auto_running_ = false;
  enum class FrameFit { NotShown, Waiting, Done };
  FrameFit fit_ = FrameFit::NotShown;
  QTimer* frame_poll_ = nullptr;
  QElapsedTimer frame_wait_;
  QTimer* hide_poll_ = nullptr;
  QElapsedTimer hide_wait_;
  bool hide_seen_exposed_ = false;  // on screen since the minimise began
  Qt::WindowStates previous_state_ = Qt::WindowNoState;
  QIcon program_icon_;
  QString tray_tip_;
  std::function<void()> close_handler_;
};

}  // namespace tessary
