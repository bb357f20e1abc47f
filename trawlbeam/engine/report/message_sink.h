// Where the engine's user-facing messages go. The engine never opens
// windows and keeps no sink of its own: whoever starts a search (or a
// parse, or a history clean-up) hands it the sink to report through. The
// window program's sink shows message boxes (marshalled to the
// user-interface thread, blocking only the calling worker); the unattended
// modes write to stderr (StderrSink); tests hand in one that records.
#pragma once

#include <QString>

enum class MessageKind { Information, Warning, Error };

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // Called from whichever thread meets the condition; returns when the user
  // has seen the message.
  virtual void Show(const QString& text, MessageKind kind) = 0;

  // The calling thread is about to wait for worker threads to end (and
  // stops waiting). A sink that makes workers wait for the user-interface
  // thread must release them here, or the two would wait for each other:
  // the messages still reach the user, only later. Calls nest.
  virtual void BeginWorkerWait() {}
  virtual void EndWorkerWait() {}
};

// Writes every message to stderr, one line each: what the unattended modes
// want.
class StderrSink : public MessageSink {
 public:
  void Show(const QString& text, MessageKind kind) override;
};

// Tells sink that this thread waits for workers while the scope lasts (see
// MessageSink::BeginWorkerWait).
class ScopedWorkerWait {
 public:
  explicit ScopedWorkerWait(MessageSink& sink) : sink_(sink) { sink_.BeginWorkerWait(); }
  ~ScopedWorkerWait() { sink_.EndWorkerWait(); }
  ScopedWorkerWait(const ScopedWorkerWait&) = delete;
  ScopedWorkerWait& operator=(const ScopedWorkerWait&) = delete;

 private:
  MessageSink& sink_;
};
