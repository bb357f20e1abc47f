// Runs the built program the way a script would: no display, a private
// session bus with a stand-in screen saver service.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "command_line.h"

namespace {

// A dbus-daemon of the test's own, with its configuration and socket in a temporary directory,
// running as long as the object lives. No service directory is configured, so a name has an owner
// only if a test starts one.
class PrivateBus {
 public:
  // When the daemon does not start or prints nothing within 10 seconds, address_ stays empty. The
  // constructor reports nothing itself, so tests assert on address() first.
  PrivateBus() {
    const QString config = dir_.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    file.open(QIODevice::WriteOnly);
    file.write(
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig><type>session</type><listen>unix:dir=" +
        dir_.path().toLocal8Bit() +
        "</listen><auth>EXTERNAL</auth>"
        "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
        "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    // Closing flushes the configuration to disk before the daemon reads it.
    file.close();
    // With --nofork the daemon stays the direct child of this QProcess, so pid() names the daemon
    // itself and a signal sent there reaches it. The address goes to standard output, where the
    // constructor reads it as the first line.
    daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                                  QStringLiteral("--print-address=1")});
    if (daemon_.waitForStarted() && daemon_.waitForReadyRead(10000)) {
      address_ = QString::fromLocal8Bit(daemon_.readLine()).trimmed();
    }
  }
  // Resumes a daemon that a test stopped with SIGSTOP, then kills it and waits, so the process is
  // gone before its directory is removed.
  ~PrivateBus() {
    ::kill(static_cast<pid_t>(daemon_.processId()), SIGCONT);
    daemon_.kill();
    daemon_.waitForFinished();
  }

  QString address() const { return address_; }
  qint64 pid() const { return daemon_.processId(); }
  QString TempPath(const char* name) const { return dir_.filePath(QLatin1String(name)); }

 private:
  // Declared before daemon_ and therefore destroyed after it: the directory must outlive the
  // process that uses it.
  QTemporaryDir dir_;
  QProcess daemon_;
  QString address_;
};

// The environment of a script run from a text console: no display, and both
// buses pointed at the private one so no real desktop is touched.
QProcessEnvironment HeadlessEnvironment(const QString& bus_address) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("DISPLAY"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  // An inherited value would choose the Qt platform plugin in place of the program's own logic.
  env.remove(QStringLiteral("QT_QPA_PLATFORM"));
  env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_address);
  env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), bus_address);
  return env;
}

// What one run left behind. An exit_code of -1 means the program crashed or had to be killed,
// which no expected status (0, 1 or 2) can be confused with.
struct RunResult {
  int exit_code = -1;
  QByteArray err;
  qint64 elapsed_ms = 0;
};

RunResult RunDimlatch(const QStringList& arguments, const QProcessEnvironment& env) {
  QProcess process;
  process.setProcessEnvironment(env);
  QElapsedTimer clock;
  clock.start();
  process.start(QStringLiteral(DIMLATCH_BIN), arguments);
  EXPECT_TRUE(process.waitForFinished(60000)) << "dimlatch did not end";
  // Taken before the cleanup below, so time spent killing a stuck program is not counted.
  const qint64 elapsed = clock.elapsed();
  // waitForFinished only gives up waiting and leaves the program running. Killing it here makes
  // the exit status final and turns it into -1.
  if (process.state() != QProcess::NotRunning) {
    process.kill();
    process.waitForFinished();
  }
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardError(),
          elapsed};
}

RunResult RunDimlatch(const QStringList& arguments, const QString& bus_address) {
  return RunDimlatch(arguments, HeadlessEnvironment(bus_address));
}

// A socket that lets clients connect (the kernel completes the connection
// into the backlog) but never reads or answers: a desktop service that hangs.
class SilentSocket {
 public:
  // A unix socket at path.
  explicit SilentSocket(const QString& path) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = path.toLocal8Bit();
    // At most sizeof sun_path - 1 bytes are copied into a zeroed struct, so the name stays
    // terminated. The path has to fit, since a client looks for the full name.
    std::strncpy(address.sun_path, bytes.constData(), sizeof address.sun_path - 1);
    // The backlog has to hold several waiting connections, because both bus variables can point at
    // this one socket and nothing accepts them.
    ok_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd_, 16) == 0;
  }
  // A TCP socket on 127.0.0.1 at the first free port of [first, last].
  SilentSocket(int first_port, int last_port) {
    // A port in use moves the search on: with 6050 taken, 6051 is tried next. If none is free, ok_
    // stays false and port_ ends one past last_port.
    for (port_ = first_port; port_ <= last_port; ++port_) {
      fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(static_cast<uint16_t>(port_));
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd_, 16) == 0) {
        ok_ = true;
        return;
      }
      ::close(fd_);
      // Keeps the destructor from closing a descriptor number that is already closed and may
      // belong to something else by then.
      fd_ = -1;
    }
  }
  ~SilentSocket() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return ok_; }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
  bool ok_ = false;
};

