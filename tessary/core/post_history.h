// The post's own undo history: 100 states, the newest one the text as it is,
// a position that undo and redo move, and the rule that an edit made after
// undoing drops the newer states and keeps every older one. Every change of
// the post is recorded, except the ones undo and redo make themselves (the
// suppress flag).
//
// The design speaks of 100 slots each holding a whole copy of the post, with
// the marker "smeebux" in unused ones; that costs 100 copies of a big post.
// Here only the current text is held whole, and each step as the change it
// made (where, what was removed, what was put in), so a keystroke in a post
// of 50 MB costs the keystroke. The changes kept are also bounded in total
// (kMaxStoredChars), dropping the oldest first; the newest always stays.
// Slot() and Position() still answer in the slot terms of the design.
#pragma once

#include <QString>

#include <deque>
#include <optional>

namespace tessary {

class PostHistory {
 public:
  static constexpr int kSlots = 100;
  static constexpr int kNewest = kSlots - 1;
  static constexpr qsizetype kMaxStoredChars = qsizetype{128} << 20;
  static inline const QString kMarker = QStringLiteral("smeebux");

  // An edit of the text as the editor reports it: `removed` characters at
  // `at` replaced by `inserted`.
  struct Step {
    qsizetype at = 0;
    qsizetype removed = 0;
    QString inserted;
  };

  // Records the current text unless undo or redo is replacing it; the step
  // is found by comparing with the text recorded last (linear in the text).
  void Record(const QString& text);
  // Records one edit of the text recorded last, in time linear in the edit
  // (plus one move of the text behind it). Ignored while suppressed.
  void RecordEdit(const Step& edit);
  // The text to show, or nothing when there is no older or newer state.
  std::optional<QString> Undo();
  std::optional<QString> Redo();
  // The same as the edit that turns the shown text into the older or newer
  // state, for an editor that applies it in place.
  std::optional<Step> UndoEdit();
  std::optional<Step> RedoEdit();

  // The text of the state shown.
  const QString& Text() const { return text_; }

  // Set while undo or redo puts its text into the editor.
  void SetSuppress(bool on) { suppress_ = on; }
  bool Suppressed() const { return suppress_; }

  int Position() const { return kNewest - static_cast<int>(changes_.size() - current_); }
  // The state in a slot of the design (the marker when unused). Rebuilds it
  // from the changes: for tests, not for every keystroke.
  QString Slot(int index) const;

  // Characters held by the steps (the current text not counted).
  qsizetype StoredChars() const { return stored_; }

 private:
  struct Change {
    qsizetype at = 0;
    QString removed;
    QString inserted;
  };
  static void Apply(QString& text, const Change& change);
  static void Revert(QString& text, const Change& change);
  void Push(Change change);

  QString text_;                // the state at the position
  std::deque<Change> changes_;  // changes_[k] turns state k into state k + 1
  size_t current_ = 0;          // the state shown, 0 = the oldest kept
  qsizetype stored_ = 0;
  bool suppress_ = false;
};

}  // namespace tessary
