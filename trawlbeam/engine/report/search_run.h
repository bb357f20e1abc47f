// What one running search shares between the thread that runs it and the
// thread that started it: the stop request, where its results go and where
// its messages go. Whoever starts a search owns its run (the search
// controller, the unattended search, an export job); the engine, the walk
// and the scan only borrow it, for as long as the search lasts.
#pragma once

#include <atomic>

#include "report/message_sink.h"

class ResultSink;

class SearchRun {
 public:
  // messages: null writes them to stderr. Both must outlive the run.
  explicit SearchRun(MessageSink* messages = nullptr, ResultSink* results = nullptr)
      : messages_(messages), results_(results) {}
  SearchRun(const SearchRun&) = delete;
  SearchRun& operator=(const SearchRun&) = delete;

  // Any thread may ask for a stop; the search notices it after the entry,
  // subfolder, candidate or read chunk it is at.
  void RequestStop(bool stop = true) { stop_.store(stop, std::memory_order_release); }
  bool StopRequested() const { return stop_.load(std::memory_order_acquire); }

  // Where accepted entries go (none: they are dropped). Set before the
  // search starts, not while it runs.
  ResultSink* Results() const { return results_; }
  void SetResults(ResultSink* results) { results_ = results; }

  MessageSink& Messages() const { return messages_ != nullptr ? *messages_ : stderr_; }

 private:
  std::atomic<bool> stop_{false};
  MessageSink* messages_;
  ResultSink* results_;
  mutable StderrSink stderr_;
};
