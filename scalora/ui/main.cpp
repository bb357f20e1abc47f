// Start-up of Scalora: settings location and settings first, then either the
// display-less batch ("--process --silent": a core application, no window,
// no display server needed) or the window, the command line and the event
// loop; the settings are written when everything else is over.
#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <cstdio>
#include <memory>

#include "batch_controller.h"
#include "command_line_parser.h"
#include "image_processor_thread.h"
#include "image_tool.h"
#include "placeholder_window.h"
#include "settings.h"
#include "storage.h"

namespace {

// Without a display a message box cannot be shown; its text goes to stderr
// and the box counts as closed.
class TStderrPrompter : public TBatchPrompter {
 public:
  TPromptButton ShowMessage(TPromptKind /*kind*/, const QString& text, unsigned /*buttons*/) override {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    return pbCancel;
  }
};

class TMessageBoxPrompter : public TBatchPrompter {
 public:
  explicit TMessageBoxPrompter(QWidget* parent) : parent_(parent) {}

  TPromptButton ShowMessage(TPromptKind kind, const QString& text, unsigned buttons) override {
    static const struct {
      TPromptButton button;
      QMessageBox::StandardButton standard;
    } kButtons[] = {
        {pbOk, QMessageBox::Ok},         {pbYes, QMessageBox::Yes},           {pbNo, QMessageBox::No},
        {pbAbort, QMessageBox::Abort},   {pbNoToAll, QMessageBox::NoToAll},   {pbYesToAll, QMessageBox::YesToAll},
        {pbCancel, QMessageBox::Cancel},
    };
    QMessageBox::StandardButtons standard_buttons;
    for (const auto& entry : kButtons) {
      if ((buttons & entry.button) != 0) standard_buttons |= entry.standard;
    }
    const QMessageBox::Icon icon = kind == pkError     ? QMessageBox::Critical
                                   : kind == pkWarning ? QMessageBox::Warning
                                                       : QMessageBox::Information;
    QMessageBox box(icon, QCoreApplication::applicationName(), text, standard_buttons, parent_);
    const int chosen = box.exec();
    for (const auto& entry : kButtons) {
      if (chosen == entry.standard) return entry.button;
    }
    return pbCancel;
  }

 private:
  QWidget* parent_;
};

void LoadSettings() {
  InitStorage(QLatin1String(kStorageFileName), QLatin1String(kVendorName), QLatin1String(kApplicationName));
  TSettings& settings = AppSettings();
  settings.SetDefaults();
  settings.LoadFromFile(GetSettingsFileName());
}

void ConfigureController(TBatchController& controller, const TStartupCommandLine& command_line) {
  const TSettings& settings = AppSettings();
  controller.ProcessMode = command_line.ProcessMode;
  controller.SilentMode = command_line.SilentMode;
  controller.ScanRecursively = settings.ScanRecursively;
  controller.ShowFinishedMessage = settings.ShowFinishedMessage;
  controller.KeepCreatedDate = settings.KeepCreatedDate;
  controller.KeepModifiedDate = settings.KeepModifiedDate;
  controller.AddPaths(command_line.Paths);
}

std::unique_ptr<TImageTool> CreateTool() {
  auto tool = std::make_unique<TImageTool>();
  AppSettings().ConfigureTool(*tool);
  return tool;
}

int RunSilentBatch(int argc, char* argv[], const TStartupCommandLine& command_line) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QLatin1String(kApplicationName));
  LoadSettings();
  // The values as the window's controls would hold them, so a display-less
  // run converts and saves exactly like a run with the window.
  AppSettings().ApplyControlRanges();
  TStderrPrompter prompter;
  int exit_code = 0;
  {
    TBatchController controller(prompter);
    ConfigureController(controller, command_line);
    controller.RunCommandLineBatch(CreateTool());
    exit_code = controller.ExitCode();
  }
  TImageProcessorThread::WaitForAllThreads();
  AppSettings().SaveToFile(GetSettingsFileName());
  return exit_code;
}

int RunWithWindow(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QLatin1String(kApplicationName));
  LoadSettings();
  // The toolkit has taken its own options out of the arguments by now.
  TCommandLineParser parser(QCoreApplication::arguments().mid(1));
  const TStartupCommandLine command_line = ParseStartupCommandLine(parser);

  PlaceholderWindow window;
  AppSettings().ApplyControlRanges();
  TMessageBoxPrompter prompter(&window);
  TBatchController controller(prompter);
  ConfigureController(controller, command_line);
  window.show();

  bool quit = false;
  if (command_line.ProcessMode) {
    window.setEnabled(false);
    quit = controller.RunCommandLineBatch(CreateTool());
    window.setEnabled(true);
    // Closed by the user while the batch ran: nothing is left to wait for.
    if (!window.isVisible()) quit = true;
  }
  if (!quit) QApplication::exec();
  controller.TerminateBatch();
  TImageProcessorThread::WaitForAllThreads();
  AppSettings().SaveToFile(GetSettingsFileName());
  return controller.ExitCode();
}

}  // namespace

int main(int argc, char* argv[]) {
  TCommandLineParser parser = TCommandLineParser::FromArgv(argc, argv);
  const TStartupCommandLine command_line = ParseStartupCommandLine(parser);
  if (command_line.ProcessMode && command_line.SilentMode) return RunSilentBatch(argc, argv, command_line);
  return RunWithWindow(argc, argv);
}
