/*
 * Takes a command line from its text to an exit status. RunCommandLine parses first and, on an
 * error, shows the message and returns before any action runs; otherwise it passes the actions to
 * LockActions one by one and reports each refusal through write_error. An empty command line does
 * nothing and returns 0.
 */
#include "command_line_runner.h"

namespace dimlatch {

QString RefusedRequestMessage(Action action, const QString& reason) {
  QString what;
  switch (action) {
    case Action::LockDesktop: what = QStringLiteral("the session was not locked"); break;
    case Action::ActivateScreensaver: what = QStringLiteral("the screen saver was not started"); break;
    case Action::MonitorStandby: what = QStringLiteral("the monitor was not put into standby"); break;
    case Action::MonitorOff: what = QStringLiteral("the monitor was not switched off"); break;
  }
  return QStringLiteral("dimlatch: ") + what + QStringLiteral(": ") + reason;
}

int RunCommandLine(const QString& raw_text, LockActions& actions, UserMessages& messages,
                   const std::function<void(const QString&)>& write_error) {
  const ParsedCommandLine parsed = ParseCommandLine(raw_text);
  if (!parsed.error_message.isEmpty()) {
    messages.Information(QStringLiteral("Help"), parsed.error_message);
    return kExitUnknownOption;
  }
  int status = 0;
  for (std::size_t i = 0; i < parsed.actions.size(); ++i) {
    const Action action = parsed.actions[i];
    const RequestResult result = actions.Run(action);
    if (result.accepted) continue;
    write_error(RefusedRequestMessage(action, result.reason));
    // A later success does not reset this: with -as refused and -mo accepted the run still returns
    // 1.
    status = kExitRequestRefused;
    // The extra line appears only when options follow the lock, so a last or lone -ld reports just
    // its refusal.
    if (action == Action::LockDesktop && i + 1 < parsed.actions.size()) {
      write_error(QStringLiteral("dimlatch: the options after the failed lock were not run"));
      break;
    }
  }
  return status;
}

}  // namespace dimlatch
