/*
 * Formats found entries as export bytes and saves finished text to a file. WriteExport walks the
 * items in the order given and hands each to WriteItemLine and WriteItemHits, which pick the
 * format and write to the caller's ByteWriter. WriteExportFile is a separate step that takes the
 * whole text at once.
 */
#include "results_export.h"

#include <QFile>

#include "search_criteria.h"

namespace {

constexpr std::string_view kExportFieldSeparator = "\t";

bool NeedsQuotes(std::string_view field) { return field.find_first_of(",\"\r\n") != std::string_view::npos; }

}  // namespace

// The had fields hold the situation of the previous call and are updated last, after the
// comparisons. With the defaults and no selection nothing has changed, yet allFiles still becomes
// true, because there is nothing selected to export.
void PrepareExportChoices(ExportSettings& settings, bool hasSelection, bool containing) {
  if (containing == settings.hadContaining) {
    if (!containing) settings.writeContents = false;
  } else {
    settings.writeContents = containing;
  }
  if (hasSelection == settings.hadSelection) {
    if (!hasSelection) settings.allFiles = true;
  } else {
    settings.allFiles = !hasSelection;
  }
  settings.hadSelection = hasSelection;
  settings.hadContaining = containing;
}

std::string CsvField(std::string_view field) {
  if (!NeedsQuotes(field)) return std::string(field);
  std::string quoted;
  // Room for the two outer quotes; doubled inner quotes may still make the string grow.
  quoted.reserve(field.size() + 2);
  quoted.push_back('"');
  for (char c : field) {
    if (c == '"') quoted.push_back('"');
    quoted.push_back(c);
  }
  quoted.push_back('"');
  return quoted;
}

void WriteItemLine(const ResultItem& item, int format, ByteWriter& out) {
  switch (format) {
    case kExportText:
      out.Write(item.DescribeItem());
      out.Write("\n");
      return;
    case kExportComma: {
      std::string line = CsvField(item.FullPath());
      line.push_back(',');
      line.append(CsvField(item.SizeText().toStdString()));
      line.push_back(',');
      line.append(CsvField(item.DateText().toStdString()));
      line.push_back('\n');
      out.Write(line);
      return;
    }
    // The tab format, and also any format number not listed above.
    default: item.WriteResultLine(out, kExportFieldSeparator); return;
  }
}

void WriteItemHits(ResultItem& item, int format, RegexMatcher& matcher, SearchCriteria& criteria, ByteWriter& out) {
  if (format != kExportComma) {
    item.WriteHitLines(matcher, criteria, out, kExportFieldSeparator);
    return;
  }
  // Has to run before Hits() is read, or a scan that stopped early would export only part of the
  // matching lines.
  item.CompleteScan(matcher, criteria);
  std::string line;
  for (const HitLineRef hit : item.Hits()) {
    line.assign(std::to_string(hit.lineNumber));
    line.push_back(',');
    line.append(CsvField(hit.text));
    line.push_back('\n');
    out.Write(line);
  }
  // A blank line closes the item's block; an item without hits writes nothing.
  if (!item.Hits().empty()) out.Write("\n");
}

void WriteExport(const std::vector<ResultItem*>& items, const ExportSettings& settings, RegexMatcher& matcher,
                 SearchCriteria& criteria, ByteWriter& out) {
  const bool contents = settings.writeContents && criteria.containingEnabled;
  for (ResultItem* item : items) {
    if (settings.writeFileLines) WriteItemLine(*item, settings.format, out);
    if (contents) WriteItemHits(*item, settings.format, matcher, criteria, out);
  }
}

bool WriteExportFile(const QString& path, bool replace, std::string_view text, QString* errorText) {
  QFile file(path);
  const QIODevice::OpenMode mode = QIODevice::WriteOnly | (replace ? QIODevice::Truncate : QIODevice::Append);
  if (path.isEmpty() || !file.open(mode)) {
    if (errorText) *errorText = QStringLiteral("Unable to open file %1 for writing").arg(path);
    return false;
  }
  const auto failed = [errorText] {
    if (errorText) *errorText = QStringLiteral("Writing to file failed");
    return false;
  };
  // A block written short counts as a failure. 25,000 bytes go out as 10,000, 10,000 and 5,000; an
  // empty text skips the loop, but the file has still been opened.
  for (std::size_t at = 0; at < text.size(); at += kExportBlockBytes) {
    const std::size_t block = std::min(kExportBlockBytes, text.size() - at);
    if (file.write(text.data() + at, qint64(block)) != qint64(block)) return failed();
  }
  // QFile buffers writes, so an error such as a full disk may only show when flushing or closing;
  // hence the two checks.
  if (!file.flush()) return failed();
  file.close();
  if (file.error() != QFileDevice::NoError) return failed();
  return true;
}

QString ClipboardText(const std::string& bytes) { return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())); }
