// Where the settings live: folder macros and environment variables in the
// storage file, the fallbacks, and the desktop folders behind the macros.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>

#include "hostile_files.h"
#include "store/storage.h"
#include "test_files.h"

namespace {

using test_files::WriteFile;

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  // The old value has to be read before it is overwritten, or the destructor would have nothing to
  // restore. A null QString turns into empty bytes, so the variable ends up set but empty, which
  // the tests treat as a case apart from unset.
  ScopedEnv(const char* name, const QString& value) : name_(name) {
    if (qEnvironmentVariableIsSet(name)) old_ = qgetenv(name);
    qputenv(name, value.toLocal8Bit());
  }
  // Locals are destroyed in reverse order, so a guard declared after a QTemporaryDir puts the
  // environment back before that folder is deleted, and two guards on one name would unwind
  // correctly.
  ~ScopedEnv() {
    if (old_) {
      qputenv(name_, *old_);
    } else {
      qunsetenv(name_);
    }
  }

 private:
  // Borrowed, not copied: the string must outlive the object, which the literals passed here do.
  const char* name_;
  // Without a value when the variable did not exist before, as opposed to existing with an empty
  // value; the destructor unsets it in the first case and restores the empty value in the second.
  std::optional<QByteArray> old_;
};

// Folder values end in a slash because the text after a macro is appended as it stands:
// "#USERDOCUMENTS#x" gives "/home/u/Documents/x". The vendor and application names have none, so
// "/etc/#APPVENDOR#/#APPNAME#" brings its own.
TStorageMacros FixedMacros() {
  TStorageMacros macros;
  macros.userDocuments = QStringLiteral("/home/u/Documents/");
  macros.publicDocuments = QString();  // unknown on this desktop
  macros.userProfile = QStringLiteral("/home/u/");
  macros.workingDir = QStringLiteral("/work/");
  macros.appDir = QStringLiteral("/opt/scalora/");
  macros.vendorName = QStringLiteral("Quillmoor");
  macros.applicationName = QStringLiteral("Scalora");
  return macros;
}

// Names match by exact case, and a macro whose folder is empty is treated like an unknown name. In
// "a#b#USER#" the scan takes "#b#" as a name, leaves it and goes on at "USER#", where a single "#"
// opens nothing, so the whole text stays.
TEST(StorageTest, FolderMacros) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"#USER#", "/home/u/Documents/Quillmoor/Scalora/"},
      {"#USERDOCUMENTS#x", "/home/u/Documents/x"},
      {"#USERPROFILE#.scalora", "/home/u/.scalora"},
      {"#WORKINGDIR#conf", "/work/conf"},
      {"#APPDIR#conf", "/opt/scalora/conf"},
      {"/etc/#APPVENDOR#/#APPNAME#", "/etc/Quillmoor/Scalora"},
      {"#ALL#x", "#ALL#x"},  // no public folder known: the name stays
      {"#PUBLICDOCUMENTS#x", "#PUBLICDOCUMENTS#x"},
      {"#NOSUCH#/x", "#NOSUCH#/x"},
      {"#user#", "#user#"},
      // The scan resumes after the closing "#" of a name left alone.
      {"a#b#USER#", "a#b#USER#"},
      {"#USER#USERPROFILE#", "/home/u/Documents/Quillmoor/Scalora/USERPROFILE#"},
      {"#APPDIR##APPNAME#", "/opt/scalora/Scalora"},
      {"#USER", "#USER"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ExpandFolderMacros(QString::fromUtf8(c.text), FixedMacros()).toStdString(), c.expected);
  }
}

// A variable that is set but empty stays as text, just like an unset one. "%%" counts as an empty
// name and is left alone: in "100%%SCALORA_TEST_DIR%" that uses up the percent sign that would
// have opened the variable, while in "%%/%SCALORA_TEST_DIR%" a fresh pair follows and is replaced.
TEST(StorageTest, EnvironmentVariables) {
  ScopedEnv thumbs("SCALORA_TEST_DIR", QStringLiteral("/data/pictures"));
  ScopedEnv empty("SCALORA_TEST_EMPTY", QString());
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"%SCALORA_TEST_DIR%/Thumbs", "/data/pictures/Thumbs"}, {"%SCALORA_TEST_UNSET%/x", "%SCALORA_TEST_UNSET%/x"},
      {"%SCALORA_TEST_EMPTY%/x", "%SCALORA_TEST_EMPTY%/x"},   {"100%%SCALORA_TEST_DIR%", "100%%SCALORA_TEST_DIR%"},
      {"%%/%SCALORA_TEST_DIR%", "%%//data/pictures"},         {"%scalora_test_dir%", "%scalora_test_dir%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ExpandEnvironmentVariables(QString::fromUtf8(c.text)).toStdString(), c.expected);
  }
}

