// The four actions every entry point goes through (buttons, popup menu and
// command line). Each action that talks to the display first waits half a
// second while processing events, so the click or key press that started it
// has settled and does not wake the monitor or the saver straight away.
#pragma once

#include <vector>

#include "command_line.h"
#include "desktop_platform.h"

namespace dimlatch {

inline constexpr int kSettleMilliseconds = 500;

// Processes pending events until at least kSettleMilliseconds have passed on
// a monotonic clock.
void WaitForInputToSettle();

class LockActions {
 public:
  explicit LockActions(DesktopPlatform& platform) : platform_(platform) {}

  RequestResult LockDesktop();
  RequestResult ActivateScreensaver();
  RequestResult MonitorStandby();
  RequestResult MonitorOff();

  RequestResult Run(Action action);
  // Runs every action in order, whatever each one's result.
  void RunAll(const std::vector<Action>& actions);

 private:
  DesktopPlatform& platform_;
};

}  // namespace dimlatch
