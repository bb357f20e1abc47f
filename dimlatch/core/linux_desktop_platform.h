// The desktop requests on Linux. Each request tries the desktop services in
// turn and stops at the first that accepts it:
//   lock:         org.freedesktop.ScreenSaver, org.gnome.ScreenSaver, then
//                 logind's Session.Lock on the system bus;
//   screen saver: SetActive(true) on the same session services, then the X
//                 server's own saver;
//   monitor:      X11 DPMS when the display has it, GNOME Mutter's
//                 PowerSaveMode, then KDE's kscreen-doctor.
// Every step waits with an end (the bus and display connections included, see
// bus_connection.h and linux_bounded_io.h), and a bus or display that did not answer is not asked
// again during the run, so a hung desktop costs seconds, not a hung script.
// None of this needs a window, so the command line works without a display.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "bus_connection.h"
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

  // The bus addresses are taken from the environment now, so that a change
  // made for the toolkit afterwards (see below) does not reach the requests.
  LinuxDesktopPlatform();

  RequestResult LockSession() override;
  RequestResult StartScreenSaver() override;
  RequestResult SetMonitorPower(MonitorPower power) override;

 private:
  // One bus, connected on first use; a bus that failed once stays failed.
  struct Bus {
    const char* label;  // "session bus", "system bus"
    QString address;
    std::unique_ptr<BusConnection> connection;
    QString failure;
  };
  struct DBusTarget {
    const char* service;
    const char* path;
    const char* interface;
  };

  // Empty text when the call was answered with a reply, else why not.
  QString Call(Bus& bus, const DBusTarget& target, const char* method, const std::vector<BusArgument>& arguments = {});
  bool Connect(Bus& bus);
  RequestResult CallScreenSavers(const char* method, const std::vector<BusArgument>& arguments, QStringList& reasons);
  QString WithXDisplay(const std::function<QString(::_XDisplay*)>& fn);

  Bus session_;
  Bus system_;
  QString display_failure_;
};

// The toolkit's accessibility bridge registers with the session bus while
// the first widgets are created, and waits 25 seconds for each answer: a
// bus that has stopped answering would keep the panel from appearing. So
// before the toolkit starts, a connection of our own asks the session bus
// the bridge's first questions (Hello, whether the accessibility bus is
// there) within timeout_ms; when it does not answer in time, the toolkit is
// pointed at no session bus for this run and starts at once (without the
// bridge, which could not have worked anyway). The desktop requests keep the
// real address.
void KeepToolkitOffAnUnansweringSessionBus(int timeout_ms);

}  // namespace dimlatch
