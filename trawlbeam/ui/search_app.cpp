/*
 * Brings up the window program in a fixed order: pending messages, help if asked for, then the
 * main window with its first search. StartWindows creates the main window hidden, and
 * ShowMainWindow displays it and does nothing if there is none.
 */
#include "search_app.h"

#include "command_line_help_dialog.h"
#include "main_frame.h"
#include "prompter.h"
#include "recent_list.h"
#include "search_criteria.h"
#include "settings_store.h"

CSearchApp::CSearchApp(const QStringList& args) : start_(args) {}

CSearchApp::~CSearchApp() { mainFrame_.reset(); }

bool CSearchApp::StartWindows() {
  for (const auto& [text, kind] : start_.Messages()) MessageBoxText(nullptr, text, kind);
  start_.Messages().clear();

  if (start_.Info().help) {
    CCommandLineHelpDialog help;
    // startFailed_ stays false here, which tells this ending from a failed start.
    if (Prompter().Exec(help) != QDialog::Accepted) return false;
  }

  RecentFolders().Reload();
  mainFrame_ = std::make_unique<CMainFrame>();

  SetApplicationStarting(true);
  bool started;
  if (start_.Info().shell_command == CSearchCommandLineInfo::ShellCommand::FileOpen) {
    started = mainFrame_->OpenSearch(start_.Info().file_to_open) != nullptr;
  } else {
    started = mainFrame_->NewSearch() != nullptr;
  }
  SetApplicationStarting(false);
  if (!started) {
    startFailed_ = true;
    mainFrame_.reset();
    return false;
  }

  // These two histories are loaded only after the first search has opened, unlike the folders,
  // which are loaded before the main window is created.
  RecentContains().Reload();
  RecentFileNames().Reload();
  return true;
}

void CSearchApp::ShowMainWindow() {
  if (!mainFrame_) return;
  if (settings::Read(settings::kFrameMaximized)) {
    mainFrame_->showMaximized();
  } else {
    mainFrame_->show();
  }
}

void CSearchApp::CloseWindows() { mainFrame_.reset(); }
