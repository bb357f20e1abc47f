// The four things Dimlatch asks of the desktop, behind one small interface so
// the order and timing of actions can be checked with a recording fake.
// Results are not reported back: a desktop that ignores a request (no screen
// saver, a monitor without power management) is not an error for the caller.
#pragma once

namespace dimlatch {

enum class MonitorPower { Standby, Off };

class DesktopPlatform {
 public:
  virtual ~DesktopPlatform() = default;

  virtual void LockSession() = 0;
  virtual void StartScreenSaver() = 0;
  virtual void SetMonitorPower(MonitorPower power) = 0;
};

}  // namespace dimlatch
