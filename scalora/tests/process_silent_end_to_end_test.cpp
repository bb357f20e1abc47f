// The built program run as a script would run it: "--process --silent" on
// real image files, with no display server, a copy of the program in a
// folder of its own and the settings file written by the test beside it.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "batch_test_support.h"
#include "hostile_files.h"
#include "store/ini_file.h"
#include "store/storage.h"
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
  const QByteArray box = ReadFile(path).left(12);
  if (box.startsWith("RIFF") && box.mid(8, 4) == "WEBP") return "WEBP";
  if (box.mid(4, 8) == "ftypavif") return "AVIF";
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
    // A UTF-8 locale, as on a desktop.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(dir_.path());
    process.start(program_, arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    output_ = process.readAllStandardOutput() + process.readAllStandardError();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << output_.toStdString();
    return process.exitCode();
  }

  // The same with arguments given as raw bytes, which QProcess cannot pass
  // (it encodes QString arguments): through a shell script that holds them
  // (the shell takes a script's bytes as they are). No quote in the paths.
  int RunWithRawArguments(const QList<QByteArray>& arguments) {
    QByteArray script = "exec '" + QFile::encodeName(program_) + "'";
    for (const QByteArray& argument : arguments) script += " '" + argument + "'";
    const QString script_path = dir_.filePath(QStringLiteral("run.sh"));
    EXPECT_TRUE(WriteFile(script_path, script + "\n"));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(dir_.path());
    process.start(QStringLiteral("/bin/sh"), {script_path});
    EXPECT_TRUE(process.waitForFinished(60000));
    output_ = process.readAllStandardOutput() + process.readAllStandardError();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << output_.toStdString();
    return process.exitCode();
  }

  // Converts `image` with the saved settings in one of the two start-ups;
  // the exit code, and the time the run took in `elapsed_ms`.
  int RunStartup(bool withWindow, const QString& image, qint64& elapsed_ms) {
    QElapsedTimer clock;
    clock.start();
    const int exit_code =
        Run(withWindow ? QStringList{"--process", image} : QStringList{"--process", "--silent", image}, withWindow);
    elapsed_ms = clock.elapsed();
    return exit_code;
  }

  // The lines of the last run's output that the program wrote itself (the
  // toolkit adds notes of its own on the offscreen platform).
  QList<QByteArray> ProgramLines() const {
    QList<QByteArray> lines;
    for (const QByteArray& line : output_.split('\n')) {
      if (line.startsWith("scalora: ")) lines << line;
    }
    return lines;
  }

  QTemporaryDir dir_;
  QString program_;
  QByteArray output_;
};

// Without a window and with one: the two ways a file the program reads on
// its own is read at start-up.
const struct {
  const char* label;
  bool with_window;
} kStartups[] = {{"silent run", false}, {"window", true}};

// A run that hangs or crawls on a file is far beyond this.
constexpr qint64 kBoundedMs = 20000;
// The catalogue reader's cap (kMaxCatalogueBytes of the window's code).
constexpr qint64 kCatalogueCap = 16 << 20;

