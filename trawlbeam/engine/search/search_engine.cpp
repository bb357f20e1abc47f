#include "search/search_engine.h"

#include <sys/stat.h>

#include <QFile>

#include <algorithm>
#include <chrono>
#include <new>
#include <system_error>

#include "scan/content_scanner.h"
#include "walk/folder_reader.h"
#include "walk/local_drives.h"
#include "report/message_sink.h"
#include "criteria/name_preparation.h"
#include "criteria/ole_date.h"
#include "results/result_item.h"
#include "results/result_set.h"
#include "scan/scan_pool.h"
#include "criteria/search_criteria.h"
#include "report/search_run.h"
#include "search/search_notifier.h"
#include "walk/walk_ahead.h"

namespace {

// Files in flight in the scanning pool: enough to keep every core busy
// through a run of small files, few enough to bound memory.
constexpr std::size_t kPoolWindow = 256;
// When the engine has to wait for the pool it waits for this many files at
// once: one wake-up per file would cost more than scanning a small one,
// while a larger batch would hold back results and progress.
constexpr std::size_t kPoolWaitBatch = 16;

std::int64_t TickMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string PathBytes(const QString& text) {
  const QByteArray bytes = QFile::encodeName(text);
  return std::string(bytes.constData(), std::size_t(bytes.size()));
}

// A file a contents search found in the walk. It is opened by its name in
// its folder while the walk holds that folder open (FolderHandle), which
// spares the system a lookup of the whole path per file.
//
// Without size or date limits in a one-phase search (late), the walk reads
// no size or date: most files do not match, so they are taken from the open
// file when the scan found something, and the walk costs no stat per file.
class WalkFile final : public FileResult {
 public:
  WalkFile(std::string folder, std::string name, std::uint64_t size, FileTime lastWrite,
           std::shared_ptr<FolderHandle> handle, bool late)
      : FileResult(std::move(folder), std::move(name), size, lastWrite), handle_(std::move(handle)), late_(late) {}

  int ScanContents(RegexMatcher& matcher, char* workBuffer, char* readBuffer, int bufferSize,
                   const SearchCriteria* criteria, bool stopAtFirstHit, const SearchRun* run = nullptr) override {
    ScannedFileInfo opened;
    const int hits = ScanContentsIn(handle_ ? handle_->Fd() : -1, late_ ? &opened : nullptr, matcher, workBuffer,
                                    readBuffer, bufferSize, criteria, stopAtFirstHit, run);
    // The folder is needed no more; its last file lets it close.
    handle_.reset();
    if (late_ && opened.valid) {
      size_ = static_cast<std::uint64_t>(opened.size < 0 ? 0 : opened.size);
      lastWrite_ = FileTimeFromUnix(opened.modifiedSeconds, opened.modifiedNanoseconds);
      late_ = false;
    }
    return hits;
  }

  // False when the size and date are still unknown and the file is gone by
  // now.
  bool ReadInfo() {
    if (!late_) return true;
    struct stat info {};
    const ReachablePath path(Folder(), Name());
    if (path.Path().empty() || ::stat(path.Path().c_str(), &info) != 0) return false;
    size_ = static_cast<std::uint64_t>(info.st_size < 0 ? 0 : info.st_size);
    lastWrite_ = FileTimeFromUnix(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
    late_ = false;
    return true;
  }

 private:
  std::shared_ptr<FolderHandle> handle_;
  bool late_;
};

}  // namespace

// The engine's own listing: verdicts are acted on as the entries are read.
class SearchEngine::Visitor final : public WalkVisitor {
 public:
  Visitor(SearchEngine& engine, const std::string& folder, std::vector<std::shared_ptr<WalkNode>>& subfolders)
      : engine_(engine), folder_(folder), subfolders_(subfolders) {}
  void Found(const FolderEntry& entry) override { engine_.OnEntry(folder_, entry); }
  void Subfolder(std::string path) override {
    auto child = std::make_shared<WalkNode>(std::move(path));
    child->parentFolder = engine_.folder_;
    subfolders_.push_back(std::move(child));
  }
  std::size_t FoldersToHold() const override { return FolderHandle::Limit(); }
  void FolderShared(std::shared_ptr<FolderHandle> folder) override { engine_.folder_ = std::move(folder); }
  bool Stop() override { return engine_.StopRequested(); }

