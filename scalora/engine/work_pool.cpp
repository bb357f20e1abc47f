/*
 * Runs jobs on threads that stay alive between them; one mutex guards the queue and the idle
 * count. Start uses an idle thread, adds one, or returns null, so a queued job already has a
 * thread coming for it. Loop takes the job, runs it unlocked, and signals its waiters. The
 * destructor lets queued jobs finish before joining.
 */
#include "work_pool.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include <sched.h>

int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

void TWorkPool::TJob::Wait() {
  std::unique_lock lock(mutex_);
  done_signal_.wait(lock, [this] { return done_; });
}

TWorkPool::TWorkPool(int maxThreads) : max_threads_(maxThreads > 0 ? maxThreads : std::clamp(UsableCores(), 2, 16)) {}

TWorkPool::~TWorkPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

int TWorkPool::Threads() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(threads_.size());
}

int TWorkPool::Busy() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(threads_.size()) - idle_;
}

TWorkPool::THandle TWorkPool::Start(std::function<void()> work) {
  auto job = std::make_shared<TJob>();
  job->work_ = std::move(work);
  std::lock_guard lock(mutex_);
  // idle_ still counts threads that have a queued job coming but have not woken yet. With one idle
  // thread and one queued job, 1 <= 1 holds, so a second job needs a new thread.
  if (idle_ <= static_cast<int>(queue_.size())) {
    if (static_cast<int>(threads_.size()) >= max_threads_) return nullptr;
    try {
      threads_.emplace_back([this] { Loop(); });
    } catch (const std::system_error&) {
      return nullptr;
    }
    ++idle_;
  }
  queue_.push_back(job);
  wake_.notify_one();
  return job;
}

void TWorkPool::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, and nothing left
    THandle job = std::move(queue_.front());
    queue_.pop_front();
    --idle_;
    lock.unlock();
    job->work_();
    // Frees what the work captured before any waiter goes on.
    job->work_ = nullptr;
    // Idle again before the job counts as done: whoever waited for it and
    // starts the next job finds this thread free.
    lock.lock();
    ++idle_;
    lock.unlock();
    {
      // Set under the job's mutex, or Wait could test done_ just before and then sleep through the
      // notification.
      std::lock_guard done(job->mutex_);
      job->done_ = true;
    }
    job->done_signal_.notify_all();
    lock.lock();
  }
}

bool TJobGroup::Start(std::function<void()> work) {
  if (pool_ != nullptr) {
    TWorkPool::THandle job = pool_->Start(std::move(work));
    if (!job) return false;
    jobs_.push_back(std::move(job));
    return true;
  }
  try {
    threads_.emplace_back(std::move(work));
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

void TJobGroup::WaitAll() {
  for (const TWorkPool::THandle& job : jobs_) job->Wait();
  jobs_.clear();
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
}
