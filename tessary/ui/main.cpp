// Tessary's start: the program folder, the single-instance check, then the
// editor window and its start-up sequence. "--help" and "--version" as the
// first argument are answered on stdout first, with no window and no display.
#include <QApplication>
#include <QFont>

#include "app_info.h"
#include "frm_main.h"
#include "program_folder.h"
#include "prompts.h"
#include "single_instance.h"
#include "spell_dictionaries.h"
#include "tessary_information_options.h"
#include "tray.h"

namespace {

constexpr char kUsage[] =
    "Usage: tessary [--help | --version]\n"
    "Write forum posts in bracket mark-up ([b]bold[/b]) with tag buttons, preview,\n"
    "a post wizard and a draft that is saved as you type.\n"
    "\n"
    "Tessary takes no files on its command line. Its settings, menus and templates\n"
    "are the text files in Config/, the draft is Drafts/TessaryDefault.txt; see\n"
    "Help > Read Me (F1) for where they are kept.\n"
    "\n"
    "  --help       show this help and exit\n"
    "  --version    show the version and exit\n";

}  // namespace

int main(int argc, char* argv[]) {
  const QByteArray version = (QStringLiteral("Tessary ") + tessary::VersionText() + QStringLiteral(" (build ") +
                              QString::number(tessary::kVersionRevision) + u')')
                                 .toUtf8();
  if (const int status = AnswerInformationOption(argc, argv, kUsage, version.constData()); status >= 0) return status;
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tessary"));
  QApplication::setDesktopFileName(QStringLiteral("com.hollowbrook.Tessary"));
  // The design's face is Verdana; where it is missing, the nearest wide sans.
  QFont::insertSubstitutions(QStringLiteral("Verdana"), {QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});

  tessary::QtPrompts prompts;
  const QString folder = tessary::DefaultProgramFolder();
  tessary::SingleInstance instance(folder);
  if (!instance.TryAcquire()) {
    prompts.MessageBox(nullptr, tessary::AlreadyRunningText(), tessary::AlreadyRunningTitle(),
                       tessary::Prompts::Buttons::Ok, tessary::Prompts::Icon::Exclamation);
    return 0;
  }

  tessary::QtTray tray;
  tessary::frmMain window(folder, prompts, tray, tessary::SystemDictionaryFolders());
  window.Load();
  window.show();
  return app.exec();
}
