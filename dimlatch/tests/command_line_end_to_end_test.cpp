// Runs the built program the way a script would: no display, a private
// session bus with a stand-in screen saver service, or stand-ins for a bus
// and a display that have stopped answering. The panel is started the same
// way on a virtual X server.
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

#include <xcb/xcb.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "command_line.h"

namespace {

// Each test starts the built binary as a child process in a controlled environment and checks its
// exit status, its stderr text and the time it took. Small owner classes set up the surroundings
// (a bus, a socket, an X server) and stop them in their destructors, so a test declares them
// before the run that uses them. HeadlessEnvironment is the base of the environments, and a test
// adds DISPLAY or PATH on top of it. RunDimlatch waits until a command-line run has ended, whereas
// StartPanel returns with the panel still running and leaves the test to kill it.
class PrivateBus {
 public:
  // Leaves address_ empty when the daemon does not start or prints nothing within 10 seconds;
  // tests assert on that before they go on.
  PrivateBus() {
    const QString config = dir_.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    file.open(QIODevice::WriteOnly);
    // With unix:dir= the daemon picks the socket's name inside dir_ itself, so the address is
    // known only from what it prints.
    file.write(
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig><type>session</type><listen>unix:dir=" +
        dir_.path().toLocal8Bit() +
        "</listen><auth>EXTERNAL</auth>"
        "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
        "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    // Closing flushes the text to disk before the daemon reads it.
    file.close();
    // --nofork keeps the daemon as the direct child, so processId() is the daemon's own id, which
    // pid() and the signals sent to it rely on.
    daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                                  QStringLiteral("--print-address=1")});
    if (daemon_.waitForStarted() && daemon_.waitForReadyRead(10000)) {
      address_ = QString::fromLocal8Bit(daemon_.readLine()).trimmed();
    }
  }
  ~PrivateBus() {
    ::kill(static_cast<pid_t>(daemon_.processId()), SIGCONT);
    daemon_.kill();
    // Reaps the daemon before the members are destroyed, so its directory is not removed under a
    // running process.
    daemon_.waitForFinished();
  }

  QString address() const { return address_; }
  qint64 pid() const { return daemon_.processId(); }
  // The file shares the bus's temporary directory and disappears with the bus, so a log has to be
  // read while the bus object is alive.
  QString TempPath(const char* name) const { return dir_.filePath(QLatin1String(name)); }

 private:
  // Declared first and so destroyed last, after the process that uses it.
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
  // A platform plugin chosen for the test runner itself must not carry over into the program under
  // test.
  env.remove(QStringLiteral("QT_QPA_PLATFORM"));
  env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_address);
  env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), bus_address);
  return env;
}

// An exit_code of -1 means the program crashed or was killed, which keeps it apart from the
// statuses 0, 1 and 2 the tests expect.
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
  // EXPECT rather than ASSERT: the function returns a value, and a program that hangs must still
  // be killed below.
  EXPECT_TRUE(process.waitForFinished(60000)) << "dimlatch did not end";
  // Taken before the kill, so the cleanup does not count towards the run's time.
  const qint64 elapsed = clock.elapsed();
  if (process.state() != QProcess::NotRunning) {
    process.kill();
    process.waitForFinished();
  }
  // exitCode() means something only after a normal exit, so any other end is mapped to -1.
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardError(),
          elapsed};
}

// For runs that need nothing but a bus address; tests that also set DISPLAY or PATH build the
// environment themselves.
RunResult RunDimlatch(const QStringList& arguments, const QString& bus_address) {
  return RunDimlatch(arguments, HeadlessEnvironment(bus_address));
}

