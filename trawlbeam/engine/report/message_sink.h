// Where the engine's user-facing messages go. The engine never opens windows:
// it hands each message to the current sink. The program installs a sink that
// shows message boxes (marshalled to the GUI thread, blocking only the calling
// worker); tests install one that records; without a sink, messages are
// written to stderr, which is what the unattended modes want.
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

// Installs `sink` for the whole process (null restores stderr) and returns
// the previous one. The sink must outlive its installation.
MessageSink* SetMessageSink(MessageSink* sink);

// Shows `text` through the current sink.
void ShowMessage(const QString& text, MessageKind kind = MessageKind::Information);

// Tells the current sink that this thread waits for workers while the scope
// lasts (see MessageSink::BeginWorkerWait).
class ScopedWorkerWait {
 public:
  ScopedWorkerWait();
  ~ScopedWorkerWait();
  ScopedWorkerWait(const ScopedWorkerWait&) = delete;
  ScopedWorkerWait& operator=(const ScopedWorkerWait&) = delete;

 private:
  MessageSink* sink_;
};

// Installs a sink for the lifetime of a scope (tests, batch runs).
class ScopedMessageSink {
 public:
  explicit ScopedMessageSink(MessageSink* sink) : previous_(SetMessageSink(sink)) {}
  ~ScopedMessageSink() { SetMessageSink(previous_); }
  ScopedMessageSink(const ScopedMessageSink&) = delete;
  ScopedMessageSink& operator=(const ScopedMessageSink&) = delete;

 private:
  MessageSink* previous_;
};
