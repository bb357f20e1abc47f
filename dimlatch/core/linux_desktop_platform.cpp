/*
 * Carries out the lock, screen saver and monitor requests on Linux by asking one desktop service
 * after another until one accepts. Call, WithXDisplay and RunHelperProgram share a convention:
 * empty text means success, other text is the reason, and the requests gather these reasons for
 * the final refusal. State is kept between requests: a bus holds its connection or its failure,
 * and the X display its failure to open, so a service that did not answer is not waited for again.
 */
#include "linux_desktop_platform.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFileInfo>
#include <QStandardPaths>
#include <QVariant>

#include "linux_bounded_io.h"

// Xlib defines macros (None, Bool, Status...) that clash with Qt names, so it
// comes after every Qt header.
#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>

namespace dimlatch {

namespace {

// The saver services, in the order they are asked. KDE and most freedesktop
// implementations answer on /org/freedesktop/ScreenSaver, some older ones on
// /ScreenSaver.
struct SaverTarget {
  const char* service;
  const char* path;
  const char* interface;
};
constexpr SaverTarget kScreenSavers[] = {
    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver"},
    {"org.freedesktop.ScreenSaver", "/ScreenSaver", "org.freedesktop.ScreenSaver"},
    {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver"},
};

// The session bus libdbus would use, without its autolaunch (which starts a
// daemon through X and can itself hang).
QString SessionBusAddress() {
  // With XDG_RUNTIME_DIR set to /run/user/1000 and a bus entry there, the result is
  // unix:path=/run/user/1000/bus. An empty result is recorded by Connect as the failure "no
  // address".
  const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
  if (!address.isEmpty()) return address;
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"))) {
    return QStringLiteral("unix:path=") + runtime + QStringLiteral("/bus");
  }
  return {};
}

QString SystemBusAddress() {
  const QString address = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
  return address.isEmpty() ? QStringLiteral("unix:path=/run/dbus/system_bus_socket") : address;
}

RequestResult Refused(const QStringList& reasons) { return RequestResult::Refused(reasons.join(QStringLiteral("; "))); }

}  // namespace

// The object's own QDBusConnection goes first, because Qt keeps a connection open while a copy of
// it still exists. A bus that failed or was never used holds no connection and is skipped.
LinuxDesktopPlatform::~LinuxDesktopPlatform() {
  for (Bus* bus : {&session_, &system_}) {
    if (bus->connection) {
      bus->connection.reset();
      QDBusConnection::disconnectFromBus(bus->connection_name);
    }
  }
}

// Opens the bus on first use and remembers the outcome either way. A recorded failure is final for
// the life of the object: later calls return false at once instead of spending the connect timeout
// again.
bool LinuxDesktopPlatform::Connect(Bus& bus, const QString& address) {
  if (bus.connection) return true;
  if (!bus.failure.isEmpty()) return false;
  if (address.isEmpty()) {
    bus.failure = QStringLiteral("no address");
    return false;
  }
  // libdbus waits for the daemon's handshake without a limit; the probe
  // makes sure a daemon is there and answering before it is handed over.
  const QString probe = ProbeDBusAddress(address, kConnectTimeoutMs);
  if (!probe.isEmpty()) {
    bus.failure = probe;
    return false;
  }
  QDBusConnection connection = QDBusConnection::connectToBus(address, bus.connection_name);
  if (!connection.isConnected()) {
    bus.failure = connection.lastError().message();
    if (bus.failure.isEmpty()) bus.failure = QStringLiteral("cannot connect");
    QDBusConnection::disconnectFromBus(bus.connection_name);
    return false;
  }
  bus.connection = connection;
  return true;
}

// Sends one method call and blocks for the reply, up to kCallTimeoutMs. The bus is told apart by
// comparing pointers, so callers must pass session_ or system_ itself; a copy of session_ would be
// given the system bus address.
QString LinuxDesktopPlatform::Call(Bus& bus, const DBusTarget& target, const char* method,
                                   const QVariantList& arguments) {
  const QString address = &bus == &session_ ? SessionBusAddress() : SystemBusAddress();
  if (!Connect(bus, address)) return QLatin1String(bus.label) + QStringLiteral(": ") + bus.failure;
  QDBusMessage message = QDBusMessage::createMethodCall(QLatin1String(target.service), QLatin1String(target.path),
                                                        QLatin1String(target.interface), QLatin1String(method));
  message.setArguments(arguments);
  const QDBusMessage reply = bus.connection->call(message, QDBus::Block, kCallTimeoutMs);
  if (reply.type() == QDBusMessage::ReplyMessage) return {};
  // Some errors carry only a name, so that stands in for a missing message; otherwise the reason
  // would end after the colon.
  const QString error = reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
  if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
      reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.Timeout") ||
      reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.Disconnected")) {
    // A daemon that stopped answering is not asked again.
    bus.failure = error;
    bus.connection.reset();
    QDBusConnection::disconnectFromBus(bus.connection_name);
  }
  return QLatin1String(target.service) + QStringLiteral(": ") + error;
}

// Tries the saver services in table order and stops at the first that accepts. The reasons go into
// the caller's list, so a request can add those of its own fallbacks before refusing.
RequestResult LinuxDesktopPlatform::CallScreenSavers(const char* method, const QVariantList& arguments,
                                                     QStringList& reasons) {
  for (const SaverTarget& saver : kScreenSavers) {
    const QString reason = Call(session_, {saver.service, saver.path, saver.interface}, method, arguments);
    if (reason.isEmpty()) return RequestResult::Accepted();
    // The first two table entries name the same service, so they can fail with identical text,
    // which is then reported once.
    if (!reasons.contains(reason)) reasons << reason;
    if (!session_.failure.isEmpty()) break;  // the bus itself is gone
  }
  return Refused(reasons);
}

