// Message sinks the tests hand to the code under test instead of message
// boxes.
#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <utility>
#include <vector>

#include "report/message_sink.h"

// Drops every message.
class SilentSink : public MessageSink {
 public:
  void Show(const QString&, MessageKind) override {}
};

// Keeps the texts, as UTF-8.
class TextSink : public MessageSink {
 public:
  void Show(const QString& text, MessageKind) override { texts.push_back(text.toStdString()); }
  std::vector<std::string> texts;
};

// Keeps the texts with their kinds.
class KindSink : public MessageSink {
 public:
  void Show(const QString& text, MessageKind kind) override { messages.emplace_back(text, kind); }
  std::vector<std::pair<QString, MessageKind>> messages;
};

// Keeps the texts as shown.
class RecordingSink : public MessageSink {
 public:
  void Show(const QString& text, MessageKind) override { messages.append(text); }
  QStringList messages;
};
