// Settings.ini: key order and value forms on write, the lenient reading
// rules, and the INI semantics underneath.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "hostile_files.h"
#include "image_tool.h"
#include "store/ini_file.h"
#include "store/settings.h"
#include "test_files.h"

namespace {

using test_files::ReadFile;
using test_files::WriteFile;

// Exercises loading and saving of settings with real files in temporary folders. TSettings maps
// INI keys to its members, and TIniFile handles the text underneath. Reading cases compare whole
// TSettings objects, so a key that changes by accident fails a test as surely as one that is not
// read. Loading keeps a number that no control offers, and ApplyControlRanges corrects it as a
// separate step. LoadText drops the result of LoadFromFile, so tests about failed loads call that
// method themselves.
TSettings LoadText(const QByteArray& text) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Settings.ini"));
  EXPECT_TRUE(WriteFile(path, text));
  TSettings settings;
  settings.LoadFromFile(path);
  return settings;
}

// The whole file is compared, so a new key, a changed default or another order fails here. Flags
// are written as 0 or 1, the colour in decimal (536870911 is 0x1FFFFFFF), and an empty string
// still gets its line, as in LanguageCode=.
TEST(SettingsTest, DefaultsAreWrittenInKeyOrder) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Settings.ini"));
  ASSERT_TRUE(TSettings().SaveToFile(path));
  EXPECT_EQ(ReadFile(path).toStdString(),
            "[General]\n"
            "TargetWidth=100\n"
            "TargetHeight=100\n"
            "BackgroundColor=536870911\n"
            "OutputFormat=0\n"
            "ResizeFit=4\n"
            "TargetPattern=Resized/%FILE%\n"
            "NoUpscale=0\n"
            "ScanRecursively=0\n"
            "JpegQuality=10\n"
            "PercentageSize=0\n"
            "ShowFinishedMessage=1\n"
            "KeepCreatedDate=0\n"
            "KeepModifiedDate=0\n"
            "LanguageCode=\n"
            "BiDiCode=\n");
}

// The six flags are each the opposite of their default, so one that is lost in writing or reading
// comes back different and breaks the final comparison.
TEST(SettingsTest, EveryKeySurvivesARoundTrip) {
  TSettings written;
  written.TargetWidth = 1600;
  written.TargetHeight = 1200;
  written.BackgroundColor = 0x00FF8000;
  written.OutputFormat = imgTIF;
  written.ResizeFit = fitOutsideAndCrop;
  // The é has to survive the encoding chosen on write, which must be one that the reader
  // recognises again.
  written.TargetPattern = QStringLiteral("/out/%PARENT%-%COUNTER% été");
  written.NoUpscale = true;
  written.ScanRecursively = true;
  written.JpegQuality = 3;
  written.PercentageSize = true;
  written.ShowFinishedMessage = false;
  written.KeepCreatedDate = true;
  written.KeepModifiedDate = true;
  written.LanguageCode = QStringLiteral("pt_BR");
  written.BiDiCode = QStringLiteral("RTL");

  QTemporaryDir dir;
  // The folder and its parents are created on save.
  const QString path = dir.filePath(QStringLiteral("a/b/Settings.ini"));
  ASSERT_TRUE(written.SaveToFile(path));
  TSettings read;
  read.LoadFromFile(path);
  EXPECT_EQ(read, written);
}

// The expected value is a complete object, so each case also states that the keys it does not name
// keep their defaults.
struct ReadCase {
  const char* label;
  const char* file;
  TSettings expected;
};

// Starts from the defaults and applies one change. The parameter is a plain function pointer, so
// the lambdas passed in cannot capture anything.
TSettings With(void (*change)(TSettings&)) {
  TSettings settings;
  change(settings);
  return settings;
}

