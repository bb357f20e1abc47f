// Start-up: without arguments the panel is shown; with arguments no window is
// created at all. The options are checked, then run in order, and the program
// ends: status 0 after the actions, 2 after an unrecognised option.
#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QStringList>
#include <cstdio>

#include "command_line.h"
#include "frm_main.h"
#include "linux_desktop_platform.h"
#include "lock_actions.h"

namespace {

constexpr int kExitUnknownOption = 2;

bool HasDisplay() {
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

int ShowUnknownOption(int argc, char* argv[], const QString& message) {
  if (HasDisplay()) {
    QApplication app(argc, argv);
    QMessageBox::information(nullptr, QStringLiteral("Help"), message);
  } else {
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
  }
  return kExitUnknownOption;
}

}  // namespace

int main(int argc, char* argv[]) {
  // Taken before Qt sees argv: Qt would consume options such as -style.
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
  const QString raw_text = dimlatch::RawCommandLine(arguments);

  dimlatch::LinuxDesktopPlatform platform;
  dimlatch::LockActions actions(platform);

  if (!raw_text.isEmpty()) {
    const dimlatch::ParsedCommandLine parsed = dimlatch::ParseCommandLine(raw_text);
    if (!parsed.error_message.isEmpty()) return ShowUnknownOption(argc, argv, parsed.error_message);
    QCoreApplication app(argc, argv);  // event processing for the waits, no display needed
    actions.RunAll(parsed.actions);
    return 0;
  }

  QApplication app(argc, argv);
  dimlatch::FrmMain window(actions);
  QObject::connect(&window, &dimlatch::FrmMain::finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
  window.show();
  window.CentreOnScreen();
  return app.exec();
}
