// A desktop that records every request with the monotonic time it arrived,
// and messages that are recorded instead of shown.
#pragma once

#include <QString>
#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "desktop_platform.h"
#include "user_messages.h"

namespace dimlatch {

// Each request is stamped and answered at once, without any wait of its own, so the gaps between
// recorded times come from the code under test.
class RecordingPlatform : public DesktopPlatform {
 public:
  struct Call {
    std::string what;
    std::chrono::steady_clock::time_point when;
  };

  RequestResult LockSession() override { return Record("lock"); }
  RequestResult StartScreenSaver() override { return Record("saver"); }
  // Only Standby is told apart; whatever other value arrives is recorded as "off".
  RequestResult SetMonitorPower(MonitorPower power) override {
    return Record(power == MonitorPower::Standby ? "standby" : "off");
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const Call& call : calls) names.push_back(call.what);
    return names;
  }

  std::vector<Call> calls;
  // Holds the same names that Record receives: with "standby" in the set, standby is refused while
  // "off" is still accepted.
  std::set<std::string> refused;  // requests that no service accepts

 private:
  RequestResult Record(const char* what) {
    // Recorded before the refusal is decided, so a refused request still shows up in calls and
    // Names().
    calls.push_back({what, std::chrono::steady_clock::now()});
    if (refused.count(what) != 0) return RequestResult::Refused(QStringLiteral("nobody answered ") + what);
    return RequestResult::Accepted();
  }
};

class RecordingMessages : public UserMessages {
 public:
  struct Message {
    QString title;
    QString text;
  };
  void Information(const QString& title, const QString& text) override { shown.push_back({title, text}); }

  std::vector<Message> shown;
};

}  // namespace dimlatch