// Opens the display, runs fn on it and closes it again within one call. Only a failure to reach or
// open the display is remembered; a text returned by fn is passed on, and the next request opens
// the display anew.
QString LinuxDesktopPlatform::WithXDisplay(const std::function<QString(::_XDisplay*)>& fn) {
  if (!display_failure_.isEmpty()) return display_failure_;
  const QString name = qEnvironmentVariable("DISPLAY");
  if (name.isEmpty()) {
    display_failure_ = QStringLiteral("X display: DISPLAY is not set");
    return display_failure_;
  }
  // XOpenDisplay waits for the server's set-up answer without a limit.
  const QString probe = ProbeXDisplay(name, kConnectTimeoutMs);
  if (!probe.isEmpty()) {
    display_failure_ = QStringLiteral("X display ") + name + QStringLiteral(": ") + probe;
    return display_failure_;
  }
  // A null name makes Xlib read DISPLAY itself, the same variable the probe has just checked.
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    display_failure_ = QStringLiteral("X display ") + name + QStringLiteral(": cannot open");
    return display_failure_;
  }
  const QString result = fn(display);
  // Xlib queues requests on the client side; this sends them and waits until the server has
  // processed them before the connection closes.
  XSync(display, False);
  XCloseDisplay(display);
  return result;
}

// Falls back from the session's screen savers to logind on the system bus. The two buses keep
// separate failures, so a dead session bus does not stop the second attempt.
RequestResult LinuxDesktopPlatform::LockSession() {
  // Declared first, so it covers the whole request and is stopped on whichever return is taken.
  RequestWatchdog watchdog(kRequestTimeoutMs, "dimlatch: the session was not locked: the desktop did not answer");
  QStringList reasons;
  if (CallScreenSavers("Lock", {}, reasons).accepted) return RequestResult::Accepted();
  static constexpr DBusTarget kSession = {"org.freedesktop.login1", "/org/freedesktop/login1/session/auto",
                                          "org.freedesktop.login1.Session"};
  const QString reason = Call(system_, kSession, "Lock");
  if (reason.isEmpty()) return RequestResult::Accepted();
  reasons << reason;
  return Refused(reasons);
}

RequestResult LinuxDesktopPlatform::StartScreenSaver() {
  RequestWatchdog watchdog(kRequestTimeoutMs, "dimlatch: the screen saver was not started: the desktop did not answer");
  QStringList reasons;
  if (CallScreenSavers("SetActive", {true}, reasons).accepted) return RequestResult::Accepted();
  // Reached only when no saver service accepted SetActive. The lambda has no failure of its own to
  // report, so a reason here means that the display could not be reached or opened.
  const QString reason = WithXDisplay([](Display* display) {
    XActivateScreenSaver(display);
    return QString();
  });
  if (reason.isEmpty()) return RequestResult::Accepted();
  reasons << reason;
  return Refused(reasons);
}

// Tries X with DPMS, then Mutter over the session bus, then the KDE helper program, and returns at
// the first success. A refusal lists the reasons of all three.
RequestResult LinuxDesktopPlatform::SetMonitorPower(MonitorPower power) {
  RequestWatchdog watchdog(kRequestTimeoutMs,
                           "dimlatch: the monitor power was not changed: the desktop did not answer");
  QStringList reasons;
  QString reason = WithXDisplay([power](Display* display) {
    int event_base = 0;
    int error_base = 0;
    // The extension has to be present before DPMSCapable may be asked, which the short-circuit
    // ensures.
    if (!DPMSQueryExtension(display, &event_base, &error_base) || !DPMSCapable(display)) {
      return QStringLiteral("X display: no DPMS");
    }
    // The server rejects a forced level while DPMS is disabled, so enabling has to come first.
    DPMSEnable(display);
    DPMSForceLevel(display, power == MonitorPower::Standby ? DPMSModeStandby : DPMSModeOff);
    return QString();
  });
  if (reason.isEmpty()) return RequestResult::Accepted();
  reasons << reason;

  // Mutter's modes: 0 on, 1 standby, 2 suspend, 3 off.
  const int mode = power == MonitorPower::Standby ? 1 : 3;
  static constexpr DBusTarget kMutter = {"org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig",
                                         "org.freedesktop.DBus.Properties"};
  // Properties.Set takes an interface name, a property name and a variant, so the integer is
  // wrapped in QDBusVariant; a bare int would give the call the wrong signature.
  reason = Call(session_, kMutter, "Set",
                {QStringLiteral("org.gnome.Mutter.DisplayConfig"), QStringLiteral("PowerSaveMode"),
                 QVariant::fromValue(QDBusVariant(mode))});
  if (reason.isEmpty()) return RequestResult::Accepted();
  if (!reasons.contains(reason)) reasons << reason;

  // KDE: only a program found on PATH under its fixed name, with fixed
  // arguments. It knows no standby, so standby asks for off as well.
  const QString program = QStandardPaths::findExecutable(QStringLiteral("kscreen-doctor"));
  if (program.isEmpty()) {
    reasons << QStringLiteral("kscreen-doctor: not installed");
    return Refused(reasons);
  }
  reason = RunHelperProgram(program, {QStringLiteral("--dpms"), QStringLiteral("off")}, kHelperTimeoutMs);
  if (reason.isEmpty()) return RequestResult::Accepted();
  reasons << reason;
  return Refused(reasons);
}

}  // namespace dimlatch