// A socket that lets clients connect (the kernel completes the connection
// into the backlog) but never reads or answers: a desktop service that hangs.
class SilentSocket {
 public:
  // A unix socket at path.
  explicit SilentSocket(const QString& path) {
    // SOCK_CLOEXEC keeps the started program from inheriting the listening socket.
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = path.toLocal8Bit();
    // The structure is zeroed above, so copying at most one byte less than the array holds leaves
    // the path terminated.
    std::strncpy(address.sun_path, bytes.constData(), sizeof address.sun_path - 1);
    // Nothing ever calls accept, so connections stay queued; 16 leaves room for several attempts
    // in one run.
    ok_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd_, 16) == 0;
  }
  // A TCP socket on 127.0.0.1 at the first free port of [first, last].
  SilentSocket(int first_port, int last_port) {
    // On success the return leaves port_ at the bound port. When every port is taken, ok_ stays
    // false and port_ ends one past the range, 6100 for 6050 to 6099.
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
      // Marks the descriptor as closed, so the destructor does not close the same number again.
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

// A session bus that takes every client through authentication and then
// never answers (tests/helpers/silent_bus.cpp).
class SilentBus {
 public:
  SilentBus() {
    server_.start(QStringLiteral(SILENT_BUS_BIN), {dir_.filePath(QStringLiteral("bus"))});
    // Waiting for the helper's "ready" line keeps a test from starting the program too early; on a
    // timeout or another line ready_ is false and the test's assertion stops it.
    ready_ = server_.waitForReadyRead(10000) && server_.readLine().trimmed() == "ready";
  }
  ~SilentBus() {
    // The end of its standard input is the helper's signal to quit; it is killed only if it is
    // still there 5 seconds later.
    server_.closeWriteChannel();  // its end
    if (!server_.waitForFinished(5000)) {
      server_.kill();
      server_.waitForFinished();
    }
  }
  bool ready() const { return ready_; }
  QString address() const { return QStringLiteral("unix:path=") + dir_.filePath(QStringLiteral("bus")); }

 private:
  QTemporaryDir dir_;
  QProcess server_;
  bool ready_ = false;
};

// An X server of the test's own, on the first free display number.
class VirtualXServer {
 public:
  VirtualXServer() {
    // -displayfd 1 makes the server choose a free display number and write it to standard output
    // once it can take clients, so parallel runs do not collide.
    server_.start(
        QStringLiteral("Xvfb"),
        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
         QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("640x480x24")});
    if (server_.waitForStarted() && server_.waitForReadyRead(20000)) {
      // A printed "7" becomes ":7"; without an answer display_ stays empty, which the tests check.
      display_ = QStringLiteral(":") + QString::fromLatin1(server_.readLine().trimmed());
    }
  }
  ~VirtualXServer() {
    // A polite end lets the server remove its socket and lock file, which a kill would leave
    // behind.
    server_.terminate();
    if (!server_.waitForFinished(5000)) {
      server_.kill();
      server_.waitForFinished();
    }
  }
  QString display() const { return display_; }

 private:
  QProcess server_;
  QString display_;
};

// Replies of xcb are malloc'd.
template <typename Reply>
std::unique_ptr<Reply, decltype(&std::free)> Owned(Reply* reply) {
  // A failed request gives a null reply, which is kept as an empty pointer, so callers have to
  // test it before use.
  return {reply, &std::free};
}

xcb_atom_t Atom(xcb_connection_t* x, const char* name) {
  // The 0 asks the server to create the atom if no client has used it yet, so a lookup made before
  // the panel is up still gives a usable value.
  const auto reply =
      Owned(xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// True when a top-level window titled "Dimlatch" is mapped and viewable.
bool PanelIsViewable(xcb_connection_t* x) {
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
  const xcb_atom_t net_wm_name = Atom(x, "_NET_WM_NAME");
  const xcb_atom_t utf8_string = Atom(x, "UTF8_STRING");
  // Looks only at direct children of the root. That is enough because no window manager runs on
  // the test's server to wrap the panel in a frame.
  const auto tree = Owned(xcb_query_tree_reply(x, xcb_query_tree(x, screen->root), nullptr));
  if (!tree) return false;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    const auto attributes =
        Owned(xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, children[i]), nullptr));
    // A window can vanish between the tree query and this one; its reply is then null and the
    // window is skipped.
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
    // The length counts 32-bit units, so 64 reads up to 256 bytes. A property of another type than
    // utf8_string comes back with no value and does not match.
    const auto title =
        Owned(xcb_get_property_reply(x, xcb_get_property(x, 0, children[i], net_wm_name, utf8_string, 0, 64), nullptr));
    // The property's bytes are not terminated, so the string is built from their explicit length.
    if (title && std::string(static_cast<const char*>(xcb_get_property_value(title.get())),
                             static_cast<std::size_t>(xcb_get_property_value_length(title.get()))) == "Dimlatch") {
      return true;
    }
  }
  return false;
}

// Writes an executable stand-in for kscreen-doctor into dir/bin: it records
// its process id in dir/helper.pid and then runs body.
QString WriteKScreenDoctor(const QTemporaryDir& dir, const QByteArray& body) {
  QDir(dir.path()).mkpath(QStringLiteral("bin"));
  QFile script(dir.filePath(QStringLiteral("bin/kscreen-doctor")));
  EXPECT_TRUE(script.open(QIODevice::WriteOnly));
  // $$ is the shell's own process id; it stays valid for the body if that replaces the shell with
  // exec.
  script.write("#!/bin/sh\necho $$ > '" + dir.filePath(QStringLiteral("helper.pid")).toLocal8Bit() + "'\n" + body +
               "\n");
  // Must be closed before it is run, as Linux refuses to execute a file that is still open for
  // writing.
  script.close();
  script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // Returns the directory, not the script, ready to be put into PATH.
  return dir.filePath(QStringLiteral("bin"));
}