TEST_F(ProcessSilentTest, ConvertsFilesAndFoldersWithTheSavedSettings) {
  WriteSettings(
      "TargetWidth=50\nTargetHeight=50\nResizeFit=4\nOutputFormat=3\n"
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
  WriteSettings(
      "TargetWidth=20\nTargetHeight=20\nOutputFormat=0\nScanRecursively=1\n"
      "TargetPattern=..\\small\\%PARENT%-%FILE%\n");
  WriteImage(In("sub/photo.JPEG"), 40, 40, imgJPG);
  WriteImage(In("sub/deeper/d.gif"), 40, 20, imgGIF);

  EXPECT_EQ(Run({"--process", "--silent", In("sub")}), 0) << output_.toStdString();
  EXPECT_EQ(FormatOf(In("small/sub-photo.JPEG")), "JPG");
  EXPECT_EQ(FormatOf(In("sub/small/deeper-d.gif")), "GIF");
  EXPECT_EQ(LoadImage(In("sub/small/deeper-d.gif")).width, 20);
}

// A folder of WebP, AVIF and HEIC pictures (made by cwebp, avifenc and
// heif-enc) converts to every output format; "Original" writes HEIC as JPEG.
TEST_F(ProcessSilentTest, WebpAvifAndHeicConvertToEveryFormat) {
  for (const char* name : {"webp_lossless_rgba.webp", "avif_lossless_rgba.avif", "heic_lossless_rgb.heic"}) {
    ASSERT_TRUE(QFile::copy(QStringLiteral(SCALORA_FIXTURES "/codecs/") + QLatin1String(name), In(name)));
  }
  const struct {
    int output;
    const char* extension[3];
    const char* format[3];
  } cases[] = {
      {0, {"webp", "avif", "jpg"}, {"WEBP", "AVIF", "JPG"}},   {1, {"bmp", "bmp", "bmp"}, {"BMP", "BMP", "BMP"}},
      {2, {"gif", "gif", "gif"}, {"GIF", "GIF", "GIF"}},       {3, {"png", "png", "png"}, {"PNG", "PNG", "PNG"}},
      {4, {"jpg", "jpg", "jpg"}, {"JPG", "JPG", "JPG"}},       {5, {"tif", "tif", "tif"}, {"TIF", "TIF", "TIF"}},
      {6, {"webp", "webp", "webp"}, {"WEBP", "WEBP", "WEBP"}}, {7, {"avif", "avif", "avif"}, {"AVIF", "AVIF", "AVIF"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    WriteSettings("TargetWidth=8\nTargetHeight=8\nResizeFit=4\nJpegQuality=8\nOutputFormat=" +
                  QByteArray::number(c.output) + "\nTargetPattern=out" + QByteArray::number(c.output) + "/%FILE%\n");
    EXPECT_EQ(Run({"--process", "--silent", In("")}), 0) << output_.toStdString();
    int i = 0;
    for (const char* base : {"webp_lossless_rgba", "avif_lossless_rgba", "heic_lossless_rgb"}) {
      const QString out = In(QStringLiteral("out%1/%2.%3").arg(c.output).arg(QLatin1String(base), c.extension[i]));
      EXPECT_EQ(FormatOf(out), c.format[i]) << out.toStdString();
      const batch_test::LoadedImage loaded = LoadImage(out);
      EXPECT_EQ(loaded.width, 8) << out.toStdString();
      EXPECT_EQ(loaded.height, 6) << out.toStdString();
      ++i;
    }
  }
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
  WriteSettings(
      "TargetWidth=50\nTargetHeight=50\nResizeFit=9\nNoUpscale=yes\nOutputFormat=3\nJpegQuality=42\n"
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

// Raw file-system access for names that are not valid UTF-8.
QByteArray Raw(const QString& path) { return QFile::encodeName(path); }

bool RenameRaw(const QByteArray& from, const QByteArray& to) {
  return std::rename(from.constData(), to.constData()) == 0;
}

QByteArray ReadRaw(const QByteArray& path) {
  QByteArray bytes;
  if (FILE* file = std::fopen(path.constData(), "rb")) {
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, static_cast<qsizetype>(got));
    std::fclose(file);
  }
  return bytes;
}

// The width a PNG's header states; 0 for anything else.
int PngWidth(const QByteArray& bytes) {
  if (!bytes.startsWith("\x89PNG") || bytes.size() < 24) return 0;
  const auto byte = [&](int i) { return static_cast<int>(static_cast<unsigned char>(bytes[i])); };
  return (byte(16) << 24) | (byte(17) << 16) | (byte(18) << 8) | byte(19);
}

// A silent run names every failure on stderr, one line each: which file and
// why; the exit status says only that something failed.
TEST_F(ProcessSilentTest, FailuresAreNamedOnStderr) {
  WriteSettings("TargetWidth=16\nTargetHeight=16\nOutputFormat=3\nTargetPattern=out/%FILE%\n");
  WriteImage(In("a.png"), 32, 32, imgPNG);
  ASSERT_TRUE(WriteFile(In("broken.png"), "\x89PNG\r\n\x1a\n truncated"));
  ASSERT_TRUE(QDir(In("")).mkpath(QStringLiteral("out")));
  ASSERT_TRUE(WriteFile(In("out/a.png"), "old"));
  const struct {
    const char* label;
    QString file;
    QString reason_contains;
  } cases[] = {
      {"a file that does not decode", In("broken.png"), QString()},
      {"an existing target", In("a.png"), QStringLiteral("already exists: ") + In("out/a.png")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Run({"--process", "--silent", c.file}), 1);
    const QString text = QString::fromUtf8(output_);
    const QString prefix = QStringLiteral("scalora: ") + c.file + QStringLiteral(": ");
    EXPECT_TRUE(text.startsWith(prefix)) << output_.toStdString();
    EXPECT_TRUE(text.endsWith(QLatin1Char('\n')));
    EXPECT_EQ(text.count(QLatin1Char('\n')), 1) << "one line per failure";
    EXPECT_GT(text.size(), prefix.size() + 5) << "the reason is missing";
    EXPECT_TRUE(text.contains(c.reason_contains)) << output_.toStdString();
  }
  EXPECT_EQ(ReadFile(In("out/a.png")), QByteArray("old"));
}

// A silent run looks for the target before it decodes whenever the name
// does not depend on the picture: a source that would not even decode is
// reported for its existing target. When the name holds the picture's size
// (typed into the pattern, or brought in by the file's own name), the file
// is decoded first and its error is what the run reports.
TEST_F(ProcessSilentTest, SilentRunChecksTheTargetBeforeDecoding) {
  ASSERT_TRUE(QDir(In("")).mkpath(QStringLiteral("out")));
  const struct {
    const char* label;
    const char* pattern;
    QString source;
    QString existing;
    bool reports_target;
  } cases[] = {
      {"name from the file", "out/%FILE%", In("broken.png"), In("out/broken.png"), true},
      {"counter and target box", "out/%FILE%-%COUNTER%-%TWIDTH%", In("broken.png"), In("out/broken-1-16.png"), true},
      {"size in the pattern", "out/%FILE%-%WIDTH%", In("broken.png"), In("out/broken-0.png"), false},
      {"size in the file name", "out/%FILE%", In("h%HEIGHT%.png"), In("out/h%HEIGHT%.png"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    WriteSettings(QByteArray("TargetWidth=16\nTargetHeight=16\nOutputFormat=3\nTargetPattern=") + c.pattern + "\n");
    ASSERT_TRUE(WriteFile(c.source, "\x89PNG\r\n\x1a\n truncated"));
    ASSERT_TRUE(WriteFile(c.existing, "old"));
    EXPECT_EQ(Run({"--process", "--silent", c.source}), 1);
    EXPECT_EQ(output_.contains("already exists"), c.reports_target) << output_.toStdString();
    EXPECT_EQ(ReadFile(c.existing), QByteArray("old"));
    QFile::remove(c.existing);
  }
}

// Output names stay inside the chosen folder: a source named "...jpg" has
// the file name "..", which is a name here, not a step to the parent; and
// any entry at the target, a dangling symbolic link too, is an existing
// target that a silent run does not touch.
TEST_F(ProcessSilentTest, TargetsNeverLeaveTheChosenPlace) {
  WriteSettings("TargetWidth=16\nTargetHeight=16\nOutputFormat=3\n");
  ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("in/dots")));
  WriteImage(In("dots/...png"), 32, 32, imgPNG);
  EXPECT_EQ(Run({"--process", "--silent", In("dots/...png")}), 0) << output_.toStdString();
  EXPECT_EQ(LoadImage(In("dots/Resized/__.png")).width, 16);
  EXPECT_FALSE(QFile::exists(In("dots.png"))) << "written beside the source's folder";
  EXPECT_EQ(QDir(In("dots")).entryList(QDir::Files | QDir::Hidden).size(), 1);

  WriteImage(In("a.png"), 32, 32, imgPNG);
  ASSERT_TRUE(QDir(In("")).mkpath(QStringLiteral("Resized")));
  const QString victim = dir_.filePath(QStringLiteral("elsewhere.png"));
  ASSERT_TRUE(QFile::link(victim, In("Resized/a.png")));
  EXPECT_EQ(Run({"--process", "--silent", In("a.png")}), 1);
  EXPECT_FALSE(QFile::exists(victim)) << "written through the link";
  EXPECT_EQ(QFileInfo(In("Resized/a.png")).symLinkTarget(), victim);
  EXPECT_TRUE(output_.contains("already exists")) << output_.toStdString();
}

// A name that is not valid UTF-8 (byte 0xFF) is converted like any other,
// found by a folder scan or named on the command line, and its output keeps
// the same bytes.
TEST_F(ProcessSilentTest, NamesThatAreNotUtf8AreConverted) {
  WriteSettings("TargetWidth=16\nTargetHeight=16\nOutputFormat=0\nTargetPattern=out/%FILE%-%WIDTH%\n");
  ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("in/raw")));
  WriteImage(In("raw/plain.png"), 32, 32, imgPNG);
  const QByteArray folder = Raw(In("raw/"));
  ASSERT_TRUE(RenameRaw(folder + "plain.png", folder + "ph\xFFoto.png"));

  const struct {
    const char* label;
    QList<QByteArray> arguments;
  } cases[] = {
      {"folder scan", {"--process", "--silent", Raw(In("raw"))}},
      {"named on the command line", {"--process", "--silent", folder + "ph\xFFoto.png"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove_all(std::filesystem::path((folder + "out").toStdString()));
    EXPECT_EQ(RunWithRawArguments(c.arguments), 0) << output_.toStdString();
    EXPECT_TRUE(output_.isEmpty()) << output_.toStdString();
    EXPECT_EQ(PngWidth(ReadRaw(folder + "out/ph\xFFoto-16.png")), 16);
  }
  // And a failure names the file with its bytes.
  ASSERT_TRUE(RenameRaw(folder + "ph\xFFoto.png", folder + "b\xFFroken.png"));
  ASSERT_TRUE(WriteFile(In("raw/out/b.png"), "x"));
  ASSERT_TRUE(RenameRaw(folder + "out/b.png", folder + "b\xFFroken.png"));
  EXPECT_EQ(RunWithRawArguments({"--process", "--silent", folder + "b\xFFroken.png"}), 1);
  EXPECT_TRUE(output_.startsWith("scalora: " + folder + "b\xFFroken.png: ")) << output_.toStdString();
  // QTemporaryDir cannot remove such names.
  std::filesystem::remove_all(std::filesystem::path(folder.toStdString()));
}

// A settings file that is there but cannot be read is never replaced by the
// defaults: the silent run stops with the reason and converts nothing.
TEST_F(ProcessSilentTest, UnreadableSettingsFileFailsTheRunAndIsLeftAlone) {
  QByteArray too_large = "[General]\nTargetWidth=16\nTargetHeight=16\n;";
  too_large += QByteArray(1 << 20, 'x');
  ASSERT_TRUE(WriteFile(ProgramFile(QStringLiteral("Settings.ini")), too_large));
  WriteImage(In("a.png"), 32, 32, imgPNG);

  EXPECT_EQ(Run({"--process", "--silent", In("a.png")}), 1);
  EXPECT_TRUE(output_.startsWith("scalora: " + Raw(ProgramFile(QStringLiteral("Settings.ini"))) + ": "))
      << output_.toStdString();
  EXPECT_EQ(output_.count('\n'), 1);
  EXPECT_EQ(ReadFile(ProgramFile(QStringLiteral("Settings.ini"))), too_large);
  EXPECT_FALSE(QDir(In("Resized")).exists());
}

// Whatever stands in place of the settings file, the silent run stops at
// once with the reason in one line, converts nothing and leaves the entry.
TEST_F(ProcessSilentTest, HostileSettingsFileFailsTheRunAtOnce) {
  const QString settings = ProgramFile(QStringLiteral("Settings.ini"));
  WriteImage(In("a.png"), 32, 32, imgPNG);
  for (const hostile_files::THostileCase& c : hostile_files::Cases()) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(hostile_files::Make(c.kind, settings, TIniFile::kMaxIniFileBytes));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(Run({"--process", "--silent", In("a.png")}), 1);
    EXPECT_LT(clock.elapsed(), kBoundedMs);
    EXPECT_TRUE(output_.startsWith("scalora: " + Raw(settings) + ": ")) << output_.toStdString();
    EXPECT_EQ(output_.count('\n'), 1) << output_.toStdString();
    EXPECT_TRUE(hostile_files::Unchanged(c.kind, settings, TIniFile::kMaxIniFileBytes));
    EXPECT_FALSE(QDir(In("Resized")).exists());
    hostile_files::Remove(settings);
  }
}

// A storage file that cannot be used, a binary one included, is passed over
// with one line that says so (not a line for every file the run touches):
// the settings beside the program are used, in both start-ups.
TEST_F(ProcessSilentTest, UnusableStorageFileIsPassedOverWithOneLine) {
  const QString storage = ProgramFile(QStringLiteral("Storage.ini"));
  WriteSettings("TargetWidth=16\nTargetHeight=16\nShowFinishedMessage=0\nTargetPattern=out/%FILE%\n");
  WriteImage(In("a.png"), 32, 32, imgPNG);
  QByteArray binary;
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 37) % 256);
  std::vector<std::pair<std::string, std::function<bool()>>> entries;
  for (const hostile_files::THostileCase& c : hostile_files::Cases()) {
    entries.emplace_back(
        c.label, [&storage, kind = c.kind] { return hostile_files::Make(kind, storage, kMaxStorageFileBytes); });
  }
  entries.emplace_back("a binary file", [&] { return WriteFile(storage, binary); });
  for (const auto& [label, make] : entries) {
    for (const auto& startup : kStartups) {
      SCOPED_TRACE(label + ", " + startup.label);
      ASSERT_TRUE(make());
      qint64 elapsed_ms = 0;
      EXPECT_EQ(RunStartup(startup.with_window, In("a.png"), elapsed_ms), 0) << output_.toStdString();
      EXPECT_LT(elapsed_ms, kBoundedMs);
      const QList<QByteArray> lines = ProgramLines();
      ASSERT_EQ(lines.size(), 1) << output_.toStdString();
      EXPECT_TRUE(lines[0].startsWith("scalora: " + Raw(storage) + ": ")) << output_.toStdString();
      EXPECT_FALSE(output_.contains("Broken filename")) << output_.toStdString();
      EXPECT_EQ(LoadImage(In("out/a.png")).width, 16);
      hostile_files::Remove(storage);
      QFile::remove(In("out/a.png"));
    }
  }
}

// Whatever stands in place of the chosen language's catalogue, both
// start-ups go on at once in English and convert.
TEST_F(ProcessSilentTest, HostileCatalogueLeavesTheTextsEnglish) {
  const QString catalogue = ProgramFile(QStringLiteral("Languages/Scalora.de.po"));
  WriteSettings("TargetWidth=16\nTargetHeight=16\nShowFinishedMessage=0\nTargetPattern=out/%FILE%\nLanguageCode=de\n");
  WriteImage(In("a.png"), 32, 32, imgPNG);
  for (const hostile_files::THostileCase& c : hostile_files::Cases()) {
    for (const auto& startup : kStartups) {
      SCOPED_TRACE(std::string(c.label) + ", " + startup.label);
      ASSERT_TRUE(hostile_files::Make(c.kind, catalogue, kCatalogueCap));
      qint64 elapsed_ms = 0;
      EXPECT_EQ(RunStartup(startup.with_window, In("a.png"), elapsed_ms), 0) << output_.toStdString();
      EXPECT_LT(elapsed_ms, kBoundedMs);
      EXPECT_TRUE(ProgramLines().isEmpty()) << output_.toStdString();
      EXPECT_EQ(LoadImage(In("out/a.png")).width, 16);
      hostile_files::Remove(catalogue);
      QFile::remove(In("out/a.png"));
    }
  }
}

}  // namespace