 private:
  SearchEngine& engine_;
  const std::string& folder_;
  std::vector<std::shared_ptr<WalkNode>>& subfolders_;
};

SearchEngine::SearchEngine() = default;

SearchEngine::~SearchEngine() { Wait(); }

bool SearchEngine::Start() {
  if (thread_.joinable()) return false;  // one run per engine at a time
  try {
    thread_ = std::thread([this] { result_ = Run(); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

bool SearchEngine::Wait() {
  if (!thread_.joinable()) return true;
  if (thread_.get_id() == std::this_thread::get_id()) return false;
  try {
    thread_.join();
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

bool SearchEngine::StopRequested() const { return run_->StopRequested(); }

bool SearchEngine::Run() {
  if (!criteria_) return false;
  if (!run_) run_ = &ownRun_;
  candidates_.clear();
  bool result = true;
  const char* failure = nullptr;
  try {
    rules_.recurse = criteria_->searchSubfolders;
    rules_.nameActive = !criteria_->namePattern.isEmpty();
    rules_.dateActive = criteria_->dateRange.afterEnabled || criteria_->dateRange.beforeEnabled;
    rules_.sizeActive = criteria_->sizeRange.minEnabled || criteria_->sizeRange.maxEnabled;
    containing_ = criteria_->containingEnabled;
    rules_.containing = containing_;
    rules_.lateInfo = containing_ && criteria_->OnePhaseSearch && !rules_.sizeActive && !rules_.dateActive;
    rules_.keepFolders = containing_ && criteria_->OnePhaseSearch;
    if (rules_.keepFolders) FolderHandle::ReadLimit();
    rules_.exclude = criteria_->ExcludeFilename;
    rules_.sizeRange = criteria_->sizeRange;
    rules_.dateRange = criteria_->dateRange;
    lastStatusTick_ = 0;
    lastNotifyTick_ = 0;
    resultsPending_ = false;

    bool compiled = true;
    if (containing_) {
      compiled = contentsMatcher_.SetExpression(criteria_->containingText, criteria_->MatchContentsCase, true);
      if (compiled && !workBuffer_) {
        workBuffer_ = std::make_unique<char[]>(kScanBufferSize);
        readBuffer_ = std::make_unique<char[]>(kScanBufferSize);
      }
    }
    if (!compiled) {
      result = false;
    } else {
      QStringList folders;
      rules_.notEntered.clear();
      for (const QString& entry : criteria_->LookInList) {
        if (entry == LocalDrivesItem()) {
          // Every fixed drive, each walked on its own: drives nest here ("/"
          // holds "/home"), so the walk of one never enters another, nor a
          // removable or network drive mounted inside it.
          folders.append(ListLocalDrives(true));
          for (const QString& drive : ListLocalDrives(false)) rules_.notEntered.insert(PathBytes(drive));
        } else {
          folders.append(entry);
        }
      }
      rules_.pseudoDevices = PseudoFileSystemDevices();
      opener_ = std::make_unique<FolderOpener>();
      if (containing_) StartPool();
      for (const QString& folder : folders) SearchLookInFolder(folder);
      ahead_.reset();
      if (pool_ && criteria_->OnePhaseSearch) DrainPool();
      if (containing_ && !criteria_->OnePhaseSearch) PhaseTwo();
      ReleasePool();
      if (resultsPending_) {
        if (notifier_) notifier_->Post(WM_SEARCH_NEWRESULTS, nullptr);
        resultsPending_ = false;
      }
    }
  } catch (const std::bad_alloc&) {
    failure = kOutOfMemoryMessage;
  } catch (...) {
    failure = kUnexpectedExceptionMessage;
  }
  folder_.reset();
  if (failure) {
    ahead_.reset();
    ReleasePool();
    FreeBuffers();
    candidates_.clear();
    run_->Messages().Show(QString::fromUtf8(failure), MessageKind::Error);
    result = true;
  }
  if (!StopRequested() && notifier_) notifier_->Post(WM_SEARCH_FINISHED, nullptr);
  criteria_ = nullptr;
  run_ = nullptr;
  return result;
}

void SearchEngine::FreeBuffers() {
  workBuffer_.reset();
  readBuffer_.reset();
}

void SearchEngine::SearchLookInFolder(const QString& folder) {
  if (!nameMatcher_.SetExpression(criteria_->namePattern, criteria_->MatchFilenameCase, true)) return;
  std::string path = PathBytes(folder);
  if (path.empty()) return;
  if (path.back() != '/') path.push_back('/');
  WalkFolder(path);
}

void SearchEngine::WalkFolder(const std::string& root) {
  if (rules_.recurse && !ahead_) StartWalkAhead();
  // Each level keeps the subfolders it collected and how many of them were
  // walked; the top of the stack is the folder being walked.
  struct Level {
    std::vector<std::shared_ptr<WalkNode>> subfolders;
    std::size_t next = 0;
  };
  std::vector<Level> stack;
  {
    WalkNode first(root);
    Level level;
    if (VisitFolder(first, level.subfolders) && !level.subfolders.empty()) stack.push_back(std::move(level));
  }
  while (!stack.empty()) {
    Level& top = stack.back();
    if (top.next >= top.subfolders.size()) {
      stack.pop_back();
      continue;
    }
    if (StopRequested()) break;
    const std::shared_ptr<WalkNode> node = std::move(top.subfolders[top.next++]);
    Level child;
    // top may move when the stack grows, so nothing of it is used below.
    if (VisitFolder(*node, child.subfolders) && !child.subfolders.empty()) stack.push_back(std::move(child));
  }
  if (ahead_) ahead_->Forget();
}

bool SearchEngine::VisitFolder(WalkNode& node, std::vector<std::shared_ptr<WalkNode>>& subfolders) {
  if (notifier_ && TickMs() - lastStatusTick_ > kStatusIntervalMs) {
    PostStatus(1, node.path);
    lastStatusTick_ = TickMs();
  }

  ListOutcome outcome;
  if (ahead_ && ahead_->Claim(node)) {
    // A helper read it already; its verdicts are acted on in the order it
    // met the entries.
    outcome = node.outcome;
    if (outcome == ListOutcome::kNotListed) return false;
    const std::string_view names = node.names;
    folder_ = std::move(node.folder);
    if (!folder_ && rules_.keepFolders &&
        std::any_of(node.found.begin(), node.found.end(),
                    [](const WalkNode::Found& found) { return !found.isDirectory; })) {
      // Listed when no folder could be held; its files are opened from it all
      // the same when one can be now.
      folder_ = FolderHandle::Open(node.path, opener_.get(), FolderHandle::Limit());
    }
    FolderEntry entry;
    for (const WalkNode::Found& found : node.found) {
      entry.name = names.substr(found.nameStart, found.nameLength);
      entry.isDirectory = found.isDirectory;
      entry.hasInfo = found.hasInfo;
      entry.size = found.size;
      entry.lastWrite = found.lastWrite;
      OnEntry(node.path, entry);
      if (StopRequested()) break;
    }
    subfolders = std::move(node.children);
  } else {
    Visitor visitor(*this, node.path, subfolders);
    dev_t device = 0;
    outcome = ListFolderEntries(node.path, node.hasParent ? &node.parentDevice : nullptr, opener_.get(),
                                node.parentFolder.get(), nameMatcher_, rules_, visitor, device);
    node.parentFolder.reset();
    if (outcome == ListOutcome::kNotListed) {
      subfolders.clear();
      folder_.reset();
      return false;
    }
    for (const std::shared_ptr<WalkNode>& child : subfolders) {
      child->hasParent = true;
      child->parentDevice = device;
    }
    if (ahead_) ahead_->Offer(subfolders);
  }
  folder_.reset();
  if (outcome == ListOutcome::kCloseFailed) {
    run_->Messages().Show(QStringLiteral("Could not close the Find handle"), MessageKind::Error);
  }

  if (notifier_ && resultsPending_ && TickMs() - lastNotifyTick_ > kNotifyIntervalMs) {
    PostNewResults();
  }
  return true;
}

void SearchEngine::OnEntry(const std::string& folder, const FolderEntry& entry) {
  if (entry.isDirectory) {
    Deliver(FolderResult(folder, std::string(entry.name), entry.lastWrite));
  } else {
    OnFileFound(folder, entry);
  }
}

void SearchEngine::StartWalkAhead() {
  const int threads = walkThreads_ < 0 ? ScanPool::ThreadsForThisMachine() : walkThreads_;
  if (threads <= 0) return;
  ahead_ = std::make_unique<WalkAhead>(threads, nameMatcher_, rules_, run_);
  if (!ahead_->Started()) ahead_.reset();
}

void SearchEngine::OnFileFound(const std::string& folder, const FolderEntry& entry) {
  if (!containing_) {
    // Nothing to scan, and the walk has read the size and date already.
    Deliver(FileResult(folder, std::string(entry.name), entry.size, entry.lastWrite));
    return;
  }
  std::unique_ptr<FileResult> item = std::make_unique<WalkFile>(
      folder, std::string(entry.name), entry.hasInfo ? entry.size : 0, entry.hasInfo ? entry.lastWrite : 0,
      rules_.keepFolders ? folder_ : nullptr, !entry.hasInfo);
  if (criteria_->OnePhaseSearch && pool_) {
    if (pool_->Full()) pool_->WaitUntilReady(kPoolWaitBatch);
    while (pool_->OldestReady()) DeliverOldest();
    pool_->Submit(item.get());
    inFlight_.push_back(std::move(item));
    while (pool_->OldestReady()) DeliverOldest();
    return;
  }
  if (criteria_->OnePhaseSearch) {
    const int hits = item->ScanContents(contentsMatcher_, workBuffer_.get(), readBuffer_.get(), kScanBufferSize,
                                        criteria_, true, run_);
    DeliverScanned(*item, hits);
    return;
  }
  candidates_.push_back(std::move(item));
}

void SearchEngine::PhaseTwo() {
  std::uint64_t total = 0;
  for (const std::unique_ptr<FileResult>& candidate : candidates_) total += candidate->Size();
  const std::uint64_t totalMB = total / kProgressMegabyte;
  std::uint64_t unit = total / kProgressSteps;
  if (unit == 0) unit = 1;
  std::uint64_t done = 0;
  std::int64_t lastProgressTick = 0;
  std::size_t submitted = 0;  // candidates handed to the pool
  const auto progressText = [](std::uint64_t doneMB, std::uint64_t allMB) {
    return QStringLiteral("%1Mo sur %2Mo").arg(doneMB).arg(allMB);
  };

  for (const std::unique_ptr<FileResult>& candidate : candidates_) {
    if (StopRequested()) break;
    if (notifier_) {
      const bool big = candidate->Size() > kBigFile;
      const std::int64_t sinceProgress = TickMs() - lastProgressTick;
      if (sinceProgress > kNotifyIntervalMs || sinceProgress < 0 || big) {
        notifier_->Post(WM_SEARCH_PROGRESS,
                        std::make_unique<StatusMessage>(static_cast<int>(done / unit),
                                                        progressText(done / kProgressMegabyte, totalMB)));
        lastProgressTick = TickMs();
      }
      if (resultsPending_ && TickMs() - lastNotifyTick_ > kNotifyIntervalMs) PostNewResults();
      if (TickMs() - lastStatusTick_ > kStatusIntervalMs || big) {
        PostStatus(2, candidate->FullPath());
        lastStatusTick_ = TickMs();
      }
    }
    done += candidate->Size();
    int hits = 0;
    if (pool_) {
      // Keep the pool busy with the candidates that follow this one; it
      // hands them back in order, so the oldest is this candidate.
      while (submitted < candidates_.size() && !pool_->Full()) pool_->Submit(candidates_[submitted++].get());
      if (!pool_->OldestReady()) pool_->WaitUntilReady(kPoolWaitBatch);
      pool_->TakeOldest(hits);
    } else {
      hits = candidate->ScanContents(contentsMatcher_, workBuffer_.get(), readBuffer_.get(), kScanBufferSize, criteria_,
                                     true, run_);
    }
    if (hits > 0) Deliver(*candidate);
  }
  if (pool_) pool_->Discard();
  if (notifier_) {
    notifier_->Post(WM_SEARCH_PROGRESS,
                    std::make_unique<StatusMessage>(kProgressSteps, progressText(totalMB, totalMB)));
  }
}

void SearchEngine::StartPool() {
  const int threads = ScanPool::ThreadsForThisMachine();
  if (threads == 0) return;
  pool_ = std::make_unique<ScanPool>(threads, kPoolWindow, contentsMatcher_, criteria_, run_, true);
  if (!pool_->Started()) pool_.reset();
}

void SearchEngine::DeliverOldest() {
  int hits = 0;
  pool_->TakeOldest(hits);
  const std::unique_ptr<FileResult> item = std::move(inFlight_.front());
  inFlight_.pop_front();
  DeliverScanned(*item, hits);
}

void SearchEngine::DeliverScanned(FileResult& item, int hits) {
  if (hits <= 0) return;
  if (auto* found = dynamic_cast<WalkFile*>(&item); found && !found->ReadInfo()) return;
  Deliver(item);
}

void SearchEngine::DrainPool() {
  while (!inFlight_.empty() && !StopRequested()) DeliverOldest();
  // After a stop nothing more is delivered, as if the files had not been
  // reached yet.
  pool_->Discard();
  inFlight_.clear();
}

void SearchEngine::ReleasePool() {
  pool_.reset();
  inFlight_.clear();
}

void SearchEngine::Deliver(const ResultItem& item) {
  // Whatever was found or scanned before a stop, nothing reaches the sink
  // after it.
  if (StopRequested()) return;
  resultsPending_ = true;
  if (ResultSink* results = run_->Results()) results->Add(item);
}

void SearchEngine::PostStatus(int phase, const std::string& path) {
  notifier_->Post(WM_SEARCH_STATUS,
                  std::make_unique<StatusMessage>(
                      0, QStringLiteral("Phase %1 recherche %2").arg(QString::number(phase), PathText(path))));
}

void SearchEngine::PostNewResults() {
  notifier_->Post(WM_SEARCH_NEWRESULTS, nullptr);
  lastNotifyTick_ = TickMs();
  resultsPending_ = false;
}
