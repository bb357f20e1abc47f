/*
 * Checks which folder the program works in and where its files end up, using real folders in
 * temporary directories. The earlier tests take the steps singly: resolving a writable install
 * folder, seeding a user folder, creating subfolders, finding the data folder. The last two go
 * through UseInstalledLayout, which has to run before ProgramPath is asked about the folder it
 * returned. ProgramPath receives just that folder and a file name, yet answers with config and
 * data paths, so the layout is remembered between the calls.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include "program_folder.h"

namespace tessary {
namespace {

// Creates the parent folders first, since QFile::open does not make them. A failed ASSERT_TRUE
// leaves this helper only; the test that called it carries on.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

TEST(TessaryProgramFolder, WritableInstallFolderIsUsedAsItIs) {
  QTemporaryDir install;
  QTemporaryDir user;
  // The user path is offered but must stay unused: the next check fails if resolving merely
  // created it.
  EXPECT_EQ(ResolveProgramFolder(install.path(), user.filePath(QStringLiteral("T"))), QDir::cleanPath(install.path()));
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
  // This folder was never handed to UseInstalledLayout, so the result is the plain join of folder
  // and relative name.
  EXPECT_EQ(ProgramPath(dir.path(), kDraftFile), dir.path() + QStringLiteral("/Drafts/TessaryDefault.txt"));
}

// Returns a marker text when the file cannot be opened, so a missing file compares unequal to an
// empty one.
QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// Every file below a folder with its contents: the installation must not
// change while the program runs.
QStringList Tree(const QString& root) {
  QStringList files;
  // Hidden entries are included so that a stray dot file in the installation would show up too.
  QDirIterator it(root, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    // A folder becomes "path=dir" and a file "path=contents", so a new empty folder changes the
    // list just as an edited file does.
    files << path + u'=' + QString::fromUtf8(QFileInfo(path).isFile() ? Read(path) : QByteArray("dir"));
  }
  // QDirIterator promises no order; without the sort, two snapshots of the same tree could differ.
  files.sort();
  return files;
}

TEST(TessaryProgramFolder, DataBesideTheProgramComesFirstThenShareTessary) {
  QTemporaryDir prefix;
  ASSERT_TRUE(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
  const QString bin = prefix.filePath(QStringLiteral("bin"));
  // Neither bin/Config nor share/tessary exists yet, so the answer falls back to the folder that
  // was passed in.
  EXPECT_EQ(FindDataFolder(bin), bin);
  ASSERT_TRUE(QDir(prefix.path()).mkpath(QStringLiteral("share/tessary")));
  EXPECT_EQ(FindDataFolder(bin), prefix.filePath(QStringLiteral("share/tessary")));
  // Now both candidates exist, and Config beside the program has to win over share/tessary.
  ASSERT_TRUE(QDir(bin).mkpath(QStringLiteral("Config")));
  EXPECT_EQ(FindDataFolder(bin), bin);
}

TEST(TessaryProgramFolder, InstalledLayoutKeepsUserFilesInTheXdgFoldersAndSurvivesAReinstall) {
  QTemporaryDir root;
  const QString data = root.filePath(QStringLiteral("usr/share/tessary"));
  const QString config = root.filePath(QStringLiteral("home/.config/Tessary"));
  const QString user = root.filePath(QStringLiteral("home/.local/share/Tessary"));
  WriteFile(data + QStringLiteral("/Config/Preferences.txt"), "[General]\nBrand=shipped\n");
  WriteFile(data + QStringLiteral("/Config/Menu_Web.txt"), "Site|http://a/\n");
  WriteFile(data + QStringLiteral("/Read Me.html"), "<p>help</p>");
  const QStringList installed = Tree(data);

  const QString folder = UseInstalledLayout(data, config, user);
  EXPECT_EQ(folder, user);
  ASSERT_TRUE(EnsureProgramSubfolders(folder));
  // The config folder holds the file directly, with no Config level in between. The draft and the
  // error log go below the user folder, and the read-me is still read from the installed data.
  EXPECT_EQ(ProgramPath(folder, kPreferencesFile), config + QStringLiteral("/Preferences.txt"));
  EXPECT_EQ(Read(ProgramPath(folder, kMenuWebFile)), "Site|http://a/\n");
  EXPECT_EQ(ProgramPath(folder, kDraftFile), user + QStringLiteral("/Drafts/TessaryDefault.txt"));
  EXPECT_TRUE(QFileInfo(user + QStringLiteral("/Drafts")).isDir());
  EXPECT_EQ(ProgramPath(folder, kErrorLogFile), user + QStringLiteral("/ErrorLog.txt"));
  EXPECT_EQ(ProgramPath(folder, kReadMeFile), data + QStringLiteral("/Read Me.html"));
  // Other folders (a test's, a portable copy's) keep the plain layout.
  EXPECT_EQ(ProgramPath(root.path(), kPreferencesFile), root.path() + QStringLiteral("/Config/Preferences.txt"));

  // The user edits a setting; a new version is installed over the old one.
  WriteFile(ProgramPath(folder, kPreferencesFile), "[General]\nBrand=mine\n");
  WriteFile(data + QStringLiteral("/Config/Preferences.txt"), "[General]\nBrand=new release\n");
  WriteFile(data + QStringLiteral("/Config/Postwiz_Tags.txt"), "%A%|A|False|False|0|0|0\n");
  // Taken after the new release is in place, so a later difference could come only from the second
  // UseInstalledLayout call writing into the installation.
  const QStringList reinstalled = Tree(data);
  UseInstalledLayout(data, config, user);
  EXPECT_EQ(Read(ProgramPath(folder, kPreferencesFile)), "[General]\nBrand=mine\n");
  EXPECT_EQ(Tree(data), reinstalled);
  // Proves that the snapshots can differ at all: one default was rewritten and one file added,
  // which Tree has to notice.
  EXPECT_NE(installed, reinstalled);
}

TEST(TessaryProgramFolder, InstalledLayoutTakesOverTheConfigOfAFormerUserFolder) {
  QTemporaryDir root;
  const QString data = root.filePath(QStringLiteral("share/tessary"));
  const QString user = root.filePath(QStringLiteral("data/Tessary"));
  WriteFile(data + QStringLiteral("/Config/Preferences.txt"), "shipped");
  WriteFile(user + QStringLiteral("/Config/Preferences.txt"), "edited before");
  // The new config folder does not exist yet, and two files could fill it: the shipped one and the
  // one in the user folder's own Config. The user's text must win.
  const QString folder = UseInstalledLayout(data, root.filePath(QStringLiteral("config/Tessary")), user);
  EXPECT_EQ(Read(ProgramPath(folder, kPreferencesFile)), "edited before");
}

}  // namespace
}  // namespace tessary
