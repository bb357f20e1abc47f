// The unattended search behind the -o flag: the criteria come from the
// stored options and the command line, the search runs on the calling thread
// without any window, and every accepted entry is written to the output file
// the moment the engine accepts it (a tab-separated line, then its matching
// lines and a blank line when it has any).
//
// Scripts need to know how it went, so the run ends with a status: 0 after a
// completed search, 1 when the criteria were refused (the reason is written
// into the output file, where the caller looks for results), 2 when there
// is no output: -o came without a file name, or the file could not be
// created or written (said on stderr, since there is no file to say it in).
// A file whose writing failed is removed, so that no script reads a part
// of the results as all of them; the search stops at the first failed write.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "scan/content_scanner.h"
#include "results/result_item.h"
#include "results/result_set.h"

class RegexMatcher;
class CSearchCommandLineInfo;
class MessageSink;
class SearchCriteria;
class SearchRun;

enum BatchStatus : int {
  kBatchCompleted = 0,
  kBatchInvalidCriteria = 1,
  kBatchOutputFailed = 2,
};

// Runs the search with the criteria of a new search under commandLine
// (whose values apply because it carries -o) and writes to outputPath,
// truncating it. The search's messages go to messages.
int RunBatchSearch(const QString& outputPath, const CSearchCommandLineInfo& commandLine, MessageSink& messages);

// The sink of the unattended search: prints each item to the output file.
// Output goes through one large buffer of its own, hit lines formatted
// straight into it.
class BatchWriter : public ResultSink, public ByteWriter, public HitStreamingSink {
 public:
  // What a file's scan may keep of its hits before the rest is left to the
  // writer: small enough that the files the engine has in flight hold little.
  static constexpr std::size_t kHitBytesToKeep = 256 * 1024;

  // run is the search's: a failed write asks it to stop.
  BatchWriter(std::FILE* output, RegexMatcher& contentsMatcher, const SearchCriteria& criteria, SearchRun& run);

  // Writes the item's record, then, in a contents search, its hit lines.
  // The engine hands over files scanned as far as their kept hits allow
  // (HitStreamingSink); the rest of such a file is scanned here, going on
  // where the first scan stopped, and each hit line written the moment it is
  // found, so that no file's hits are ever all held.
  void Add(const ResultItem& item) override;
  void Write(std::string_view bytes) override;
  std::size_t HitBytesToKeep() const override { return kHitBytesToKeep; }
  void ScanStopped(const ResultItem& item, ScanResumePoint&& point) override;
  // Writes out what is buffered; false once a write failed.
  bool Flush();
  // False once a write failed.
  bool Ok() const { return ok_; }

 private:
  void WriteHit(std::int64_t lineNumber, std::string_view text);
  // A write failed: no more output, and the search is asked to stop.
  void Failed();
  void WriteBuffered(std::string_view bytes);
  // Scans the rest of the file (all of it when from is null), writing each
  // hit line as it comes; true when it wrote any.
  bool StreamHitLines(const ResultItem& item, const ScanResumePoint* from);

  std::FILE* output_;
  RegexMatcher& contentsMatcher_;
  const SearchCriteria& criteria_;
  SearchRun& run_;
  bool ok_ = true;
  // Left uninitialised: a search that writes little touches little of it.
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
  std::vector<char> workBuffer_;
  std::vector<char> readBuffer_;
  // Where the scans of files not yet written stopped, by item; filled on
  // the scanning threads.
  std::mutex stoppedLock_;
  std::unordered_map<const ResultItem*, std::pair<std::string, ScanResumePoint>> stopped_;
};
