// The desktop requests on Linux. Each request tries the desktop services in
// turn and stops at the first that accepts it:
//   lock:         org.freedesktop.ScreenSaver, org.gnome.ScreenSaver, then
//                 logind's Session.Lock on the system bus;
//   screen saver: SetActive(true) on the same session services, then the X
//                 server's own saver;
//   monitor:      X11 DPMS when the display has it, GNOME Mutter's
//                 PowerSaveMode, then KDE's kscreen-doctor.
// Every step waits with an end (the bus and display connections included, see
// linux_bounded_io.h), and a bus or display that did not answer is not asked
// again during the run, so a hung desktop costs seconds, not a hung script.
// None of this needs a window, so the command line works without a display.
#pragma once

#include <QDBusConnection>
#include <QString>
#include <functional>
#include <optional>

#include "desktop_platform.h"

struct _XDisplay;

namespace dimlatch {

class LinuxDesktopPlatform : public DesktopPlatform {
 public:
  static constexpr int kConnectTimeoutMs = 2000;
  static constexpr int kCallTimeoutMs = 5000;
  static constexpr int kHelperTimeoutMs = 5000;
  // The watchdog's limit for one whole request: every step above in turn.
  static constexpr int kRequestTimeoutMs = 60000;

  ~LinuxDesktopPlatform() override;

  RequestResult LockSession() override;
  RequestResult StartScreenSaver() override;
  RequestResult SetMonitorPower(MonitorPower power) override;

 private:
  // One bus, connected on first use; a bus that failed once stays failed.
  struct Bus {
    const char* label;  // "session bus", "system bus"
    QString connection_name;
    std::optional<QDBusConnection> connection;
    QString failure;
  };
  struct DBusTarget {
    const char* service;
    const char* path;
    const char* interface;
  };

  // Empty text when the call was answered with a reply, else why not.
  QString Call(Bus& bus, const DBusTarget& target, const char* method, const QVariantList& arguments = {});
  bool Connect(Bus& bus, const QString& address);
  RequestResult CallScreenSavers(const char* method, const QVariantList& arguments, QStringList& reasons);
  QString WithXDisplay(const std::function<QString(::_XDisplay*)>& fn);

  Bus session_{"session bus", QStringLiteral("dimlatch-session"), std::nullopt, {}};
  Bus system_{"system bus", QStringLiteral("dimlatch-system"), std::nullopt, {}};
  QString display_failure_;
};

}  // namespace dimlatch
