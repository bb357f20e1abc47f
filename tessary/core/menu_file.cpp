#include "menu_file.h"

#include "error_report.h"
#include "text_file.h"

namespace tessary {

QList<MenuEntry> ParseMenuLines(const QStringList& lines) {
  QList<MenuEntry> entries;
  for (const QString& line : lines) {
    if (line == QLatin1String("-")) {
      entries.append({true, QStringLiteral("-"), {}});
      continue;
    }
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const QStringList parts = line.split(u'|');
    if (parts.size() < 2) throw TessaryError(kErrSubscript);
    entries.append({false, parts.at(0), parts.at(1)});
  }
  return entries;
}

QList<MenuEntry> ReadMenuFile(const QString& path) { return ParseMenuLines(ReadTextLines(path, kConfigFileCap)); }

}  // namespace tessary
