/*
 * Converts file times and path bytes, and gives found files and folders their scanning, copying
 * and text output. For a file, ScanContents and RescanContents both end in ScanContentsIn, which
 * empties hits_, lets the scanner refill it through a callback and passes fullyScanned_ along.
 * CompleteScan later reads that flag to decide whether a second scan is needed before
 * WriteHitLines prints. Items take no lock of their own, so nothing else may read an item's hits
 * while it is being scanned.
 */
#include "results/result_item.h"

#include <QFile>

#include <limits>
#include <optional>
#include <utility>

#include "scan/content_scanner.h"
#include "walk/folder_reader.h"
#include "results/result_set.h"
#include "results/result_texts.h"
#include "criteria/criteria_settings.h"
#include "criteria/search_criteria.h"
#include "report/search_run.h"
#include "results/type_name_cache.h"

namespace {

// Seconds from 1 January 1601 to 1 January 1970.
constexpr std::int64_t kEpochDifferenceSeconds = 11'644'473'600;
constexpr std::int64_t kTicksPerSecond = 10'000'000;

}  // namespace

// The Unix epoch itself (0, 0) becomes 116,444,736,000,000,000 ticks. With 0 seconds and -1
// nanosecond the remainder is negative, so a second is borrowed: -1 second and 999,999,999
// nanoseconds, which is 9,999,999 ticks after the whole second.
FileTime FileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  // Normalise the nanoseconds into [0, 1e9) first so that the sum below
  // cannot overflow on its own.
  seconds += nanoseconds / 1'000'000'000;
  nanoseconds %= 1'000'000'000;
  if (nanoseconds < 0) {
    nanoseconds += 1'000'000'000;
    seconds -= 1;
  }
  // The limits are tested by dividing the range, because the multiplication below would already
  // have overflowed. The spare second at each end leaves room for the fraction, at most 9,999,999
  // ticks.
  if (seconds > kMax / kTicksPerSecond - kEpochDifferenceSeconds - 1) return kMax;
  if (seconds < kMin / kTicksPerSecond - kEpochDifferenceSeconds + 1) return kMin;
  return (seconds + kEpochDifferenceSeconds) * kTicksPerSecond + nanoseconds / 100;
}

// Division truncates towards zero, so a negative remainder needs one more step down: time -1
// divides to 0 and is corrected to -1 before the epoch shift.
std::int64_t FileTimeToUnixMs(FileTime time) {
  constexpr std::int64_t kTicksPerMs = 10'000;
  std::int64_t ms = time / kTicksPerMs;
  if (time % kTicksPerMs < 0) ms -= 1;
  return ms - kEpochDifferenceSeconds * 1000;
}

// The double remainder gives 0 to 999 for negative values too. For -1,500 ms it is 500, so the
// result is -2,000 and not -1,000.
QDateTime FileTimeToLocalDateTime(FileTime time) {
  std::int64_t ms = FileTimeToUnixMs(time);
  ms -= ((ms % 1000) + 1000) % 1000;
  return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
}

// The size is passed explicitly because a string_view need not end in a zero byte.
QString PathText(std::string_view bytes) {
  return QFile::decodeName(QByteArray(bytes.data(), qsizetype(bytes.size())));
}

// --- ResultItem --------------------------------------------------------------

ResultItem::ResultItem(std::string folder, std::string name, std::uint64_t size, FileTime lastWrite)
    : folder_(std::move(folder)), name_(std::move(name)), size_(size), lastWrite_(lastWrite) {}

ResultItem::~ResultItem() = default;

QString ResultItem::DateText() const { return DateTextForFileTime(lastWrite_); }

QString ResultItem::FolderText() const { return PathText(folder_); }
QString ResultItem::NameText() const { return PathText(name_); }
QString ResultItem::FullPathText() const { return PathText(FullPath()); }

// The path goes out as raw bytes, while size and date are converted to UTF-8. A folder has an
// empty size text, so its line holds two separators in a row and keeps the same number of columns
// as a file's.
void ResultItem::WriteResultLine(ByteWriter& writer, std::string_view separator) const {
  std::string line = FullPath();
  line.append(separator);
  line.append(SizeText().toStdString());
  line.append(separator);
  line.append(DateText().toStdString());
  line.push_back('\n');
  writer.Write(line);
}

// Not const, since the rescan may replace hits_ and fullyScanned_.
void ResultItem::WriteHitLines(RegexMatcher& matcher, const SearchCriteria& criteria, ByteWriter& writer,
                               std::string_view separator, const SearchRun* run) {
  CompleteScan(matcher, criteria, run);
  WriteRecordedHitLines(writer, separator);
}

void ResultItem::WriteRecordedHitLines(ByteWriter& writer, std::string_view separator) const {
  std::string line;
  for (const HitLineRef hit : hits_) {
    line.assign(std::to_string(hit.lineNumber));
    line.append(separator);
    line.append(hit.text);
    line.push_back('\n');
    writer.Write(line);
  }
  if (!hits_.empty()) writer.Write("\n");
}

// A folder's fullyScanned_ stays false, so it gets past the first test each time, but its
// RescanContents does nothing.
void ResultItem::CompleteScan(RegexMatcher& matcher, const SearchCriteria& criteria, const SearchRun* run) {
  if (!fullyScanned_ && criteria.containingEnabled) RescanContents(matcher, &criteria, run);
}

// --- FileResult --------------------------------------------------------------

FileResult::FileResult(std::string folder, std::string name, std::uint64_t size, FileTime lastWrite)
    : ResultItem(std::move(folder), std::move(name), size, lastWrite) {}

