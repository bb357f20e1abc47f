// Saves pictures of Scalora's windows for the documentation: the main
// window after a batch with every file state, the about box and the
// Language menu. Runs offscreen; docs/make-scalora-shots.sh drives it.
//   scalora_shots OUTPUT_FOLDER [LANGUAGE_CODE]
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "../batch_test_support.h"
#include "file_list_model.h"
#include "form_about.h"
#include "form_main.h"
#include "languages.h"
#include "store/settings.h"
#include "store/storage.h"

namespace {

// Builds a small photo folder, runs a real batch over it in the main window and saves pictures of
// three widgets. TAnswers replies to the batch's questions at once, so the run needs nobody at the
// keyboard. Scanning and processing go on after the calls that start them, so main waits for each
// before moving on. Save lets pending events run before it grabs a widget.
class TAnswers : public TBatchPrompter {
 public:
  TPromptButton ShowMessage(TPromptKind, const QString&, unsigned buttons) override {
    // This test must come first: a question that offers both choices for all would otherwise get
    // Yes to all, and the existing target would be overwritten.
    if ((buttons & pbNoToAll) != 0) return pbNo;  // keep the existing target
    if ((buttons & pbYesToAll) != 0) return pbYesToAll;
    return pbOk;
  }
};

void Settle() {
  // Handling one event can post others, such as layout and then paint, so a single pass may leave
  // the widget half updated.
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
}

bool Save(QWidget* widget, const QString& file) {
  Settle();
  const bool ok = widget->grab().save(file);
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(file));
  return ok;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Scalora"));
  const QStringList args = QApplication::arguments();
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: scalora_shots OUTPUT_FOLDER [LANGUAGE_CODE]\n");
    return 2;
  }
  const QDir out(args[1]);
  QTemporaryDir work;
  InitStorage(QStringLiteral("Storage.ini"), QStringLiteral("Quillmoor"), QStringLiteral("Scalora"),
              QStringLiteral(SCALORA_PROGRAM_FOLDER));
  // Starting from the defaults keeps the pictures independent of stored settings. The language is
  // set afterwards so that the reset cannot undo it.
  AppSettings().SetDefaults();
  AppSettings().LanguageCode = args.size() > 2 ? args[2] : QStringLiteral("DEFAULT");
  TLanguages::Instance().Apply(GetDataFolder() + QStringLiteral("Languages"), AppSettings().LanguageCode, QString(),
                               {});

  const QString photos = work.filePath(QStringLiteral("Holiday photos"));
  QDir().mkpath(photos);
  const char* names[] = {"beach.png", "harbour.jpg", "lighthouse.png", "market.bmp", "sunset.tif"};
  int size = 0;
  for (const char* name : names) {
    const QString path = photos + QLatin1Char('/') + QLatin1String(name);
    const int format = path.endsWith(QLatin1String("jpg"))   ? imgJPG
                       : path.endsWith(QLatin1String("bmp")) ? imgBMP
                       : path.endsWith(QLatin1String("tif")) ? imgTIF
                                                             : imgPNG;
    batch_test::WriteImage(path, 160 + 10 * size, 120, format);
    ++size;
  }
  // One target exists already and is kept, so the list shows a skipped file.
  QDir().mkpath(photos + QStringLiteral("/Resized"));
  // The default pattern Resized/%FILE% gives sunset.tif exactly this target path.
  batch_test::WriteImage(photos + QStringLiteral("/Resized/sunset.tif"), 8, 8, imgTIF);
  QFile broken(photos + QStringLiteral("/scan-broken.png"));
  if (broken.open(QIODevice::WriteOnly)) broken.write("not really a picture");
  broken.close();

  TAnswers answers;
  auto* window = new TFormMain(&answers);
  window->resize(900, 440);
  window->show();
  window->AddPath(photos);
  // Without this wait the batch could start on an incomplete list.
  window->WaitForScans();
  window->ActionProcessImages->trigger();
  while (window->Controller().Processing()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  // Added after the batch has ended, so it is not processed before the picture is taken.
  window->AddPath(photos + QStringLiteral("/beach.png"));
  window->WaitForScans();
  window->LV_Files->setCurrentIndex(window->Model().index(1, 0));
  window->ProgressBar->setVisible(true);
  bool ok = Save(window, out.filePath(QStringLiteral("scalora-main.png")));

  window->FormAbout()->show();
  // Save stands before ok so that it runs even when an earlier picture failed; the other order
  // would skip it.
  ok = Save(window->FormAbout(), out.filePath(QStringLiteral("scalora-about.png"))) && ok;
  window->FormAbout()->hide();

  // Unlike exec, popup returns at once, so the open menu can be grabbed.
  window->Menu_Language->popup(window->mapToGlobal(QPoint(120, 30)));
  ok = Save(window->Menu_Language, out.filePath(QStringLiteral("scalora-language-menu.png"))) && ok;
  window->Menu_Language->hide();

  // The window holds a pointer to answers and shows files from work, so it goes before both are
  // destroyed.
  delete window;
  return ok ? 0 : 1;
}
