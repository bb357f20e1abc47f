/*
 * Keeps the current text and a chain of changes, moving between states by applying or reverting
 * one change at a time. Record works out a change by comparison and RecordEdit takes it from the
 * editor; both end in Push, which cuts off the redo part, advances the text and trims the oldest
 * changes. The text has to match the state at current_ between calls, since each change is stored
 * as an offset into the text it was made on.
 */
#include "post_history.h"

#include <algorithm>

namespace tessary {

void PostHistory::Apply(QString& text, const Change& change) {
  text.replace(change.at, change.removed.size(), change.inserted);
}

void PostHistory::Revert(QString& text, const Change& change) {
  text.replace(change.at, change.inserted.size(), change.removed);
}

void PostHistory::Record(const QString& text) {
  if (suppress_) return;
  // The change is what lies between the common start and the common end.
  const QStringView before(text_);
  const QStringView after(text);
  const qsizetype shorter = std::min(before.size(), after.size());
  const qsizetype prefix =
      std::mismatch(before.begin(), before.begin() + shorter, after.begin()).first - before.begin();
  // The search stops short of the prefix so no character counts twice: "aa" to "aaa" has prefix 2
  // and suffix 0, giving an insert of "a" at 2.
  const qsizetype suffix =
      std::mismatch(before.rbegin(), before.rbegin() + (shorter - prefix), after.rbegin()).first - before.rbegin();
  Change change;
  change.at = prefix;
  change.removed = text_.mid(prefix, before.size() - prefix - suffix);
  change.inserted = text.mid(prefix, after.size() - prefix - suffix);
  Push(std::move(change));
}

void PostHistory::RecordEdit(const Step& edit) {
  if (suppress_) return;
  Change change;
  change.at = std::clamp<qsizetype>(edit.at, 0, text_.size());
  change.removed = text_.mid(change.at, std::clamp<qsizetype>(edit.removed, 0, text_.size() - change.at));
  change.inserted = edit.inserted;
  Push(std::move(change));
}

void PostHistory::Push(Change change) {
  // Newer states than the one shown are dropped.
  while (changes_.size() > current_) {
    stored_ -= changes_.back().removed.size() + changes_.back().inserted.size();
    changes_.pop_back();
  }
  Apply(text_, change);
  stored_ += change.removed.size() + change.inserted.size();
  changes_.push_back(std::move(change));
  current_ = changes_.size();
  // The oldest state falls off when there are more than 100, or when the
  // steps hold too much text (the newest step always stays).
  while (changes_.size() > static_cast<size_t>(kNewest) || (stored_ > kMaxStoredChars && changes_.size() > 1)) {
    stored_ -= changes_.front().removed.size() + changes_.front().inserted.size();
    changes_.pop_front();
    // States are numbered from the oldest kept, so dropping one shifts the current number down.
    --current_;
  }
}

std::optional<PostHistory::Step> PostHistory::UndoEdit() {
  if (current_ == 0) return std::nullopt;
  // The change at index k leads from state k to k + 1, so undo steps down first and reverts that
  // change, while redo takes the one at current_ and steps up.
  const Change& change = changes_[--current_];
  Revert(text_, change);
  return Step{change.at, change.inserted.size(), change.removed};
}

std::optional<PostHistory::Step> PostHistory::RedoEdit() {
  if (current_ >= changes_.size()) return std::nullopt;
  const Change& change = changes_[current_++];
  Apply(text_, change);
  return Step{change.at, change.removed.size(), change.inserted};
}

std::optional<QString> PostHistory::Undo() {
  if (current_ == 0) return std::nullopt;
  Revert(text_, changes_[--current_]);
  return text_;
}

std::optional<QString> PostHistory::Redo() {
  if (current_ >= changes_.size()) return std::nullopt;
  Apply(text_, changes_[current_++]);
  return text_;
}

QString PostHistory::Slot(int index) const {
  // With 3 changes, slot 96 is state 0 and slot 99 state 3; slot 95 gives -1 and so the marker.
  const qsizetype state = index - (kNewest - static_cast<qsizetype>(changes_.size()));
  if (state < 0 || index > kNewest) return kMarker;
  QString text = text_;
  for (qsizetype k = static_cast<qsizetype>(current_); k > state; --k)
    Revert(text, changes_[static_cast<size_t>(k - 1)]);
  for (qsizetype k = static_cast<qsizetype>(current_); k < state; ++k) Apply(text, changes_[static_cast<size_t>(k)]);
  return text;
}

}  // namespace tessary
