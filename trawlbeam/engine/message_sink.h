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
};

// Installs `sink` for the whole process (null restores stderr) and returns
// the previous one. The sink must outlive its installation.
MessageSink* SetMessageSink(MessageSink* sink);

// Shows `text` through the current sink.
void ShowMessage(const QString& text, MessageKind kind = MessageKind::Information);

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
