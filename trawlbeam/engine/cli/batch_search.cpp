#include "cli/batch_search.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include <charconv>
#include <cstring>
#include <memory>
#include <vector>

#include "scan/content_scanner.h"
#include "walk/folder_reader.h"
#include "regex/regex_matcher.h"
#include "results/result_item.h"
#include "criteria/criteria_settings.h"
#include "criteria/name_preparation.h"
#include "criteria/search_criteria.h"
#include "report/search_run.h"
#include "search/search_engine.h"

namespace {

constexpr std::string_view kOutputFieldSeparator = "\t";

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

BatchWriter::BatchWriter(std::FILE* output, RegexMatcher& contentsMatcher, const SearchCriteria& criteria,
                         SearchRun& run)
    : output_(output),
      contentsMatcher_(contentsMatcher),
      criteria_(criteria),
      run_(run),
      buffer_(new char[kOutputBufferBytes]),
      capacity_(kOutputBufferBytes) {}

void BatchWriter::Add(const ResultItem& item) {
  std::string line = RecordField(item.FullPath());
  line.append(kOutputFieldSeparator);
  line.append(item.SizeText().toStdString());
  line.append(kOutputFieldSeparator);
  line.append(item.DateText().toStdString());
  line.push_back('\n');
  WriteBuffered(line);
  if (!criteria_.containingEnabled) return;

  // Where the scan of a file that was not read to its end stopped.
  ScanResumePoint from;
  bool resumable = false;
  {
    const std::lock_guard<std::mutex> guard(stoppedLock_);
    const auto found = stopped_.find(&item);
    if (found != stopped_.end()) {
      // The key is an address: check that it is still the item that stopped.
      resumable = found->second.first == item.Folder() + item.Name();
      if (resumable) from = std::move(found->second.second);
      stopped_.erase(found);
    }
  }
  bool any = false;
  if (item.FullyScanned() || item.Kind() != ResultItem::kFileKind || resumable) {
    for (const HitLineRef hit : item.Hits()) WriteHit(hit.lineNumber, hit.text);
    any = !item.Hits().empty();
    if (resumable) any = StreamHitLines(item, &from) || any;
  } else {
    // Scanned in another way, or stopped by a stop request: the whole file
    // again, in place of what was kept.
    any = StreamHitLines(item, nullptr);
  }
  if (any) WriteBuffered("\n");
}

void BatchWriter::ScanStopped(const ResultItem& item, ScanResumePoint&& point) {
  const std::lock_guard<std::mutex> guard(stoppedLock_);
  stopped_[&item] = {item.Folder() + item.Name(), std::move(point)};
}

bool BatchWriter::StreamHitLines(const ResultItem& item, const ScanResumePoint* from) {
  if (workBuffer_.empty()) {
    workBuffer_.resize(kScanBufferSize);
    readBuffer_.resize(kScanBufferSize);
  }
  ScanOptions options;
  options.eolUnix = criteria_.EOLUnix;
  options.eolMac = criteria_.EOLMac;
  options.stopRequested = [this] { return run_.StopRequested(); };
  options.resumeFrom = from;
  bool any = false;
  options.onHit = [&](const FoundHit& hit) {
    WriteHit(hit.lineNumber, hit.text);
    any = true;
  };
  std::vector<HitLine> unused;
  bool fullyScanned = false;
  const ReachablePath path(item.Folder(), item.Name());
  ScanFileContents(path.Path(), contentsMatcher_, workBuffer_.data(), readBuffer_.data(), kScanBufferSize, options,
                   unused, fullyScanned);
  return any;
}
void BatchWriter::Write(std::string_view bytes) { WriteBuffered(bytes); }

void BatchWriter::WriteBuffered(std::string_view bytes) {
  if (!ok_ || bytes.empty()) return;
  if (capacity_ - used_ < bytes.size()) {
    Flush();
    if (bytes.size() > capacity_) {
      if (ok_ && std::fwrite(bytes.data(), 1, bytes.size(), output_) != bytes.size()) Failed();
      return;
    }
  }
  std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

void BatchWriter::WriteHit(std::int64_t lineNumber, std::string_view text) {
  // The number, a TAB, the text and LF, formatted in place.
  constexpr std::size_t kNumberBytes = 20;
  const std::size_t needed = kNumberBytes + text.size() + 2;
  if (capacity_ - used_ < needed) {
    Flush();
    if (capacity_ < needed) {
      WriteBuffered(std::to_string(lineNumber));
      WriteBuffered(kOutputFieldSeparator);
      WriteBuffered(text);
      WriteBuffered("\n");
      return;
    }
  }
  if (!ok_) return;
  char* out = buffer_.get() + used_;
  out = std::to_chars(out, out + kNumberBytes, lineNumber).ptr;
  *out++ = '\t';
  std::memcpy(out, text.data(), text.size());
  out += text.size();
  *out++ = '\n';
  used_ = static_cast<std::size_t>(out - buffer_.get());
}

bool BatchWriter::Flush() {
  if (ok_ && used_ > 0 && std::fwrite(buffer_.get(), 1, used_, output_) != used_) Failed();
  used_ = 0;
  return ok_;
}

void BatchWriter::Failed() {
  ok_ = false;
  // Nothing more can be written: the rest of the walk would be for nothing.
  run_.RequestStop();
}

int RunBatchSearch(const QString& outputPath, const CSearchCommandLineInfo& commandLine, MessageSink& messages) {
  SearchCriteria criteria = CriteriaFromSettings({&commandLine, false});
  criteria.OnePhaseSearch = true;

  std::unique_ptr<std::FILE, FileCloser> output(std::fopen(QFile::encodeName(outputPath).constData(), "wb"));
  if (!output) {
    SayOnStderr(QStringLiteral("Unable to open file %1 for writing").arg(outputPath));
    return kBatchOutputFailed;
  }
  // The writer buffers in large blocks of its own.
  std::setvbuf(output.get(), nullptr, _IONBF, 0);

  RegexMatcher contentsMatcher;
  SearchRun run(&messages);
  BatchWriter writer(output.get(), contentsMatcher, criteria, run);
  int status = kBatchCompleted;

  QString errorText;
  if (!PrepareForSearch(criteria, errorText, messages)) {
    writer.Write(errorText.toUtf8().toStdString());
    writer.Write("\n");
    status = kBatchInvalidCriteria;
  } else if (!contentsMatcher.SetExpression(criteria.containingText, criteria.MatchContentsCase,
                                            criteria.containingEnabled)) {
    status = kBatchInvalidCriteria;
  } else {
    run.SetResults(&writer);
    SearchEngine engine;
    struct stat info {};
    if (::fstat(::fileno(output.get()), &info) == 0 && S_ISREG(info.st_mode)) {
      engine.SetSkippedFile(info.st_dev, info.st_ino,
                            QFile::encodeName(QFileInfo(outputPath).fileName()).toStdString());
    }
    engine.SetCriteria(&criteria);
    engine.SetRun(&run);
    engine.Run();
  }

  writer.Flush();
  const bool flushed = std::fflush(output.get()) == 0 && !std::ferror(output.get());
  struct stat written {};
  const bool regular = ::fstat(::fileno(output.get()), &written) == 0 && S_ISREG(written.st_mode);
  const bool closed = std::fclose(output.release()) == 0;
  if (!writer.Ok() || !flushed || !closed) {
    // A script must not take a partial file for the results: the file goes,
    // unless it is not ours to remove (a device, or no longer the file that
    // was written).
    const QByteArray path = QFile::encodeName(outputPath);
    struct stat now {};
    if (regular && ::stat(path.constData(), &now) == 0 && now.st_dev == written.st_dev && now.st_ino == written.st_ino)
      ::unlink(path.constData());
    SayOnStderr(QStringLiteral("Writing to file failed"));
    return kBatchOutputFailed;
  }
  return status;
}
