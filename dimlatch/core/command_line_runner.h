// The whole command-line run, free of widgets: every token is checked first,
// then the actions run in order. The exit status tells a script what
// happened:
//   0  every request was accepted by some desktop service (or there was none);
//   1  a request was accepted by no service; the reason is written to the
//      error stream. After a lock that failed nothing further runs, so the
//      monitor never goes dark over a session that is still open;
//   2  an option was not recognised; nothing ran.
#pragma once

#include <QString>
#include <functional>

#include "lock_actions.h"
#include "user_messages.h"

namespace dimlatch {

inline constexpr int kExitRequestRefused = 1;
inline constexpr int kExitUnknownOption = 2;

// One line for the error stream: what was not done and why.
QString RefusedRequestMessage(Action action, const QString& reason);

int RunCommandLine(const QString& raw_text, LockActions& actions, UserMessages& messages,
                   const std::function<void(const QString&)>& write_error);

}  // namespace dimlatch
