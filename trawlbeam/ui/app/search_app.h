// CSearchApp: the window program's start-up. The command line is read
// before any application object exists (StartCommandLine); the program users
// start runs -o itself and hands every other start to the window program,
// which shows the parser's messages as message boxes, the help dialog when
// asked, and the main window. Started directly with -o, the window program
// runs the same unattended search without a window.
#pragma once

#include <QStringList>

#include <memory>

#include "cli/command_line_info.h"
#include "cli/start_command_line.h"

class CMainFrame;
class CPrompter;

// Loads Qt's own catalogue of the program's language (French) from where
// the system keeps Qt's translations, so that the standard buttons and
// dialogs (Oui, Non, Annuler, the file, font, colour and print dialogs)
// speak French. Once per process; false when the catalogue is missing.
bool LoadToolkitTranslations();

class CSearchApp {
 public:
  // Parses args (without the program name); the searches of the windows
  // take their values from the command line kept here. Every window asks
  // the user through prompter, which must outlive the application object.
  CSearchApp(const QStringList& args, CPrompter& prompter);
  ~CSearchApp();
  CSearchApp(const CSearchApp&) = delete;
  CSearchApp& operator=(const CSearchApp&) = delete;

  const CSearchCommandLineInfo& CommandLine() const { return start_.Info(); }

  // -o was given, with or without its value: no window at all.
  bool IsUnattended() const { return start_.IsUnattended(); }
  // The unattended search (a core application must exist), reporting
  // through messages; the exit status.
  int RunUnattended(MessageSink& messages) { return start_.RunUnattended(messages); }

  // Window mode, once a QApplication exists: shows the parser's messages,
  // the help dialog when asked, loads the histories, creates the main window
  // and the first search window. False when the program ends here (help
  // closed with "Fermer", the criteria file could not be opened). The
  // searches' messages go to messages (see CMainFrame).
  bool StartWindows(MessageSink* messages = nullptr);
  // Shows the main window as it was left (maximised or not).
  void ShowMainWindow();
  CMainFrame* MainFrame() const { return mainFrame_.get(); }
  // Destroys the main window (before the application object goes).
  void CloseWindows();
  // Why StartWindows returned false: true when the start failed, false when
  // the user closed the help.
  bool StartFailed() const { return startFailed_; }

 private:
  StartCommandLine start_;
  CPrompter& prompter_;
  std::unique_ptr<CMainFrame> mainFrame_;
  bool startFailed_ = false;
};
