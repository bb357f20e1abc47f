/*
 * Checks the typed settings: their defaults, the text they are stored as, the two switches that
 * gate groups of them, and stores that are not small regular files. It also registers an
 * environment that gives the whole test program a temporary settings folder. A sandboxed test
 * moves the settings to its own folder and afterwards returns them to the path the environment
 * left in g_programSettingsPath, so the environment has to be set up first. Tests that plant
 * values do so through a directly opened store in an inner block, which flushes it before the code
 * under test reads.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

#include "settings_sandbox.h"
#include "store/settings_store.h"
#include "test_files.h"

namespace {

using settings::Setting;

// Every test in this program, not only the ones built on SettingsSandboxTest,
// writes settings somewhere temporary: the search code adds to the input
// histories as a side effect, and that must never reach the real user's store.
class TemporarySettingsEnvironment : public ::testing::Environment {
 public:
  // GoogleTest runs this before the first test. The path is recorded as well as applied, because
  // each sandboxed test's TearDown needs it to switch back.
  void SetUp() override {
    dir_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(dir_->isValid());
    g_programSettingsPath = dir_->path();
    PointSettingsAt(g_programSettingsPath);
  }
  // Destroying the QTemporaryDir deletes the folder with what was written in it; this runs after
  // the last test.
  void TearDown() override { dir_.reset(); }

 private:
  std::unique_ptr<QTemporaryDir> dir_;
};

// The variable exists so that registration happens during static initialisation, before the tests
// are started. GoogleTest takes ownership of the environment and deletes it, so nothing here may
// do so.
[[maybe_unused]] ::testing::Environment* const kTemporarySettings =
    ::testing::AddGlobalTestEnvironment(new TemporarySettingsEnvironment);

// Adds nothing to the sandbox; it gives these tests a suite name of their own.
class SettingsStoreTest : public SettingsSandboxTest {};

// One expected row: the setting, and the section, name and default it must have. Section and name
// are spelled out as literals so that changing a key in the settings code fails here, since a
// changed key would no longer find values already saved.
struct BoolDefault {
  const Setting<bool>* setting;
  const char* section;
  const char* name;
  bool value;
};

// The same row for whole numbers.
struct IntDefault {
  const Setting<int>* setting;
  const char* section;
  const char* name;
  int value;
};

TEST_F(SettingsStoreTest, EmptyStoreGivesTheDocumentedDefaults) {
  const BoolDefault bools[] = {
      {&settings::kMatchFilenameCase, "Options", "MatchFilenameCase", false},
      {&settings::kMatchContentsCase, "Options", "MatchContentsCase", false},
      {&settings::kAutoConvertToDos, "Options", "AutoConvertToDos", true},
      {&settings::kTreatContentsAsRegExp, "Options", "TreatContentsAsRegExp", true},
      {&settings::kExcludeFilename, "Options", "ExcludeFilename", false},
      {&settings::kOnePhaseSearch, "Options", "OnePhaseSearch", false},
      {&settings::kEOLUnix, "Options", "EOLUnix", true},
      {&settings::kEOLMac, "Options", "EOLMac", false},
      {&settings::kRememberOptions, "Options", "RememberOptions", true},
      {&settings::kRememberWindowSize, "Options", "RememberWindowSize", true},
      {&settings::kExpertUser, "Options", "ExpertUser", true},
      {&settings::kExprWizDontShowIntro, "Options", "ExprWiz_DontShowIntro", false},
      {&settings::kLeaveSpecialChars, "Options", "LeaveSpecialChars", false},
      {&settings::kMatchTestRegExpCase, "Options", "MatchTestRegExpCase", false},
      {&settings::kFrameMaximized, "Window Settings", "Frame_Maximized", false},
      {&settings::kWordWrap, "Window Settings", "WordWrap", false},
  };
  for (const BoolDefault& c : bools) {
    EXPECT_STREQ(c.setting->section, c.section) << c.name;
    EXPECT_STREQ(c.setting->name, c.name);
    EXPECT_EQ(settings::Read(*c.setting), c.value) << c.name;
  }
  // The stored spellings are not uniform, as with FrameWidth beside Frame_X, and must match
  // exactly. The frame's size and position default to INT_MIN but the list and column widths to
  // -1, so the two kinds of "not set" differ.
  const IntDefault ints[] = {
      {&settings::kFrameWidth, "Window Settings", "FrameWidth", INT_MIN},
      {&settings::kFrameHeight, "Window Settings", "FrameHeight", INT_MIN},
      {&settings::kFrameX, "Window Settings", "Frame_X", INT_MIN},
      {&settings::kFrameY, "Window Settings", "Frame_Y", INT_MIN},
      {&settings::kFileListWidth, "Window Settings", "FileListWidth", -1},
      {&settings::kNameColWidth, "Window Settings", "NameColWidth", -1},
      {&settings::kLocationColWidth, "Window Settings", "LocationColWidth", -1},
      {&settings::kSizeColWidth, "Window Settings", "SizeColWidth", -1},
      {&settings::kTypeColWidth, "Window Settings", "TypeColWidth", -1},
      {&settings::kModifiedColWidth, "Window Settings", "ModifiedColWidth", -1},
      {&settings::kContentsFontPointSize, "Window Settings", "ContentsFontPointSize", 80},
      {&settings::kHighlightColor, "Window Settings", "HighlightColor", 0xFF0000},
  };
  for (const IntDefault& c : ints) {
    EXPECT_STREQ(c.setting->section, c.section) << c.name;
    EXPECT_STREQ(c.setting->name, c.name);
    EXPECT_EQ(settings::Read(*c.setting), c.value) << c.name;
  }
  // The font is a text setting, so it fits neither table and is checked alone.
  EXPECT_EQ(settings::Read(settings::kContentsFont), QStringLiteral("Arial"));
  EXPECT_FALSE(QFile::exists(StorePath())) << "reading must not create the store";
}

TEST_F(SettingsStoreTest, WritesLandInTheNamedSectionsOfTheNativeStore) {
  EXPECT_TRUE(settings::Write(settings::kExpertUser, false));
  EXPECT_TRUE(settings::Write(settings::kOnePhaseSearch, true));
  EXPECT_TRUE(settings::Write(settings::kNameColWidth, 123));
  EXPECT_TRUE(settings::Write(settings::kHighlightColor, 0x00FF00));
  ASSERT_TRUE(QFile::exists(StorePath()));
  QSettings store = Store();
  // Flags are stored as "0" and "1", not as "false" and "true"; the direct read as text pins that
  // down.
  EXPECT_EQ(store.value("Options/ExpertUser").toString(), "0");
  EXPECT_EQ(store.value("Options/OnePhaseSearch").toString(), "1");
  EXPECT_EQ(store.value("Window Settings/NameColWidth").toInt(), 123);
  EXPECT_EQ(store.value("Window Settings/HighlightColor").toInt(), 0x00FF00);
  EXPECT_FALSE(settings::Read(settings::kExpertUser));
  EXPECT_EQ(settings::Read(settings::kNameColWidth), 123);
}

TEST_F(SettingsStoreTest, StoredTextsAreReadAsNumbersOrFallBackToTheDefault) {
  struct Case {
    const char* stored;
    int expected;
  };
  // This setting's default is -1, so an expected -1 means the text was refused. Spaces around a
  // number are accepted. 99999999999 does not fit in 32 bits even unsigned, so it falls back to
  // the default, whereas 2147483648 does fit and wraps to a negative value.
  const Case cases[] = {
      {"250", 250},        {" 7 ", 7},
      {"-5", -5},          {"2147483648", INT_MIN},  // 0x80000000 as an unsigned DWORD reads as the "none" value
      {"abc", -1},         {"", -1},
      {"99999999999", -1},
  };
  for (const Case& c : cases) {
    {
      QSettings store = Store();
      store.setValue("Window Settings/SizeColWidth", QString::fromLatin1(c.stored));
    }
    EXPECT_EQ(settings::Read(settings::kSizeColWidth), c.expected) << c.stored;
  }
  {
    QSettings store = Store();
    // "true" is not a number, so ExpertUser falls back to its default, which is on. The other two
    // are stored against their defaults, on for AutoConvertToDos and off for MatchFilenameCase, so
    // each result must come from the stored text.
    store.setValue("Options/ExpertUser", "true");
    store.setValue("Options/AutoConvertToDos", "0");
    store.setValue("Options/MatchFilenameCase", "2");
  }
  EXPECT_TRUE(settings::Read(settings::kExpertUser));
  EXPECT_FALSE(settings::Read(settings::kAutoConvertToDos));
  EXPECT_TRUE(settings::Read(settings::kMatchFilenameCase)) << "any value other than 0 is on";
}

TEST_F(SettingsStoreTest, RememberOptionsOffNeitherReadsNorWritesTheOptionFlags) {
  {
    QSettings store = Store();
    store.setValue("Options/RememberOptions", 0);
    store.setValue("Options/MatchContentsCase", 1);
  }
  // The stored 1 is ignored while the switch is off, so the default of false comes back.
  EXPECT_FALSE(settings::Read(settings::kMatchContentsCase));
  EXPECT_TRUE(settings::Read(settings::kMatchContentsCase, true)) << "the fallback stands in for the stored value";
  // A gated write reports false and leaves no value behind, as the next line confirms.
  EXPECT_FALSE(settings::Write(settings::kEOLMac, true));
  EXPECT_FALSE(Store().contains("Options/EOLMac"));
  // Values outside the gate are unaffected.
  EXPECT_TRUE(settings::Write(settings::kExpertUser, false));
  EXPECT_FALSE(settings::Read(settings::kExpertUser));
}

TEST_F(SettingsStoreTest, RememberWindowSizeOffGatesTheLayoutButNotTheHighlightColour) {
  {
    QSettings store = Store();
    store.setValue("Window Settings/TypeColWidth", 90);
    store.setValue("Window Settings/HighlightColor", 0x0000FF);
  }
  // The switch is not subject to its own gate, so it can be written and takes effect at once: the
  // stored width of 90 now reads as the default, -1.
  EXPECT_TRUE(settings::Write(settings::kRememberWindowSize, false));
  EXPECT_EQ(settings::Read(settings::kTypeColWidth), -1);
  EXPECT_FALSE(settings::Write(settings::kFrameX, 10));
  EXPECT_FALSE(settings::Write(settings::kContentsFont, QStringLiteral("Mono,10")));
  EXPECT_FALSE(Store().contains("Window Settings/Frame_X"));
  EXPECT_EQ(settings::Read(settings::kHighlightColor), 0x0000FF);
  // The highlight colour shares its section with the layout values, so the gate must go by setting
  // and not by section.
  EXPECT_TRUE(settings::Write(settings::kHighlightColor, 0x00FFFF));
  EXPECT_EQ(Store().value("Window Settings/HighlightColor").toInt(), 0x00FFFF);
}

// The store file replaced by something that is not a small regular file:
// the program starts with the defaults at once, what it changes lasts for
// the session, and the thing at the store's path is left as it was.
class HostileStoreTest : public SettingsSandboxTest, public ::testing::WithParamInterface<HostileKind> {};

TEST_P(HostileStoreTest, IsNeitherReadNorWritten) {
  // The sandbox starts empty, so the folder that will hold the store has to be made first.
  ASSERT_TRUE(QDir().mkpath(QFileInfo(StorePath()).path()));
  // The planted text turns ExpertUser off while its default is on, so a first read of true shows
  // that the text was not used.
  MakeHostile(StorePath(), GetParam(), settings::kMaxStoreBytes, "[Options]\nExpertUser=0\n");
  const QFileInfo before(StorePath());
  // As root, a store that wrote through the link would put a regular file
  // in place of the system's /dev/zero: there only reading is tried.
  const bool writeToo = GetParam() != HostileKind::kDevZeroLink || ::geteuid() != 0;
  // Both start at the opposite of what is expected later, so a body that never assigned them could
  // not pass.
  bool first = false;
  bool afterWrite = true;
  // Opening a FIFO that has no writer can block for good, and /dev/zero never reaches an end. The
  // time limit turns such a hang into a failure.
  ASSERT_TRUE(EndsWithin(std::chrono::seconds(20), [&] {
    first = settings::Read(settings::kExpertUser);
    if (!writeToo) return;
    // The result is not checked, because what counts is the read that follows: it must give the
    // new value although the store cannot hold it.
    settings::Write(settings::kExpertUser, false);
    afterWrite = settings::Read(settings::kExpertUser);
  })) << HostileName(GetParam());
  EXPECT_TRUE(first) << "the default, not the file's value";
  if (writeToo) {
    EXPECT_FALSE(afterWrite) << "the session keeps what was set";
  }
  const QFileInfo after(StorePath());
  EXPECT_EQ(after.isSymLink(), before.isSymLink());
  EXPECT_EQ(after.isDir(), before.isDir());
  EXPECT_EQ(after.size(), before.size());
  EXPECT_EQ(after.lastModified(), before.lastModified());
}

// Runs the test once for each kind, so a failure names the kind it belongs to.
INSTANTIATE_TEST_SUITE_P(Table, HostileStoreTest,
                         ::testing::Values(HostileKind::kFifo, HostileKind::kDevZeroLink, HostileKind::kOverCap,
                                           HostileKind::kFolder));

// A store within the cap is read as before.
TEST_F(SettingsStoreTest, AStoreJustWithinTheCapIsRead) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(StorePath()).path()));
  QFile file(StorePath());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[Options]\nExpertUser=0\n");
  // A line of semicolons is a comment in an INI file, so it adds length without adding a setting.
  // The two lines above take 23 bytes; the padding is the cap less 23 less 1, and the newline
  // supplies that last byte, so the file is exactly at the cap.
  file.write(QByteArray(settings::kMaxStoreBytes - file.size() - 1, ';') + '\n');
  // Closing flushes the padding, which must be on disk before the size is checked and the store is
  // read.
  file.close();
  EXPECT_EQ(QFileInfo(StorePath()).size(), settings::kMaxStoreBytes);
  // False is the file's value and true the default, so this shows that a file exactly at the cap
  // is still read.
  EXPECT_FALSE(settings::Read(settings::kExpertUser));
}

}  // namespace