// Trailing line breaks are dropped but spaces are kept, a closing slash is added, and text with
// nothing left in it means the program folder. An unknown macro is no error: its text becomes part
// of the folder name.
TEST(StorageTest, SettingsFolderFromStorageText) {
  ScopedEnv thumbs("SCALORA_TEST_DIR", QStringLiteral("/data"));
  QTemporaryDir program;
  TStorageMacros macros = FixedMacros();
  // This has to be a real folder, since an empty text falls back to it only if it can hold
  // settings. The slash is added because QTemporaryDir::path() ends without one.
  macros.appDir = program.path() + QLatin1Char('/');
  const struct {
    const char* text;
    QString expected;
  } cases[] = {
      {"", macros.appDir},
      {"#USER#", QStringLiteral("/home/u/Documents/Quillmoor/Scalora/")},
      {"%SCALORA_TEST_DIR%/Thumbs", QStringLiteral("/data/Thumbs/")},
      {"#NOSUCH#/x", QStringLiteral("#NOSUCH#/x/")},
      // The line break every editor adds is no part of the folder name.
      {"/srv/scalora\n", QStringLiteral("/srv/scalora/")},
      {"/srv/scalora\r\n\r\n", QStringLiteral("/srv/scalora/")},
      {"\n", macros.appDir},
      {" /srv/x ", QStringLiteral(" /srv/x /")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SettingsFolderFromStorageText(QString::fromUtf8(c.text), macros), c.expected);
  }
}

TEST(StorageTest, ProgramFolderThatCannotHoldSettingsFallsBackToTheConfigFolder) {
  QTemporaryDir config;
  ScopedEnv xdg("XDG_CONFIG_HOME", config.path());
  TStorageMacros macros = FixedMacros();
  // Nothing creates this folder, so the fallback moves on to the vendor and application folders
  // below XDG_CONFIG_HOME.
  macros.appDir = config.filePath(QStringLiteral("no-such-program-folder/"));
  EXPECT_EQ(SettingsFolderFromStorageText(QString(), macros), config.path() + QStringLiteral("/Quillmoor/Scalora/"));
}

// An installed program (bin/ with share/scalora/ beside it) finds its data
// there and keeps its settings in the configuration folder even when it
// could write into its own folder; a program with its data beside it (an
// unpacked folder) keeps them there.
TEST(StorageTest, InstalledProgramFindsItsDataInShareAndKeepsSettingsInTheConfigFolder) {
  QTemporaryDir prefix;
  QTemporaryDir config;
  ScopedEnv xdg("XDG_CONFIG_HOME", config.path());
  const QString bin = prefix.filePath(QStringLiteral("bin"));
  ASSERT_TRUE(QDir().mkpath(bin));
  ASSERT_TRUE(QDir().mkpath(prefix.filePath(QStringLiteral("share/scalora/Languages"))));
  // The getters take no arguments and report what the latest InitStorage call worked out, so each
  // change on disk needs a new call before it shows.
  InitStorage(QStringLiteral("Storage.ini"), QStringLiteral("Quillmoor"), QStringLiteral("Scalora"), bin);
  EXPECT_EQ(GetDataFolder(), prefix.filePath(QStringLiteral("share/scalora/")));
  EXPECT_EQ(GetSettingsFileName(), config.path() + QStringLiteral("/Quillmoor/Scalora/Settings.ini"));

  // The share folder is still there, so this also checks that data beside the program wins over
  // it.
  ASSERT_TRUE(WriteFile(bin + QStringLiteral("/History.txt"), "1.0\n"));
  InitStorage(QStringLiteral("Storage.ini"), QStringLiteral("Quillmoor"), QStringLiteral("Scalora"), bin);
  EXPECT_EQ(GetDataFolder(), bin + QLatin1Char('/'));
  EXPECT_EQ(GetSettingsFileName(), bin + QStringLiteral("/Settings.ini"));
}

TEST(StorageTest, InitStorageReadsTheStorageFileBesideTheProgram) {
  QTemporaryDir program;
  ASSERT_TRUE(WriteFile(program.filePath(QStringLiteral("Storage.ini")), "#APPDIR#conf\n"));
  InitStorage(QStringLiteral("Storage.ini"), QStringLiteral("Quillmoor"), QStringLiteral("Scalora"), program.path());
  EXPECT_EQ(GetProgramFolder(), program.path() + QLatin1Char('/'));
  EXPECT_EQ(GetSettingsFolder(), program.path() + QStringLiteral("/conf/"));
  EXPECT_EQ(GetSettingsFileName(), program.path() + QStringLiteral("/conf/Settings.ini"));

  // With the file gone, a second call must return to the program folder and not keep "conf" from
  // the first.
  QFile::remove(program.filePath(QStringLiteral("Storage.ini")));
  InitStorage(QStringLiteral("Storage.ini"), QStringLiteral("Quillmoor"), QStringLiteral("Scalora"), program.path());
  EXPECT_EQ(GetSettingsFileName(), program.path() + QStringLiteral("/Settings.ini"));
}

