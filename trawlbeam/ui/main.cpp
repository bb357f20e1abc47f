// The window program, started by the program users start (trawlbeam) for
// every start without -o, with the same arguments. Started directly with -o,
// it runs the same unattended search as trawlbeam (a core application, no
// display needed), and it answers "--help" and "--version" like trawlbeam.
#include <QApplication>
#include <QCoreApplication>

#include "app/gui_message_sink.h"
#include "app/prompter.h"
#include "app/search_app.h"
#include "cli/information_options.h"
#include "cli/start_command_line.h"

int main(int argc, char* argv[]) {
  if (const int status = AnswerInformationOption(argc, argv); status >= 0) return status;
  // Qt's own dialogs; the prompter holds no state, so it may exist before
  // the application object.
  CDialogPrompter prompter;
  CSearchApp searchApp(StartCommandLine::Arguments(argc, argv), prompter);

  if (searchApp.IsUnattended()) {
    QCoreApplication app(argc, argv);
    StderrSink messages;
    return searchApp.RunUnattended(messages);
  }

  // Qt's own switches (-style, -platform, ...) are not honoured: the
  // program's parser has already reported them as unknown flags, so Qt is
  // given the program name only. QT_QPA_PLATFORM and the other environment
  // variables still work.
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QApplication app(qtArgc, qtArgv);
  QApplication::setApplicationName(QStringLiteral("Trawlbeam"));
  QApplication::setOrganizationName(QStringLiteral("Marrowgate"));
  // The desktop entry's name, so the desktop matches the window to it.
  QGuiApplication::setDesktopFileName(QStringLiteral("com.marrowgate.Trawlbeam"));

  CGuiMessageSink messages(prompter);
  if (!searchApp.StartWindows(&messages)) return searchApp.StartFailed() ? 1 : 0;
  searchApp.ShowMainWindow();
  const int status = app.exec();
  searchApp.CloseWindows();
  return status;
}
