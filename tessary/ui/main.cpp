// Tessary's start: the program folder, the single-instance check, then the
// editor window and its start-up sequence.
#include <QApplication>
#include <QFont>

#include "frm_main.h"
#include "program_folder.h"
#include "prompts.h"
#include "single_instance.h"
#include "tray.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tessary"));
  QApplication::setDesktopFileName(QStringLiteral("tessary"));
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
  tessary::frmMain window(folder, prompts, tray);
  window.Load();
  window.show();
  return app.exec();
}
