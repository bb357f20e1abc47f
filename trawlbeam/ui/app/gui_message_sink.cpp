/*
 * Passes worker messages to the user-interface thread through a queue and wakes each worker by its
 * request's released flag. Show queues the request and posts an event, which customEvent turns
 * into a ShowPending run that empties the queue box by box. lock_ guards the queue, the flags and
 * the wait count.
 */
#include "app/gui_message_sink.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include "app/prompter.h"

namespace {

QEvent::Type ShowEventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

}  // namespace

CGuiMessageSink::CGuiMessageSink(CPrompter& prompter, QObject* parent) : QObject(parent), prompter_(prompter) {}

CGuiMessageSink::~CGuiMessageSink() {
  // Nobody will show what is left: let every waiting worker go.
  const std::lock_guard<std::mutex> guard(lock_);
  closing_ = true;
  for (auto& request : pending_) request->released = true;
  released_.notify_all();
}

void CGuiMessageSink::Show(const QString& text, MessageKind kind) {
  // Only this thread runs ShowPending, so queuing here and waiting would block for ever.
  if (QThread::currentThread() == thread()) {
    prompter_.ShowMessage(nullptr, text, kind);
    return;
  }
  // Ownership is shared because a worker released early returns while its text still waits to be
  // shown.
  auto request = std::make_shared<Request>();
  request->text = text;
  request->kind = kind;
  std::unique_lock<std::mutex> guard(lock_);
  if (closing_) return;
  request->released = workerWaits_ > 0;
  pending_.push_back(request);
  QCoreApplication::postEvent(this, new QEvent(ShowEventType()));
  // notify_all wakes every waiting worker, so each one checks its own request's flag.
  released_.wait(guard, [&] { return request->released; });
}

void CGuiMessageSink::BeginWorkerWait() {
  const std::lock_guard<std::mutex> guard(lock_);
  // A count rather than a flag lets waits nest: workers block again only after the last
  // EndWorkerWait.
  ++workerWaits_;
  for (auto& request : pending_) request->released = true;
  released_.notify_all();
}

void CGuiMessageSink::EndWorkerWait() {
  const std::lock_guard<std::mutex> guard(lock_);
  if (workerWaits_ > 0) --workerWaits_;
}

int CGuiMessageSink::PendingCount() const {
  const std::lock_guard<std::mutex> guard(lock_);
  return static_cast<int>(pending_.size());
}

void CGuiMessageSink::customEvent(QEvent* event) {
  if (event->type() == ShowEventType()) {
    ShowPending();
    return;
  }
  QObject::customEvent(event);
}

void CGuiMessageSink::ShowPending() {
  // The boxes come one after the other: an event that arrives while a box
  // is open (its nested event loop delivers it) leaves the request to the
  // loop below.
  if (showing_) return;
  showing_ = true;
  for (;;) {
    std::shared_ptr<Request> request;
    {
      const std::lock_guard<std::mutex> guard(lock_);
      if (pending_.empty()) break;
      request = pending_.front();
    }
    // The box opens without the lock, so other threads can still queue messages meanwhile. The
    // request stays in the queue until the box closes, so BeginWorkerWait can still release its
    // worker.
    prompter_.ShowMessage(nullptr, request->text, request->kind);
    const std::lock_guard<std::mutex> guard(lock_);
    pending_.pop_front();
    request->released = true;
    released_.notify_all();
  }
  showing_ = false;
}
