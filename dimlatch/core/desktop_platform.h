// The four things Dimlatch asks of the desktop, behind one small interface so
// the order and timing of actions can be checked with a recording fake.
// Each request says whether some desktop service accepted it and, when none
// did, why: the panel ignores that, but a command line that locked nothing
// must not report success to the script that ran it.
#pragma once

#include <QString>

namespace dimlatch {

enum class MonitorPower { Standby, Off };

struct RequestResult {
  bool accepted = false;
  QString reason;  // when not accepted: what each service tried answered

  static RequestResult Accepted() { return {true, {}}; }
  static RequestResult Refused(const QString& why) { return {false, why}; }
};

class DesktopPlatform {
 public:
  virtual ~DesktopPlatform() = default;

  virtual RequestResult LockSession() = 0;
  virtual RequestResult StartScreenSaver() = 0;
  virtual RequestResult SetMonitorPower(MonitorPower power) = 0;
};

}  // namespace dimlatch
