/*
 * Keeps whole-text snapshots packed against the end of a fixed array. Record shifts them and
 * returns to the newest slot; Undo and Redo only move the position.
 */
#include "post_history.h"

namespace tessary {

PostHistory::PostHistory() {
  slots_.fill(kMarker);
  // The empty text is a real state, so the first recorded change can be undone to it.
  slots_[kNewest] = QString();
}

void PostHistory::Record(const QString& text) {
  if (suppress_) return;
  if (position_ < kNewest) {
    // Keep slots 0..position, then the new state, right-aligned; the freed
    // front slots take the marker.
    std::array<QString, kSlots> kept;
    kept.fill(kMarker);
    // At position 97, slots 0 to 97 are 98 states; offset 99 - 98 = 1 moves them to 1 to 98.
    const int count = position_ + 1;
    const int offset = kNewest - count;
    for (int i = 0; i < count; ++i) kept[static_cast<size_t>(offset + i)] = slots_[static_cast<size_t>(i)];
    kept[kNewest] = text;
    slots_ = std::move(kept);
  } else {
    // The oldest state, in slot 0, drops out.
    for (int i = 0; i < kNewest; ++i) slots_[static_cast<size_t>(i)] = std::move(slots_[static_cast<size_t>(i + 1)]);
    slots_[kNewest] = text;
  }
  position_ = kNewest;
}

std::optional<QString> PostHistory::Undo() {
  if (position_ <= 0 || slots_[static_cast<size_t>(position_ - 1)] == kMarker) return std::nullopt;
  --position_;
  return slots_[static_cast<size_t>(position_)];
}

std::optional<QString> PostHistory::Redo() {
  if (position_ >= kNewest) return std::nullopt;
  ++position_;
  return slots_[static_cast<size_t>(position_)];
}

}  // namespace tessary
