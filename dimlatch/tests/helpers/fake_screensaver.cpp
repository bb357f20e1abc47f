// Stands in for the desktop's org.freedesktop.ScreenSaver service on a private
// bus: every call is appended to the log file named by the first argument,
// with the monotonic time in milliseconds, and "ready" is printed once the
// service name is owned. With "hang" as the second argument every call is
// logged and then never answered: a saver that has stopped working.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QFile>
#include <QObject>
#include <chrono>
#include <cstdio>

// CLOCK_MONOTONIC: the same clock in every process, so times can be compared.
static long long MonotonicMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

class FakeScreenSaver : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

 public:
  FakeScreenSaver(const QString& log_path, bool hang) : log_(log_path), hang_(hang) {
    log_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
  }

 public slots:
  void Lock() { Write("Lock"); }
  bool SetActive(bool active) {
    Write(active ? "SetActive true" : "SetActive false");
    return true;
  }

 private:
  void Write(const char* what) {
    log_.write(QByteArray(what) + ' ' + QByteArray::number(static_cast<qint64>(MonotonicMilliseconds())) + '\n');
    if (hang_) setDelayedReply(true);  // and no reply ever follows
  }

  QFile log_;
  bool hang_;
};

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  if (argc < 2) return 2;
  FakeScreenSaver saver(QString::fromLocal8Bit(argv[1]), argc > 2 && qstrcmp(argv[2], "hang") == 0);
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver, QDBusConnection::ExportAllSlots) ||
      !bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver"))) {
    std::fprintf(stderr, "cannot register: %s\n", bus.lastError().message().toLocal8Bit().constData());
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  return app.exec();
}

#include "fake_screensaver.moc"