// Leaves room for several of the 2 and 5 second waits named in the messages, plus the half-second
// settling, yet stays below the 25 seconds libdbus waits by default.
constexpr qint64 kFewSecondsMs = 15000;

// Starts the stand-in saver (tests/helpers/fake_screensaver.cpp) on the bus;
// true once it owns its name.
bool StartSaver(QProcess& saver, const PrivateBus& bus, const QStringList& arguments) {
  saver.setProcessEnvironment(HeadlessEnvironment(bus.address()));
  saver.start(QStringLiteral(FAKE_SCREENSAVER_BIN), arguments);
  // The saver prints "ready" only after it has registered its name, so a call made afterwards
  // cannot miss it.
  return saver.waitForReadyRead(10000) && saver.readLine().trimmed() == "ready";
}

TEST(CommandLineEndToEnd, LocksThenStartsTheSaverHalfASecondLater) {
  PrivateBus bus;
  ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
  const QString log_path = bus.TempPath("calls.log");
  QProcess saver;
  ASSERT_TRUE(StartSaver(saver, bus, {log_path}));

  // The upper-case -AS also checks that the case of an option does not matter.
  const RunResult run = RunDimlatch({QStringLiteral("-ld"), QStringLiteral("-AS")}, bus.address());
  saver.kill();
  saver.waitForFinished();
  EXPECT_EQ(run.exit_code, 0) << run.err.constData();

  QFile log(log_path);
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  // Trimming drops the last newline, which would otherwise add an empty third element to the
  // split.
  const QList<QByteArray> lines = log.readAll().trimmed().split('\n');
  ASSERT_EQ(lines.size(), 2) << log.fileName().toStdString();
  ASSERT_TRUE(lines[0].startsWith("Lock ")) << lines[0].constData();
  ASSERT_TRUE(lines[1].startsWith("SetActive true ")) << lines[1].constData();
  // The time is the last field: "SetActive true 81500" gives 81500.
  const qint64 lock_ms = lines[0].split(' ').last().toLongLong();
  const qint64 saver_ms = lines[1].split(' ').last().toLongLong();
  // Both times come from the saver's monotonic clock. Lock is logged before it is answered and the
  // settling wait starts after that, so the gap cannot be shorter than 500.
  EXPECT_GE(saver_ms - lock_ms, 500);
}

TEST(CommandLineEndToEnd, UnknownOptionIsReportedOnStderrWithStatus2) {
  // The valid -ms comes first on purpose: with neither display nor bus it would add a failure
  // message of its own, so the exact comparison below also shows that it was not run.
  const RunResult run =
      RunDimlatch({QStringLiteral("-ms"), QStringLiteral("-XY")}, QStringLiteral("unix:path=/nonexistent"));
  EXPECT_EQ(run.exit_code, 2);
  // -XY is reported in lower case, as -xy.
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
  const RunResult run = RunDimlatch({QStringLiteral("-ld")}, QStringLiteral("unix:path=") + path);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_LT(run.elapsed_ms, kFewSecondsMs);
  EXPECT_TRUE(run.err.startsWith("dimlatch: the session was not locked: session bus: ")) << run.err.constData();
  EXPECT_TRUE(run.err.contains("system bus: ")) << run.err.constData();
  EXPECT_TRUE(run.err.contains("did not answer within 2 seconds")) << run.err.constData();
}

