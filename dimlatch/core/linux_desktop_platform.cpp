#include "linux_desktop_platform.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QStandardPaths>
#include <QVariant>

// Xlib defines macros (None, Bool, Status...) that clash with Qt names, so it
// comes after every Qt header.
#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>

namespace dimlatch {

namespace {

// A desktop that hangs must not keep a one-shot tool alive for long.
constexpr int kCallTimeoutMs = 5000;

struct DBusTarget {
  const char* service;
  const char* path;
  const char* interface;
};

// The saver services, in the order they are asked. KDE and most freedesktop
// implementations answer on /org/freedesktop/ScreenSaver, some older ones on
// /ScreenSaver.
constexpr DBusTarget kScreenSavers[] = {
    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver"},
    {"org.freedesktop.ScreenSaver", "/ScreenSaver", "org.freedesktop.ScreenSaver"},
    {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver"},
};

bool Call(const QDBusConnection& bus, const DBusTarget& target, const char* method,
          const QVariantList& arguments = {}) {
  if (!bus.isConnected()) return false;
  QDBusMessage message = QDBusMessage::createMethodCall(
      QLatin1String(target.service), QLatin1String(target.path), QLatin1String(target.interface),
      QLatin1String(method));
  message.setArguments(arguments);
  const QDBusMessage reply = bus.call(message, QDBus::Block, kCallTimeoutMs);
  return reply.type() == QDBusMessage::ReplyMessage;
}

bool CallScreenSavers(const char* method, const QVariantList& arguments = {}) {
  const QDBusConnection bus = QDBusConnection::sessionBus();
  for (const DBusTarget& target : kScreenSavers) {
    if (Call(bus, target, method, arguments)) return true;
  }
  return false;
}

bool LockThroughLogind() {
  static constexpr DBusTarget kSession = {"org.freedesktop.login1", "/org/freedesktop/login1/session/auto",
                                          "org.freedesktop.login1.Session"};
  return Call(QDBusConnection::systemBus(), kSession, "Lock");
}

// Runs fn with an open X display, if there is one.
template <typename Fn>
bool WithXDisplay(Fn fn) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) return false;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  const bool done = fn(display);
  XSync(display, False);
  XCloseDisplay(display);
  return done;
}

bool ActivateXScreenSaver() {
  return WithXDisplay([](Display* display) {
    XActivateScreenSaver(display);
    return true;
  });
}

bool ForceDpmsLevel(MonitorPower power) {
  return WithXDisplay([power](Display* display) {
    int event_base = 0;
    int error_base = 0;
    if (!DPMSQueryExtension(display, &event_base, &error_base) || !DPMSCapable(display)) return false;
    DPMSEnable(display);
    DPMSForceLevel(display, power == MonitorPower::Standby ? DPMSModeStandby : DPMSModeOff);
    return true;
  });
}

bool SetMutterPowerSaveMode(MonitorPower power) {
  // Mutter's modes: 0 on, 1 standby, 2 suspend, 3 off.
  const int mode = power == MonitorPower::Standby ? 1 : 3;
  static constexpr DBusTarget kProperties = {"org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig",
                                             "org.freedesktop.DBus.Properties"};
  return Call(QDBusConnection::sessionBus(), kProperties, "Set",
              {QStringLiteral("org.gnome.Mutter.DisplayConfig"), QStringLiteral("PowerSaveMode"),
               QVariant::fromValue(QDBusVariant(mode))});
}

bool TurnOffThroughKScreen() {
  // Only a program found on PATH under its fixed name, with fixed arguments.
  const QString program = QStandardPaths::findExecutable(QStringLiteral("kscreen-doctor"));
  if (program.isEmpty()) return false;
  return QProcess::execute(program, {QStringLiteral("--dpms"), QStringLiteral("off")}) == 0;
}

}  // namespace

void LinuxDesktopPlatform::LockSession() {
  if (CallScreenSavers("Lock")) return;
  LockThroughLogind();
}

void LinuxDesktopPlatform::StartScreenSaver() {
  if (CallScreenSavers("SetActive", {true})) return;
  ActivateXScreenSaver();
}

void LinuxDesktopPlatform::SetMonitorPower(MonitorPower power) {
  if (ForceDpmsLevel(power)) return;
  if (SetMutterPowerSaveMode(power)) return;
  TurnOffThroughKScreen();
}

}  // namespace dimlatch
