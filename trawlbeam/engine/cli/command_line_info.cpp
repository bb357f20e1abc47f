/*
 * Turns program arguments into the fields of a command-line record. Parse classifies each argument
 * and feeds it to ParseParam, which sends flags to MatchFlag and plain text to the first-parameter
 * slot or to the field awaiting a value. That wait lives in two pointers into the record itself,
 * set by MatchFlag and cleared when a value arrives, when another flag comes first or when the
 * arguments end. Problems go to the message sink and parsing continues.
 */
#include "cli/command_line_info.h"

#include <array>

#include "report/message_sink.h"

namespace {

enum class Suffix { None, Yes, No };

// Whether `param` is `name`, optionally followed by one "y" or "n"; the
// suffix found goes to `suffix`. Names are compared case-sensitively.
bool MatchesName(const QString& param, const QString& name, Suffix* suffix) {
  if (param == name) {
    *suffix = Suffix::None;
    return true;
  }
  // The exact length check keeps short names from swallowing longer ones: "fm" is one longer than
  // "f" but ends in neither "y" nor "n", so it falls through to the switch "fm".
  if (param.size() != name.size() + 1 || !param.startsWith(name)) return false;
  const QChar last = param.back();
  if (last == u'y') {
    *suffix = Suffix::Yes;
    return true;
  }
  if (last == u'n') {
    *suffix = Suffix::No;
    return true;
  }
  return false;
}

void ShowMissingValue(const QString& flag, MessageSink& messages) {
  messages.Show(QStringLiteral("Expecting a value for command line flag '-%1' but none provided").arg(flag),
                MessageKind::Warning);
}

}  // namespace

bool CSearchCommandLineInfo::IsFlagArgument(const QString& arg) {
  if (arg.startsWith(u'-')) return true;
  if (!arg.startsWith(u'/')) return false;
  // A fresh record has taken no switch yet, so it knows every flag name.
  CSearchCommandLineInfo scratch;
  // The trial match writes its results into the scratch record, so classifying an argument leaves
  // the record being parsed untouched.
  return scratch.MatchFlag(arg.mid(1));
}

void CSearchCommandLineInfo::Parse(const QStringList& args, MessageSink& messages) {
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    const bool is_flag = IsFlagArgument(arg);
    ParseParam(is_flag ? arg.mid(1) : arg, is_flag, i + 1 == args.size(), messages);
  }
}

void CSearchCommandLineInfo::ParseParam(const QString& param, bool is_flag, bool is_last, MessageSink& messages) {
  ++param_count_;
  if (is_flag) {
    current_flag_ = param;
    // A flag ends the wait of the one before it, and this must happen before MatchFlag can
    // overwrite the pending pointers: "-d -s" reports "d" and then sets subfolders.
    if (pending_value_ != nullptr) DropPendingValue(pending_flag_, messages);
    recognised_ = MatchFlag(param);
    if (!recognised_) {
      messages.Show(QStringLiteral("Command line flag '-%1' is not valid").arg(param), MessageKind::Warning);
    }
  } else if (param_count_ == 1) {
    file_to_open = param;
    shell_command = ShellCommand::FileOpen;
  } else if (pending_value_ != nullptr) {
    *pending_value_ = param;
    *pending_given_ = true;
    // A later complete -o makes up for an earlier one without a value, as in "-o -s -o out".
    if (pending_value_ == &destination) destination_missing = false;
    pending_value_ = nullptr;
    pending_given_ = nullptr;
  } else {
    messages.Show(QStringLiteral("Unexpected command line parameter: %1").arg(param), MessageKind::Warning);
  }

  // A wait still open here was started by this very parameter, since a plain one would have filled
  // it and a flag would have dropped any older one.
  if (is_last && pending_value_ != nullptr) DropPendingValue(current_flag_, messages);
}

void CSearchCommandLineInfo::DropPendingValue(const QString& flag, MessageSink& messages) {
  ShowMissingValue(flag, messages);
  if (pending_value_ == &destination) destination_missing = true;
  pending_value_ = nullptr;
  pending_given_ = nullptr;
}

bool CSearchCommandLineInfo::MatchFlag(const QString& name) {
  // The order matters: it is the order in which prefixes are tried, and the
  // first match wins.
  struct ValueFlag {
    const char* name;
    QString* value;
    bool* given;
  };
  struct SwitchFlag {
    const char* name;
    bool* option;
    bool* given;  // null: the flag may be repeated
  };

  Suffix suffix = Suffix::None;
  const auto take_value = [&](const ValueFlag& flag) {
    // With the "n" suffix the flag is accepted but awaits nothing, so in "-dn x" the "x" is not
    // taken as its value.
    if (suffix != Suffix::No) {
      pending_value_ = flag.value;
      pending_given_ = flag.given;
      pending_flag_ = QString::fromLatin1(flag.name);
    }
    return true;
  };
  const auto take_switch = [&](const SwitchFlag& flag) {
    *flag.option = suffix != Suffix::No;
    if (flag.given != nullptr) *flag.given = true;
    return true;
  };

  const std::array<ValueFlag, 3> leading_values = {{
      {"d", &look_in, &look_in_given},
      {"f", &file_name, &file_name_given},
      {"c", &containing, &containing_given},
  }};
  for (const ValueFlag& flag : leading_values) {
    if (MatchesName(name, QString::fromLatin1(flag.name), &suffix)) return take_value(flag);
  }

  const std::array<SwitchFlag, 8> switches = {{
      {"cm", &match_contents_case, &match_contents_case_given},
      {"fm", &match_filename_case, &match_filename_case_given},
      {"s", &subfolders, &subfolders_given},
      {"fd", &auto_convert_to_dos, &auto_convert_to_dos_given},
      {"cr", &treat_contents_as_regexp, &treat_contents_as_regexp_given},
      {"fx", &exclude_filename, &exclude_filename_given},
      {"pa", &always_apply, nullptr},
      {"po", &override_loaded, nullptr},
  }};
  for (const SwitchFlag& flag : switches) {
    // A switch with a "given" field is taken once; a repeat is not valid.
    if (flag.given != nullptr && *flag.given) continue;
    if (MatchesName(name, QString::fromLatin1(flag.name), &suffix)) return take_switch(flag);
  }

  if (MatchesName(name, QStringLiteral("o"), &suffix)) return take_value({"o", &destination, &destination_given});

  for (const char* help_name : {"h", "?"}) {
    if (MatchesName(name, QString::fromLatin1(help_name), &suffix)) return take_switch({help_name, &help, nullptr});
  }
  return false;
}