// libdbus waited 25 s for the answer to Hello and then aborted the process,
// as a private connection was dropped without being closed.
TEST(CommandLineEndToEnd, EveryOptionEndsWithStatus1WhenTheBusAuthenticatesAndThenStaysSilent) {
  SilentBus bus;
  ASSERT_TRUE(bus.ready());
  QTemporaryDir empty;
  QProcessEnvironment env = HeadlessEnvironment(bus.address());
  // With an empty directory as PATH no kscreen-doctor can be found, whatever the machine has
  // installed, which makes "not installed" predictable.
  env.insert(QStringLiteral("PATH"), empty.path());
  const QByteArray silent = "session bus: did not answer within 2 seconds";
  // Whole messages are compared, so the order of the reasons counts too: the bus comes first for
  // -ld and -as, the X display first for -ms and -mo.
  const struct {
    const char* option;
    QByteArray message;
  } cases[] = {
      {"-ld", "dimlatch: the session was not locked: " + silent + "; system bus: did not answer within 2 seconds\n"},
      {"-as", "dimlatch: the screen saver was not started: " + silent + "; X display: DISPLAY is not set\n"},
      {"-ms", "dimlatch: the monitor was not put into standby: X display: DISPLAY is not set; " + silent +
                  "; kscreen-doctor: not installed\n"},
      {"-mo", "dimlatch: the monitor was not switched off: X display: DISPLAY is not set; " + silent +
                  "; kscreen-doctor: not installed\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    // Each option runs in a process of its own, so the time limit applies to each one separately.
    const RunResult run = RunDimlatch({QLatin1String(c.option)}, env);
    EXPECT_EQ(run.exit_code, 1) << run.err.constData();
    EXPECT_LT(run.elapsed_ms, kFewSecondsMs);
    EXPECT_EQ(run.err, c.message);
  }
}

// A saver that takes the call and never answers costs the call's wait, once:
// the bus is not asked again in that run.
TEST(CommandLineEndToEnd, ASaverThatNeverAnswersCostsOneCallWait) {
  PrivateBus bus;
  ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
  const QString log_path = bus.TempPath("calls.log");
  QProcess saver;
  // With "hang" the saver logs the call but sends no reply.
  ASSERT_TRUE(StartSaver(saver, bus, {log_path, QStringLiteral("hang")}));

  const RunResult run = RunDimlatch({QStringLiteral("-ld")}, bus.address());
  saver.kill();
  saver.waitForFinished();
  EXPECT_EQ(run.exit_code, 1) << run.err.constData();
  EXPECT_LT(run.elapsed_ms, kFewSecondsMs);
  // The text after login1 is left open; only the saver's reason and the move on to the next
  // service are checked.
  EXPECT_TRUE(run.err.startsWith(
      "dimlatch: the session was not locked: org.freedesktop.ScreenSaver: did not answer within 5 seconds; "
      "org.freedesktop.login1: "))
      << run.err.constData();
  QFile log(log_path);
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  // The saver writes one line per call, so one newline means one request.
  EXPECT_EQ(log.readAll().count('\n'), 1) << "the saver was asked once";
}

// Starts the panel on the display with the bus as its session bus; the
// milliseconds until it was shown, or -1 when it was not within 30 s.
qint64 StartPanel(QProcess& panel, const QString& display_name, const QString& bus_address) {
  // xcb_connect does not return null on failure; the error is read from the connection, which must
  // be disconnected even then.
  xcb_connection_t* display = xcb_connect(display_name.toLocal8Bit().constData(), nullptr);
  if (xcb_connection_has_error(display) != 0) {
    xcb_disconnect(display);
    return -1;
  }
  QProcessEnvironment env = HeadlessEnvironment(bus_address);
  // Puts back the one variable the panel needs and HeadlessEnvironment removed.
  env.insert(QStringLiteral("DISPLAY"), display_name);
  panel.setProcessEnvironment(env);
  QElapsedTimer clock;
  clock.start();
  // Started without arguments, the program shows the panel.
  panel.start(QStringLiteral(DIMLATCH_BIN), QStringList());
  bool shown = false;
  while (!shown && clock.elapsed() < 30000 && panel.state() != QProcess::NotRunning) {
    shown = PanelIsViewable(display);
    // Serves as a 20 ms pause that ends early if the panel exits. It also updates state(), which
    // would not change here without an event loop.
    if (!shown) panel.waitForFinished(20);
  }
  xcb_disconnect(display);
  return shown ? clock.elapsed() : -1;
}

// The process ids of the bus's clients, as the daemon tells them.
QList<qint64> BusClientProcesses(const QString& address) {
  // Returns what dbus-send printed to standard output; a failed call gives no usable text and so
  // adds no process.
  const auto ask = [&address](const QStringList& call) {
    QProcess send;
    send.setProcessEnvironment(HeadlessEnvironment(address));
    send.start(QStringLiteral("dbus-send"),
               QStringList{QStringLiteral("--session"), QStringLiteral("--print-reply"),
                           QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus")} +
                   call);
    send.waitForFinished(5000);
    return send.readAllStandardOutput();
  };
  QList<qint64> processes;
  for (const QByteArray& line : ask({QStringLiteral("org.freedesktop.DBus.ListNames")}).split('\n')) {
    const QByteArray name = line.trimmed();
    // Unique names start with a colon. Skipping the well-known names avoids counting a client
    // again for each name it owns.
    if (!name.startsWith("string \":")) continue;
    // In string ":1.5" the text up to and including the first quote is 8 characters long, so
    // mid(8) leaves :1.5" and chopped(1) removes the closing quote.
    const QByteArray reply = ask({QStringLiteral("org.freedesktop.DBus.GetConnectionUnixProcessID"),
                                  QStringLiteral("string:") + QString::fromLatin1(name.mid(8).chopped(1))});
    // The list also holds the dbus-send that asked for it. That one has gone by now, so its lookup
    // fails and it is skipped.
    const qsizetype at = reply.indexOf("uint32 ");
    if (at >= 0) processes << reply.mid(at + 7).trimmed().toLongLong();
  }
  return processes;
}

// The toolkit's accessibility bridge registers with the session bus while
// the panel's widgets are made; on a bus that never answered, the panel
// showed after 25 s.
TEST(PanelEndToEnd, AppearsAtOnceWhenTheBusAuthenticatesAndThenStaysSilent) {
  VirtualXServer x;
  ASSERT_FALSE(x.display().isEmpty()) << "Xvfb did not start";
  SilentBus bus;
  ASSERT_TRUE(bus.ready());
  QProcess panel;
  const qint64 shown_ms = StartPanel(panel, x.display(), bus.address());
  // Needed beside the upper limit, because the -1 of a panel that never showed would pass that
  // one.
  EXPECT_GE(shown_ms, 0) << panel.readAllStandardError().constData();
  EXPECT_LT(shown_ms, 5000);
  EXPECT_EQ(panel.state(), QProcess::Running) << "the panel waits for the user";
  panel.kill();
  panel.waitForFinished();
}

// On a bus that answers, the toolkit stays on it (and so do screen readers).
TEST(PanelEndToEnd, KeepsTheToolkitOnABusThatAnswers) {
  VirtualXServer x;
  ASSERT_FALSE(x.display().isEmpty()) << "Xvfb did not start";
  PrivateBus bus;
  ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
  QProcess panel;
  const qint64 shown_ms = StartPanel(panel, x.display(), bus.address());
  EXPECT_GE(shown_ms, 0) << panel.readAllStandardError().constData();
  EXPECT_LT(shown_ms, 5000);
  // Being among the daemon's clients proves that the panel kept a connection to this bus after it
  // was shown.
  EXPECT_TRUE(BusClientProcesses(bus.address()).contains(panel.processId()));
  panel.kill();
  panel.waitForFinished();
}

TEST(CommandLineEndToEnd, LockEndsWithStatus1WhenTheBusDaemonIsStopped) {
  PrivateBus bus;
  ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
  // A stopped daemon still has its listening socket, so the kernel goes on taking connections that
  // get no answer.
  ASSERT_EQ(::kill(static_cast<pid_t>(bus.pid()), SIGSTOP), 0);
  // -mo is there to show that options after a failed lock are skipped.
  const RunResult run = RunDimlatch({QStringLiteral("-ld"), QStringLiteral("-mo")}, bus.address());
  // A daemon ended meanwhile from outside (its socket then closes every
  // connection it had not taken yet) would make this another case.
  QFile stat(QStringLiteral("/proc/%1/stat").arg(bus.pid()));
  ASSERT_TRUE(stat.open(QIODevice::ReadOnly)) << "the bus daemon is gone";
  const QByteArray fields = stat.readAll();
  // The state letter follows the program name in parentheses. Searching for the last ")" copes
  // with names that contain one, and +2 skips it and the space: "4242 (dbus-daemon) T 1" gives
  // "T", stopped.
  ASSERT_EQ(fields.mid(fields.lastIndexOf(')') + 2, 1), "T") << "the bus daemon is not stopped: " << fields.constData();
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_LT(run.elapsed_ms, kFewSecondsMs);
  EXPECT_TRUE(run.err.contains("the session was not locked")) << run.err.constData();
  EXPECT_TRUE(run.err.contains("did not answer")) << run.err.constData();
  EXPECT_TRUE(run.err.contains("the options after the failed lock were not run")) << run.err.constData();
}

// XOpenDisplay waits for the server's answer without a limit.
TEST(CommandLineEndToEnd, MonitorOffEndsWithStatus1WhenTheDisplayNeverAnswers) {
  // This bus does answer, so the display is the only part that hangs.
  PrivateBus bus;
  ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
  SilentSocket silent(6050, 6099);  // X display numbers 50 to 99
  ASSERT_TRUE(silent.ok());
  QTemporaryDir empty;
  QProcessEnvironment env = HeadlessEnvironment(bus.address());
  const QString display = QStringLiteral("127.0.0.1:") + QString::number(silent.port() - 6000);
  env.insert(QStringLiteral("DISPLAY"), display);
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
  // Signal 0 sends nothing and only asks whether the process exists. An ended child that was not
  // yet reaped would still count, so ESRCH means it is gone altogether.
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
