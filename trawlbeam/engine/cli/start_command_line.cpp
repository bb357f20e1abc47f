#include "cli/start_command_line.h"

#include <cstdio>

#include "cli/batch_search.h"
#include "cli/command_line_help.h"

namespace {

// Keeps the parser's messages until they can be shown.
class CollectingSink : public MessageSink {
 public:
  explicit CollectingSink(QList<std::pair<QString, MessageKind>>& messages) : messages_(messages) {}
  void Show(const QString& text, MessageKind kind) override { messages_.append({text, kind}); }

 private:
  QList<std::pair<QString, MessageKind>>& messages_;
};

}  // namespace

StartCommandLine::StartCommandLine(const QStringList& args) {
  CollectingSink collector(messages_);
  info_.Parse(args, collector);
}

QStringList StartCommandLine::Arguments(int argc, char* argv[]) {
  QStringList args;
  for (int i = 1; i < argc; ++i) args.append(QString::fromLocal8Bit(argv[i]));
  return args;
}

int StartCommandLine::RunUnattended(MessageSink& messages) {
  for (const auto& [text, kind] : messages_) messages.Show(text, kind);
  messages_.clear();
  // The parser has said on stderr that -o lacks its value; there is nowhere
  // to write results, and a window is not what a script asked for.
  if (info_.destination_missing) return kBatchOutputFailed;
  if (info_.help) {
    // The help dialog asks whether to go on; without a window there is no
    // one to answer, so the help is printed and nothing runs, as if
    // "Fermer" had been chosen.
    std::fputs(command_line_help::PlainText().toUtf8().constData(), stderr);
    return 0;
  }
  return RunBatchSearch(info_.destination, info_, messages);
}
