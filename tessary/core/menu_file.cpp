/*
 * Turns menu text lines into entries, stopping at the first line without a bar; ThrowIfBadLine
 * raises that error only when called.
 */
#include "menu_file.h"

#include "error_report.h"
#include "text_file.h"

namespace tessary {

void MenuFile::ThrowIfBadLine() const {
  if (bad_line) throw TessaryError(kErrSubscript);
}

MenuFile ParseMenuLines(const QStringList& lines) {
  MenuFile file;
  for (const QString& line : lines) {
    if (line == QLatin1String("-")) {
      file.entries.append({true, QStringLiteral("-"), {}});
      continue;
    }
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const qsizetype bar = line.indexOf(u'|');
    if (bar < 0) {
      file.bad_line = true;
      break;
    }
    const qsizetype second = line.indexOf(u'|', bar + 1);
    // "A|B|C" has bars at 1 and 3, so the value is 1 character, "B"; with no second bar, -1 takes
    // the rest.
    file.entries.append({false, line.left(bar), line.mid(bar + 1, second < 0 ? -1 : second - bar - 1)});
  }
  return file;
}

MenuFile ReadMenuFile(const QString& path) { return ParseMenuLines(ReadTextLines(path, kConfigFileCap)); }

}  // namespace tessary
