#include "results_export.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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

namespace {

// Whether path can be replaced by renaming a new file over it: it does not
// exist yet, or it is (or links to) a regular file. A device or a pipe the
// user names is written to in place.
bool ReplaceableByRename(const QString& path) {
  const QFileInfo info(path);
  return !info.exists() || info.isFile();
}

bool WriteBlocks(QFileDevice& file, std::string_view text) {
  for (std::size_t at = 0; at < text.size(); at += kExportBlockBytes) {
    const std::size_t block = std::min(kExportBlockBytes, text.size() - at);
    if (file.write(text.data() + at, qint64(block)) != qint64(block)) return false;
  }
  return true;
}

}  // namespace

bool WriteExportFile(const QString& path, bool replace, std::string_view text, QString* errorText) {
  const auto openFailed = [&] {
    if (errorText) *errorText = QStringLiteral("Unable to open file %1 for writing").arg(path);
    return false;
  };
  const auto writeFailed = [errorText] {
    if (errorText) *errorText = QStringLiteral("Writing to file failed");
    return false;
  };
  if (path.isEmpty()) return openFailed();

  if (replace && ReplaceableByRename(path)) {
    // The new text goes into a temporary file beside the old one, which is
    // renamed over it only once complete: a full disk or any other failure
    // leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return openFailed();
    if (!WriteBlocks(file, text)) {
      file.cancelWriting();
      return writeFailed();
    }
    return file.commit() || writeFailed();
  }

  // Unbuffered: a failed write fails at once, with nothing left in a buffer
  // that would be written after the file was cut back.
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered | (replace ? QIODevice::Truncate : QIODevice::Append)))
    return openFailed();
  // Appending writes in place; when it fails, what it added is taken back,
  // so that the file ends as it was and not with half an export.
  const qint64 before = replace ? 0 : file.size();
  if (!WriteBlocks(file, text) || !file.flush()) {
    if (!replace && QFileInfo(path).isFile()) file.resize(before);
    return writeFailed();
  }
  file.close();
  if (file.error() != QFileDevice::NoError) return writeFailed();
  return true;
}

QString ClipboardText(const std::string& bytes) { return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())); }
