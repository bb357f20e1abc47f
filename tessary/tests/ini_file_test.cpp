/*
 * Checks reading and writing of the settings file at two levels. The lower level finds a key
 * within the current section, falls back to a default, and edits a file while leaving its other
 * lines alone. The upper level turns those strings into typed settings and back, raising numbered
 * errors for values that do not convert. Each test writes a small file into its own temporary
 * folder, points the reader at it, chooses a section where it works on single keys, and compares
 * values or the exact bytes of the file.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "error_report.h"
#include "ini_file.h"
#include "settings_store.h"
#include "test_files.h"

namespace tessary {
namespace {

using testing::ReadBytes;
using testing::WriteBytes;

// Holds the awkward cases in one file: spaces around the equals sign and the value, a key with no
// value, a lower-case section name, an upper-case key, both comment signs and CRLF line ends.
const QByteArray kIni =
    "; hand-written settings\r\n"
    "[Branding]\r\n"
    "Name =  Acme Forum  \r\n"
    "Empty=\r\n"
    "\r\n"
    "[visual]\r\n"
    "MAINWIDTH=12000\r\n"
    "# keep me\r\n"
    "Other=x\r\n";

struct GetCase {
  const char* section;
  const char* key;
  const char* fallback;
  const char* value;
  // The expected value of the output flag of GetValue, which is separate from the returned text: a
  // call can return the default and still report failure.
  bool fail;
};

TEST(TessaryIniFile, GetValueAndFail) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Preferences.txt"));
  WriteBytes(path, kIni);
  clsIniFile ini;
  ini.SetFile(path);
  // A missing key fails only when there is no default to give. A key that is present but empty
  // fails in both cases, even though "dflt" is returned. An unknown section behaves like a missing
  // key.
  const GetCase cases[] = {
      {"Branding", "Name", "", "Acme Forum", false},     // trimmed
      {"BRANDING", "name", "", "Acme Forum", false},     // names ignore case
      {"Branding", "Missing", "", "", true},             // missing, no default
      {"Branding", "Missing", "False", "False", false},  // missing, default
      {"Branding", "Empty", "", "", true},               // empty key
      {"Branding", "Empty", "dflt", "dflt", true},       // empty key with default
      {"Visual", "MainWidth", "9150", "12000", false},
      {"NoSection", "MainWidth", "9150", "9150", false},
  };
  for (const GetCase& c : cases) {
    ini.SetSection(QString::fromLatin1(c.section));
    // Starts as the opposite of what is expected, so the check also catches a call that leaves the
    // flag untouched.
    bool fail = !c.fail;
    EXPECT_EQ(ini.GetValue(QString::fromLatin1(c.key), QString::fromLatin1(c.fallback), fail),
              QString::fromLatin1(c.value))
        << c.section << "/" << c.key;
    EXPECT_EQ(fail, c.fail) << c.section << "/" << c.key;
  }
}

TEST(TessaryIniFile, MissingFileGivesDefaultsAndSettingFileResetsSection) {
  QTemporaryDir dir;
  clsIniFile ini;
  // The file does not exist. Choosing it is no error, and reading from it gives the default as for
  // a missing key.
  ini.SetFile(dir.filePath(QStringLiteral("none.txt")));
  ini.SetSection(QStringLiteral("Visual"));
  bool fail = false;
  EXPECT_EQ(ini.GetValue(QStringLiteral("MainWidth"), QStringLiteral("9150"), fail), QStringLiteral("9150"));
  EXPECT_FALSE(fail);
  // Choosing a file clears the section, so SetSection has to be called again after each SetFile
  // and before any key is read.
  ini.SetFile(dir.filePath(QStringLiteral("other.txt")));
  EXPECT_TRUE(ini.Section().isEmpty());
}

TEST(TessaryIniFile, ValuesAreTruncatedTo254Characters) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("p.txt"));
  // The line holds 300 characters after the equals sign; the first 254 come back and the last 46
  // are cut off without an error.
  WriteBytes(path, "[A]\nLong=" + QByteArray(300, 'x') + "\n");
  clsIniFile ini;
  ini.SetFile(path);
  ini.SetSection(QStringLiteral("a"));
  EXPECT_EQ(ini.GetValue(QStringLiteral("long")), QString(254, u'x'));
}

TEST(TessaryIniFile, WritingKeepsOtherLinesAndCreatesWhatIsMissing) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Preferences.txt"));
  WriteBytes(path, kIni);
  clsIniFile ini;
  ini.SetFile(path);
  ini.SetSection(QStringLiteral("Visual"));
  ini.SetValue(QStringLiteral("MainWidth"), 8000);   // replaces, whatever the case
  ini.SetValue(QStringLiteral("MainHeight"), 6000);  // new key at the end of its section
  ini.SetSection(QStringLiteral("Preferences"));
  ini.SetValue(QStringLiteral("CopyMinimize"), 0);  // new section
  // Each change is in the file as soon as the call returns, with no separate save. The existing
  // header keeps its spelling [visual] although "Visual" was asked for, and the comment and the
  // spaces in "Name =  Acme Forum  " survive. The CRLF line ends, however, are rewritten as LF.
  EXPECT_EQ(ReadBytes(path), QByteArray("; hand-written settings\n"
                                        "[Branding]\n"
                                        "Name =  Acme Forum  \n"
                                        "Empty=\n"
                                        "\n"
                                        "[visual]\n"
                                        "MainWidth=8000\n"
                                        "# keep me\n"
                                        "Other=x\n"
                                        "MainHeight=6000\n"
                                        "[Preferences]\n"
                                        "CopyMinimize=0\n"));
  // Removing the last key leaves its empty [Preferences] header behind. Removing a section takes
  // the header and all lines up to the next header, including the comment inside it. Both find
  // their target whatever the case.
  ini.DeleteKey(QStringLiteral("copyminimize"));
  ini.DeleteSection(QStringLiteral("VISUAL"));
  EXPECT_EQ(ReadBytes(path), QByteArray("; hand-written settings\n[Branding]\nName =  Acme Forum  \nEmpty=\n\n"
                                        "[Preferences]\n"));
}

TEST(TessaryIniFile, WritingCreatesTheFile) {
  QTemporaryDir dir;
  clsIniFile ini;
  // Nothing exists at this path. The first SetValue creates the file with the section header and
  // the key, and a negative number keeps its sign in plain decimal.
  ini.SetFile(dir.filePath(QStringLiteral("new.txt")));
  ini.SetSection(QStringLiteral("Visual"));
  ini.SetValue(QStringLiteral("SkinTextAreaB"), -2147483643LL);
  EXPECT_EQ(ReadBytes(dir.filePath(QStringLiteral("new.txt"))), QByteArray("[Visual]\nSkinTextAreaB=-2147483643\n"));
}

TEST(TessarySettingsStore, DefaultsWhenEverythingIsMissing) {
  QTemporaryDir dir;
  clsIniFile ini;
  ini.SetFile(dir.filePath(QStringLiteral("Config/Preferences.txt")));
  TessarySettings s;
  // A value that is not the default, to show that reading overwrites what the structure held
  // before: with no file it has to become 9150, not stay 1.
  s.main_width = 1;
  ReadAllSettings(ini, s);
  EXPECT_EQ(s.main_width, 9150);
  EXPECT_EQ(s.main_height, 5500);
  EXPECT_EQ(s.colours, SkinColours());
  EXPECT_EQ(s.colours.background_f, -2147483630);
  EXPECT_EQ(s.colours.text_area_b, -2147483643);
  EXPECT_EQ(s.colours.text_area_f, -2147483640);
  EXPECT_EQ(s.prefs, Preferences());
  EXPECT_TRUE(s.brand_name.isEmpty());
  EXPECT_FALSE(s.disable_prefs);
}

struct SettingCase {
  const char* file;
  bool throws;
  int error;
};

TEST(TessarySettingsStore, ValuesThatAreNotNumbersRaiseTypeMismatch) {
  // The fraction is refused rather than rounded. 99999999999 is a proper whole number but too
  // large, so it gives overflow and not a type mismatch. For the boolean, "true" is accepted in
  // lower case and "maybe" is not.
  const SettingCase cases[] = {
      {"[Visual]\nSkinTextAreaB=255\n", false, 0},
      {"[Visual]\nSkinTextAreaB=red\n", true, kErrTypeMismatch},
      {"[Visual]\nMainWidth=12.5\n", true, kErrTypeMismatch},
      {"[Visual]\nMainWidth=99999999999\n", true, kErrOverflow},
      {"[Preferences]\nCopyMinimize=yes\n", true, kErrTypeMismatch},
      {"[Branding]\nDisablePrefs=maybe\n", true, kErrTypeMismatch},
      {"[Branding]\nDisablePrefs=true\n", false, 0},
  };
  QTemporaryDir dir;
  for (const SettingCase& c : cases) {
    // The same path is rewritten for each case, while the reader and the settings are new, so no
    // case sees values from the one before.
    const QString path = dir.filePath(QStringLiteral("p.txt"));
    WriteBytes(path, c.file);
    clsIniFile ini;
    ini.SetFile(path);
    TessarySettings s;
    if (c.throws) {
      try {
        ReadAllSettings(ini, s);
        // Reached when nothing was thrown; without it a value accepted by mistake would pass
        // unnoticed.
        ADD_FAILURE() << c.file;
      } catch (const TessaryError& e) {
        EXPECT_EQ(e.number(), c.error) << c.file;
      }
    } else {
      EXPECT_NO_THROW(ReadAllSettings(ini, s)) << c.file;
    }
  }
}

TEST(TessarySettingsStore, ReadsBrandingColoursAndPreferences) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("p.txt"));
  // The spaces around 7000 are trimmed before the conversion, and TRUE in capitals counts as true.
  // Keys that are left out keep their defaults.
  WriteBytes(path,
             "[Branding]\nName=Acme\nDisablePrefs=TRUE\n[Visual]\nSkinTextAreaB=255\nMainHeight= 7000 \n"
             "[Preferences]\nCopyGotoURL=1\nCopyMinimize=2\nWindowMinimizeType=2\n");
  clsIniFile ini;
  ini.SetFile(path);
  TessarySettings s;
  ReadAllSettings(ini, s);
  EXPECT_EQ(s.brand_name, QStringLiteral("Acme"));
  EXPECT_TRUE(s.disable_prefs);
  EXPECT_EQ(s.colours.text_area_b, 255);
  EXPECT_EQ(s.main_height, 7000);
  EXPECT_EQ(s.prefs.copy_goto_url, 1);
  EXPECT_EQ(s.prefs.copy_minimize, 2);  // kept as read; only 1 counts as on
  EXPECT_EQ(s.prefs.window_minimize_type, 2);
}

TEST(TessarySettingsStore, WritesPreferencesThenColoursInOrder) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("p.txt"));
  WriteBytes(path, "[Branding]\nName=Acme\n");
  clsIniFile ini;
  ini.SetFile(path);
  TessarySettings s;
  s.prefs.copy_goto_url = 1;
  s.prefs.window_minimize_type = 1;
  s.colours.header_b = 255;
  WritePreferencesAndColours(ini, s);
  // All preferences and colours are written, including those still at their default, so after a
  // save the file no longer depends on the built-in values. The section that was there before
  // stays first and unchanged.
  EXPECT_EQ(ReadBytes(path),
            QByteArray("[Branding]\nName=Acme\n[Preferences]\nCopyMinimize=1\nCopyGotoURL=1\nCopyRemoveBreaks=1\n"
                       "PreviewIntegrated=1\nDraftAutosave=1\nWindowMinimizeType=1\n[Visual]\n"
                       "SkinBackgroundB=16249582\nSkinBackgroundF=-2147483630\nSkinHeaderB=255\n"
                       "SkinHeaderF=7098170\nSkinOutlineF=16777215\nSkinButtonB=15585468\n"
                       "SkinTextAreaB=-2147483643\nSkinTextAreaF=-2147483640\n"));
}

}  // namespace
}  // namespace tessary
