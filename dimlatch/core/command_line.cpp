/*
 * Turns the raw command-line text into a list of actions, or into one error message and no
 * actions. ParseCommandLine has Tokenize cut the text into lower-case words, then looks each one
 * up with ActionOfToken, which compares exactly and so relies on that lowering. The first word
 * that fails ends the parse, and UnknownOptionMessage puts it in front of the help text.
 */
#include "command_line.h"

namespace dimlatch {

const QString kHelpText = QStringLiteral(
    "Command line options:\n"
    "\n"
    "\t-ld -lockdesktop\n"
    "\t-as -activatescreensaver\n"
    "\t-ms -monitorstandby\n"
    "\t-mo -monitoroff");

namespace {

// Only the space character separates and is trimmed; QString::trimmed would
// also eat tabs, which belong to the token.
QString TrimSpaces(const QString& text) {
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && text.at(first) == QLatin1Char(' ')) ++first;
  while (last > first && text.at(last - 1) == QLatin1Char(' ')) --last;
  return text.mid(first, last - first);
}

}  // namespace

QString RawCommandLine(const QStringList& arguments) { return arguments.join(QLatin1Char(' ')); }

QStringList Tokenize(const QString& raw_text) {
  QStringList tokens;
  QString remaining = TrimSpaces(raw_text).toLower();
  // Tracing " -LD   -mo ": the text becomes "-ld   -mo", the first pass takes "-ld", and trimming
  // the rest drops the other two spaces of the run, so no empty token appears. Text of spaces
  // alone gives an empty list.
  while (!remaining.isEmpty()) {
    const qsizetype space = remaining.indexOf(QLatin1Char(' '));
    if (space < 0) {
      tokens.append(remaining);
      remaining.clear();
    } else {
      tokens.append(remaining.left(space));
      remaining = TrimSpaces(remaining.mid(space + 1));
    }
  }
  return tokens;
}

std::optional<Action> ActionOfToken(const QString& token) {
  struct Option {
    const char* short_name;
    const char* long_name;
    Action action;
  };
  static constexpr Option kOptions[] = {
      {"-ld", "-lockdesktop", Action::LockDesktop},
      {"-as", "-activatescreensaver", Action::ActivateScreensaver},
      {"-mo", "-monitoroff", Action::MonitorOff},
      {"-ms", "-monitorstandby", Action::MonitorStandby},
  };
  for (const Option& option : kOptions) {
    if (token == QLatin1String(option.short_name) || token == QLatin1String(option.long_name)) {
      return option.action;
    }
  }
  return std::nullopt;
}

QString UnknownOptionMessage(const QString& token) {
  return QStringLiteral("Option \"") + token + QStringLiteral("\" not recognised.\n\n") + kHelpText;
}

ParsedCommandLine ParseCommandLine(const QString& raw_text) {
  ParsedCommandLine parsed;
  const QStringList tokens = Tokenize(raw_text);
  for (qsizetype i = 0; i < tokens.size(); ++i) {
    const std::optional<Action> action = ActionOfToken(tokens.at(i));
    // Index 20 is the last one allowed, so a 22nd token is refused even when it is a known option.
    // Clearing the list keeps the actions accepted before it from running.
    if (!action || i >= kMaxOptions) {
      parsed.actions.clear();
      parsed.error_message = UnknownOptionMessage(tokens.at(i));
      return parsed;
    }
    parsed.actions.push_back(*action);
  }
  return parsed;
}

}  // namespace dimlatch
