// The post's draft life-cycle without any widget: whether the text holds
// changes nobody copied or saved yet, when the autosave timer runs, and what
// starting a new post, opening the draft or closing the program must ask
// first. The window owns the editor, the timer and the dialogs; it tells this
// class what happened and does what it answers, so the rules can be checked
// without a window.
#pragma once

#include <QString>
#include <QTime>

namespace tessary {

class DraftSession {
 public:
  // What the autosave timer should do after an edit. A running timer keeps
  // running: the draft is saved a fixed time after the first unsaved edit,
  // not after the last one.
  enum class Timer { Keep, Start, Stop };
  // The user's answer to one of the questions below.
  enum class Reply { Yes, No, Cancel };
  // What the window does next after a question was answered.
  enum class Step { Proceed, SaveThenProceed, Stay };

  struct Question {
    QString text;
    QString title;
    bool can_cancel = false;  // Yes / No / Cancel, else Yes / No
  };

  // The autosave interval the program uses.
  static constexpr int kAutosaveMs = 60000;

  explicit DraftSession(QString draft_path = {}) : draft_path_(std::move(draft_path)) {}

  const QString& DraftPath() const { return draft_path_; }
  void SetDraftPath(const QString& path) { draft_path_ = path; }

  bool IsChanged() const { return changed_; }
  // The text was copied, saved, loaded or replaced by the program.
  void ClearChanged() { changed_ = false; }

  // The editor's text changed; `autosave_on` is the preference, `running`
  // whether the timer runs now.
  Timer TextChanged(bool has_text, bool autosave_on, bool running) {
    if (!has_text) return Timer::Stop;
    changed_ = true;
    return autosave_on && !running ? Timer::Start : Timer::Keep;
  }

  // The autosave wrote the draft: the note the window shows.
  QString Autosaved(const QTime& at) {
    changed_ = false;
    return QStringLiteral("Draft autosaved at ") + at.toString(QStringLiteral("hh:mm"));
  }

  // File > New: asks whether to save first when there are changes.
  bool AsksBeforeNew() const { return changed_; }
  static Question NewQuestion() {
    return {QStringLiteral("Save changes to the current file?"), QStringLiteral("Start New File"), true};
  }
  // Yes saves the draft and clears, No clears, Cancel keeps the text.
  static Step OnNewReply(Reply reply) {
    if (reply == Reply::Yes) return Step::SaveThenProceed;
    return reply == Reply::No ? Step::Proceed : Step::Stay;
  }

  // File > Open Draft: asks before unsaved changes are lost.
  bool AsksBeforeOpen() const { return changed_; }
  static Question OpenQuestion() {
    return {QStringLiteral("Lose unsaved changes to current file?"), QStringLiteral("Open Draft"), false};
  }
  static Step OnOpenReply(Reply reply) { return reply == Reply::Yes ? Step::Proceed : Step::Stay; }

  // Closing: asks only when there is text with unsaved changes. A close that
  // already went through the rules is not asked about again.
  bool AsksBeforeClose(bool has_text) const { return !closed_ && changed_ && has_text; }
  static Question CloseQuestion() {
    return {QStringLiteral("Current post hasn't been copied or saved. Save before exiting?"),
            QStringLiteral("Save Draft?"), true};
  }
  // Yes saves the draft (silently) before closing; when that write fails the
  // window stays, so nothing is lost.
  static Step OnCloseReply(Reply reply) {
    if (reply == Reply::Cancel) return Step::Stay;
    return reply == Reply::Yes ? Step::SaveThenProceed : Step::Proceed;
  }
  bool Closed() const { return closed_; }
  void MarkClosed() { closed_ = true; }

 private:
  QString draft_path_;
  bool changed_ = false;
  bool closed_ = false;
};

}  // namespace tessary
