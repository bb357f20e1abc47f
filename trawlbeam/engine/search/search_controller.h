// The search side of a search window's document, without any widget: the
// running and shown criteria, the run (stop request, result and message
// sinks), the result set, the contents matcher and at most one search
// engine, with the two operations that start and close a search. The window's document owns one and wires its views to
// it through a SearchNotifier; the tests drive it directly.
//
// A search moves idle -> searching (engine thread running) -> finished (the
// thread ended, the engine still exists) -> idle again through CloseEngine,
// which the results list calls on WM_SEARCH_FINISHED, the stop command calls
// to interrupt, and the destructor calls last. While an engine exists a new
// search is refused.
#pragma once

#include <functional>
#include <memory>

#include "regex/regex_matcher.h"
#include "results/result_set.h"
#include "criteria/search_criteria.h"
#include "report/search_run.h"

class SearchEngine;
class SearchNotifier;

class SearchController {
 public:
  // messages is where every refusal and every message of the searches goes;
  // notifier reaches the document's views. Both must outlive the controller
  // (the destructor closes a running search and posts WM_SEARCH_CLOSED).
  explicit SearchController(MessageSink& messages, SearchNotifier* notifier = nullptr);
  ~SearchController();
  SearchController(const SearchController&) = delete;
  SearchController& operator=(const SearchController&) = delete;

  void SetNotifier(SearchNotifier* notifier) { notifier_ = notifier; }
  // Called when a search starts, before the result set is cleared: the
  // contents pane forgets the entries it shows, which point into the set.
  void SetClearDisplayedEntries(std::function<void()> clear) { clearDisplayedEntries_ = std::move(clear); }

  // Starts a search on a copy of edited. Every refusal has been shown
  // through the messages, except a containing expression that does not
  // compile after preparation (which preparation has already reported).
  bool StartSearch(const SearchCriteria& edited);
  // Stops the search if it still runs, waits for the engine thread and
  // releases the engine; posts WM_SEARCH_CLOSED in every case.
  bool CloseEngine();
  bool HasEngine() const { return engine_ != nullptr; }

  // The copy the engine reads while it runs; nobody writes it meanwhile.
  SearchCriteria& Running() { return running_; }
  // The running search's stop request and sinks: a stop may be requested
  // from any thread.
  SearchRun& Run() { return run_; }
  MessageSink& Messages() { return run_.Messages(); }
  // The running criteria as they were when the engine started: what the
  // contents pane and the export scan with.
  SearchCriteria& Shown() { return shown_; }
  ResultSet& Results() { return results_; }
  // The running containing expression, for the contents pane and the export.
  RegexMatcher& ContentsMatcher() { return contentsMatcher_; }

 private:
  SearchNotifier* notifier_ = nullptr;
  std::function<void()> clearDisplayedEntries_;
  SearchRun run_;
  SearchCriteria running_;
  SearchCriteria shown_;
  ResultSet results_;
  RegexMatcher contentsMatcher_;
  std::unique_ptr<SearchEngine> engine_;
};
