/*
 * Turns the UTF-8 help lines into Qt strings, and joins them into one newline-terminated text for
 * output without a window.
 */
#include "cli/command_line_help.h"

namespace command_line_help {

QStringList Lines() {
  QStringList lines;
  lines.reserve(qsizetype(kLines.size()));
  for (const char* line : kLines) lines.append(QString::fromUtf8(line));
  return lines;
}

QString PlainText() {
  QString text;
  for (const QString& line : Lines()) text += line + u'\n';
  return text;
}

}  // namespace command_line_help
