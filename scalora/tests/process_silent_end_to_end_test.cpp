// The built program run as a script would run it: "--process --silent" on
// real image files, with no display server, a copy of the program in a
// folder of its own and the settings file written by the test beside it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "batch_test_support.h"
#include "ini_file.h"
#include "test_files.h"

namespace {

using batch_test::LoadImage;
using batch_test::WriteImage;
using test_files::ReadFile;
using test_files::WriteFile;

// The format a file really holds, by its first bytes.
std::string FormatOf(const QString& path) {
  const QByteArray head = ReadFile(path).left(8);
  if (head.startsWith("\x89PNG")) return "PNG";
  if (head.startsWith("\xFF\xD8")) return "JPG";
  if (head.startsWith("BM")) return "BMP";
  if (head.startsWith("GIF8")) return "GIF";
  if (head.startsWith("II*") || head.startsWith("MM")) return "TIF";
  return "none";
}

class ProcessSilentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    batch_test::EnsureCoreApplication();
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("program")));
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("in/sub/deeper")));
    // Each test runs its own copy, so its settings file is its own.
    program_ = dir_.filePath(QStringLiteral("program/scalora"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(SCALORA_BIN), program_));
    QFile(program_).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  QString In(const QString& name) const { return dir_.filePath(QStringLiteral("in/") + name); }
  QString ProgramFile(const QString& name) const { return dir_.filePath(QStringLiteral("program/") + name); }

  void WriteSettings(const QByteArray& general, const QString& file = QStringLiteral("Settings.ini")) {
    QDir().mkpath(QFileInfo(ProgramFile(file)).absolutePath());
    ASSERT_TRUE(WriteFile(ProgramFile(file), "[General]\n" + general));
  }

  // Without any display server, or with the window on the offscreen
  // platform.
  int Run(const QStringList& arguments, bool withWindow = false) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
    if (withWindow) environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(dir_.path());
    process.start(program_, arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    output_ = process.readAllStandardOutput() + process.readAllStandardError();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << output_.toStdString();
    return process.exitCode();
  }

  QTemporaryDir dir_;
  QString program_;
  QByteArray output_;
};

TEST_F(ProcessSilentTest, ConvertsFilesAndFoldersWithTheSavedSettings) {
  WriteSettings("TargetWidth=50\nTargetHeight=50\nResizeFit=4\nOutputFormat=3\n"
                "TargetPattern=out/%FILE%_%WIDTH%x%HEIGHT%\n");
  WriteImage(In("a.jpg"), 200, 100, imgJPG);
  WriteImage(In("sub/b.bmp"), 60, 120, imgBMP);
  ASSERT_TRUE(WriteFile(In("sub/notes.txt"), "not an image"));
  WriteImage(In("sub/deeper/c.png"), 10, 10, imgPNG);

  EXPECT_EQ(Run({"--process", "--silent", In("a.jpg"), In("sub")}), 0) << output_.toStdString();
  EXPECT_TRUE(output_.isEmpty()) << output_.toStdString();

  EXPECT_EQ(FormatOf(In("out/a_50x25.png")), "PNG");
  EXPECT_EQ(LoadImage(In("out/a_50x25.png")).height, 25);
  EXPECT_EQ(FormatOf(In("sub/out/b_25x50.png")), "PNG");
  EXPECT_EQ(LoadImage(In("sub/out/b_25x50.png")).width, 25);
  EXPECT_FALSE(QDir(In("sub/deeper/out")).exists()) << "the folder scan is not recursive here";
  EXPECT_EQ(QDir(In("sub/out")).entryList(QDir::Files).size(), 1);
}

// "--process" without "--silent" runs the batch from the window once the
// folder scan has delivered every file, then quits and saves the settings.
TEST_F(ProcessSilentTest, ProcessWithTheWindowConvertsAScannedFolderAndQuits) {
  WriteSettings("TargetWidth=16\nTargetHeight=16\nShowFinishedMessage=0\nScanRecursively=1\nLanguageCode=DEFAULT\n");
  WriteImage(In("a.png"), 32, 32, imgPNG);
  WriteImage(In("sub/deeper/c.bmp"), 32, 32, imgBMP);

  EXPECT_EQ(Run({"--process", In("")}, true), 0) << output_.toStdString();
  EXPECT_EQ(LoadImage(In("Resized/a.png")).width, 16);
  EXPECT_EQ(LoadImage(In("sub/deeper/Resized/c.bmp")).width, 16);
  const QByteArray settings = ReadFile(ProgramFile("Settings.ini"));
  EXPECT_TRUE(settings.contains("ShowFinishedMessage=0")) << settings.toStdString();
  EXPECT_TRUE(settings.contains("LanguageCode=DEFAULT")) << settings.toStdString();
}