// Two outcomes must stay apart: text that does not fit the type, such as 12px or 300 for the
// quality, gives the default, while a well-formed number such as fit 9 or width -5 is kept even
// though no control offers it.
TEST(SettingsTest, ReadingRules) {
  const ReadCase cases[] = {
      {"boolean needs a leading 1", "[General]\nNoUpscale=yes\n", TSettings()},
      {"boolean 1abc is true", "[General]\nNoUpscale=1abc\n", With([](TSettings& s) { s.NoUpscale = true; })},
      {"boolean 0 turns a default off", "[General]\nShowFinishedMessage=0\n",
       With([](TSettings& s) { s.ShowFinishedMessage = false; })},
      {"empty boolean keeps the default", "[General]\nShowFinishedMessage=\n", TSettings()},
      {"fit out of range is read as is", "[General]\nResizeFit=9\n", With([](TSettings& s) { s.ResizeFit = 9; })},
      {"not an integer gives the default", "[General]\nTargetWidth=abc\nTargetHeight=12px\n", TSettings()},
      {"integer beyond 32 bits gives the default", "[General]\nTargetWidth=4294967296\n", TSettings()},
      {"negative integer", "[General]\nTargetWidth=-5\n", With([](TSettings& s) { s.TargetWidth = -5; })},
      {"quality beyond a byte gives the default", "[General]\nJpegQuality=300\n", TSettings()},
      {"names without regard to case, values trimmed",
       "[general]\r\n  targetwidth =  640  \r\nTARGETPATTERN= x/%FILE% \r\n", With([](TSettings& s) {
         s.TargetWidth = 640;
         s.TargetPattern = QStringLiteral("x/%FILE%");
       })},
      {"first duplicate wins", "[General]\nTargetWidth=1\nTargetWidth=2\n",
       With([](TSettings& s) { s.TargetWidth = 1; })},
      {"other sections are ignored", "[Other]\nTargetWidth=5\n[General]\n;TargetHeight=7\n", TSettings()},
      {"Windows-1252 text", "[General]\nTargetPattern=caf\xe9\n",
       With([](TSettings& s) { s.TargetPattern = QStringLiteral("café"); })},
      {"UTF-8 with byte order mark", "\xEF\xBB\xBF[General]\nTargetPattern=caf\xC3\xA9\n",
       With([](TSettings& s) { s.TargetPattern = QStringLiteral("café"); })},
      {"old Mac line ends", "[General]\rTargetWidth=7\rTargetHeight=8\r", With([](TSettings& s) {
         // A lone carriage return has to end a line; otherwise the text would be a single line and
         // neither key would be found.
         s.TargetWidth = 7;
         s.TargetHeight = 8;
       })},
      {"no section at all", "TargetWidth=7\n", TSettings()},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(LoadText(c.file), c.expected);
  }
}

// Sizes are clamped to 1 to 10000 and the quality to at most 10, so 0 becomes 1, 20000 becomes
// 10000 and 11 becomes 10. A fit or format without a list entry is replaced by a fixed choice
// instead.
TEST(SettingsTest, ControlRangesMapWhatNoListEntryHas) {
  TSettings settings;
  settings.ResizeFit = 9;
  settings.OutputFormat = imgHEIC;  // read only: no list entry
  settings.JpegQuality = 11;
  settings.TargetWidth = 0;
  settings.TargetHeight = 20000;
  settings.ApplyControlRanges();
  EXPECT_EQ(settings.ResizeFit, fitStretch);
  EXPECT_EQ(settings.OutputFormat, imgNone);
  EXPECT_EQ(settings.JpegQuality, 10);
  EXPECT_EQ(settings.TargetWidth, 1);
  EXPECT_EQ(settings.TargetHeight, 10000);

  TSettings valid;
  valid.ResizeFit = fitOutsideAndCrop;
  valid.OutputFormat = imgTIF;
  valid.JpegQuality = 0;
  // Comparing with an untouched copy shows that valid values pass unchanged, including quality 0
  // at the lower end.
  TSettings unchanged = valid;
  unchanged.ApplyControlRanges();
  EXPECT_EQ(unchanged, valid);
  for (const int tag : {imgWEBP, imgAVIF}) {
    valid.OutputFormat = tag;
    unchanged = valid;
    unchanged.ApplyControlRanges();
    EXPECT_EQ(unchanged.OutputFormat, tag);
  }
}

