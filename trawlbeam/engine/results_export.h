// Saving found entries as text: one line per item in one of three formats,
// optionally followed by the item's matching lines, for the clipboard or for
// a file. The save-results dialog chooses the settings; everything here works
// without widgets so the dialog only wires controls to ExportSettings.
//
// Lines end with LF. In the comma format a field holding a comma, a double
// quote or a line break is quoted the CSV way (doubled quotes inside), so a
// path or a matching line with a comma stays one field when a spreadsheet
// reads the file back; the text and tab formats write fields as they are.
#pragma once

#include <QString>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "result_item.h"

class RegexMatcher;
class SearchCriteria;

enum ExportFormat : int { kExportText = 0, kExportComma = 1, kExportTab = 2 };

struct ExportFormatInfo {
  const char* name;
  const char* extension;  // the save dialog's default
};
inline constexpr std::array<ExportFormatInfo, 3> kExportFormats = {{
    {"Text", "txt"},
    {"Comma separated", "csv"},
    {"Tab separated", "txt"},
}};

// A search window's export choices, remembered while the window lives.
struct ExportSettings {
  QString path;  // empty: the dialog proposes one
  int format = kExportText;
  bool toClipboard = true;
  bool writeFileLines = true;  // one line per item
  bool writeContents = false;  // the item's matching lines
  bool allFiles = false;       // false: the selected entries only
  bool replaceFile = true;     // false: append
  bool hadSelection = false;   // what the last export saw, to keep or
  bool hadContaining = false;  // reset the two choices above
};

// Adjusts the proposed choices before the dialog opens. A choice the user
// made is kept while the situation it was made in stays the same; when the
// search switched between contents and names, or a selection appeared or
// went away, the choice follows the new situation.
void PrepareExportChoices(ExportSettings& settings, bool hasSelection, bool containing);

// Collects the bytes of an export in memory.
class StringWriter : public ByteWriter {
 public:
  void Write(std::string_view bytes) override { text_.append(bytes); }
  const std::string& Text() const { return text_; }
  std::string TakeText() { return std::move(text_); }

 private:
  std::string text_;
};

// Quotes field for the comma format when it holds a comma, a double quote,
// CR or LF; returns it unchanged otherwise.
std::string CsvField(std::string_view field);

// The line of one item in format ("\n" included).
void WriteItemLine(const ResultItem& item, int format, ByteWriter& out);
// The matching lines of one item in format, after a complete rescan when the
// item's scan stopped early and criteria search contents.
void WriteItemHits(ResultItem& item, int format, RegexMatcher& matcher, SearchCriteria& criteria, ByteWriter& out);

// The whole export of items: for each, its line when writeFileLines, then its
// matching lines when writeContents and criteria search contents.
void WriteExport(const std::vector<ResultItem*>& items, const ExportSettings& settings, RegexMatcher& matcher,
                 SearchCriteria& criteria, ByteWriter& out);

// Writes text to path, replacing the file or appending to it, in blocks of
// kExportBlockBytes. On failure errorText receives the message to show:
// "Unable to open file %s for writing" or "Writing to file failed". Nothing
// is half-written: a replacement is renamed over the old file only once it
// is complete, and a failed append is cut back to the old end of the file.
// (A device or pipe named as the target is written to in place.)
inline constexpr std::size_t kExportBlockBytes = 10'000;
bool WriteExportFile(const QString& path, bool replace, std::string_view text, QString* errorText);

// The export as clipboard text.
QString ClipboardText(const std::string& bytes);
