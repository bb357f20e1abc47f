/*
 * Turns an Action into one platform request and hands its RequestResult back unchanged. Run picks
 * the method; the saver and monitor methods first pass through WaitForInputToSettle, while the
 * lock is requested at once. RunAll drops the results, so a caller that must stop after a refused
 * lock has to call Run itself.
 */
#include "lock_actions.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace dimlatch {

void WaitForInputToSettle() {
  QElapsedTimer clock;  // monotonic
  clock.start();
  // elapsed() truncates to whole milliseconds, so reaching the limit means at
  // least that much real time has passed.
  for (qint64 elapsed = clock.elapsed(); elapsed < kSettleMilliseconds; elapsed = clock.elapsed()) {
    // If 120 ms have passed, this round's timer gets 380 ms. Should the loop end early, the
    // condition above measures again and waits for the rest.
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(kSettleMilliseconds - elapsed), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
  }
}

RequestResult LockActions::LockDesktop() { return platform_.LockSession(); }

RequestResult LockActions::ActivateScreensaver() {
  WaitForInputToSettle();
  return platform_.StartScreenSaver();
}

RequestResult LockActions::MonitorStandby() {
  WaitForInputToSettle();
  return platform_.SetMonitorPower(MonitorPower::Standby);
}

RequestResult LockActions::MonitorOff() {
  WaitForInputToSettle();
  return platform_.SetMonitorPower(MonitorPower::Off);
}

RequestResult LockActions::Run(Action action) {
  switch (action) {
    case Action::LockDesktop: return LockDesktop();
    case Action::ActivateScreensaver: return ActivateScreensaver();
    case Action::MonitorStandby: return MonitorStandby();
    case Action::MonitorOff: return MonitorOff();
  }
  return RequestResult::Refused(QStringLiteral("unknown action"));
}

void LockActions::RunAll(const std::vector<Action>& actions) {
  for (Action action : actions) Run(action);
}

}  // namespace dimlatch
