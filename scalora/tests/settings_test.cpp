// Settings.ini: key order and value forms on write, the lenient reading
// rules, and the INI semantics underneath.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "image_tool.h"
#include "ini_file.h"
#include "settings.h"
#include "test_files.h"

namespace {

using test_files::ReadFile;
using test_files::WriteFile;

TSettings LoadText(const QByteArray& text) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Settings.ini"));
  EXPECT_TRUE(WriteFile(path, text));
  TSettings settings;
  settings.LoadFromFile(path);
  return settings;
}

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

TEST(SettingsTest, EveryKeySurvivesARoundTrip) {
  TSettings written;
  written.TargetWidth = 1600;
  written.TargetHeight = 1200;
  written.BackgroundColor = 0x00FF8000;
  written.OutputFormat = imgTIF;
  written.ResizeFit = fitOutsideAndCrop;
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

struct ReadCase {
  const char* label;
  const char* file;
  TSettings expected;
};

TSettings With(void (*change)(TSettings&)) {
  TSettings settings;
  change(settings);
  return settings;
}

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
  QByteArray oversized = "[General]\nTargetWidth=7\n";
  oversized.append(QByteArray(TIniFile::kMaxIniFileBytes, ';'));
  const struct {
    const char* label;
    QByteArray content;  // empty: a folder of the file's name
  } cases[] = {{"over the size limit", oversized}, {"a folder", QByteArray()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Settings.ini"));
    if (c.content.isEmpty()) {
      ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Settings.ini")));
    } else {
      ASSERT_TRUE(WriteFile(path, c.content));
    }
    TSettings settings;
    QString error;
    EXPECT_FALSE(settings.LoadFromFile(path, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(settings, TSettings());
    settings.TargetWidth = 55;
    EXPECT_FALSE(settings.SaveToFile(path));
    if (!c.content.isEmpty()) {
      EXPECT_EQ(ReadFile(path), c.content);
    }
  }
  QTemporaryDir dir;
  QString error;
  EXPECT_TRUE(TSettings().LoadFromFile(dir.filePath(QStringLiteral("missing.ini")), &error)) << "no file is no error";
}

// Rewriting the file changes our keys only: other keys of our section, other
// sections and their keys stay.
TEST(SettingsTest, SavingKeepsWhatOthersWrote) {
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
  EXPECT_EQ(saved.ReadString("General", "BiDiCode", "missing"), QString());
}

TEST(SettingsTest, FailedSaveReportsFalse) {
  QTemporaryDir dir;
  // The folder cannot be created: a file of that name is in the way.
  ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("blocker")), "x"));
  EXPECT_FALSE(TSettings().SaveToFile(dir.filePath(QStringLiteral("blocker/Settings.ini"))));
}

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
