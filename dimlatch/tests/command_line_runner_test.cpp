/*
 * Feeds raw option strings to RunCommandLine over a platform that records requests and refuses the
 * names a case lists, then compares exit status, request order and error lines. Failed requests
 * are reported through the line callback, an unknown option through the messages object, so the
 * tests also check that the other channel stayed empty. LockActions is the real one, so saver and
 * monitor requests still take their settle wait.
 */
#include "command_line_runner.h"

#include <gtest/gtest.h>

#include "recording_platform.h"

namespace dimlatch {
namespace {

// The calls field lists requests as they were made, refused ones included; errors holds the
// complete lines in order.
struct RunCase {
  const char* raw;
  std::set<std::string> refused;
  std::vector<std::string> calls;
  int status;
  QStringList errors;
};

class RunCommandLineTest : public testing::TestWithParam<RunCase> {};

TEST_P(RunCommandLineTest, RunsInOrderAndReportsWhatNoServiceAccepted) {
  RecordingPlatform platform;
  platform.refused = GetParam().refused;
  LockActions actions(platform);
  RecordingMessages messages;
  QStringList errors;
  const int status = RunCommandLine(QString::fromLatin1(GetParam().raw), actions, messages,
                                    [&](const QString& line) { errors << line; });
  EXPECT_EQ(status, GetParam().status);
  EXPECT_EQ(platform.Names(), GetParam().calls);
  EXPECT_EQ(errors, GetParam().errors);
  EXPECT_TRUE(messages.shown.empty());
}

const QString kNotLocked = QStringLiteral("dimlatch: the session was not locked: nobody answered lock");
const QString kNotOff = QStringLiteral("dimlatch: the monitor was not switched off: nobody answered off");
const QString kNothingAfterLock = QStringLiteral("dimlatch: the options after the failed lock were not run");

// With the lock refused, "-ld -mo" records just "lock" and reports two lines, the second for the
// skipped option. "-ld" alone reports one, since nothing was left to skip.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunCommandLineTest,
    testing::Values(RunCase{"-ld -mo", {}, {"lock", "off"}, 0, {}}, RunCase{"   ", {}, {}, 0, {}},
                    // A lock that failed must not be followed by a dark monitor.
                    RunCase{"-ld -mo", {"lock"}, {"lock"}, 1, {kNotLocked, kNothingAfterLock}},
                    RunCase{"-ld", {"lock"}, {"lock"}, 1, {kNotLocked}},
                    // A monitor that stays on does not stop the lock after it.
                    RunCase{"-mo -ld", {"off"}, {"off", "lock"}, 1, {kNotOff}},
                    RunCase{
                        "-as -ms",
                        {"saver", "standby"},
                        {"saver", "standby"},
                        1,
                        {QStringLiteral("dimlatch: the screen saver was not started: nobody answered saver"),
                         QStringLiteral("dimlatch: the monitor was not put into standby: nobody answered standby")}}));

TEST(RunCommandLineTest, UnknownOptionShowsTheHelpAndRunsNothing) {
  RecordingPlatform platform;
  LockActions actions(platform);
  RecordingMessages messages;
  QStringList errors;
  // -ms is valid and comes first, yet no call is recorded: the whole line is checked before the
  // first request.
  const int status =
      RunCommandLine(QStringLiteral("-ms -XY"), actions, messages, [&](const QString& line) { errors << line; });
  EXPECT_EQ(status, kExitUnknownOption);
  EXPECT_TRUE(platform.calls.empty());
  EXPECT_TRUE(errors.isEmpty());
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].title, QStringLiteral("Help"));
  EXPECT_EQ(messages.shown[0].text, UnknownOptionMessage(QStringLiteral("-xy")));
}

}  // namespace
}  // namespace dimlatch
