// How the built program starts: with -o it searches by itself, loading no
// window library; every other start becomes the window program beside it,
// in the same process, with the same arguments; when that program is missing
// it says so and fails.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <string>

#include "core_application.h"

namespace {

constexpr char kWindowProgram[] = "trawlbeam-window";

struct StartOutcome {
  int status = -1;
  qint64 pid = 0;
  std::string out;
  std::string err;
};

class ProgramStartTest : public testing::Test {
 protected:
  void SetUp() override {
    EnsureCoreApplication();
    ASSERT_TRUE(home_.isValid());
    ASSERT_TRUE(QDir().mkpath(Path("tree/sub")));
    WriteFile(Path("tree/a.txt"), "a needle here\nnothing\n");
    WriteFile(Path("tree/sub/b.txt"), "another needle\n");
  }

  QString Path(const char* relative) const { return home_.filePath(QString::fromUtf8(relative)); }

  static void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
  }

  // The program users start, copied alone into a folder of its own.
  QString LoneProgram() {
    const QString folder = Path("alone");
    EXPECT_TRUE(QDir().mkpath(folder));
    const QString program = folder + QStringLiteral("/trawlbeam");
    EXPECT_TRUE(QFile::copy(QStringLiteral(TRAWLBEAM_BIN), program));
    return program;
  }

  QProcessEnvironment Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home_.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.path() + QStringLiteral("/.config"));
    return env;
  }

  StartOutcome Start(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(home_.path());
    process.start(program, args);
    StartOutcome run;
    if (!process.waitForStarted(10'000)) {
      ADD_FAILURE() << "could not start " << program.toStdString();
      return run;
    }
    run.pid = process.processId();
    if (!process.waitForFinished(60'000)) {
      process.kill();
      process.waitForFinished();
      ADD_FAILURE() << program.toStdString() << " did not end";
      return run;
    }
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
  }

  static std::string Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
  }

  // Beside the test program, not in /tmp: the tests run programs they copy
  // or write there, and /tmp may be mounted without execution rights.
  QTemporaryDir home_{QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget())
                          .dir()
                          .filePath(QStringLiteral("program-start-XXXXXX"))};
};

// The -o modes, with the dynamic loader reporting every library it loads:
// Qt Core, never Qt Gui or Widgets, and the same output as a search of the
// window program started with -o.
TEST_F(ProgramStartTest, UnattendedStartsLoadNoWindowLibrary) {
  const QString out = Path("out.txt");
  struct Case {
    const char* name;
    QStringList args;
    int status;
    const char* err;  // a part of stderr
    bool searches;
  };
  const Case cases[] = {
      {"search", {"-o", out, "-d", Path("tree"), "-c", "needle", "-s"}, 0, "", true},
      {"-o without a value", {"-s", "-o"}, 2, "Expecting a value for command line flag '-o' but none provided", false},
      {"help", {"-o", out, "-h"}, 0, "-o Specifie le fichier de destination", false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(out);
    const QString log = Path("loader-") + QString::number(++n);
    QProcessEnvironment env = Environment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("libs"));
    env.insert(QStringLiteral("LD_DEBUG_OUTPUT"), log);
    const StartOutcome run = Start(QStringLiteral(TRAWLBEAM_BIN), c.args, env);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;

    const std::string loaded = Read(log + QLatin1Char('.') + QString::number(run.pid));
    EXPECT_NE(loaded.find("calling init: "), std::string::npos) << "no loader report";
    EXPECT_NE(loaded.find("/libQt6Core.so"), std::string::npos);
    for (const char* library : {"/libQt6Gui.so", "/libQt6Widgets.so", "/libQt6DBus.so"}) {
      EXPECT_EQ(loaded.find(library), std::string::npos) << library;
    }
    EXPECT_EQ(QFileInfo::exists(out), c.searches);
    if (c.searches) {
      const std::string results = Read(out);
      EXPECT_NE(results.find("a.txt\t"), std::string::npos) << results;
      EXPECT_NE(results.find("b.txt\t"), std::string::npos) << results;

      // The window program runs the same search for -o.
      const QString windowOut = Path("window-out.txt");
      QStringList args = c.args;
      args[1] = windowOut;
      const QString window = QFileInfo(QStringLiteral(TRAWLBEAM_BIN)).dir().filePath(QLatin1String(kWindowProgram));
      env.remove(QStringLiteral("LD_DEBUG"));
      const StartOutcome windowRun = Start(window, args, env);
      EXPECT_EQ(windowRun.status, 0) << windowRun.err;
      EXPECT_EQ(Read(windowOut), results);
    }
  }
}

