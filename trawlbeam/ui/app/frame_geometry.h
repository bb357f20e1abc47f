// Where the main window opens and how its geometry is remembered. The
// stored values are trusted only as far as they still make sense on the
// current desktop: a position that would leave less than 100 pixels of the
// window on screen, or puts it more than 19 pixels off the top or left
// edge, is dropped; sizes of 30 pixels or less are dropped; sizes larger
// than the desktop are cut to it. Everything is gated by
// "RememberWindowSize".
#pragma once

#include <QRect>

#include "store/settings_store.h"

struct FrameGeometry {
  // settings::kNoFrameValue: let the window system choose.
  int x = settings::kNoFrameValue;
  int y = settings::kNoFrameValue;
  int width = settings::kNoFrameValue;
  int height = settings::kNoFrameValue;

  bool HasPosition() const { return x != settings::kNoFrameValue && y != settings::kNoFrameValue; }
  bool HasSize() const { return width != settings::kNoFrameValue && height != settings::kNoFrameValue; }
  bool operator==(const FrameGeometry&) const = default;
};

// The rules over stored values (kNoFrameValue: not stored).
FrameGeometry ComputeFrameGeometry(const QRect& desktop, int storedX, int storedY, int storedWidth, int storedHeight);
// The stored values under the rules; the defaults when RememberWindowSize is 0.
FrameGeometry ReadFrameGeometry(const QRect& desktop);
// Stores the restored rectangle and the maximised state, when
// RememberWindowSize is on.
void WriteFrameGeometry(const QRect& normal, bool maximized);
