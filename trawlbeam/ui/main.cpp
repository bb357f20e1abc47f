// Start-up: the command line decides between the unattended search (a core
// application, no display needed) and the window program.
#include <QApplication>
#include <QCoreApplication>
#include <QStringList>

#include "gui_message_sink.h"
#include "search_app.h"

namespace {

QStringList Arguments(int argc, char* argv[]) {
  QStringList args;
  for (int i = 1; i < argc; ++i) args.append(QString::fromLocal8Bit(argv[i]));
  return args;
}

}  // namespace

int main(int argc, char* argv[]) {
  CSearchApp searchApp(Arguments(argc, argv));

  if (searchApp.IsUnattended()) {
    QCoreApplication app(argc, argv);
    return searchApp.RunUnattended();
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

  CGuiMessageSink sink;
  const ScopedMessageSink installed(&sink);
  if (!searchApp.StartWindows()) return searchApp.StartFailed() ? 1 : 0;
  searchApp.ShowMainWindow();
  const int status = app.exec();
  searchApp.CloseWindows();
  return status;
}
