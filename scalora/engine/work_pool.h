// TWorkPool: the threads one batch lends to the work on its pictures. A
// picture's stages (the resampling beside the decoder, the bands of a
// resample) run as jobs on threads the pool keeps between pictures, so a
// batch of a thousand files starts a handful of threads, not thousands.
//
// A job may wait for another job or for the thread that started it (a
// stage of a pipeline waits for rows), so a job never waits in a queue
// behind a busy thread: Start hands it to an idle thread or to a new one,
// and refuses it when the pool is at its cap. The caller then does the work
// itself, as it does when the system refuses a thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The cores this process may run on (its affinity, as taskset sets it),
// at least 1.
int UsableCores();

class TWorkPool {
 public:
  // One started job; Wait returns once it has run.
  class TJob {
   public:
    void Wait();

   private:
    friend class TWorkPool;
    std::function<void()> work_;
    std::mutex mutex_;
    std::condition_variable done_signal_;
    bool done_ = false;
  };
  using THandle = std::shared_ptr<TJob>;

  // At most `maxThreads` threads (0: the usable cores, within 2..16).
  explicit TWorkPool(int maxThreads = 0);
  // Waits for the running jobs and ends the threads.
  ~TWorkPool();
  TWorkPool(const TWorkPool&) = delete;
  TWorkPool& operator=(const TWorkPool&) = delete;

  // Runs `work` (which must not throw) on a pool thread at once; null when
  // no thread is free and the pool cannot grow.
  THandle Start(std::function<void()> work);

  // Threads started so far, and those running a job now.
  int Threads() const;
  int Busy() const;

 private:
  void Loop();

  const int max_threads_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<THandle> queue_;
  std::vector<std::thread> threads_;
  int idle_ = 0;
  bool stopping_ = false;
};

// Jobs started together and waited for together, on every way out.
class TJobGroup {
 public:
  // Without a pool each job gets a thread of its own.
  explicit TJobGroup(TWorkPool* pool) : pool_(pool) {}
  ~TJobGroup() { WaitAll(); }
  TJobGroup(const TJobGroup&) = delete;
  TJobGroup& operator=(const TJobGroup&) = delete;

  // False when no thread could take the work; the caller then runs it.
  bool Start(std::function<void()> work);
  void WaitAll();

 private:
  TWorkPool* pool_;
  std::vector<TWorkPool::THandle> jobs_;
  std::vector<std::thread> threads_;
};