// A file that is there but cannot be read is reported with its reason, and
// saving leaves it as it is instead of replacing it with the defaults.
TEST(SettingsTest, UnreadableFileIsReportedAndNeverReplaced) {
  // The 24 bytes of valid text come before 1048576 semicolons, which puts the file 24 bytes over
  // the cap. Had the reader merely cut the file off at the cap, TargetWidth would be 7 and the
  // comparison with the defaults would fail.
  QByteArray oversized = "[General]\nTargetWidth=7\n";
  oversized.append(QByteArray(TIniFile::kMaxIniFileBytes, ';'));
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Settings.ini"));
  ASSERT_TRUE(WriteFile(path, oversized));
  TSettings settings;
  QString error;
  EXPECT_FALSE(settings.LoadFromFile(path, &error));
  EXPECT_EQ(error, QStringLiteral("The file is larger than 1048576 bytes"));
  EXPECT_EQ(settings, TSettings());
  // With a value that differs from both the file and the defaults, a save that went through would
  // be visible in the bytes compared below.
  settings.TargetWidth = 55;
  EXPECT_FALSE(settings.SaveToFile(path));
  EXPECT_EQ(ReadFile(path), oversized);
  EXPECT_TRUE(TSettings().LoadFromFile(dir.filePath(QStringLiteral("missing.ini")), &error)) << "no file is no error";
}

// Whatever stands in place of the file, reading ends at once with the
// reason and the defaults, and saving leaves the entry as it was.
TEST(SettingsTest, HostileEntriesInPlaceOfTheFileAreReportedAndLeftAlone) {
  for (const hostile_files::THostileCase& c : hostile_files::Cases()) {
    SCOPED_TRACE(c.label);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Settings.ini"));
    ASSERT_TRUE(hostile_files::Make(c.kind, path, TIniFile::kMaxIniFileBytes));
    // The clock starts after the entry is made, so it covers only loading and saving. Opening a
    // FIFO for reading normally waits for a writer, so code that opens the path without care could
    // hang here instead of returning an error.
    QElapsedTimer clock;
    clock.start();
    TSettings settings;
    QString error;
    EXPECT_FALSE(settings.LoadFromFile(path, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(settings, TSettings());
    settings.TargetWidth = 55;
    EXPECT_FALSE(settings.SaveToFile(path));
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(hostile_files::Unchanged(c.kind, path, TIniFile::kMaxIniFileBytes));
  }
}

// Keys and sections are found by name in constant time while reading, so a
// file at the size cap made of nothing but names is read in moments.
TEST(SettingsTest, ReadingIsLinearInTheFileSize) {
  // The loop yields roughly 82,000 distinct keys. Comparing each new name with all earlier ones
  // would take over three billion comparisons, which is what the time limit is there to catch.
  QByteArray many_keys = "[General]\n";
  for (int i = 0; many_keys.size() < TIniFile::kMaxIniFileBytes - 32; ++i) {
    many_keys += "K" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\n";
  }
  // The first line repeats K0 in another case after all the others, and the second shows that
  // parsing reached the end of the text.
  many_keys += "k0=again\nTargetWidth=321\n";
  QByteArray many_sections;
  for (int i = 0; many_sections.size() < TIniFile::kMaxIniFileBytes - 32; ++i) {
    many_sections += "[S" + QByteArray::number(i) + "]\n";
  }
  // Reopens the very first section, which had no keys so far, under a name in another case. Its
  // key must be found under S0.
  many_sections += "[s0]\nKey=first\n[General]\nTargetWidth=654\n";
  QElapsedTimer clock;
  clock.start();
  TIniFile keys;
  keys.Parse(many_keys);
  TIniFile sections;
  sections.Parse(many_sections);
  EXPECT_LT(clock.elapsed(), 5000);
  EXPECT_EQ(keys.ReadString("general", "K0", ""), QStringLiteral("0")) << "the first of duplicated keys wins";
  EXPECT_EQ(keys.ReadString("General", "TargetWidth", ""), QStringLiteral("321"));
  EXPECT_EQ(sections.ReadString("S0", "key", ""), QStringLiteral("first")) << "a repeated section continues";
  EXPECT_EQ(sections.ReadString("General", "TargetWidth", ""), QStringLiteral("654"));
}

// Rewriting the file changes our keys only: other keys of our section, other
// sections and their keys stay.
TEST(SettingsTest, SavingKeepsWhatOthersWrote) {
  // TSettings has no member for FutureOption or the other sections, so they can survive only if
  // saving merges into what the file already holds rather than writing the settings alone.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Settings.ini"));
  ASSERT_TRUE(
      WriteFile(path, "[Window]\nLeft=10\n\n[General]\nTargetWidth=7\nFutureOption=abc\n\n[Plugins]\nSharpen=1\n"));
  TSettings settings;
  ASSERT_TRUE(settings.LoadFromFile(path));
  settings.TargetWidth = 640;
  ASSERT_TRUE(settings.SaveToFile(path));
  TIniFile saved;
  ASSERT_TRUE(saved.Load(path));
  EXPECT_EQ(saved.ReadString("Window", "Left", ""), QStringLiteral("10"));
  EXPECT_EQ(saved.ReadString("General", "FutureOption", ""), QStringLiteral("abc"));
  EXPECT_EQ(saved.ReadString("Plugins", "Sharpen", ""), QStringLiteral("1"));
  EXPECT_EQ(saved.ReadString("General", "TargetWidth", ""), QStringLiteral("640"));
  // The fallback "missing" would come back if the key were absent. An empty result therefore shows
  // that saving added BiDiCode, which the original file lacked, with an empty value.
  EXPECT_EQ(saved.ReadString("General", "BiDiCode", "missing"), QString());
}

// A file in the way stops folder creation even for root, whom folder permissions would not hold
// back.
TEST(SettingsTest, FailedSaveReportsFalse) {
  QTemporaryDir dir;
  // The folder cannot be created: a file of that name is in the way.
  ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("blocker")), "x"));
  EXPECT_FALSE(TSettings().SaveToFile(dir.filePath(QStringLiteral("blocker/Settings.ini"))));
}

