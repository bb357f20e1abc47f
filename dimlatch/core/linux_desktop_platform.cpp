#include "linux_desktop_platform.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <chrono>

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

LinuxDesktopPlatform::LinuxDesktopPlatform()
    : session_{"session bus", SessionBusAddress(), nullptr, {}},
      system_{"system bus", SystemBusAddress(), nullptr, {}} {}

bool LinuxDesktopPlatform::Connect(Bus& bus) {
  if (bus.connection) return true;
  if (!bus.failure.isEmpty()) return false;
  const QString& address = bus.address;
  if (address.isEmpty()) {
    bus.failure = QStringLiteral("no address");
    return false;
  }
  // libdbus connects the socket with a blocking call; the probe makes sure a
  // daemon accepts and answers before the address is handed over.
  const QString probe = ProbeDBusAddress(address, kConnectTimeoutMs);
  if (!probe.isEmpty()) {
    bus.failure = probe;
    return false;
  }
  bus.connection = BusConnection::Open(address, kConnectTimeoutMs, &bus.failure);
  return bus.connection != nullptr;
}

QString LinuxDesktopPlatform::Call(Bus& bus, const DBusTarget& target, const char* method,
                                   const std::vector<BusArgument>& arguments) {
  if (!Connect(bus)) return QLatin1String(bus.label) + QStringLiteral(": ") + bus.failure;
  const BusCallResult result =
      bus.connection->Call(target.service, target.path, target.interface, method, arguments, kCallTimeoutMs);
  if (result.answered) return {};
  if (result.connection_lost) {
    // A daemon that stopped answering is not asked again.
    bus.failure = result.error;
    bus.connection.reset();
  }
  return QLatin1String(target.service) + QStringLiteral(": ") + result.error;
}

RequestResult LinuxDesktopPlatform::CallScreenSavers(const char* method, const std::vector<BusArgument>& arguments,
                                                     QStringList& reasons) {
  for (const SaverTarget& saver : kScreenSavers) {
    const QString reason = Call(session_, {saver.service, saver.path, saver.interface}, method, arguments);
    if (reason.isEmpty()) return RequestResult::Accepted();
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

RequestResult LinuxDesktopPlatform::SetMonitorPower(MonitorPower power) {
  RequestWatchdog watchdog(kRequestTimeoutMs,
                           "dimlatch: the monitor power was not changed: the desktop did not answer");
  QStringList reasons;
  QString reason = WithXDisplay([power](Display* display) {
    int event_base = 0;
    int error_base = 0;
    if (!DPMSQueryExtension(display, &event_base, &error_base) || !DPMSCapable(display)) {
      return QStringLiteral("X display: no DPMS");
    }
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
  reason = Call(session_, kMutter, "Set",
                {std::string("org.gnome.Mutter.DisplayConfig"), std::string("PowerSaveMode"), BusVariantInt{mode}});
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

void KeepToolkitOffAnUnansweringSessionBus(int timeout_ms) {
  const QString address = SessionBusAddress();
  if (address.isEmpty()) return;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  const auto left_ms = [deadline] {
    return static_cast<int>(
        std::max<long long>(1, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()));
  };
  QString reason = ProbeDBusAddress(address, timeout_ms);
  if (reason.isEmpty()) {
    const std::unique_ptr<BusConnection> connection = BusConnection::Open(address, left_ms(), &reason);
    if (connection) {
      const BusCallResult result =
          connection->Call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                           {std::string("org.a11y.Bus")}, left_ms());
      if (!result.answered) reason = result.error;
    }
  }
  // An address of no known kind: libdbus refuses it at once, and does not
  // fall back to starting a bus of its own as it would without any address.
  if (!reason.isEmpty()) qputenv("DBUS_SESSION_BUS_ADDRESS", "none:");
}

}  // namespace dimlatch
