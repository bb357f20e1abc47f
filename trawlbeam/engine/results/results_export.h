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
#include <atomic>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "regex/regex_matcher.h"
#include "results/result_item.h"
#include "criteria/search_criteria.h"
#include "report/search_run.h"

class QFileDevice;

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
void WriteItemHits(ResultItem& item, int format, RegexMatcher& matcher, const SearchCriteria& criteria,
                   ByteWriter& out);

// The whole export of items: for each, its line when writeFileLines, then its
// matching lines when writeContents and criteria search contents.
void WriteExport(std::span<ResultItem* const> items, const ExportSettings& settings, RegexMatcher& matcher,
                 const SearchCriteria& criteria, ByteWriter& out);

// Writes an export into a file as it is made, in blocks of
// kExportBlockBytes, replacing the file or appending to it. Nothing is
// half-written: a replacement is renamed over the old file only once it is
// committed, and an append that fails or is abandoned is cut back to the
// old end of the file. (A device or pipe named as the target is written to
// in place.) The messages to show are "Unable to open file %s for writing"
// and "Writing to file failed".
inline constexpr std::size_t kExportBlockBytes = 10'000;
class ExportFileWriter : public ByteWriter {
 public:
  ExportFileWriter();
  ~ExportFileWriter() override;  // abandons what was not committed
  ExportFileWriter(const ExportFileWriter&) = delete;
  ExportFileWriter& operator=(const ExportFileWriter&) = delete;

  bool Open(const QString& path, bool replace, QString* errorText);
  void Write(std::string_view bytes) override;
  // Writes what is left and puts the file in place; false with the message
  // when any write failed.
  bool Commit(QString* errorText);
  // Leaves the old file as it was.
  void Abandon();

 private:
  bool WriteBlock(std::string_view block);

  QString path_;
  bool replace_ = true;
  std::unique_ptr<QFileDevice> file_;
  qint64 oldSize_ = 0;
  std::string pending_;
  bool failed_ = false;
};

// The whole of text through an ExportFileWriter.
bool WriteExportFile(const QString& path, bool replace, std::string_view text, QString* errorText);

// One export on a thread of its own, so that a million results neither
// freeze the window nor go without progress. The job reads the items and
// never changes them: a file whose scan stopped early is rescanned on a copy,
// with a matcher and criteria of the job's own. Whoever starts it keeps the
// items alive and unchanged until the job has finished. A file export is
// written as it is made (see ExportFileWriter); a clipboard export is
// collected and taken as text at the end.
class ExportJob {
 public:
  // finished is called on the job's thread once it has ended.
  ExportJob(std::vector<ResultItem*> items, const ExportSettings& settings, const RegexMatcher& matcher,
            const SearchCriteria& criteria, std::function<void()> finished);
  ~ExportJob();  // cancels and waits
  ExportJob(const ExportJob&) = delete;
  ExportJob& operator=(const ExportJob&) = delete;

  void Cancel();
  bool Finished() const { return finished_.load(); }
  std::size_t ItemCount() const { return items_.size(); }
  std::size_t ItemsDone() const { return done_.load(); }
  // Once finished: whether the user cancelled (nothing was saved), the
  // error to show (empty when it succeeded), the clipboard text.
  bool Cancelled() const { return cancelled_.load(); }
  const QString& ErrorText() const { return errorText_; }
  QString TakeClipboardText() { return std::move(clipboard_); }

 private:
  void Run();

  std::vector<ResultItem*> items_;
  ExportSettings settings_;
  RegexMatcher matcher_;
  SearchCriteria criteria_;
  // The rescans' stop request.
  SearchRun run_;
  std::function<void()> whenFinished_;
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> finished_{false};
  std::atomic<std::size_t> done_{0};
  QString errorText_;
  QString clipboard_;
  std::thread thread_;
};

// The export as clipboard text.
QString ClipboardText(const std::string& bytes);
