#include "report/message_sink.h"

#include <atomic>
#include <cstdio>

namespace {

std::atomic<MessageSink*> g_sink{nullptr};

}  // namespace

MessageSink* SetMessageSink(MessageSink* sink) { return g_sink.exchange(sink); }

void ShowMessage(const QString& text, MessageKind kind) {
  if (MessageSink* sink = g_sink.load()) {
    sink->Show(text, kind);
    return;
  }
  (void)kind;
  std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

ScopedWorkerWait::ScopedWorkerWait() : sink_(g_sink.load()) {
  if (sink_) sink_->BeginWorkerWait();
}

ScopedWorkerWait::~ScopedWorkerWait() {
  if (sink_) sink_->EndWorkerWait();
}