// Writes an executable stand-in for kscreen-doctor into dir/bin: it records
// its process id in dir/helper.pid and then runs body.
QString WriteKScreenDoctor(const QTemporaryDir& dir, const QByteArray& body) {
  QDir(dir.path()).mkpath(QStringLiteral("bin"));
  QFile script(dir.filePath(QStringLiteral("bin/kscreen-doctor")));
  EXPECT_TRUE(script.open(QIODevice::WriteOnly));
  // $$ is the shell's own process id. A body that begins with exec keeps that id, so helper.pid
  // then names the program that replaced the shell.
  script.write("#!/bin/sh\necho $$ > '" + dir.filePath(QStringLiteral("helper.pid")).toLocal8Bit() + "'\n" + body +
               "\n");
  // The script must be closed before it is run, as Linux refuses to execute a file that is still
  // open for writing.
  script.close();
  script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return dir.filePath(QStringLiteral("bin"));
}

// Leaves room for several waits of 2 or 5 seconds in one run, yet lies far below the 60 second
// limit of a whole request, so a run ended only by that limit fails the test.
constexpr qint64 kFewSecondsMs = 15000;

TEST(CommandLineEndToEnd, LocksThenStartsTheSaverHalfASecondLater) {
  PrivateBus bus;
  ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
  const QString log_path = bus.TempPath("calls.log");
  QProcess saver;
  saver.setProcessEnvironment(HeadlessEnvironment(bus.address()));
  saver.start(QStringLiteral(FAKE_SCREENSAVER_BIN), {log_path});
  ASSERT_TRUE(saver.waitForReadyRead(10000));
  ASSERT_EQ(saver.readLine().trimmed(), "ready");

  const RunResult run = RunDimlatch({QStringLiteral("-ld"), QStringLiteral("-AS")}, bus.address());
  saver.kill();
  saver.waitForFinished();
  EXPECT_EQ(run.exit_code, 0) << run.err.constData();

  QFile log(log_path);
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = log.readAll().trimmed().split('\n');
  ASSERT_EQ(lines.size(), 2) << log.fileName().toStdString();
  ASSERT_TRUE(lines[0].startsWith("Lock ")) << lines[0].constData();
  ASSERT_TRUE(lines[1].startsWith("SetActive true ")) << lines[1].constData();
  const qint64 lock_ms = lines[0].split(' ').last().toLongLong();
  const qint64 saver_ms = lines[1].split(' ').last().toLongLong();
  // The last field of a log line is its time. A lock at 1200 therefore needs the saver at 1700 or
  // later, which measures the settle wait from outside the program.
  EXPECT_GE(saver_ms - lock_ms, 500);
}

TEST(CommandLineEndToEnd, UnknownOptionIsReportedOnStderrWithStatus2) {
  const RunResult run =
      RunDimlatch({QStringLiteral("-ms"), QStringLiteral("-XY")}, QStringLiteral("unix:path=/nonexistent"));
  EXPECT_EQ(run.exit_code, 2);
  // The exact match also rules out a second line about -ms: the valid option before the unknown
  // one must not be attempted.
  EXPECT_EQ(QString::fromLocal8Bit(run.err), dimlatch::UnknownOptionMessage(QStringLiteral("-xy")) + '\n');
}

TEST(CommandLineEndToEnd, OnlySpacesEndsSilently) {
  const RunResult run = RunDimlatch({QStringLiteral("   ")}, QStringLiteral("unix:path=/nonexistent"));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(run.err.isEmpty()) << run.err.constData();
}

// A session bus (and the system bus behind it) that accepted the connection
// and then never answered used to hang the lock for ever.
TEST(CommandLineEndToEnd, LockEndsWithStatus1WhenTheBusAcceptsButNeverAnswers) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("silent-bus"));
  SilentSocket silent(path);
  ASSERT_TRUE(silent.ok());
  // Session and system bus both lead to the silent socket, so two connection limits of 2 seconds
  // run out one after the other, about 4 seconds in all.
  const RunResult run = RunDimlatch({QStringLiteral("-ld")}, QStringLiteral("unix:path=") + path);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_LT(run.elapsed_ms, kFewSecondsMs);
  EXPECT_TRUE(run.err.startsWith("dimlatch: the session was not locked: session bus: ")) << run.err.constData();
  EXPECT_TRUE(run.err.contains("system bus: ")) << run.err.constData();
  EXPECT_TRUE(run.err.contains("did not answer within 2 seconds")) << run.err.constData();
}

