/*
 * Checks how the program picks, fills and completes the folder it works in, using throwaway
 * install and user folders. A writable install folder is used directly; the seeding tests call
 * SeedUserFolder themselves, so they need no read-only folder. Seeding happens once, and later
 * calls must respect what the user has deleted.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "program_folder.h"

namespace tessary {
namespace {

void WriteFile(const QString& path, const QByteArray& bytes) {
  // Opening a file does not create its folders, and Config is missing from a fresh temporary
  // folder.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  // A failed assertion leaves this helper alone; the calling test is marked as failed but runs on.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

TEST(TessaryProgramFolder, WritableInstallFolderIsUsedAsItIs) {
  QTemporaryDir install;
  QTemporaryDir user;
  EXPECT_EQ(ResolveProgramFolder(install.path(), user.filePath(QStringLiteral("T"))), QDir::cleanPath(install.path()));
  // The user folder must not appear as a side effect when it is not needed.
  EXPECT_FALSE(QFileInfo::exists(user.filePath(QStringLiteral("T"))));
}

TEST(TessaryProgramFolder, UserFolderIsSeededFromTheInstalledDefaultsOnce) {
  QTemporaryDir install;
  QTemporaryDir user;
  WriteFile(install.filePath(QStringLiteral("Config/Menu_Web.txt")), "Site|http://a/\n");
  WriteFile(install.filePath(QStringLiteral("Read Me.html")), "<p>help</p>");
  const QString target = user.filePath(QStringLiteral("Tessary"));
  EXPECT_EQ(SeedUserFolder(install.path(), target), target);
  EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/Config/Menu_Web.txt")));
  EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/Read Me.html")));
  // A file the user removed is not seeded again: the Config folder exists.
  QFile::remove(target + QStringLiteral("/Config/Menu_Web.txt"));
  SeedUserFolder(install.path(), target);
  EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/Config/Menu_Web.txt")));
}

TEST(TessaryProgramFolder, SubfoldersAreCreated) {
  QTemporaryDir dir;
  EXPECT_TRUE(EnsureProgramSubfolders(dir.path()));
  EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("Config"))).isDir());
  EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("Drafts"))).isDir());
  EXPECT_EQ(ProgramPath(dir.path(), kDraftFile), dir.path() + QStringLiteral("/Drafts/TessaryDefault.txt"));
}

}  // namespace
}  // namespace tessary
