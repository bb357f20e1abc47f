// The program users start. It reads the command line first: with -o it runs
// the unattended search itself, with a core application and the search
// engine only, so a script's search pays for no window library; every other
// start becomes the window program, with the same arguments. "--help" and
// "--version" are answered first, here.
#include <QCoreApplication>

#include "cli/information_options.h"
#include "cli/start_command_line.h"
#include "window_program.h"

int main(int argc, char* argv[]) {
  if (const int status = AnswerInformationOption(argc, argv); status >= 0) return status;
  StartCommandLine commandLine(StartCommandLine::Arguments(argc, argv));
  if (!commandLine.IsUnattended()) return RunWindowProgram(argv);

  QCoreApplication app(argc, argv);
  StderrSink messages;
  return commandLine.RunUnattended(messages);
}
