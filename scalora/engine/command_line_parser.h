// TCommandLineParser: reads the program's arguments one by one as options
// ("--name" or "--name=value") or plain values, with a cursor the caller can
// step back. Arguments are taken as UTF-8.
//
// ParseStartupCommandLine applies the program's rule on top: the leading
// options "process" and "silent" switch the batch modes; the first argument
// that is neither ends them, and it and everything after it (options
// included) are paths.
#pragma once

#include <QString>
#include <QStringList>

struct TCommandLineParameter {
  QString Raw;
  bool IsOption = false;
  QString Name;
  QString Value;

  // An option whose name equals `name` exactly (case-sensitive); its value
  // does not matter, so "--process=1" is "process".
  bool Matches(const QString& name) const { return IsOption && Name == name; }
};

class TCommandLineParser {
 public:
  // `arguments` without the program name.
  TCommandLineParser(QStringList arguments, QString prefix = QStringLiteral("--"),
                     QString separator = QStringLiteral("="));
  // From main's argv, skipping argv[0]: each argument as UTF-8, with bytes
  // that are not valid UTF-8 kept as files/file_system.h carries them.
  static TCommandLineParser FromArgv(int argc, const char* const* argv);

  // The parameter at the cursor, moving the cursor on; false at the end.
  bool Next(TCommandLineParameter& parameter);
  // Moves the cursor back by `count`, never before the first argument.
  void StepBack(int count = 1);
  int Remaining() const;
  // The raw text at the cursor whatever it looks like; false at the end.
  bool NextValue(QString& value);

  TCommandLineParameter Interpret(const QString& argument) const;

 private:
  QStringList arguments_;
  QString prefix_;
  QString separator_;
  qsizetype index_ = 0;  // 0-based into arguments_
};

struct TStartupCommandLine {
  bool ProcessMode = false;
  bool SilentMode = false;
  QStringList Paths;
};

TStartupCommandLine ParseStartupCommandLine(TCommandLineParser& parser);
