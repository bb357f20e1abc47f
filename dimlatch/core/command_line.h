// The command line of Dimlatch: the raw text is cut into lower-case tokens at
// spaces only (a tab or a quotation mark belongs to its token), every token is
// checked before anything runs, and the accepted tokens become actions in the
// order given. The texts shown to the user live here too, so the window and
// the command line show the same help.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace dimlatch {

enum class Action { LockDesktop, ActivateScreensaver, MonitorStandby, MonitorOff };

// The option list holds this many tokens; a longer command line is refused.
inline constexpr int kMaxOptions = 21;

// "Command line options:", an empty line and one tab-indented line per option.
extern const QString kHelpText;

// The raw command-line text: the arguments joined by single spaces.
QString RawCommandLine(const QStringList& arguments);

// Trims spaces, lower-cases and splits at runs of spaces.
QStringList Tokenize(const QString& raw_text);

// The action of one lower-cased token, or nothing when it is not an option.
std::optional<Action> ActionOfToken(const QString& token);

// The message for a token that is not an option.
QString UnknownOptionMessage(const QString& token);

struct ParsedCommandLine {
  std::vector<Action> actions;  // in the order given, repeats kept
  QString error_message;        // empty when every token was accepted
};

// Validates every token before any action is chosen. More than kMaxOptions
// tokens are refused by naming the first token beyond the limit.
ParsedCommandLine ParseCommandLine(const QString& raw_text);

}  // namespace dimlatch
