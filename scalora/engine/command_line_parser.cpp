/*
 * Walks the argument list with one cursor, index_, which Next, NextValue and StepBack share. Next
 * reads an argument as an option or plain value through Interpret, which leaves the cursor alone,
 * while NextValue hands over the raw text. ParseStartupCommandLine uses Next for the leading
 * switches, then NextValue for the paths.
 */
#include "command_line_parser.h"

#include "files/file_system.h"

#include <algorithm>
#include <utility>

TCommandLineParser::TCommandLineParser(QStringList arguments, QString prefix, QString separator)
    : arguments_(std::move(arguments)), prefix_(std::move(prefix)), separator_(std::move(separator)) {}

TCommandLineParser TCommandLineParser::FromArgv(int argc, const char* const* argv) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments.append(file_system::DecodePath(argv[i]));
  return TCommandLineParser(arguments);
}

TCommandLineParameter TCommandLineParser::Interpret(const QString& argument) const {
  TCommandLineParameter parameter;
  parameter.Raw = argument;
  if (!prefix_.isEmpty() && argument.startsWith(prefix_)) {
    parameter.IsOption = true;
    const QString rest = argument.mid(prefix_.size());
    // The first separator splits, so "--name=a=b" gives the name "name" and the value "a=b". An
    // empty separator must not reach indexOf, which would find it at 0 and leave the name empty.
    const qsizetype separator = separator_.isEmpty() ? -1 : rest.indexOf(separator_);
    parameter.Name = separator < 0 ? rest : rest.left(separator);
    parameter.Value = separator < 0 ? QString() : rest.mid(separator + separator_.size());
  }
  return parameter;
}

bool TCommandLineParser::Next(TCommandLineParameter& parameter) {
  if (index_ >= arguments_.size()) return false;
  parameter = Interpret(arguments_.at(index_++));
  return true;
}

void TCommandLineParser::StepBack(int count) { index_ = std::max<qsizetype>(0, index_ - count); }

int TCommandLineParser::Remaining() const { return static_cast<int>(arguments_.size() - index_); }

bool TCommandLineParser::NextValue(QString& value) {
  if (index_ >= arguments_.size()) return false;
  value = arguments_.at(index_++);
  return true;
}

TStartupCommandLine ParseStartupCommandLine(TCommandLineParser& parser) {
  TStartupCommandLine result;
  TCommandLineParameter parameter;
  while (parser.Next(parameter)) {
    if (parameter.Matches(QStringLiteral("process"))) {
      result.ProcessMode = true;
    } else if (parameter.Matches(QStringLiteral("silent"))) {
      result.SilentMode = true;
    } else {
      // Next has already moved past this argument, so without the step back the first path would
      // be lost.
      parser.StepBack(1);
      break;
    }
  }
  QString path;
  while (parser.NextValue(path)) result.Paths.append(path);
  return result;
}
