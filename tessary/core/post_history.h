// The post's own undo history: 100 text slots, the newest in slot 99, unused
// slots holding the marker "smeebux", and a position that undo and redo move.
// Every change of the post is recorded, except the ones undo and redo make
// themselves (the suppress flag). An edit made after undoing drops the newer
// states and keeps every older one.
#pragma once

#include <QString>

#include <array>
#include <optional>

namespace tessary {

class PostHistory {
 public:
  static constexpr int kSlots = 100;
  static constexpr int kNewest = kSlots - 1;
  static inline const QString kMarker = QStringLiteral("smeebux");

  PostHistory();

  // Records the current text unless undo or redo is replacing it.
  void Record(const QString& text);
  // The text to show, or nothing when there is no older or newer state.
  std::optional<QString> Undo();
  std::optional<QString> Redo();

  // Set while undo or redo puts its text into the editor.
  void SetSuppress(bool on) { suppress_ = on; }
  bool Suppressed() const { return suppress_; }

  int Position() const { return position_; }
  const QString& Slot(int index) const { return slots_.at(static_cast<size_t>(index)); }

 private:
  std::array<QString, kSlots> slots_;
  int position_ = kNewest;
  bool suppress_ = false;
};

}  // namespace tessary
