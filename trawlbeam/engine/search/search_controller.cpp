#include "search/search_controller.h"

#include <new>

#include "criteria/name_preparation.h"
#include "report/message_sink.h"
#include "store/recent_list.h"
#include "search/search_engine.h"
#include "search/search_notifier.h"

SearchController::SearchController(MessageSink& messages, SearchNotifier* notifier)
    : notifier_(notifier), run_(&messages) {}

SearchController::~SearchController() {
  if (engine_) CloseEngine();
}

bool SearchController::StartSearch(const SearchCriteria& edited) {
  if (engine_) {
    Messages().Show(QStringLiteral("Search engine is still open!"), MessageKind::Warning);
    return false;
  }
  running_ = edited;

  // The histories take the texts as typed, whether or not the search goes on.
  RecentContains().Add(running_.containingText);
  RecentFolders().Add(running_.GetLookInText(true));
  RecentFileNames().Add(running_.namePattern);

  QString errorText;
  if (!PrepareForSearch(running_, errorText, Messages())) {
    Messages().Show(errorText, MessageKind::Warning);
    return false;
  }
  // Only an expression that will be used has to compile: containing text
  // left in the field with its check box off must not block a name search.
  if (!contentsMatcher_.SetExpression(running_.containingText, running_.MatchContentsCase,
                                      running_.containingEnabled) &&
      running_.containingEnabled) {
    return false;
  }

  if (clearDisplayedEntries_) clearDisplayedEntries_();
  results_.Clear();
  if (notifier_) notifier_->Send(WM_SEARCH_STARTING);
  run_.RequestStop(false);
  run_.SetResults(&results_);

  try {
    engine_ = std::make_unique<SearchEngine>();
  } catch (const std::bad_alloc&) {
    Messages().Show(QStringLiteral("Could not create search engine"), MessageKind::Error);
    CloseEngine();
    return false;
  }
  engine_->SetNotifier(notifier_);
  shown_ = running_;
  engine_->SetCriteria(&running_);
  engine_->SetRun(&run_);
  if (!engine_->Start()) {
    Messages().Show(QStringLiteral("Couldn't create thread"), MessageKind::Error);
    engine_.reset();
    if (notifier_) notifier_->Post(WM_SEARCH_CLOSED, nullptr);
    return false;
  }
  return true;
}

bool SearchController::CloseEngine() {
  bool closed = true;
  if (engine_) {
    run_.RequestStop();
    bool ended;
    {
      // The worker may be waiting for a message to be seen on this very
      // thread; the sink lets it go on while this thread waits.
      const ScopedWorkerWait workerWait(Messages());
      ended = engine_->Wait();
    }
    if (ended) {
      engine_.reset();
    } else {
      Messages().Show(QStringLiteral("Could not clean up because Wait did not return WAIT_OBJECT_"),
                      MessageKind::Error);
      closed = false;
    }
  }
  if (notifier_) notifier_->Post(WM_SEARCH_CLOSED, nullptr);
  return closed;
}
