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
#pragma once

#include <QString>

#include <cstdio>
#include <string_view>

#include "result_set.h"

class RegexMatcher;
class SearchCriteria;

enum BatchStatus : int {
  kBatchCompleted = 0,
  kBatchInvalidCriteria = 1,
  kBatchOutputFailed = 2,
};

// Runs the search with SearchCriteria::FromSettings() (the registered command line
// applies because it carries -o) and writes to outputPath, truncating it.
int RunBatchSearch(const QString& outputPath);

// The sink of the unattended search: prints each item to the output file.
class BatchWriter : public ResultSink, public ByteWriter {
 public:
  BatchWriter(std::FILE* output, RegexMatcher& contentsMatcher, SearchCriteria& criteria);

  void Add(const ResultItem& item) override;
  void Write(std::string_view bytes) override;
  // False once a write failed.
  bool Ok() const { return ok_; }

 private:
  std::FILE* output_;
  RegexMatcher& contentsMatcher_;
  SearchCriteria& criteria_;
  bool ok_ = true;
};
