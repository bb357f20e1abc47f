// CSearchApp: the program's start-up. The command line is read before any
// application object exists, because it decides which one is needed: with
// -o the program runs one search into a file and ends, with only a core
// application, so it works from a script or a text console; everything else
// opens the main window. The messages of the parser are kept until they can
// be shown: as message boxes once the window application exists, on stderr
// in the unattended mode.
#pragma once

#include <QList>
#include <QStringList>

#include <memory>
#include <utility>

#include "command_line_info.h"
#include "message_sink.h"

class CMainFrame;

class CSearchApp {
 public:
  // Parses args (without the program name) and registers the command line
  // for the criteria.
  explicit CSearchApp(const QStringList& args);
  ~CSearchApp();
  CSearchApp(const CSearchApp&) = delete;
  CSearchApp& operator=(const CSearchApp&) = delete;

  const CSearchCommandLineInfo& CommandLine() const { return commandLine_; }
  // The messages of the parser, in order, not shown yet.
  const QList<std::pair<QString, MessageKind>>& ParseMessages() const { return parseMessages_; }

  // -o was given, with or without its value: no window at all.
  bool IsUnattended() const { return commandLine_.destination_given || commandLine_.destination_missing; }
  // The unattended search (a core application must exist); the exit status.
  int RunUnattended();

  // Window mode, once a QApplication exists: shows the parser's messages,
  // the help dialog when asked, loads the histories, creates the main window
  // and the first search window. False when the program ends here (help
  // closed with "Fermer", the criteria file could not be opened).
  bool StartWindows();
  // Shows the main window as it was left (maximised or not).
  void ShowMainWindow();
  CMainFrame* MainFrame() const { return mainFrame_.get(); }
  // Destroys the main window (before the application object goes).
  void CloseWindows();
  // Why StartWindows returned false: true when the start failed, false when
  // the user closed the help.
  bool StartFailed() const { return startFailed_; }

 private:
  CSearchCommandLineInfo commandLine_;
  QList<std::pair<QString, MessageKind>> parseMessages_;
  std::unique_ptr<CMainFrame> mainFrame_;
  bool startFailed_ = false;
};