// A storage file that cannot be used is passed over as if it were empty:
// the settings stay beside the program, and the reason is kept (and said
// once on stderr) instead of a folder name made of whatever the file held.
TEST(StorageTest, UnusableStorageFileIsPassedOver) {
  const auto init = [](const QString& program) {
    InitStorage(QStringLiteral("Storage.ini"), QStringLiteral("Quillmoor"), QStringLiteral("Scalora"), program);
  };
  for (const hostile_files::THostileCase& c : hostile_files::Cases()) {
    SCOPED_TRACE(c.label);
    // A fresh folder for each case keeps one case's file from affecting the next.
    QTemporaryDir program;
    const QString path = program.filePath(QStringLiteral("Storage.ini"));
    ASSERT_TRUE(hostile_files::Make(c.kind, path, kMaxStorageFileBytes));
    init(program.path());
    EXPECT_EQ(GetSettingsFolder(), program.path() + QLatin1Char('/'));
    EXPECT_FALSE(GetStorageProblem().isEmpty());
    // Reading must also leave the unusable file as it was.
    EXPECT_TRUE(hostile_files::Unchanged(c.kind, path, kMaxStorageFileBytes));
  }
  QTemporaryDir program;
  const QString path = program.filePath(QStringLiteral("Storage.ini"));
  // The explicit length is needed because the data holds a zero byte: 12 characters of valid text,
  // 4 binary bytes and 7 more characters make 23. Without it the array would end after
  // "#APPDIR#conf" and be a usable storage file.
  ASSERT_TRUE(WriteFile(path, QByteArray("#APPDIR#conf\0\x01\x02\xff binary", 23)));
  init(program.path());
  EXPECT_EQ(GetSettingsFolder(), program.path() + QLatin1Char('/'));
  EXPECT_EQ(GetStorageProblem(), QStringLiteral("Not a text file"));

  // A good file after a bad one must clear the kept reason as well as change the folder.
  ASSERT_TRUE(WriteFile(path, "#APPDIR#conf\n"));
  init(program.path());
  EXPECT_EQ(GetSettingsFolder(), program.path() + QStringLiteral("/conf/"));
  EXPECT_TRUE(GetStorageProblem().isEmpty());
}

TEST(StorageTest, DesktopFoldersBehindTheMacros) {
  QTemporaryDir home;
  ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral(".config")));
  ASSERT_TRUE(WriteFile(home.filePath(QStringLiteral(".config/user-dirs.dirs")),
                        "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\nXDG_PUBLICSHARE_DIR=\"$HOME/Shared\"\n"));
  // Both variables must be set before FromSystem runs, since the desktop folders are looked up
  // through them.
  ScopedEnv home_env("HOME", home.path());
  ScopedEnv xdg("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")));
  QTemporaryDir working;
  // The working folder belongs to the whole process, so it is changed only around FromSystem and
  // put back before the checks. "#WORKINGDIR#" must therefore come from the value captured in that
  // call.
  const QString old_working = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(working.path()));
  const TStorageMacros macros = TStorageMacros::FromSystem(QStringLiteral("/opt/scalora"), QStringLiteral("Quillmoor"),
                                                           QStringLiteral("Scalora"));
  QDir::setCurrent(old_working);

  EXPECT_EQ(macros.Expand(QStringLiteral("#USER#")), home.path() + QStringLiteral("/Docs/Quillmoor/Scalora/"));
  EXPECT_EQ(macros.Expand(QStringLiteral("#ALL#")), home.path() + QStringLiteral("/Shared/Quillmoor/Scalora/"));
  EXPECT_EQ(macros.Expand(QStringLiteral("#USERDOCUMENTS#")), home.path() + QStringLiteral("/Docs/"));
  EXPECT_EQ(macros.Expand(QStringLiteral("#PUBLICDOCUMENTS#")), home.path() + QStringLiteral("/Shared/"));
  EXPECT_EQ(macros.Expand(QStringLiteral("#USERPROFILE#")), home.path() + QLatin1Char('/'));
  // The system reports the current folder with symbolic links resolved, so the expected path is
  // resolved too, in case the temporary folder lies behind a link.
  EXPECT_EQ(macros.Expand(QStringLiteral("#WORKINGDIR#")), QDir(working.path()).canonicalPath() + QLatin1Char('/'));
  EXPECT_EQ(macros.Expand(QStringLiteral("#APPDIR#")), QStringLiteral("/opt/scalora/"));
  EXPECT_EQ(macros.Expand(QStringLiteral("#APPVENDOR#")), QStringLiteral("Quillmoor"));
  EXPECT_EQ(macros.Expand(QStringLiteral("#APPNAME#")), QStringLiteral("Scalora"));
}

}  // namespace
