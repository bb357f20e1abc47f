/*
 * Runs file scans on worker threads around one deque, ordered by submission and guarded by lock_.
 * Slots before nextToScan_ have been started, the rest wait; workers take the slot at that index
 * and mark it done in whatever order scans finish. The caller takes results from the front only,
 * so a slow oldest file holds back finished ones behind it.
 */
#include "scan/scan_pool.h"

#include <algorithm>
#include <system_error>

#include "scan/content_scanner.h"
#include "results/result_item.h"

ScanPool::ScanPool(int threads, std::size_t window, const RegexMatcher& matcher, const SearchCriteria* criteria,
                   const SearchRun* run, bool stopAtFirstHit)
    : window_(std::max<std::size_t>(window, 1)), criteria_(criteria), run_(run), stopAtFirstHit_(stopAtFirstHit) {
  // Reserved first: a vector growing after a thread started could throw and
  // leave that thread unjoined.
  threads_.reserve(static_cast<std::size_t>(std::max(threads, 0)));
  for (int i = 0; i < threads; ++i) {
    try {
      // The copy is made on the constructing thread, before the worker starts, so workers never
      // read the shared matcher.
      threads_.emplace_back([this, copy = matcher]() mutable { Work(std::move(copy)); });
    } catch (const std::system_error&) {
      break;  // fewer workers; Started() tells whether there is any
    }
  }
}

ScanPool::~ScanPool() {
  {
    const std::lock_guard<std::mutex> guard(lock_);
    ending_ = true;
    // Slots not yet started are dropped; a scan already running is finished before its thread can
    // be joined.
    slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(nextToScan_), slots_.end());
  }
  work_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

int ScanPool::ThreadsForThisMachine() {
  const unsigned cores = std::thread::hardware_concurrency();
  // hardware_concurrency may return 0 when the count is unknown, which is treated like a single
  // core. Four cores give 4, sixteen give 8.
  if (cores <= 1) return 0;
  return static_cast<int>(std::min(cores, 8u));
}

void ScanPool::Submit(FileResult* item) {
  auto slot = std::make_shared<Slot>();
  slot->item = item;
  bool wake;
  {
    const std::lock_guard<std::mutex> guard(lock_);
    slots_.push_back(std::move(slot));
    // No wake-up is lost when nobody is idle: a busy worker tests the queue under lock_ before it
    // sleeps.
    wake = idle_ > 0;
  }
  if (wake) work_.notify_one();
}

bool ScanPool::FrontDone(std::size_t count) const {
  const std::size_t n = std::min(count, slots_.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (!slots_[i]->done) return false;
  }
  return true;
}

void ScanPool::WaitForFront(std::unique_lock<std::mutex>& guard, std::size_t count) {
  readyWanted_ = count;
  done_.wait(guard, [&] { return FrontDone(count); });
  readyWanted_ = 0;
}

void ScanPool::WaitUntilReady(std::size_t count) {
  std::unique_lock<std::mutex> guard(lock_);
  WaitForFront(guard, count);
}

std::size_t ScanPool::InFlight() const {
  const std::lock_guard<std::mutex> guard(lock_);
  return slots_.size();
}

bool ScanPool::OldestReady() const {
  const std::lock_guard<std::mutex> guard(lock_);
  return !slots_.empty() && slots_.front()->done;
}

FileResult* ScanPool::TakeOldest(int& hits) {
  std::unique_lock<std::mutex> guard(lock_);
  WaitForFront(guard, 1);
  if (slots_.empty()) {
    hits = 0;
    return nullptr;
  }
  const std::shared_ptr<Slot> slot = std::move(slots_.front());
  slots_.pop_front();
  // Removing the front shifts the indices: if 3 was the next to scan, the same slot is now at 2.
  --nextToScan_;  // the slot was started, so it lay before nextToScan_
  guard.unlock();
  // The slot has already left the queue, so after a failure the next call goes on with the
  // following file.
  if (slot->failure) std::rethrow_exception(slot->failure);
  hits = slot->hits;
  return slot->item;
}

void ScanPool::Discard() {
  std::unique_lock<std::mutex> guard(lock_);
  slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(nextToScan_), slots_.end());
  // Every slot left is being scanned; the scans end soon after a stop.
  WaitForFront(guard, slots_.size());
  slots_.clear();
  nextToScan_ = 0;
}

void ScanPool::Work(RegexMatcher matcher) {
  std::unique_ptr<char[]> workBuffer;
  std::unique_ptr<char[]> readBuffer;
  for (;;) {
    std::shared_ptr<Slot> slot;
    {
      std::unique_lock<std::mutex> guard(lock_);
      ++idle_;
      work_.wait(guard, [&] { return ending_ || nextToScan_ < slots_.size(); });
      --idle_;
      if (ending_) return;
      slot = slots_[nextToScan_++];
    }
    int hits = 0;
    std::exception_ptr failure;
    // An exception leaving a thread function would end the program, so it is kept in the slot.
    try {
      if (!workBuffer) {
        workBuffer = std::make_unique<char[]>(kScanBufferSize);
        readBuffer = std::make_unique<char[]>(kScanBufferSize);
      }
      hits = slot->item->ScanContents(matcher, workBuffer.get(), readBuffer.get(), kScanBufferSize, criteria_,
                                      stopAtFirstHit_, run_);
    } catch (...) {
      failure = std::current_exception();
    }
    bool wake;
    {
      const std::lock_guard<std::mutex> guard(lock_);
      slot->hits = hits;
      slot->failure = failure;
      slot->done = true;
      // With three wanted and slots 0 and 2 done, the caller sleeps on until slot 1 finishes.
      wake = readyWanted_ > 0 && FrontDone(readyWanted_);
    }
    if (wake) done_.notify_one();
  }
}
