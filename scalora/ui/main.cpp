// Start-up of Scalora: settings location and settings first, then the
// language, then either the display-less batch ("--process --silent": a core
// application, no window, no display server needed) or the window, the
// command line and the event loop; the settings are written when everything
// else is over. "--help" and "--version" as the first argument are answered
// on stdout before anything else, with no window and no display.
#include <QApplication>
#include <QCoreApplication>
#include <memory>

#include "app_info.h"
#include "batch_controller.h"
#include "command_line_parser.h"
#include "form_main.h"
#include "image_tool.h"
#include "languages.h"
#include "message_box_prompter.h"
#include "scalora_information_options.h"
#include "store/settings.h"
#include "store/storage.h"

namespace {

constexpr char kUsage[] =
    "Usage: scalora [--process [--silent]] [--LANG=CODE] [FILE_OR_FOLDER...]\n"
    "Resize and convert batches of images.\n"
    "\n"
    "Files are listed as they are; folders are scanned for BMP, GIF, PNG, JPEG,\n"
    "TIFF, WebP, AVIF and HEIC files. Without --process the window opens with the\n"
    "files listed.\n"
    "\n"
    "  --process     convert the files at once with the saved settings\n"
    "  --silent      with --process: no window and no questions, an existing output\n"
    "                is never overwritten, the first problem ends the run (status 1)\n"
    "  --LANG=CODE   the language (de, fr, ...) while the Language menu says Autodetect\n"
    "  --help        show this help and exit\n"
    "  --version     show the version and exit\n";

// Empty when the settings were read (or there is no file yet); otherwise why
// the file could not be read. The program then runs on the defaults, and the
// file is left alone when the settings are saved.
QString LoadSettings() {
  InitStorage(QLatin1String(kStorageFileName), QLatin1String(kVendorName), QLatin1String(kApplicationName));
  TSettings& settings = AppSettings();
  settings.SetDefaults();
  QString error;
  if (settings.LoadFromFile(GetSettingsFileName(), &error)) return QString();
  return error.isEmpty() ? QStringLiteral("unreadable") : error;
}

// Before any window exists and before any worker thread starts.
void ApplyLanguage() {
  const TSettings& settings = AppSettings();
  TLanguages::Instance().Apply(GetDataFolder() + QStringLiteral("Languages"), settings.LanguageCode, settings.BiDiCode,
                               QCoreApplication::arguments().mid(1));
}

int RunSilentBatch(int argc, char* argv[], const TStartupCommandLine& command_line) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QLatin1String(kApplicationName));
  const QString settings_problem = LoadSettings();
  ApplyLanguage();
  TStderrPrompter prompter;
  if (!settings_problem.isEmpty()) {
    // A script's run must not go on with settings nobody chose.
    prompter.ReportFailure(GetSettingsFileName() + QStringLiteral(": ") + settings_problem);
    return 1;
  }
  // The values as the window's controls would hold them, so a display-less
  // run converts and saves exactly like a run with the window.
  AppSettings().ApplyControlRanges();
  int exit_code = 0;
  {
    const TSettings& settings = AppSettings();
    TBatchController controller(prompter);
    controller.ProcessMode = command_line.ProcessMode;
    controller.SilentMode = command_line.SilentMode;
    controller.SetScanRecursively(settings.ScanRecursively);
    controller.SetShowFinishedMessage(settings.ShowFinishedMessage);
    controller.SetKeepCreatedDate(settings.KeepCreatedDate);
    controller.SetKeepModifiedDate(settings.KeepModifiedDate);
    controller.AddPaths(command_line.Paths);
    auto tool = std::make_unique<TImageTool>();
    settings.ConfigureTool(*tool);
    controller.RunCommandLineBatch(std::move(tool));
    exit_code = controller.ExitCode();
  }
  AppSettings().SaveToFile(GetSettingsFileName());
  return exit_code;
}

int RunWithWindow(int& argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QLatin1String(kApplicationName));
  // The desktop entry's name, so the desktop matches the window to it.
  QGuiApplication::setDesktopFileName(QStringLiteral("com.quillmoor.Scalora"));
  const QString settings_problem = LoadSettings();
  ApplyLanguage();
  // The toolkit has taken its own options out of argc and argv by now.
  TCommandLineParser parser = TCommandLineParser::FromArgv(argc, argv);
  const TStartupCommandLine command_line = ParseStartupCommandLine(parser);

  int exit_code = 0;
  {
    TFormMain window;
    TBatchController& controller = window.Controller();
    controller.ProcessMode = command_line.ProcessMode;
    controller.SilentMode = command_line.SilentMode;
    window.show();
    if (!settings_problem.isEmpty()) window.WarnSettingsUnreadable(GetSettingsFileName(), settings_problem);
    if (!command_line.Paths.isEmpty()) window.AddPaths(command_line.Paths);

    bool quit = false;
    if (command_line.ProcessMode) {
      window.setEnabled(false);
      // The batch takes the files only once they are all in the list.
      window.WaitForScans();
      quit = controller.RunCommandLineBatch(window.CreateTool());
      window.setEnabled(true);
      // Closed by the user while the batch ran: nothing is left to wait for.
      if (!window.isVisible()) quit = true;
      if (quit) window.close();
    }
    if (!quit) QApplication::exec();
    controller.TerminateBatch();
    exit_code = controller.ExitCode();
  }
  // The window and its batch controller are gone: a worker stopped by the
  // closing has ended its file.
  AppSettings().SaveToFile(GetSettingsFileName());
  return exit_code;
}

}  // namespace

int main(int argc, char* argv[]) {
  const QByteArray version = (QLatin1String(kApplicationName) + QLatin1Char(' ') + app_info::VersionText()).toUtf8();
  if (const int status = AnswerInformationOption(argc, argv, kUsage, version.constData()); status >= 0) return status;
  TCommandLineParser parser = TCommandLineParser::FromArgv(argc, argv);
  const TStartupCommandLine command_line = ParseStartupCommandLine(parser);
  if (command_line.ProcessMode && command_line.SilentMode) return RunSilentBatch(argc, argv, command_line);
  return RunWithWindow(argc, argv);
}
