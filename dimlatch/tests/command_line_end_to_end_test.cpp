// Runs the built program the way a script would: no display, a private
// session bus with a stand-in screen saver service.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "command_line.h"

namespace {

class PrivateBus {
 public:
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
    file.close();
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (daemon_.waitForStarted() && daemon_.waitForReadyRead(10000)) {
      address_ = QString::fromLocal8Bit(daemon_.readLine()).trimmed();
    }
  }
  ~PrivateBus() {
    daemon_.kill();
    daemon_.waitForFinished();
  }

  QString address() const { return address_; }
  QString TempPath(const char* name) const { return dir_.filePath(QLatin1String(name)); }

 private:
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
  env.remove(QStringLiteral("QT_QPA_PLATFORM"));
  env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_address);
  env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), bus_address);
  return env;
}

struct RunResult {
  int exit_code = -1;
  QByteArray err;
};

RunResult RunDimlatch(const QStringList& arguments, const QString& bus_address) {
  QProcess process;
  process.setProcessEnvironment(HeadlessEnvironment(bus_address));
  process.start(QStringLiteral(DIMLATCH_BIN), arguments);
  EXPECT_TRUE(process.waitForFinished(30000));
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardError()};
}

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
  EXPECT_GE(saver_ms - lock_ms, 500);
}

TEST(CommandLineEndToEnd, UnknownOptionIsReportedOnStderrWithStatus2) {
  const RunResult run = RunDimlatch({QStringLiteral("-ms"), QStringLiteral("-XY")}, QStringLiteral("unix:path=/nonexistent"));
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(QString::fromLocal8Bit(run.err), dimlatch::UnknownOptionMessage(QStringLiteral("-xy")) + '\n');
}

TEST(CommandLineEndToEnd, OnlySpacesEndsSilently) {
  const RunResult run = RunDimlatch({QStringLiteral("   ")}, QStringLiteral("unix:path=/nonexistent"));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(run.err.isEmpty()) << run.err.constData();
}

}  // namespace
