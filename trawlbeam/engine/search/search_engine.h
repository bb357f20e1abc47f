// SearchEngine runs one search: it walks the look-in folders, tests every
// entry's name, size and date, scans the contents of the files that pass and
// hands every accepted entry to the run's result sink.
//
// A search with containing text has two phases unless OnePhaseSearch is on:
// the walk only collects candidates, and a second pass scans them with a
// progress bar measured in bytes. One-phase searches scan each file as the
// walk meets it, so results appear at once but no total is known.
//
// In a search window the engine runs on a worker thread of its own (Start /
// Wait) and reports through the document's SearchNotifier, throttled so a
// fast walk cannot flood the views. The unattended mode calls Run() directly
// without a notifier. Either way the only shared state is the run
// (SearchRun): the engine reads the running criteria, writes only through
// the run's result sink, reports through the run's message sink, and reads
// the run's stop request after every entry, before every subfolder and
// candidate, and between read chunks.
//
// Contents are scanned on the other cores when there are any (ScanPool), and
// helper threads list the folders the walk will reach soon (WalkAhead);
// results still reach the sink in walk order, on the engine's thread.
//
// The walk is depth first with a folder's own entries handled before any of
// its subfolders, kept on an explicit stack so that a deep tree cannot
// exhaust the thread's stack. Folders reached through symbolic links are
// listed but never walked, and kernel pseudo file systems are not entered.
#pragma once

#include <sys/types.h>

#include <QString>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "regex/regex_matcher.h"
#include "report/search_run.h"
#include "walk/walk_lister.h"

class FileResult;
class FolderHandle;
class FolderOpener;
class ResultItem;
class ScanPool;
class SearchCriteria;
class SearchNotifier;
class WalkAhead;
struct FolderEntry;
struct WalkNode;

// Message 61456: the search ran out of memory.
inline constexpr const char* kOutOfMemoryMessage =
    "Trawlbeam a manqué de mémoire pendant cette recherche. Reessayez encore en utilisant l'option 'Recherche "
    "par phase'. Si le problème persiste, veuillez contacter le supportt technique de Trawlbeam.";
// Message 61458: anything else went wrong during the search.
inline constexpr const char* kUnexpectedExceptionMessage =
    "Trawlbeam a rencontré une exception inattendue pendant la recherche. Si le problème persiste, veuillez "
    "contacter le supportt technique de Trawlbeam.";

class SearchEngine {
 public:
  // A megabyte in the progress text.
  static constexpr std::uint64_t kProgressMegabyte = 1'024'000;
  // The progress bar's range is 0 to this.
  static constexpr int kProgressSteps = 50;
  // Files larger than this get their progress and status shown at once.
  static constexpr std::uint64_t kBigFile = 2'000'000;
  static constexpr std::int64_t kStatusIntervalMs = 100;
  static constexpr std::int64_t kNotifyIntervalMs = 500;

  SearchEngine();
  ~SearchEngine();
  SearchEngine(const SearchEngine&) = delete;
  SearchEngine& operator=(const SearchEngine&) = delete;

  // The running criteria and the run they belong to, borrowed for one run
  // (the engine forgets them when the run ends; without a run nothing stops
  // the search, results are dropped and messages go to stderr), and where
  // notices go (none: nothing is posted).
  void SetCriteria(const SearchCriteria* criteria) { criteria_ = criteria; }
  void SetRun(SearchRun* run) { run_ = run; }
  void SetNotifier(SearchNotifier* notifier) { notifier_ = notifier; }
  // A file the walk leaves out wherever it meets it, under any name: the
  // unattended search's own output file, which would otherwise be listed
  // and even scanned while it is being written.
  void SetSkippedFile(dev_t device, ino_t inode, std::string name) {
    rules_.skipFile = true;
    rules_.skipDevice = device;
    rules_.skipInode = inode;
    rules_.skipName = std::move(name);
  }
  // How many helper threads list folders ahead of the walk: -1 (the
  // default) one per core when there are several, 0 none (the engine lists
  // every folder itself, as it does on a single core).
  void SetWalkThreads(int threads) { walkThreads_ = threads; }

  // The search itself; returns false when no criteria are attached or the
  // containing expression does not compile.
  bool Run();

  // Runs Run() on a new worker thread; false when the thread could not be
  // created.
  bool Start();
  // Waits for the worker thread to end; false when it cannot be waited for
  // (called from the worker itself). True at once when none was started.
  bool Wait();
  // The result of the last Run() on the worker thread.
  bool Result() const { return result_; }

 private:
  void SearchLookInFolder(const QString& folder);
  void WalkFolder(const std::string& root);
  // One folder's own entries, from a helper's listing or read now; collects
  // its subfolders. False when the folder cannot be listed (or is a pseudo
  // file system met from another device).
  bool VisitFolder(WalkNode& node, std::vector<std::shared_ptr<WalkNode>>& subfolders);
  // An entry that passed the tests: a folder result or a file found.
  void OnEntry(const std::string& folder, const FolderEntry& entry);
  void OnFileFound(const std::string& folder, const FolderEntry& entry);
  void PhaseTwo();
  void Deliver(const ResultItem& item);
  // Starts the helpers that list folders ahead of the walk, when wanted.
  void StartWalkAhead();
  // Starts the scanning threads when the machine has cores to spare.
  void StartPool();
  // Takes the oldest file back from the pool and delivers it when it matched.
  void DeliverOldest();
  // Delivers a scanned file when it matched, its size and date read first
  // when the walk left them out.
  void DeliverScanned(FileResult& item, int hits);
  // Delivers every file still in the pool, or forgets them after a stop.
  void DrainPool();
  // Stops the scanning threads; the files they scan must still exist.
  void ReleasePool();
  bool StopRequested() const;
  class Visitor;
  void PostStatus(int phase, const std::string& path);
  void PostNewResults();
  void FreeBuffers();

  const SearchCriteria* criteria_ = nullptr;
  SearchRun* run_ = nullptr;
  SearchRun ownRun_;
  SearchNotifier* notifier_ = nullptr;
  RegexMatcher nameMatcher_;
  RegexMatcher contentsMatcher_;
  bool containing_ = false;
  // The entry tests of this run, with the file left out, the folders not
  // entered and the pseudo file systems' devices.
  WalkRules rules_;
  std::int64_t lastStatusTick_ = 0;
  std::int64_t lastNotifyTick_ = 0;
  bool resultsPending_ = false;
  std::unique_ptr<char[]> workBuffer_;
  std::unique_ptr<char[]> readBuffer_;
  std::vector<std::unique_ptr<FileResult>> candidates_;
  // Scanning on other cores, with the one-phase files it has in flight (in
  // submission order) owned here.
  std::unique_ptr<ScanPool> pool_;
  std::deque<std::unique_ptr<FileResult>> inFlight_;

  // Opens the folders of the walk, also those deeper than PATH_MAX; one per
  // run.
  std::unique_ptr<FolderOpener> opener_;
  // The folder being visited, held open for its files to be opened by name
  // (see FolderHandle), or null.
  std::shared_ptr<FolderHandle> folder_;
  int walkThreads_ = -1;
  // Declared after what its helpers read, so that it ends first.
  std::unique_ptr<WalkAhead> ahead_;

  std::thread thread_;
  bool result_ = false;
};
