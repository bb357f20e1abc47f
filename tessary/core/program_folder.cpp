/*
 * Picks the one folder the program writes to and fills a per-user folder with installed defaults.
 * DefaultProgramFolder tries the environment override first, then lets ResolveProgramFolder test
 * the program's own folder, with SeedUserFolder as the fallback. Seeding adds only what is absent,
 * so a user's edited files survive later starts.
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
  // Opening replaces the X's with a unique suffix, so two starting processes do not collide, and
  // the destructor removes the file again.
  QTemporaryFile probe(dir + QStringLiteral("/.tessary-write-test-XXXXXX"));
  return probe.open();
}

void CopyTreeIfMissing(const QString& from, const QString& to) {
  QDir source(from);
  if (!source.exists()) return;
  QDir().mkpath(to);
  const auto entries = source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
  for (const QFileInfo& entry : entries) {
    const QString target = to + u'/' + entry.fileName();
    if (entry.isDir()) {
      CopyTreeIfMissing(entry.filePath(), target);
    } else if (!QFileInfo::exists(target)) {
      QFile::copy(entry.filePath(), target);
      // A copy takes over the source's permissions, so a read-only default would stay read-only
      // for its new owner without this.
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
  // An existing Config folder, even a partly filled one, is left alone: a default the user deleted
  // does not come back.
  if (!QFileInfo(user_config).isDir()) CopyTreeIfMissing(install_dir + QStringLiteral("/Config"), user_config);
  const QString readme = user + u'/' + kReadMeFile;
  const QString installed_readme = install_dir + u'/' + kReadMeFile;
  if (!QFileInfo::exists(readme) && QFileInfo::exists(installed_readme)) QFile::copy(installed_readme, readme);
  return user;
}

QString DefaultProgramFolder() {
  // The override skips both the write test and the seeding.
  const QString override_dir = qEnvironmentVariable("TESSARY_HOME");
  if (!override_dir.isEmpty()) {
    QDir().mkpath(override_dir);
    return QDir::cleanPath(override_dir);
  }
  const QString data_home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  return ResolveProgramFolder(QCoreApplication::applicationDirPath(), data_home + QStringLiteral("/Tessary"));
}

QString ProgramPath(const QString& folder, const QString& relative) { return folder + u'/' + relative; }

bool EnsureProgramSubfolders(const QString& folder) {
  QDir dir(folder);
  return dir.mkpath(QStringLiteral("Config")) && dir.mkpath(QStringLiteral("Drafts"));
}

}  // namespace tessary
