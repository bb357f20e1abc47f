// Start-up: without arguments the panel is shown; with arguments no window is
// created at all: the options are checked, then run in order, and the program
// ends with the status the command-line runner gives (0 done, 1 a request no
// desktop service accepted, 2 an unrecognised option). "--help" and
// "--version" as the first argument are answered on stdout before anything
// else.
#include <QApplication>
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <optional>

#include "command_line.h"
#include "command_line_runner.h"
#include "dimlatch_information_options.h"
#include "dimlatch_version.h"
#include "frm_main.h"
#include "linux_desktop_platform.h"
#include "lock_actions.h"
#include "message_boxes.h"

namespace {

// How long the session bus may take to answer the toolkit's first questions
// before the panel starts without it.
constexpr int kToolkitBusCheckMs = 500;

bool HasDisplay() { return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"); }

void WriteError(const QString& text) {
  std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  std::fflush(stderr);
}

// The help for an unknown option: a message box when there is a display to
// show it on, else stderr. The box needs a widget application, which is only
// created for it.
class CommandLineMessages : public dimlatch::UserMessages {
 public:
  CommandLineMessages(int& argc, char** argv) : argc_(argc), argv_(argv) {}

  void Information(const QString& title, const QString& text) override {
    if (!HasDisplay()) {
      WriteError(text);
      return;
    }
    QApplication app(argc_, argv_);
    dimlatch::MessageBoxes().Information(title, text);
  }

 private:
  int& argc_;
  char** argv_;
};

constexpr char kUsageStart[] =
    "Usage: dimlatch [OPTION...]\n"
    "Lock the screen, start the screen saver or switch the monitor off.\n"
    "Without options a panel of four buttons is shown; with options no window is\n"
    "shown and the actions run in order (the exit status is 1 when a desktop\n"
    "service refused one, 2 for an unknown option).\n"
    "\n";
constexpr char kUsageEnd[] =
    "\n"
    "\n"
    "\t--help     show this help and exit\n"
    "\t--version  show the version and exit\n";

}  // namespace

int main(int argc, char* argv[]) {
  const QByteArray usage = kUsageStart + dimlatch::kHelpText.toUtf8() + kUsageEnd;
  if (const int status = AnswerInformationOption(argc, argv, usage.constData(), DIMLATCH_NAME " " DIMLATCH_VERSION);
      status >= 0)
    return status;
  // Taken before Qt sees argv: Qt would consume options such as -style.
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
  const QString raw_text = dimlatch::RawCommandLine(arguments);

  dimlatch::LinuxDesktopPlatform platform;
  dimlatch::LockActions actions(platform);

  if (!raw_text.isEmpty()) {
    // The actions need an event loop for their waits, but no display; an
    // unknown option runs nothing and brings its own application for the box.
    std::optional<QCoreApplication> app;
    if (dimlatch::ParseCommandLine(raw_text).error_message.isEmpty()) app.emplace(argc, argv);
    CommandLineMessages messages(argc, argv);
    return dimlatch::RunCommandLine(raw_text, actions, messages, WriteError);
  }

  // The panel appears at once however the session bus behaves.
  dimlatch::KeepToolkitOffAnUnansweringSessionBus(kToolkitBusCheckMs);
  QApplication app(argc, argv);
  // The desktop entry's name, so the desktop matches the window to it.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.dimlatch.Dimlatch"));
  dimlatch::MessageBoxes messages;
  dimlatch::FrmMain window(actions, messages);
  messages.SetParent(&window);
  QObject::connect(&window, &dimlatch::FrmMain::finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
  window.show();
  window.CentreOnScreen();
  return app.exec();
}
