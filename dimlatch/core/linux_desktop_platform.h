// The desktop requests on Linux. Each request tries the desktop services in
// turn and stops at the first that accepts it:
//   lock:         org.freedesktop.ScreenSaver, org.gnome.ScreenSaver, then
//                 logind's Session.Lock on the system bus;
//   screen saver: SetActive(true) on the same session services, then the X
//                 server's own saver;
//   monitor:      X11 DPMS when the display has it, GNOME Mutter's
//                 PowerSaveMode, then KDE's kscreen-doctor.
// None of this needs a window, so the command line works without a display.
#pragma once

#include "desktop_platform.h"

namespace dimlatch {

class LinuxDesktopPlatform : public DesktopPlatform {
 public:
  void LockSession() override;
  void StartScreenSaver() override;
  void SetMonitorPower(MonitorPower power) override;
};

}  // namespace dimlatch
