// Start-up. The command line is read before any application object exists,
// because it decides which one is needed: with -o the program runs one
// search into a file and ends, with only a core application, so it works
// from a script, a cron job or a text console without any display server.
// Everything else opens the window.
#include <QApplication>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

#include "batch_search.h"
#include "command_line_help.h"
#include "command_line_info.h"
#include "placeholder_window.h"
#include "search_criteria.h"

namespace {

QStringList Arguments(int argc, char* argv[]) {
  QStringList args;
  for (int i = 1; i < argc; ++i) args.append(QString::fromLocal8Bit(argv[i]));
  return args;
}

// The unattended search. Returns the process's exit status.
int RunUnattended(int argc, char* argv[], const CSearchCommandLineInfo& commandLine) {
  QCoreApplication app(argc, argv);
  if (commandLine.help) {
    // The help dialog asks whether to go on; without a window there is no
    // one to answer, so the help is printed and nothing runs, as if
    // "Fermer" had been chosen.
    std::fputs(command_line_help::PlainText().toUtf8().constData(), stderr);
    return 0;
  }
  return RunBatchSearch(commandLine.destination);
}

}  // namespace

int main(int argc, char* argv[]) {
  CSearchCommandLineInfo commandLine;
  // Parse errors are reported through the message sink; none is installed
  // yet, so they go to stderr.
  commandLine.Parse(Arguments(argc, argv));
  SetApplicationCommandLine(&commandLine);

  int status;
  if (commandLine.destination_given) {
    status = RunUnattended(argc, argv, commandLine);
  } else {
    QApplication app(argc, argv);
    PlaceholderWindow window;
    window.show();
    status = app.exec();
  }
  SetApplicationCommandLine(nullptr);
  return status;
}
