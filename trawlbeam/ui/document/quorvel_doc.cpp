#include "document/quorvel_doc.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include "app/gui_message_sink.h"
#include "app/prompter.h"
#include "criteria/criteria_file.h"
#include "criteria/criteria_settings.h"
#include "document/quorvel_view.h"
#include "results/result_item.h"
#include "results/save_results_dialog.h"
#include "store/settings_store.h"

namespace {

// A message posted to the views, addressed to their document. Deleting the
// event (delivered or not) frees the payload.
class DocPostEvent : public QEvent {
 public:
  static QEvent::Type EventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }
  DocPostEvent(ViewMessage message, std::unique_ptr<StatusMessage> payload)
      : QEvent(EventType()), message_(message), payload_(std::move(payload)) {}

  ViewMessage message_;
  std::unique_ptr<StatusMessage> payload_;
};

int g_untitledCount = 0;

}  // namespace

// The complete rescan of the displayed entries whose scan stopped early. It
// works on copies, with a matcher and criteria of its own, so the window's
// thread goes on drawing the items meanwhile; the finished copies wait in
// done_ until the window's thread takes them.
class CQuorvelDoc::Rescanner {
 public:
  struct Job {
    ResultItem* item;  // the displayed item, touched on the window's thread only
    std::unique_ptr<ResultItem> copy;
  };

  Rescanner(std::vector<Job> jobs, const RegexMatcher& matcher, const SearchCriteria& criteria,
            std::function<void()> finishedOne)
      : jobs_(std::move(jobs)), matcher_(matcher), criteria_(criteria), finishedOne_(std::move(finishedOne)) {
    thread_ = std::thread([this] { Run(); });
  }
  ~Rescanner() {
    run_.RequestStop();
    thread_.join();
  }

  // The jobs finished since the last call, in order.
  std::vector<Job> TakeDone() {
    const std::lock_guard<std::mutex> hold(lock_);
    return std::exchange(done_, {});
  }
  bool Finished() const { return finished_.load(); }

 private:
  void Run() {
    for (Job& job : jobs_) {
      if (run_.StopRequested()) break;
      job.copy->RescanContents(matcher_, &criteria_, &run_);
      // A scan cut short by the stop is not complete: it is dropped.
      if (!job.copy->FullyScanned()) break;
      {
        const std::lock_guard<std::mutex> hold(lock_);
        done_.push_back(std::move(job));
      }
      finishedOne_();
    }
    finished_.store(true);
    finishedOne_();
  }