// Without -o the program becomes whatever lies beside it under the window
// program's name: same process, every argument as given, its standard output
// and exit status.
TEST_F(ProgramStartTest, OtherStartsBecomeTheWindowProgramWithTheSameArguments) {
  const QString program = LoneProgram();
  const QString seen = Path("alone/seen.txt");
  const QString window = Path("alone/") + QLatin1String(kWindowProgram);
  WriteFile(window,
            "#!/bin/sh\n"
            "{ echo \"$$\"; for a in \"$@\"; do echo \"[$a]\"; done; } > \"$(dirname \"$0\")/seen.txt\"\n"
            "echo window program\n"
            "exit 7\n");
  ASSERT_TRUE(QFile::setPermissions(window, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

  struct Case {
    const char* name;
    QStringList args;
    const char* seen;  // after the process id
  };
  const Case cases[] = {
      {"no argument", {}, ""},
      {"flags, values, a blank and an empty one",
       {"-d", "/tmp/a b", "-c", "", "-s", "-zz"},
       "[-d]\n[/tmp/a b]\n[-c]\n[]\n[-s]\n[-zz]\n"},
      {"criteria file", {"saved search.srf", "-pa"}, "[saved search.srf]\n[-pa]\n"},
      {"help", {"-h"}, "[-h]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(seen);
    const StartOutcome run = Start(program, c.args, Environment());
    EXPECT_EQ(run.status, 7) << run.err;
    EXPECT_EQ(run.out, "window program\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Read(seen), std::to_string(run.pid) + "\n" + c.seen);
  }
}

TEST_F(ProgramStartTest, AMissingWindowProgramIsReportedAndFails) {
  const QString program = LoneProgram();
  const StartOutcome run = Start(program, {QStringLiteral("-s")}, Environment());
  EXPECT_EQ(run.status, 127);
  const std::string expected = "trawlbeam: cannot start the window program " +
                               QFile::encodeName(Path("alone/") + QLatin1String(kWindowProgram)).toStdString() +
                               ": No such file or directory\n";
  EXPECT_EQ(run.err, expected);

  // The unattended search needs no window program.
  const StartOutcome search =
      Start(program, {"-o", Path("out.txt"), "-d", Path("tree"), "-c", "needle"}, Environment());
  EXPECT_EQ(search.status, 0) << search.err;
  EXPECT_NE(Read(Path("out.txt")).find("a.txt\t"), std::string::npos);
}

// The real pair: the started process turns into the window program (offscreen)
// and keeps the name it was started by.
TEST_F(ProgramStartTest, TheBuiltProgramStartsItsWindowProgram) {
  QProcessEnvironment env = Environment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  QProcess process;
  process.setProcessEnvironment(env);
  process.setWorkingDirectory(home_.path());
  process.start(QStringLiteral(TRAWLBEAM_BIN), {QStringLiteral("-s")});
  ASSERT_TRUE(process.waitForStarted(10'000));
  const QString proc = QStringLiteral("/proc/%1/").arg(process.processId());
  const QString expected =
      QFileInfo(QFileInfo(QStringLiteral(TRAWLBEAM_BIN)).dir().filePath(QLatin1String(kWindowProgram)))
          .canonicalFilePath();
  QString exe;
  for (int i = 0; i < 200 && exe != expected && process.state() == QProcess::Running; ++i) {
    QThread::msleep(50);
    exe = QFileInfo(proc + QStringLiteral("exe")).symLinkTarget();
  }
  EXPECT_EQ(exe, expected);
  // The kernel names the new program (exe) a moment before it has set the
  // new arguments: until then cmdline reads empty.
  const QByteArray wanted = QFile::encodeName(QStringLiteral(TRAWLBEAM_BIN)) + QByteArray("\0-s\0", 4);
  QByteArray arguments;
  for (int i = 0; i < 200 && arguments != wanted && process.state() == QProcess::Running; ++i) {
    QFile cmdline(proc + QStringLiteral("cmdline"));
    if (cmdline.open(QIODevice::ReadOnly)) arguments = cmdline.readAll();
    if (arguments != wanted) QThread::msleep(50);
  }
  EXPECT_EQ(arguments, wanted);
  EXPECT_EQ(process.state(), QProcess::Running) << process.readAllStandardError().toStdString();
  process.kill();
  process.waitForFinished();
}

}  // namespace
