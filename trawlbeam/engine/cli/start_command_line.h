// The command line as the program reads it at start-up, before any
// application object exists, because it decides what runs: with -o one
// search runs into a file and the program ends, with only a core application,
// so it works from a script or a text console; every other start opens the
// window program. The parser's messages are kept until they can be shown: on
// stderr in the unattended mode, as message boxes once the window
// application exists.
//
// Both the program users start and the window program read the command line
// through this class, so the unattended mode exists once, without widgets.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

#include "cli/command_line_info.h"
#include "report/message_sink.h"

class StartCommandLine {
 public:
  // Parses args (without the program name), keeping the messages.
  explicit StartCommandLine(const QStringList& args);
  StartCommandLine(const StartCommandLine&) = delete;
  StartCommandLine& operator=(const StartCommandLine&) = delete;

  // The arguments of main() after the program name, as text.
  static QStringList Arguments(int argc, char* argv[]);

  const CSearchCommandLineInfo& Info() const { return info_; }
  // The parser's messages, in order, not shown yet.
  QList<std::pair<QString, MessageKind>>& Messages() { return messages_; }
  const QList<std::pair<QString, MessageKind>>& Messages() const { return messages_; }

  // -o was given, with or without its value: no window at all.
  bool IsUnattended() const { return info_.destination_given || info_.destination_missing; }

  // The unattended mode, once a core application exists: the parser's
  // messages through messages, then the help text or the search, whose
  // messages go there too. Returns the exit status.
  int RunUnattended(MessageSink& messages);

 private:
  CSearchCommandLineInfo info_;
  QList<std::pair<QString, MessageKind>> messages_;
};
