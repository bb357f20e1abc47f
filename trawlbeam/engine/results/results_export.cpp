#include "results/results_export.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "criteria/search_criteria.h"
#include "report/search_run.h"

namespace {

constexpr std::string_view kExportFieldSeparator = "\t";

bool NeedsQuotes(std::string_view field) { return field.find_first_of(",\"\r\n") != std::string_view::npos; }

}  // namespace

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
    default: item.WriteResultLine(out, kExportFieldSeparator); return;
  }
}

void WriteItemHits(ResultItem& item, int format, RegexMatcher& matcher, const SearchCriteria& criteria,
                   ByteWriter& out) {
  if (format != kExportComma) {
    item.WriteHitLines(matcher, criteria, out, kExportFieldSeparator);
    return;
  }
  item.CompleteScan(matcher, criteria);
  std::string line;
  for (const HitLineRef hit : item.Hits()) {
    line.assign(std::to_string(hit.lineNumber));
    line.push_back(',');
    line.append(CsvField(hit.text));
    line.push_back('\n');
    out.Write(line);
  }
  if (!item.Hits().empty()) out.Write("\n");
}

void WriteExport(std::span<ResultItem* const> items, const ExportSettings& settings, RegexMatcher& matcher,
                 const SearchCriteria& criteria, ByteWriter& out) {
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

}  // namespace

ExportFileWriter::ExportFileWriter() = default;

ExportFileWriter::~ExportFileWriter() { Abandon(); }

bool ExportFileWriter::Open(const QString& path, bool replace, QString* errorText) {
  path_ = path;
  replace_ = replace;
  failed_ = false;
  pending_.clear();
  if (!path.isEmpty()) {
    if (replace && ReplaceableByRename(path)) {
      // The new text goes into a temporary file beside the old one, which
      // is renamed over it only once complete: a full disk or any other
      // failure leaves the old file as it was.
      file_ = std::make_unique<QSaveFile>(path);
      if (file_->open(QIODevice::WriteOnly)) return true;
    } else {
      // Unbuffered: a failed write fails at once, with nothing left in a
      // buffer that would be written after the file was cut back.
      // A pipe without a reader would block the open for ever: it is opened
      // without waiting (and refused), then written to as usual.
      auto file = std::make_unique<QFile>(path);
      const int fd = ::open(QFile::encodeName(path).constData(),
                            O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | (replace ? O_TRUNC : O_APPEND), 0666);
      if (fd >= 0) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        if (file->open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
          oldSize_ = replace ? 0 : file->size();
          file_ = std::move(file);
          return true;
        }
        ::close(fd);
      }
    }
  }
  file_.reset();
  if (errorText) *errorText = QStringLiteral("Unable to open file %1 for writing").arg(path);
  return false;
}

bool ExportFileWriter::WriteBlock(std::string_view block) {
  if (!failed_ && file_->write(block.data(), qint64(block.size())) != qint64(block.size())) failed_ = true;
  return !failed_;
}

void ExportFileWriter::Write(std::string_view bytes) {
  if (!file_ || failed_) return;
  pending_.append(bytes);
  std::size_t at = 0;
  while (pending_.size() - at >= kExportBlockBytes &&
         WriteBlock(std::string_view(pending_).substr(at, kExportBlockBytes)))
    at += kExportBlockBytes;
  pending_.erase(0, at);
}

bool ExportFileWriter::Commit(QString* errorText) {
  if (!file_) return false;
  if (!pending_.empty()) WriteBlock(pending_);
  pending_.clear();
  bool written = !failed_;
  if (auto* save = dynamic_cast<QSaveFile*>(file_.get())) {
    written = written && save->commit();
  } else if (written) {
    written = file_->flush();
    file_->close();
    written = written && file_->error() == QFileDevice::NoError;
  }
  if (!written) {
    Abandon();
    if (errorText) *errorText = QStringLiteral("Writing to file failed");
  }
  file_.reset();
  return written;
}

void ExportFileWriter::Abandon() {
  if (!file_) return;
  if (auto* save = dynamic_cast<QSaveFile*>(file_.get())) {
    save->cancelWriting();
  } else if (!replace_ && QFileInfo(path_).isFile()) {
    // What the append added is taken back, so that the file ends as it was
    // and not with half an export.
    file_->resize(oldSize_);
  }
  file_.reset();
  pending_.clear();
}

bool WriteExportFile(const QString& path, bool replace, std::string_view text, QString* errorText) {
  ExportFileWriter writer;
  if (!writer.Open(path, replace, errorText)) return false;
  writer.Write(text);
  return writer.Commit(errorText);
}

ExportJob::ExportJob(std::vector<ResultItem*> items, const ExportSettings& settings, const RegexMatcher& matcher,
                     const SearchCriteria& criteria, std::function<void()> finished)
    : items_(std::move(items)),
      settings_(settings),
      matcher_(matcher),
      criteria_(criteria),
      whenFinished_(std::move(finished)) {
  thread_ = std::thread([this] { Run(); });
}

ExportJob::~ExportJob() {
  Cancel();
  thread_.join();
}

void ExportJob::Cancel() {
  if (finished_.load()) return;
  cancelled_.store(true);
  // Ends a rescan in the middle of a file too.
  run_.RequestStop();
}

void ExportJob::Run() {
  ExportFileWriter file;
  StringWriter memory;
  ByteWriter* out = &memory;
  bool opened = true;
  if (!settings_.toClipboard) {
    opened = file.Open(settings_.path, settings_.replaceFile, &errorText_);
    out = &file;
  }
  const bool contents = settings_.writeContents && criteria_.containingEnabled;
  for (std::size_t i = 0; opened && i < items_.size() && !cancelled_.load(); ++i) {
    ResultItem* item = items_[i];
    if (settings_.writeFileLines) WriteItemLine(*item, settings_.format, *out);
    if (contents) {
      std::unique_ptr<ResultItem> complete;
      if (!item->FullyScanned()) {
        complete = item->Clone();
        complete->RescanContents(matcher_, &criteria_, &run_);
        if (cancelled_.load()) break;
        item = complete.get();
      }
      WriteItemHits(*item, settings_.format, matcher_, criteria_, *out);
    }
    done_.store(i + 1);
  }
  if (opened && !cancelled_.load()) {
    if (settings_.toClipboard) {
      clipboard_ = ClipboardText(memory.Text());
    } else {
      file.Commit(&errorText_);
    }
  }
  finished_.store(true);
  if (whenFinished_) whenFinished_();
}

QString ClipboardText(const std::string& bytes) { return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())); }
