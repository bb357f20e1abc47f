#include "batch_search.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>

#include <memory>
#include <vector>

#include "regex_matcher.h"
#include "result_item.h"
#include "search_criteria.h"
#include "search_engine.h"

namespace {

constexpr std::string_view kTab = "\t";

// Large writes: a search over a big tree prints many short lines.
constexpr std::size_t kOutputBufferBytes = 1 << 20;

struct FileCloser {
  void operator()(std::FILE* file) const {
    if (file) std::fclose(file);
  }
};

// A path as the first field of a record. A TAB, LF or CR in it would split
// the record, so such a path is written with them escaped as \t, \n and \r
// and its backslashes doubled, which keeps the escapes readable back. Every
// other path is written exactly as it is.
std::string RecordField(std::string path) {
  if (path.find_first_of("\t\n\r") == std::string::npos) return path;
  std::string field;
  field.reserve(path.size() + 8);
  for (const char c : path) {
    switch (c) {
      case '\t': field += "\\t"; break;
      case '\n': field += "\\n"; break;
      case '\r': field += "\\r"; break;
      case '\\': field += "\\\\"; break;
      default: field.push_back(c);
    }
  }
  return field;
}

void SayOnStderr(const QString& text) { std::fprintf(stderr, "%s\n", text.toUtf8().constData()); }

}  // namespace

BatchWriter::BatchWriter(std::FILE* output, RegexMatcher& contentsMatcher, SearchCriteria& criteria)
    : output_(output), contentsMatcher_(contentsMatcher), criteria_(criteria) {}

void BatchWriter::Add(const ResultItem& item) {
  std::string line = RecordField(item.FullPath());
  line.append(kTab);
  line.append(item.SizeText().toStdString());
  line.append(kTab);
  line.append(item.DateText().toStdString());
  line.push_back('\n');
  Write(line);
  if (!criteria_.containingEnabled) return;
  if (item.FullyScanned()) {
    item.WriteRecordedHitLines(*this, kTab);
  } else {
    // The engine keeps its item; the rescan for the remaining hit lines works
    // on a copy.
    item.Clone()->WriteHitLines(contentsMatcher_, criteria_, *this, kTab);
  }
}

void BatchWriter::Write(std::string_view bytes) {
  if (!ok_ || bytes.empty()) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), output_) != bytes.size()) ok_ = false;
}

int RunBatchSearch(const QString& outputPath) {
  SearchCriteria criteria = SearchCriteria::FromSettings();
  criteria.OnePhaseSearch = true;

  // The buffer is declared first so that it outlives the stream using it.
  std::vector<char> buffer(kOutputBufferBytes);
  std::unique_ptr<std::FILE, FileCloser> output(std::fopen(QFile::encodeName(outputPath).constData(), "wb"));
  if (!output) {
    SayOnStderr(QStringLiteral("Unable to open file %1 for writing").arg(outputPath));
    return kBatchOutputFailed;
  }
  std::setvbuf(output.get(), buffer.data(), _IOFBF, buffer.size());

  RegexMatcher contentsMatcher;
  BatchWriter writer(output.get(), contentsMatcher, criteria);
  int status = kBatchCompleted;

  QString errorText;
  if (!criteria.PrepareForSearch(errorText)) {
    writer.Write(errorText.toUtf8().toStdString());
    writer.Write("\n");
    status = kBatchInvalidCriteria;
  } else if (!contentsMatcher.SetExpression(criteria.containingText, criteria.MatchContentsCase,
                                            criteria.containingEnabled)) {
    status = kBatchInvalidCriteria;
  } else {
    criteria.resultSink = &writer;
    SearchEngine engine;
    engine.SetScanWholeFiles(true);
    struct stat info {};
    if (::fstat(::fileno(output.get()), &info) == 0 && S_ISREG(info.st_mode)) {
      engine.SetSkippedFile(info.st_dev, info.st_ino,
                            QFile::encodeName(QFileInfo(outputPath).fileName()).toStdString());
    }
    engine.SetCriteria(&criteria);
    engine.Run();
  }

  const bool flushed = std::fflush(output.get()) == 0 && !std::ferror(output.get());
  const bool closed = std::fclose(output.release()) == 0;
  if (!writer.Ok() || !flushed || !closed) {
    SayOnStderr(QStringLiteral("Writing to file failed"));
    return kBatchOutputFailed;
  }
  return status;
}
