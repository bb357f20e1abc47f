/*
 * Takes the window program from parsed arguments to its first search window. StartWindows builds
 * the main frame and opens one search in it, ShowMainWindow then shows that frame, and
 * CloseWindows or the destructor destroys it. The frame is given a pointer to the command line in
 * start_ and a reference to the prompter, so it must go before both.
 */
#include "app/search_app.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include "dialogs/command_line_help_dialog.h"
#include "app/main_frame.h"
#include "app/prompter.h"
#include "store/recent_list.h"
#include "criteria/search_criteria.h"
#include "store/settings_store.h"

bool LoadToolkitTranslations() {
  // Debian's catalogue is about 200 KB; anything far larger is not one.
  constexpr qint64 kMaxCatalogueBytes = 8 * 1024 * 1024;
  // The application owns the translator, so this pointer turns null when the application is
  // destroyed, and a later one in the same process loads the catalogue again.
  static QPointer<QTranslator> translator;
  if (translator) return true;
  if (!QCoreApplication::instance()) return false;
  const QFileInfo file(
      QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath(QStringLiteral("qtbase_fr.qm")));
  if (!file.isFile() || file.size() > kMaxCatalogueBytes) return false;
  auto* loaded = new QTranslator(QCoreApplication::instance());
  if (!loaded->load(file.filePath())) {
    delete loaded;
    return false;
  }
  QCoreApplication::installTranslator(loaded);
  translator = loaded;
  return true;
}

CSearchApp::CSearchApp(const QStringList& args, CPrompter& prompter) : start_(args), prompter_(prompter) {}

CSearchApp::~CSearchApp() { mainFrame_.reset(); }

bool CSearchApp::StartWindows(MessageSink* messages) {
  // Comes first so that the message boxes and the help dialog below can already have French
  // buttons.
  LoadToolkitTranslations();
  for (const auto& [text, kind] : start_.Messages()) prompter_.ShowMessage(nullptr, text, kind);
  // Emptied so that a second call would not show them again.
  start_.Messages().clear();

  if (start_.Info().help) {
    CCommandLineHelpDialog help;
    if (prompter_.Exec(help) != QDialog::Accepted) return false;
  }

  RecentFolders().Reload();
  mainFrame_ = std::make_unique<CMainFrame>(prompter_, nullptr, messages, &start_.Info());

  bool started;
  if (start_.Info().shell_command == CSearchCommandLineInfo::ShellCommand::FileOpen) {
    started = mainFrame_->OpenSearch(start_.Info().file_to_open, true) != nullptr;
  } else {
    started = mainFrame_->NewSearch(true) != nullptr;
  }
  if (!started) {
    startFailed_ = true;
    mainFrame_.reset();
    return false;
  }

  RecentContains().Reload();
  RecentFileNames().Reload();
  return true;
}

void CSearchApp::ShowMainWindow() {
  if (!mainFrame_) return;
  if (settings::Read(settings::kFrameMaximized)) {
    mainFrame_->showMaximized();
  } else {
    mainFrame_->show();
  }
}

void CSearchApp::CloseWindows() { mainFrame_.reset(); }
