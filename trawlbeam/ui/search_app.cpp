#include "search_app.h"

#include <cstdio>

#include "batch_search.h"
#include "command_line_help.h"
#include "command_line_help_dialog.h"
#include "main_frame.h"
#include "prompter.h"
#include "recent_list.h"
#include "search_criteria.h"
#include "settings_store.h"

namespace {

// Keeps the parser's messages until they can be shown.
class CollectingSink : public MessageSink {
 public:
  explicit CollectingSink(QList<std::pair<QString, MessageKind>>& messages) : messages_(messages) {}
  void Show(const QString& text, MessageKind kind) override { messages_.append({text, kind}); }

 private:
  QList<std::pair<QString, MessageKind>>& messages_;
};

}  // namespace

CSearchApp::CSearchApp(const QStringList& args) {
  CollectingSink collector(parseMessages_);
  const ScopedMessageSink scoped(&collector);
  commandLine_.Parse(args);
  SetApplicationCommandLine(&commandLine_);
}

CSearchApp::~CSearchApp() {
  mainFrame_.reset();
  SetApplicationCommandLine(nullptr);
}

int CSearchApp::RunUnattended() {
  for (const auto& [text, kind] : parseMessages_) ShowMessage(text, kind);
  // The parser has said on stderr that -o lacks its value; there is nowhere
  // to write results, and a window is not what a script asked for.
  if (commandLine_.destination_missing) return kBatchOutputFailed;
  if (commandLine_.help) {
    // The help dialog asks whether to go on; without a window there is no
    // one to answer, so the help is printed and nothing runs, as if
    // "Fermer" had been chosen.
    std::fputs(command_line_help::PlainText().toUtf8().constData(), stderr);
    return 0;
  }
  return RunBatchSearch(commandLine_.destination);
}

bool CSearchApp::StartWindows() {
  for (const auto& [text, kind] : parseMessages_) MessageBoxText(nullptr, text, kind);
  parseMessages_.clear();

  if (commandLine_.help) {
    CCommandLineHelpDialog help;
    if (Prompter().Exec(help) != QDialog::Accepted) return false;
  }

  RecentFolders().Reload();
  mainFrame_ = std::make_unique<CMainFrame>();

  SetApplicationStarting(true);
  bool started;
  if (commandLine_.shell_command == CSearchCommandLineInfo::ShellCommand::FileOpen) {
    started = mainFrame_->OpenSearch(commandLine_.file_to_open) != nullptr;
  } else {
    started = mainFrame_->NewSearch() != nullptr;
  }
  SetApplicationStarting(false);
  if (!started) {
    startFailed_ = true;
    mainFrame_.reset();
    return false;
  }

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
