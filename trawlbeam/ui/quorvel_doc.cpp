#include "quorvel_doc.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>

#include <algorithm>

#include "prompter.h"
#include "quorvel_view.h"
#include "result_item.h"
#include "save_results_dialog.h"
#include "settings_store.h"

namespace {

// A message posted to the views, addressed to their document. Deleting the
// event (delivered or not) frees the payload.
class DocPostEvent : public QEvent {
 public:
  // The static local registers the type once, on first use. Its initialisation is thread-safe,
  // which matters because the first post may come from the engine thread.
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

CQuorvelDoc::CQuorvelDoc(QObject* parent)
    : QObject(parent), edited_(SearchCriteria::FromSettings()), controller_(this) {
  wordWrap_ = settings::Read(settings::kWordWrap);
  highlightColor_ = settings::Read(settings::kHighlightColor);
  // displayed_ points into the controller's result set, so the controller needs a way to empty it
  // before those items go away.
  controller_.SetClearDisplayedEntries([this] { displayed_.clear(); });
  savedState_ = edited_;
}

CQuorvelDoc::~CQuorvelDoc() {
  // Join the engine while the document is whole; what it posts meanwhile is
  // dropped with the document's pending events.
  controller_.CloseEngine();
  // Detached only after the engine is closed, so that destroying the controller member later
  // cannot call back into a partly destroyed document.
  controller_.SetNotifier(nullptr);
  views_.clear();
}

void CQuorvelDoc::SetWordWrap(bool on) {
  wordWrap_ = on;
  settings::Write(settings::kWordWrap, on);
  // A payload on the stack is enough because the broadcast returns only after the views have
  // handled it. The position is 1 for on and 0 for off.
  StatusMessage state(on ? 1 : 0, QString());
  BroadcastToViews(WM_CONTENTS_WORDWRAP, &state);
}

bool CQuorvelDoc::ShowContents(const std::vector<std::string>& paths) {
  displayed_.clear();
  displayed_.reserve(paths.size());
  SearchCriteria& shown = controller_.Shown();
  for (const std::string& path : paths) {
    ResultItem* item = controller_.Results().FindByPath(path);
    if (!item) {
      MessageBoxText(nullptr, QStringLiteral("Not all items exist in list. Cannot show contents."),
                     MessageKind::Warning);
      return false;
    }
    if (shown.containingEnabled && !item->FullyScanned()) {
      item->RescanContents(controller_.ContentsMatcher(), &shown);
    }
    displayed_.push_back(item);
  }
  BroadcastToViews(WM_CONTENTS_REFRESH);
  return true;
}

// Null and repeated views are ignored, so a view gets each message once. The order of adding is
// the order of broadcasting.
void CQuorvelDoc::AddView(CQuorvelView* view) {
  if (view && std::find(views_.begin(), views_.end(), view) == views_.end()) views_.push_back(view);
}

void CQuorvelDoc::RemoveView(CQuorvelView* view) { std::erase(views_, view); }

void CQuorvelDoc::BroadcastToViews(ViewMessage message, StatusMessage* payload) {
  // A view may go away while an earlier one handles the message (closing
  // the window from a handler): only views still attached are called.
  const std::vector<CQuorvelView*> views = views_;
  // The loop walks a copy, so a view added by a handler first hears the next message.
  for (CQuorvelView* view : views) {
    if (std::find(views_.begin(), views_.end(), view) == views_.end()) continue;
    view->OnViewMessage(message, payload);
  }
  // Emitted after the views have run, so the reported state includes what their handlers did.
  if (message == WM_SEARCH_CLOSED) emit SearchStateChanged(controller_.HasEngine());
}

void CQuorvelDoc::PostToViews(ViewMessage message, std::unique_ptr<StatusMessage> payload) {
  // Qt takes ownership of the event, and customEvent later runs in the document's own thread.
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
  // The type check above makes this cast valid. The event still owns the payload, so a view must
  // not keep the pointer after its handler returns.
  auto* posted = static_cast<DocPostEvent*>(event);
  BroadcastToViews(posted->message_, posted->payload_.get());
}

bool CQuorvelDoc::StartSearch() {
  const bool started = controller_.StartSearch(edited_);
  // Emitted after a failed start as well, so listeners always get the actual engine state.
  emit SearchStateChanged(controller_.HasEngine());
  return started;
}

bool CQuorvelDoc::StopSearch() {
  const bool closed = controller_.CloseEngine();
  emit SearchStateChanged(controller_.HasEngine());
  return closed;
}

// The leading :: is needed because this method's name hides the free function.
void CQuorvelDoc::SaveResults(QWidget* parent) { ::SaveResults(*this, parent); }

void CQuorvelDoc::SetTitle(const QString& title) {
  if (title == title_) return;
  title_ = title;
  emit TitleChanged(title_);
}

void CQuorvelDoc::InitNewDocument() {
  pathName_.clear();
  // The counter is shared by all documents and increased first, so the first title is "Nouvelle
  // recherche1" and numbers are not reused.
  SetTitle(QStringLiteral("Nouvelle recherche%1").arg(++g_untitledCount));
  savedState_ = edited_;
}

// WM_DOC_AFTER_LOAD goes out only on success, and only once path, title and saved state are set,
// so views that read the document then see the new values. After a failed load the views have
// received just WM_DOC_BEFORE_LOAD.
bool CQuorvelDoc::OpenDocument(const QString& path, QString* errorText) {
  BroadcastToViews(WM_DOC_BEFORE_LOAD);
  if (!edited_.LoadFromFile(path, errorText)) return false;
  pathName_ = QFileInfo(path).absoluteFilePath();
  SetTitle(QFileInfo(path).fileName());
  savedState_ = edited_;
  BroadcastToViews(WM_DOC_AFTER_LOAD);
  return true;
}

bool CQuorvelDoc::SaveDocument(const QString& path, QString* errorText) {
  BroadcastToViews(WM_DOC_BEFORE_STORE);
  if (!edited_.SaveToFile(path, errorText)) return false;
  pathName_ = QFileInfo(path).absoluteFilePath();
  SetTitle(QFileInfo(path).fileName());
  // Updated only after a successful write, so a failed save leaves unsaved changes marked as
  // modified.
  savedState_ = edited_;
  BroadcastToViews(WM_DOC_AFTER_STORE);
  return true;
}

// Not const, because the broadcast lets the views write into edited_ before the comparison.
bool CQuorvelDoc::IsModified() {
  BroadcastToViews(WM_DOC_BEFORE_STORE);
  return !(edited_ == savedState_);
}
