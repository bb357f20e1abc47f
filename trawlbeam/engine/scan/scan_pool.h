// Scans the contents of a search's files on worker threads while the engine
// goes on walking, and hands the scanned files back in the order they were
// submitted, so that results arrive in walk order exactly as if the engine
// had scanned each file itself.
//
// Reading and cutting lines is what a contents search spends its time on,
// and files are independent, so every core but the walker's can scan. The
// pool keeps at most a bounded window of files in flight: the walker waits
// for the oldest file when the window is full, which keeps memory flat on a
// huge tree and keeps the delivered results close behind the walk.
//
// Each worker has its own copy of the contents matcher (a matcher is not
// shared between threads) and its own pair of read buffers.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "regex/regex_matcher.h"

class FileResult;
class SearchCriteria;
class SearchRun;

class ScanPool {
 public:
  // threads workers scanning with copies of matcher; criteria gives the line
  // end options, run the stop request and the result sink. At most window
  // files are in flight. Both must outlive the pool.
  ScanPool(int threads, std::size_t window, const RegexMatcher& matcher, const SearchCriteria* criteria,
           const SearchRun* run, bool stopAtFirstHit);
  ~ScanPool();
  ScanPool(const ScanPool&) = delete;
  ScanPool& operator=(const ScanPool&) = delete;

  // How many scanning threads are worth starting here: one per core, at most
  // eight, none on a single core (the engine then scans by itself).
  static int ThreadsForThisMachine();
  // False when not a single worker thread could be started.
  bool Started() const { return !threads_.empty(); }

  // Queues item for scanning. The pool does not own it; it must stay alive
  // until it comes back from TakeOldest.
  void Submit(FileResult* item);
  // Files submitted and not yet taken back.
  std::size_t InFlight() const;
  bool Full() const { return InFlight() >= window_; }
  // Whether the oldest file has been scanned (false when none is in flight).
  bool OldestReady() const;
  // Waits until the oldest count files in flight (or all of them, when
  // fewer) have been scanned. Waiting for a batch rather than for one file
  // at a time spares a wake-up per file when the walk is ahead.
  void WaitUntilReady(std::size_t count);
  // Waits for the oldest file to be scanned and takes it back with its hit
  // count. A failure of its scan (out of memory and the like) is rethrown
  // here, on the caller's thread.
  FileResult* TakeOldest(int& hits);
  // Forgets every file in flight, waiting for those being scanned now.
  void Discard();

 private:
  struct Slot {
    FileResult* item = nullptr;
    bool done = false;
    int hits = 0;
    std::exception_ptr failure;
  };

  void Work(RegexMatcher matcher);
  // Whether the oldest count slots are done; called under lock_.
  bool FrontDone(std::size_t count) const;
  // Waits, holding lock_ through guard, until FrontDone(count).
  void WaitForFront(std::unique_lock<std::mutex>& guard, std::size_t count);

  const std::size_t window_;
  const SearchCriteria* const criteria_;
  const SearchRun* const run_;
  const bool stopAtFirstHit_;

  mutable std::mutex lock_;
  std::condition_variable work_;  // a slot to scan, or the end
  std::condition_variable done_;  // a scan finished
  std::deque<std::shared_ptr<Slot>> slots_;
  std::size_t nextToScan_ = 0;   // index into slots_ of the first slot not started
  std::size_t readyWanted_ = 0;  // the caller waits for this many done slots at the front
  int idle_ = 0;                 // workers waiting for a slot
  bool ending_ = false;
  std::vector<std::thread> threads_;
};