TEST(CommandLineEndToEnd, LockEndsWithStatus1WhenTheBusDaemonIsStopped) {
  PrivateBus bus;
  ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
  // A stopped daemon keeps its listening socket, so the kernel still completes connections while
  // no answer comes. Unlike the silent socket, this is a real bus that worked a moment ago.
  ASSERT_EQ(::kill(static_cast<pid_t>(bus.pid()), SIGSTOP), 0);
  const RunResult run = RunDimlatch({QStringLiteral("-ld"), QStringLiteral("-mo")}, bus.address());
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_LT(run.elapsed_ms, kFewSecondsMs);
  EXPECT_TRUE(run.err.contains("the session was not locked")) << run.err.constData();
  EXPECT_TRUE(run.err.contains("did not answer")) << run.err.constData();
  EXPECT_TRUE(run.err.contains("the options after the failed lock were not run")) << run.err.constData();
}

// XOpenDisplay waits for the server's answer without a limit.
TEST(CommandLineEndToEnd, MonitorOffEndsWithStatus1WhenTheDisplayNeverAnswers) {
  // This bus answers but has no desktop service on it, so the GNOME step is turned down promptly
  // and the display is the part that hangs.
  PrivateBus bus;
  ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
  SilentSocket silent(6050, 6099);  // X display numbers 50 to 99
  ASSERT_TRUE(silent.ok());
  QTemporaryDir empty;
  QProcessEnvironment env = HeadlessEnvironment(bus.address());
  const QString display = QStringLiteral("127.0.0.1:") + QString::number(silent.port() - 6000);
  env.insert(QStringLiteral("DISPLAY"), display);
  // An empty directory as the whole PATH hides a kscreen-doctor installed on the test machine,
  // which could otherwise accept the request.
  env.insert(QStringLiteral("PATH"), empty.path());
  const RunResult run = RunDimlatch({QStringLiteral("-mo")}, env);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_LT(run.elapsed_ms, kFewSecondsMs);
  EXPECT_TRUE(run.err.startsWith("dimlatch: the monitor was not switched off: X display " + display.toLocal8Bit()))
      << run.err.constData();
  EXPECT_TRUE(run.err.contains("did not answer within 2 seconds")) << run.err.constData();
  EXPECT_TRUE(run.err.contains("kscreen-doctor: not installed")) << run.err.constData();
}

TEST(CommandLineEndToEnd, HelperProgramThatNeverReturnsIsEnded) {
  PrivateBus bus;
  ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
  QTemporaryDir dir;
  QProcessEnvironment env = HeadlessEnvironment(bus.address());
  env.insert(QStringLiteral("PATH"), WriteKScreenDoctor(dir, "exec /bin/sleep 600") + QStringLiteral(":/usr/bin:/bin"));
  const RunResult run = RunDimlatch({QStringLiteral("-ms")}, env);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_LT(run.elapsed_ms, kFewSecondsMs);
  EXPECT_TRUE(run.err.contains("kscreen-doctor did not finish within 5 seconds and was ended")) << run.err.constData();
  QFile pid_file(dir.filePath(QStringLiteral("helper.pid")));
  ASSERT_TRUE(pid_file.open(QIODevice::ReadOnly));
  const pid_t helper = static_cast<pid_t>(pid_file.readAll().trimmed().toLongLong());
  ASSERT_GT(helper, 0);
  // Signal 0 delivers nothing and only tests whether the process exists. ESRCH means it is gone
  // and has been reaped; EPERM would mean it still exists.
  EXPECT_EQ(::kill(helper, 0), -1) << "the helper is still running";
  EXPECT_EQ(errno, ESRCH);
}

TEST(CommandLineEndToEnd, HelperProgramThatSucceedsGivesStatus0) {
  PrivateBus bus;
  ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
  QTemporaryDir dir;
  QProcessEnvironment env = HeadlessEnvironment(bus.address());
  env.insert(QStringLiteral("PATH"), WriteKScreenDoctor(dir, "exit 0") + QStringLiteral(":/usr/bin:/bin"));
  const RunResult run = RunDimlatch({QStringLiteral("-mo")}, env);
  EXPECT_EQ(run.exit_code, 0) << run.err.constData();
  EXPECT_TRUE(run.err.isEmpty()) << run.err.constData();
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("helper.pid"))));
}

}  // namespace