  std::vector<Job> jobs_;
  RegexMatcher matcher_;
  SearchCriteria criteria_;
  SearchRun run_;  // the stop request
  std::function<void()> finishedOne_;
  std::mutex lock_;
  std::vector<Job> done_;
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

CQuorvelDoc::CQuorvelDoc(CPrompter& prompter, MessageSink* messages, const CommandLineUse& commandLine, QObject* parent)
    : QObject(parent),
      prompter_(prompter),
      ownMessages_(messages != nullptr ? nullptr : std::make_unique<CGuiMessageSink>(prompter)),
      commandLine_(commandLine),
      edited_(CriteriaFromSettings(commandLine)),
      controller_(messages != nullptr ? *messages : *ownMessages_, this) {
  wordWrap_ = settings::Read(settings::kWordWrap);
  highlightColor_ = settings::Read(settings::kHighlightColor);
  controller_.SetClearDisplayedEntries([this] {
    StopRescan();
    displayed_.clear();
  });
  savedState_ = edited_;
}

CQuorvelDoc::~CQuorvelDoc() {
  // Join the rescan and the engine while the document is whole; what they
  // post meanwhile is dropped with the document's pending events.
  StopRescan();
  controller_.CloseEngine();
  controller_.SetNotifier(nullptr);
  views_.clear();
}

void CQuorvelDoc::SetWordWrap(bool on) {
  wordWrap_ = on;
  settings::Write(settings::kWordWrap, on);
  StatusMessage state(on ? 1 : 0, QString());
  BroadcastToViews(WM_CONTENTS_WORDWRAP, &state);
}

bool CQuorvelDoc::ShowContents(const std::vector<std::string>& paths) {
  StopRescan();
  displayed_.clear();
  displayed_.reserve(paths.size());
  const SearchCriteria& shown = controller_.Shown();
  std::vector<Rescanner::Job> jobs;
  for (const std::string& path : paths) {
    ResultItem* item = controller_.Results().FindByPath(path);
    if (!item) {
      prompter_.ShowMessage(nullptr, QStringLiteral("Not all items exist in list. Cannot show contents."),
                            MessageKind::Warning);
      return false;
    }
    if (shown.containingEnabled && !item->FullyScanned() && item->Kind() == ResultItem::kFileKind)
      jobs.push_back({item, item->Clone()});
    displayed_.push_back(item);
  }
  if (!jobs.empty()) {
    // Called on the worker, which the document outlives: the window's
    // thread takes the finished copies soon after, in one go for all that
    // finish meanwhile.
    rescanner_ = std::make_unique<Rescanner>(std::move(jobs), controller_.ContentsMatcher(), shown, [this] {
      QMetaObject::invokeMethod(
          this,
          [this] {
            if (applyQueued_) return;
            applyQueued_ = true;
            QTimer::singleShot(kRescanRefreshMs, this, [this] { ApplyRescans(); });
          },
          Qt::QueuedConnection);
    });
  }
  BroadcastToViews(WM_CONTENTS_REFRESH);
  return true;
}

bool CQuorvelDoc::RescanPending() const { return rescanner_ != nullptr; }

void CQuorvelDoc::WaitForRescan() {
  while (rescanner_) {
    if (rescanner_->Finished()) {
      ApplyRescans();
      break;
    }
    QEventLoop pause;
    QTimer::singleShot(20, &pause, &QEventLoop::quit);
    pause.exec(QEventLoop::ExcludeUserInputEvents);
  }
}

void CQuorvelDoc::StopRescan() {
  rescanner_.reset();
  applyQueued_ = false;
}

void CQuorvelDoc::HoldRescans(bool hold) {
  rescansHeld_ = hold;
  if (!hold) ApplyRescans();
}

void CQuorvelDoc::ApplyRescans() {
  applyQueued_ = false;
  if (!rescanner_ || rescansHeld_) return;
  // Read before the copies are taken: a worker that had finished then has
  // left nothing behind them.
  const bool finished = rescanner_->Finished();
  const std::vector<Rescanner::Job> done = rescanner_->TakeDone();
  for (const Rescanner::Job& job : done) {
    auto* item = dynamic_cast<FileResult*>(job.item);
    auto* copy = dynamic_cast<FileResult*>(job.copy.get());
    if (item && copy) *item = std::move(*copy);
  }
  if (finished) rescanner_.reset();
  if (!done.empty()) BroadcastToViews(WM_CONTENTS_REFRESH);
}

void CQuorvelDoc::AddView(CQuorvelView* view) {
  if (view && std::find(views_.begin(), views_.end(), view) == views_.end()) views_.push_back(view);
}

void CQuorvelDoc::RemoveView(CQuorvelView* view) { std::erase(views_, view); }

void CQuorvelDoc::BroadcastToViews(ViewMessage message, StatusMessage* payload) {
  // A view may go away while an earlier one handles the message (closing
  // the window from a handler): only views still attached are called.
  const std::vector<CQuorvelView*> views = views_;
  for (CQuorvelView* view : views) {
    if (std::find(views_.begin(), views_.end(), view) == views_.end()) continue;
    view->OnViewMessage(message, payload);
  }
  if (message == WM_SEARCH_CLOSED) emit SearchStateChanged(controller_.HasEngine());
}

void CQuorvelDoc::PostToViews(ViewMessage message, std::unique_ptr<StatusMessage> payload) {
  QCoreApplication::postEvent(this, new DocPostEvent(message, std::move(payload)));
}

void CQuorvelDoc::Post(ViewMessage message, std::unique_ptr<StatusMessage> payload) {
  PostToViews(message, std::move(payload));
}

void CQuorvelDoc::Send(ViewMessage message) { BroadcastToViews(message); }

void CQuorvelDoc::customEvent(QEvent* event) {
  if (event->type() != DocPostEvent::EventType()) {
    QObject::customEvent(event);
    return;
  }
  auto* posted = static_cast<DocPostEvent*>(event);
  BroadcastToViews(posted->message_, posted->payload_.get());
}

bool CQuorvelDoc::StartSearch() {
  const bool started = controller_.StartSearch(edited_);
  emit SearchStateChanged(controller_.HasEngine());
  return started;
}

bool CQuorvelDoc::StopSearch() {
  const bool closed = controller_.CloseEngine();
  emit SearchStateChanged(controller_.HasEngine());
  return closed;
}

void CQuorvelDoc::SaveResults(QWidget* parent) { ::SaveResults(*this, parent); }

void CQuorvelDoc::SetTitle(const QString& title) {
  if (title == title_) return;
  title_ = title;
  emit TitleChanged(title_);
}

void CQuorvelDoc::InitNewDocument() {
  pathName_.clear();
  SetTitle(QStringLiteral("Nouvelle recherche%1").arg(++g_untitledCount));
  savedState_ = edited_;
}

bool CQuorvelDoc::OpenDocument(const QString& path, QString* errorText) {
  BroadcastToViews(WM_DOC_BEFORE_LOAD);
  if (!OpenCriteriaFile(path, edited_, commandLine_, errorText)) return false;
  pathName_ = QFileInfo(path).absoluteFilePath();
  SetTitle(QFileInfo(path).fileName());
  savedState_ = edited_;
  BroadcastToViews(WM_DOC_AFTER_LOAD);
  return true;
}

bool CQuorvelDoc::SaveDocument(const QString& path, QString* errorText) {
  BroadcastToViews(WM_DOC_BEFORE_STORE);
  if (!SaveCriteriaFile(path, edited_, errorText)) return false;
  pathName_ = QFileInfo(path).absoluteFilePath();
  SetTitle(QFileInfo(path).fileName());
  savedState_ = edited_;
  BroadcastToViews(WM_DOC_AFTER_STORE);
  return true;
}

bool CQuorvelDoc::IsModified() {
  BroadcastToViews(WM_DOC_BEFORE_STORE);
  return !(edited_ == savedState_);
}