TEST_F(ProcessSilentTest, RecursiveScanAndOriginalFormatWithAWindowsStylePattern) {
  WriteSettings("TargetWidth=20\nTargetHeight=20\nOutputFormat=0\nScanRecursively=1\n"
                "TargetPattern=..\\small\\%PARENT%-%FILE%\n");
  WriteImage(In("sub/photo.JPEG"), 40, 40, imgJPG);
  WriteImage(In("sub/deeper/d.gif"), 40, 20, imgGIF);

  EXPECT_EQ(Run({"--process", "--silent", In("sub")}), 0) << output_.toStdString();
  EXPECT_EQ(FormatOf(In("small/sub-photo.JPEG")), "JPG");
  EXPECT_EQ(FormatOf(In("sub/small/deeper-d.gif")), "GIF");
  EXPECT_EQ(LoadImage(In("sub/small/deeper-d.gif")).width, 20);
}

TEST_F(ProcessSilentTest, ExistingTargetIsKeptAndTheRunFails) {
  WriteSettings("TargetWidth=16\nTargetHeight=16\nOutputFormat=3\nTargetPattern=out/%FILE%\n");
  WriteImage(In("a.png"), 32, 32, imgPNG);
  WriteImage(In("b.png"), 32, 32, imgPNG);
  WriteImage(In("c.png"), 32, 32, imgPNG);
  ASSERT_TRUE(QDir(In("")).mkdir(QStringLiteral("out")));
  ASSERT_TRUE(WriteFile(In("out/b.png"), "old"));

  EXPECT_EQ(Run({"--process", "--silent", In("a.png"), In("b.png"), In("c.png")}), 1);
  EXPECT_EQ(FormatOf(In("out/a.png")), "PNG");
  EXPECT_EQ(ReadFile(In("out/b.png")), QByteArray("old"));
  EXPECT_FALSE(QFile::exists(In("out/c.png"))) << "the batch stops at the existing target";
}

TEST_F(ProcessSilentTest, ExitCodes) {
  WriteSettings("TargetWidth=16\nTargetHeight=16\n");
  WriteImage(In("a.png"), 32, 32, imgPNG);
  ASSERT_TRUE(WriteFile(In("broken.png"), "\x89PNG\r\n\x1a\n truncated"));
  const struct {
    const char* label;
    QStringList arguments;
    int exit_code;
  } cases[] = {
      {"nothing to process", {"--process", "--silent"}, 0},
      {"only paths that do not exist", {"--process", "--silent", In("missing.png")}, 0},
      {"a broken file", {"--process", "--silent", In("broken.png")}, 1},
      {"switches in the other order", {"--silent", "--process", In("a.png")}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Run(c.arguments), c.exit_code) << output_.toStdString();
  }
  EXPECT_EQ(LoadImage(In("Resized/a.png")).width, 16);
}

TEST_F(ProcessSilentTest, OddSettingsConvertAndSaveAsTheWindowWould) {
  WriteSettings("TargetWidth=50\nTargetHeight=50\nResizeFit=9\nNoUpscale=yes\nOutputFormat=3\nJpegQuality=42\n"
                "TargetPattern=out/%FILE%\n");
  WriteImage(In("a.png"), 200, 100, imgPNG);
  EXPECT_EQ(Run({"--process", "--silent", In("a.png")}), 0) << output_.toStdString();
  const batch_test::LoadedImage out = LoadImage(In("out/a.png"));
  EXPECT_EQ(out.width, 50);
  EXPECT_EQ(out.height, 50) << "a fitting method no list has is the first one, Stretch";

  TIniFile saved;
  ASSERT_TRUE(saved.Load(ProgramFile(QStringLiteral("Settings.ini"))));
  EXPECT_EQ(saved.ReadString("General", "ResizeFit", ""), QStringLiteral("1"));
  EXPECT_EQ(saved.ReadString("General", "NoUpscale", ""), QStringLiteral("0"));
  EXPECT_EQ(saved.ReadString("General", "JpegQuality", ""), QStringLiteral("10"));
  EXPECT_EQ(saved.ReadString("General", "TargetPattern", ""), QStringLiteral("out/%FILE%"));
}

TEST_F(ProcessSilentTest, StorageFileNamesTheSettingsFolder) {
  ASSERT_TRUE(WriteFile(ProgramFile(QStringLiteral("Storage.ini")), "#APPDIR#conf\n"));
  WriteSettings("TargetWidth=30\nTargetHeight=30\nOutputFormat=1\n", QStringLiteral("conf/Settings.ini"));
  WriteImage(In("a.png"), 60, 60, imgPNG);
  EXPECT_EQ(Run({"--process", "--silent", In("a.png")}), 0) << output_.toStdString();
  EXPECT_EQ(FormatOf(In("Resized/a.bmp")), "BMP");
  EXPECT_EQ(LoadImage(In("Resized/a.bmp")).width, 30);
  EXPECT_FALSE(QFile::exists(ProgramFile(QStringLiteral("Settings.ini"))));
  EXPECT_TRUE(ReadFile(ProgramFile(QStringLiteral("conf/Settings.ini"))).contains("KeepModifiedDate=0"))
      << "the settings are saved where they were read";
}

}  // namespace
