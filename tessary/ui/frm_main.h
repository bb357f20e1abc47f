// frmMain: the editor window. It owns the controls, the menus, the post's
// history, the tray behaviour and the start-up; the draft, its autosave and
// the closing rules are DraftSession's (draft_session.h), wired here. The
// editing itself is done by the core's functions on CR LF text (editing.h),
// converted at this window's edge. Other windows (preview, post wizard) see
// it only as a PostWindow; its controls stay private, and carry their names
// (cmdBold, txtPost, mnuFileSaveDraft ...) as object names and their captions
// as accessible names, so assistive tools find them.
#pragma once

#include <QElapsedTimer>
#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include "draft_session.h"
#include "editing.h"
#include "ini_file.h"
#include "menu_file.h"
#include "post_history.h"
#include "post_window.h"
#include "settings.h"
#include "tray.h"

class QAction;
class QComboBox;
class QMenu;
class QTimer;

namespace tessary {

class Prompts;
class SpellController;

class frmMain : public QMainWindow, public PostWindow {
  Q_OBJECT

 public:
  // dictionary_folders: where the system's spelling dictionaries are
  // (SystemDictionaryFolders()); the user's own folder comes first.
  frmMain(const QString& program_folder, Prompts& prompts, Tray& tray, QStringList dictionary_folders,
          QWidget* parent = nullptr);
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

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private slots:
  // What the buttons, menu items and the timer do.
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
  void mnuHelpReadMe_Click();
  void mnuHelpDonate_Click();
  void mnuHelpAbout_Click();
  void tmrDraftAutoSave_Timer();

 private:
  // The controls and menus, made and laid out by frm_main_controls.cpp.
  struct Controls;

  // Editor state in CR LF terms, and writing one back as a single edit.
  EditState State() const;
  void ApplyEdit(const EditState& after);
  void InsertTag(const QString& tag, const QString& value = {});
  void LoadFile(const QString& path);
  bool SaveFile(const QString& path, bool silent = false);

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
  QStringList dictionary_folders_;
  std::unique_ptr<Controls> ui_;
  // The caption built at start, which restores the caption after auto entry.
  QString strAppCaption;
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
