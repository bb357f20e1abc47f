// The command-line record of the program: what the user asked for when
// starting it (a criteria file to open, initial criteria values, option
// switches, a destination file for an unattended search, the help dialog).
//
// The parser is fed one parameter at a time, the way the start-up code walks
// argv, and keeps a little state between calls because a value-taking flag
// ("-d", "-f", "-c", "-o") takes the next plain parameter as its value. Errors
// never stop parsing: each one is shown through the message sink the parse
// is given and the faulty parameter is ignored.
//
// Every value comes with a "given" field so the criteria take only what was
// actually written on the command line and keep their own values otherwise.
#pragma once

#include <QString>
#include <QStringList>

class MessageSink;

class CSearchCommandLineInfo {
 public:
  // What the start-up code does with the command line besides the flags.
  enum class ShellCommand {
    FileNew,   // open an empty search window
    FileOpen,  // open `file_to_open` as a criteria file
  };

  // Parses a whole command line, `args` without the program name. Each
  // argument is classified by IsFlagArgument and handed to ParseParam.
  void Parse(const QStringList& args, MessageSink& messages);

  // Takes one parameter. `param` is the flag's name without its leading "-"
  // or "/" when `is_flag` is set, the whole text otherwise.
  void ParseParam(const QString& param, bool is_flag, bool is_last, MessageSink& messages);

  // Whether `arg` is a flag. "-" always starts one. Because "/" also starts
  // every absolute path here, an argument starting with "/" is a flag only
  // when the rest is a known flag name, optionally followed by "y" or "n"
  // ("/d", "/fmn", "/?"); "/home/x.srf" stays a plain parameter.
  static bool IsFlagArgument(const QString& arg);

  // --- Filled by the parser; read by the start-up code and the criteria. ---
  ShellCommand shell_command = ShellCommand::FileNew;
  QString file_to_open;  // first parameter, when it is not a flag

  QString look_in;  // -d
  bool look_in_given = false;
  QString file_name;  // -f
  bool file_name_given = false;
  QString containing;  // -c
  bool containing_given = false;
  QString destination;  // -o
  bool destination_given = false;
  // -o (or -oy) was written but no value followed it: the user asked for an
  // unattended search without saying where its results go.
  bool destination_missing = false;

  bool subfolders = false;  // -s
  bool subfolders_given = false;
  bool match_filename_case = false;  // -fm
  bool match_filename_case_given = false;
  bool match_contents_case = false;  // -cm
  bool match_contents_case_given = false;
  bool auto_convert_to_dos = false;  // -fd
  bool auto_convert_to_dos_given = false;
  bool treat_contents_as_regexp = false;  // -cr
  bool treat_contents_as_regexp_given = false;
  bool exclude_filename = false;  // -fx
  bool exclude_filename_given = false;

  bool always_apply = false;     // -pa
  bool override_loaded = false;  // -po
  bool help = false;             // -h or -?

 private:
  // Tries the flags in their fixed order; false when none matches.
  bool MatchFlag(const QString& name);
  // Reports the flag still waiting for its value and drops the wait.
  void DropPendingValue(const QString& flag, MessageSink& messages);

  // Parser state.
  QString current_flag_;
  QString* pending_value_ = nullptr;
  bool* pending_given_ = nullptr;
  QString pending_flag_;  // name of the flag whose value is awaited
  int param_count_ = 0;
  bool recognised_ = false;
};
