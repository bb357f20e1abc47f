// CMainFrame: the program's main window. A multiple-document frame whose
// search windows (CChildFrame, one per CQuorvelDoc) live in a QMdiArea,
// with the menus, the toolbar and the status bar. It owns the document
// commands (new, open, save, close, recent files) and the program-wide
// ones (history, configuration, tests, help, about); everything that
// concerns one search goes to the active search window.
//
// Two menus: one while no search window is open, one while one is active.
// Their actions are shared, so a command keeps its shortcut, prompt and
// state whichever menu is shown.
#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QMainWindow>
#include <QStringList>

#include <memory>

#include "store/recent_list.h"

class CChildFrame;
class CPrompter;
class CQuorvelDoc;
class CSearchCommandLineInfo;
class MessageSink;
class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;

class CMainFrame : public QMainWindow {
  Q_OBJECT

 public:
  // Reads the stored geometry (RememberWindowSize) before it is shown.
  // Every question of the frame and of its search windows goes to prompter;
  // the searches' messages go to messages, or through each search window's
  // own message-box sink when none is given; the searches take their values
  // from commandLine when given. All three must outlive the frame.
  explicit CMainFrame(CPrompter& prompter, QWidget* parent = nullptr, MessageSink* messages = nullptr,
                      const CSearchCommandLineInfo* commandLine = nullptr);
  ~CMainFrame() override;

  // --- search windows ---------------------------------------------------------
  // A new search window with criteria from the options and the command line
  // (all of it for the start-up window).
  CChildFrame* NewSearch(bool applicationStarting = false);
  // Opens a criteria file in a new search window (or activates the window
  // that has it open). On failure the error is shown and nothing opens.
  CChildFrame* OpenSearch(const QString& path, bool applicationStarting = false);
  // Saves the search's criteria; asks for a name when it has none or when
  // saveAs. False when cancelled or failed (the error was shown).
  bool SaveSearch(CChildFrame* search, bool saveAs);
  // Closes a search window, asking first whether to save modified criteria.
  // False when the user cancelled.
  bool CloseSearch(CChildFrame* search);
  CChildFrame* ActiveSearch() const;
  QList<CChildFrame*> Searches() const;
  QMdiArea* MdiArea() const { return mdi_; }

  // --- commands -----------------------------------------------------------------
  // Runs a command by its number (command_ids.h), as the menus do.
  void ExecuteCommand(int command);
  // The action of a command, null when the frame has none.
  QAction* Action(int command) const { return actions_.value(command); }
  // The menu bar's top-level menus as shown now.
  QList<QMenu*> CurrentMenus() const;
  // Refreshes the enabled and checked states.
  void UpdateActions();

  // --- status bar -------------------------------------------------------------------
  QString MessageText() const;
  void SetMessageText(const QString& text);
  QLabel* LockIndicator(int index) const { return lockLabels_[index]; }

  // --- recent criteria files ------------------------------------------------------
  QStringList RecentFiles() const { return recentFiles_.Entries(false); }
  void AddRecentFile(const QString& path);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // A new document whose searches report through the frame's messages.
  std::unique_ptr<CQuorvelDoc> MakeDocument(bool applicationStarting) const;
  QAction* MakeAction(int command, const QString& caption, const QString& prompt, const QKeySequence& key = {});
  void CreateActions();
  void CreateMenus();
  void CreateToolBar();
  void CreateStatusBar();
  void ShowMenus(bool searchMenus);
  void OnSubWindowActivated(QMdiSubWindow* window);
  // "Trawlbeam - title of the active search", or "Trawlbeam".
  QString Caption() const;
  void UpdateCaption();
  void UpdateRecentActions();
  void UpdateLockIndicators();
  CChildFrame* AddSearch(std::unique_ptr<CQuorvelDoc> doc);
  void OpenCommand();
  void ArrangeIcons();
  void OpenHelp();
  // The open search windows at the end of "&Fenêtre", the active one checked.
  void FillWindowList();

  CPrompter& prompter_;
  QMdiArea* mdi_ = nullptr;
  QHash<int, QAction*> actions_;
  QList<QAction*> recentActions_;
  QMenu* windowMenu_ = nullptr;
  QList<QAction*> windowListActions_;
  QAction* recentPlaceholder_ = nullptr;
  QList<QMenu*> noSearchMenus_;
  QList<QMenu*> searchMenus_;
  bool showingSearchMenus_ = false;
  QToolBar* toolBar_ = nullptr;
  QLabel* messageLabel_ = nullptr;
  QString message_;  // the message, while a command's prompt may show instead
  QLabel* lockLabels_[3] = {};
  QTimer* lockTimer_ = nullptr;
  RecentList recentFiles_;
  MessageSink* messages_;
  const CSearchCommandLineInfo* commandLine_;
  CChildFrame* lastActive_ = nullptr;
  bool captionPending_ = false;
  // The search windows whose save question is open.
  QSet<CChildFrame*> closing_;
};
