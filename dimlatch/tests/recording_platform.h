// A desktop that records every request with the monotonic time it arrived.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "desktop_platform.h"

namespace dimlatch {

class RecordingPlatform : public DesktopPlatform {
 public:
  struct Call {
    std::string what;
    std::chrono::steady_clock::time_point when;
  };

  void LockSession() override { Record("lock"); }
  void StartScreenSaver() override { Record("saver"); }
  void SetMonitorPower(MonitorPower power) override {
    Record(power == MonitorPower::Standby ? "standby" : "off");
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const Call& call : calls) names.push_back(call.what);
    return names;
  }

  std::vector<Call> calls;

 private:
  void Record(const char* what) { calls.push_back({what, std::chrono::steady_clock::now()}); }
};

}  // namespace dimlatch
