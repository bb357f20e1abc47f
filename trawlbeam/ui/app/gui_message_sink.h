// The program's message sink: engine messages become message boxes (through
// the prompter) on the user-interface thread.
//
// A message from a worker thread is queued for the user-interface thread
// and the worker waits until the box has been closed, as a message box
// raised on a worker always did. The one danger is the user-interface
// thread itself waiting for that worker (stopping a search, closing its
// window): while it waits, every queued message releases its worker at
// once and new ones do not wait at all; the boxes are still shown, as soon
// as the user-interface thread runs its event loop again.
#pragma once

#include <QObject>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "report/message_sink.h"

class CPrompter;

class CGuiMessageSink : public QObject, public MessageSink {
  Q_OBJECT

 public:
  // Lives on the thread that creates it (the user-interface thread) and
  // shows the boxes through prompter.
  explicit CGuiMessageSink(CPrompter& prompter, QObject* parent = nullptr);
  ~CGuiMessageSink() override;

  void Show(const QString& text, MessageKind kind) override;
  void BeginWorkerWait() override;
  void EndWorkerWait() override;

  // Messages queued by workers and not shown yet.
  int PendingCount() const;

 protected:
  void customEvent(QEvent* event) override;

 private:
  struct Request {
    QString text;
    MessageKind kind = MessageKind::Information;
    bool released = false;  // the worker no longer waits
  };
  void ShowPending();

  CPrompter& prompter_;
  mutable std::mutex lock_;
  std::condition_variable released_;
  std::deque<std::shared_ptr<Request>> pending_;
  int workerWaits_ = 0;
  bool closing_ = false;
  bool showing_ = false;  // user-interface thread only
};
