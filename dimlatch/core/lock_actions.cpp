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
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(kSettleMilliseconds - elapsed), Qt::PreciseTimer, &loop,
                       &QEventLoop::quit);
    loop.exec();
  }
}

void LockActions::LockDesktop() { platform_.LockSession(); }

void LockActions::ActivateScreensaver() {
  WaitForInputToSettle();
  platform_.StartScreenSaver();
}

void LockActions::MonitorStandby() {
  WaitForInputToSettle();
  platform_.SetMonitorPower(MonitorPower::Standby);
}

void LockActions::MonitorOff() {
  WaitForInputToSettle();
  platform_.SetMonitorPower(MonitorPower::Off);
}

void LockActions::Run(Action action) {
  switch (action) {
    case Action::LockDesktop: LockDesktop(); break;
    case Action::ActivateScreensaver: ActivateScreensaver(); break;
    case Action::MonitorStandby: MonitorStandby(); break;
    case Action::MonitorOff: MonitorOff(); break;
  }
}

void LockActions::RunAll(const std::vector<Action>& actions) {
  for (Action action : actions) Run(action);
}

}  // namespace dimlatch