// Folder -1 makes ScanContentsIn open the file by its full path.
int FileResult::ScanContents(RegexMatcher& matcher, char* workBuffer, char* readBuffer, int bufferSize,
                             const SearchCriteria* criteria, bool stopAtFirstHit, const SearchRun* run) {
  return ScanContentsIn(-1, nullptr, matcher, workBuffer, readBuffer, bufferSize, criteria, stopAtFirstHit, run);
}

// Both buffers belong to the caller and must hold bufferSize bytes. Earlier hits are discarded, so
// a repeated scan does not add duplicates.
int FileResult::ScanContentsIn(int folder, ScannedFileInfo* opened, RegexMatcher& matcher, char* workBuffer,
                               char* readBuffer, int bufferSize, const SearchCriteria* criteria, bool stopAtFirstHit,
                               const SearchRun* run) {
  // Holds the fallback criteria in this scope because criteria then points into it.
  std::optional<SearchCriteria> defaults;
  if (criteria == nullptr) criteria = &defaults.emplace(CriteriaFromSettings());
  ScanOptions options;
  options.eolUnix = criteria->EOLUnix;
  options.eolMac = criteria->EOLMac;
  options.stopAtFirstHit = stopAtFirstHit;
  if (run != nullptr) {
    // The callback keeps the bare pointer, so run must outlive the scan. Without a run the scan
    // gets neither a stop request nor a place for messages.
    options.stopRequested = [run] { return run->StopRequested(); };
    options.messages = &run->Messages();
  }
  options.folder = folder;
  options.opened = opened;
  // A file deeper than PATH_MAX is reached through its open folder.
  std::optional<ReachablePath> reachable;
  // Built only when there is no open folder; it stays alive until the scan has returned. With an
  // open folder the bare name is enough.
  if (folder < 0) reachable.emplace(folder_, name_);
  const std::string& path = folder < 0 ? reachable->Path() : name_;
  // Hits go straight into the compact store.
  hits_.clear();
  options.onHit = [this](const FoundHit& hit) {
    // Room for the hits of a typical file at once rather than growing step
    // by step from nothing.
    if (hits_.empty()) hits_.reserve(4096, 64);
    hits_.Add(hit.text, hit.offset, hit.length, hit.lineNumber);
  };
  // A sink that writes hits out would otherwise scan the file again.
  auto* streaming =
      stopAtFirstHit ? dynamic_cast<HitStreamingSink*>(run != nullptr ? run->Results() : nullptr) : nullptr;
  // The scanner receives this address only when streaming is set. The ScanStopped call below uses
  // streaming without a null test and so depends on valid being false in every other case.
  ScanResumePoint stopped;
  if (streaming != nullptr) {
    options.keepHitBytes = streaming->HitBytesToKeep();
    options.stoppedAt = &stopped;
  }
  // Needed for the call only; the hits are taken from onHit.
  std::vector<HitLine> unused;
  const int count = ScanFileContents(path, matcher, workBuffer, readBuffer, bufferSize, options, unused, fullyScanned_);
  // Kept hits give back their spare room; a streaming sink drops them soon.
  if (streaming == nullptr) hits_.shrink_to_fit();
  // Comes after the scan so that the sink sees the item with the hits kept so far and can carry on
  // from the point it is given.
  if (stopped.valid) streaming->ScanStopped(*this, std::move(stopped));
  return count;
}

// Passing false for stopAtFirstHit also skips the search for a streaming sink, so all hits stay in
// the item.
int FileResult::RescanContents(RegexMatcher& matcher, const SearchCriteria* criteria, const SearchRun* run) {
  std::vector<char> work(kScanBufferSize);
  std::vector<char> read(kScanBufferSize);
  return ScanContents(matcher, work.data(), read.data(), kScanBufferSize, criteria, false, run);
}

// Copies through the FileResult copy constructor. A class derived from FileResult has to override
// this, or its clones lose the derived part.
std::unique_ptr<ResultItem> FileResult::Clone() const { return std::make_unique<FileResult>(*this); }

QString FileResult::SizeText() const { return SizeTextForBytes(size_); }

std::string FileResult::DescribeItem() const {
  return FullPath() + "   (" + SizeText().toStdString() + ",  " + DateText().toStdString() + ")";
}

// Only the name is passed, so the folder has no influence on the type.
QString FileResult::TypeText() const { return TypeNameCache::Instance().TypeText(name_); }

// --- FolderResult ------------------------------------------------------------

FolderResult::FolderResult(std::string folder, std::string name, FileTime lastWrite)
    : ResultItem(std::move(folder), std::move(name), kNoSize, lastWrite) {}

// Leaves hits_ empty, so a folder's hit lines come out as nothing, without even the blank line.
int FolderResult::ScanContents(RegexMatcher&, char*, char*, int, const SearchCriteria*, bool, const SearchRun*) {
  return 0;
}

int FolderResult::RescanContents(RegexMatcher&, const SearchCriteria*, const SearchRun*) { return 0; }

std::unique_ptr<ResultItem> FolderResult::Clone() const { return std::make_unique<FolderResult>(*this); }

// Must not format size_, which holds kNoSize here and would read as 18014398509481984 Ko.
QString FolderResult::SizeText() const { return {}; }

std::string FolderResult::DescribeItem() const { return FullPath() + "   (" + DateText().toStdString() + ")"; }

QString FolderResult::TypeText() const { return QStringLiteral("File Folder"); }