// Width and height differ, so swapping them would be noticed. ResizeFit is the one setting here
// that has another name in the tool, Fit.
TEST(SettingsTest, ConfigureToolCopiesTheConversionSettings) {
  TSettings settings;
  settings.TargetWidth = 30;
  settings.TargetHeight = 40;
  settings.ResizeFit = fitInsideAndPad;
  settings.BackgroundColor = 0x00112233;
  settings.NoUpscale = true;
  settings.TargetPattern = QStringLiteral("x/%FILE%");
  settings.OutputFormat = imgGIF;
  settings.JpegQuality = 4;
  settings.PercentageSize = true;
  TImageTool tool;
  settings.ConfigureTool(tool);
  EXPECT_EQ(tool.TargetWidth, 30);
  EXPECT_EQ(tool.TargetHeight, 40);
  EXPECT_EQ(tool.Fit, fitInsideAndPad);
  EXPECT_EQ(tool.BackgroundColor, 0x00112233u);
  EXPECT_TRUE(tool.NoUpscale);
  EXPECT_EQ(tool.TargetPattern, QStringLiteral("x/%FILE%"));
  EXPECT_EQ(tool.OutputFormat, imgGIF);
  EXPECT_EQ(tool.JpegQuality, 4);
  EXPECT_TRUE(tool.PercentageSize);
}

}  // namespace

// Writing follows no link onto something that is not a regular file: a
// temporary file renamed over a FIFO (or, run as root, over a device) would
// replace it.
TEST(SettingsTest, SavingThroughALinkReplacesOnlyARegularFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Settings.ini"));
  ASSERT_TRUE(hostile_files::Make(hostile_files::THostileKind::FifoLink, path, 0));
  TIniFile ini;
  ini.WriteString(QStringLiteral("General"), QStringLiteral("TargetWidth"), QStringLiteral("55"));
  EXPECT_FALSE(ini.Save(path));
  EXPECT_TRUE(hostile_files::Unchanged(hostile_files::THostileKind::FifoLink, path, 0));
  const QString regular = dir.filePath(QStringLiteral("Regular.ini"));
  ASSERT_TRUE(WriteFile(regular, "[General]\n"));
  // Saving has to resolve the link first and replace its target. A rename onto Linked.ini itself
  // would turn the link into a file and leave Regular.ini with only its section header, which the
  // last check would catch.
  ASSERT_TRUE(QFile::link(regular, dir.filePath(QStringLiteral("Linked.ini"))));
  EXPECT_TRUE(ini.Save(dir.filePath(QStringLiteral("Linked.ini"))));
  EXPECT_EQ(ReadFile(regular), QByteArray("[General]\nTargetWidth=55\n"));
}
