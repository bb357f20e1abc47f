/*
 * Decides which folder the program works in and turns relative names into full paths.
 * DefaultProgramFolder takes one of three routes: an environment override, a self-contained
 * folder, or an installed layout split over several places. The last route records its folders in
 * g_installed, which ProgramPath consults on each call, so a path asked for before that point
 * resolves plainly below the given folder. Seeding fills gaps and leaves existing files alone.
 */
#include "program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace tessary {
namespace {

// Whether a file can really be created in the folder: the permission bits do
// not tell about read-only mounts.
bool FolderIsWritable(const QString& dir) {
  if (!QFileInfo(dir).isDir()) return false;
  QTemporaryFile probe(dir + QStringLiteral("/.tessary-write-test-XXXXXX"));
  return probe.open();
}

// The installed layout chosen by UseInstalledLayout, if any.
struct InstalledLayout {
  QString folder;  // the user data folder the rest of the program names
  QString config;  // where "Config/..." lives
  QString data;    // the shipped files ("Read Me.html")
};
InstalledLayout g_installed;

const QString kConfigPrefix = QStringLiteral("Config/");

void CopyTreeIfMissing(const QString& from, const QString& to) {
  QDir source(from);
  if (!source.exists()) return;
  QDir().mkpath(to);
  // Without NoDotAndDotDot the listing would hold the folder itself and its parent, and the
  // recursion below would not end.
  const auto entries = source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
  for (const QFileInfo& entry : entries) {
    const QString target = to + u'/' + entry.fileName();
    if (entry.isDir()) {
      CopyTreeIfMissing(entry.filePath(), target);
    } else if (!QFileInfo::exists(target)) {
      QFile::copy(entry.filePath(), target);
      // QFile::copy carries the permissions over, so a default shipped read-only would give the
      // user a copy that cannot be saved to.
      QFile(target).setPermissions(QFile(target).permissions() | QFileDevice::WriteOwner);
    }
  }
}

}  // namespace

QString ResolveProgramFolder(const QString& install_dir, const QString& user_dir) {
  if (FolderIsWritable(install_dir)) return QDir::cleanPath(install_dir);
  return SeedUserFolder(install_dir, user_dir);
}

QString SeedUserFolder(const QString& install_dir, const QString& user_dir) {
  const QString user = QDir::cleanPath(user_dir);
  QDir().mkpath(user);
  const QString user_config = user + QStringLiteral("/Config");
  // The test is on the folder as a whole: once Config exists, a file deleted from it is not
  // brought back at the next start.
  if (!QFileInfo(user_config).isDir()) CopyTreeIfMissing(install_dir + QStringLiteral("/Config"), user_config);
  const QString readme = user + u'/' + kReadMeFile;
  const QString installed_readme = install_dir + u'/' + kReadMeFile;
  if (!QFileInfo::exists(readme) && QFileInfo::exists(installed_readme)) QFile::copy(installed_readme, readme);
  return user;
}

QString FindDataFolder(const QString& program_dir) {
  const QString beside = QDir::cleanPath(program_dir);
  if (QFileInfo(beside + QStringLiteral("/Config")).isDir()) return beside;
  const QString shared = QDir::cleanPath(beside + QStringLiteral("/../share/tessary"));
  return QFileInfo(shared).isDir() ? shared : beside;
}

QString UseInstalledLayout(const QString& data_dir, const QString& config_dir, const QString& user_dir) {
  const QString user = QDir::cleanPath(user_dir);
  const QString config = QDir::cleanPath(config_dir);
  QDir().mkpath(user);
  if (!QFileInfo(config).isDir()) {
    const QString former = user + QStringLiteral("/Config");
    CopyTreeIfMissing(QFileInfo(former).isDir() ? former : data_dir + QStringLiteral("/Config"), config);
  }
  // The folder is stored cleaned because ProgramPath compares it with a cleaned argument; a
  // non-empty folder also marks the layout as active.
  g_installed = {user, config, QDir::cleanPath(data_dir)};
  return user;
}

QString DefaultProgramFolder() {
  const QString override_dir = qEnvironmentVariable("TESSARY_HOME");
  // This route returns before g_installed is set, so Config, drafts and the rest all resolve below
  // the override, and nothing is seeded into it here.
  if (!override_dir.isEmpty()) {
    QDir().mkpath(override_dir);
    return QDir::cleanPath(override_dir);
  }
  const QString program_dir = QCoreApplication::applicationDirPath();
  const QString data_dir = FindDataFolder(program_dir);
  const QString user_dir =
      QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Tessary");
  if (data_dir == QDir::cleanPath(program_dir)) return ResolveProgramFolder(program_dir, user_dir);
  const QString config_dir =
      QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Tessary");
  return UseInstalledLayout(data_dir, config_dir, user_dir);
}

QString ProgramPath(const QString& folder, const QString& relative) {
  if (!g_installed.folder.isEmpty() && QDir::cleanPath(folder) == g_installed.folder) {
    // The prefix is cut because config already stands for the Config folder:
    // Config/Preferences.txt becomes config + /Preferences.txt, with no second Config level.
    if (relative.startsWith(kConfigPrefix)) return g_installed.config + u'/' + relative.mid(kConfigPrefix.size());
    if (relative == kReadMeFile) return g_installed.data + u'/' + relative;
  }
  return folder + u'/' + relative;
}

bool EnsureProgramSubfolders(const QString& folder) {
  // path() drops the file name, leaving the folder to create. mkpath also succeeds on a folder
  // that already exists.
  return QDir().mkpath(QFileInfo(ProgramPath(folder, kPreferencesFile)).path()) &&
         QDir().mkpath(QFileInfo(ProgramPath(folder, kDraftFile)).path());
}

}  // namespace tessary
