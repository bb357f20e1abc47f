/*
 * Runs lists of actions through LockActions on a RecordingPlatform and checks the order and the
 * timing of the requests that arrive. The waits are real and measured on the steady clock, so each
 * display request in a case adds at least kSettleMilliseconds to the run.
 */
#include "lock_actions.h"

#include <gtest/gtest.h>

#include "recording_platform.h"

namespace dimlatch {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

struct SequenceCase {
  std::vector<Action> actions;
  std::vector<std::string> calls;
};

class SequenceTest : public testing::TestWithParam<SequenceCase> {};

// Every request that talks to the display comes at least half a second after
// the previous one (or the start); the lock comes at once.
TEST_P(SequenceTest, RunsInOrderWithTheWaitBeforeEachDisplayRequest) {
  RecordingPlatform platform;
  LockActions actions(platform);
  const Clock::time_point start = Clock::now();
  actions.RunAll(GetParam().actions);

  // A fatal check: the timing loop says something useful only when the expected requests were
  // recorded.
  ASSERT_EQ(platform.Names(), GetParam().calls);
  Clock::time_point previous = start;
  for (const RecordingPlatform::Call& call : platform.calls) {
    if (call.what == "lock") {
      EXPECT_LT(call.when - previous, milliseconds(kSettleMilliseconds)) << "no wait before a lock";
    } else {
      EXPECT_GE(call.when - previous, milliseconds(kSettleMilliseconds)) << "wait before " << call.what;
    }
    // Each gap is measured from the request just before, so in "off", "lock", "saver" the saver
    // needs a full wait after the lock, not after "off".
    previous = call.when;
  }
}

using A = Action;
INSTANTIATE_TEST_SUITE_P(
    Cases, SequenceTest,
    testing::Values(SequenceCase{{A::LockDesktop}, {"lock"}}, SequenceCase{{A::MonitorStandby}, {"standby"}},
                    SequenceCase{{A::LockDesktop, A::MonitorOff}, {"lock", "off"}},
                    SequenceCase{{A::ActivateScreensaver, A::ActivateScreensaver}, {"saver", "saver"}},
                    SequenceCase{{A::MonitorOff, A::LockDesktop, A::ActivateScreensaver}, {"off", "lock", "saver"}}));

}  // namespace
}  // namespace dimlatch
