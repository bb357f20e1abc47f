// Watches whether the window's thread keeps answering: a timer on it ticks
// every 20 ms and the longest time between two ticks is kept. A freeze of the
// window shows as a long gap.
#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace tessary::testing {

class AnswerWatch {
 public:
  AnswerWatch() {
    ticker_.setInterval(20);
    QObject::connect(&ticker_, &QTimer::timeout, [this] {
      const qint64 now = clock_.elapsed();
      longest_gap_ = std::max(longest_gap_, now - last_tick_);
      last_tick_ = now;
    });
    clock_.start();
    ticker_.start();
  }

  // Starts measuring afresh from now (what the test itself did before does
  // not count).
  void Restart() {
    last_tick_ = clock_.elapsed();
    longest_gap_ = 0;
  }
  qint64 LongestGapMs() const { return std::max(longest_gap_, clock_.elapsed() - last_tick_); }

 private:
  QElapsedTimer clock_;
  QTimer ticker_;
  qint64 last_tick_ = 0;
  qint64 longest_gap_ = 0;
};

}  // namespace tessary::testing
