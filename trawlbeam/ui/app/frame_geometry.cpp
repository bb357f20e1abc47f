/*
 * Decides which stored window values still fit the desktop and marks the rest with kNoFrameValue.
 * ReadFrameGeometry passes the settings through ComputeFrameGeometry, which works on its arguments
 * alone; WriteFrameGeometry stores the rectangle as given, so the rules act on reading.
 */
#include "app/frame_geometry.h"

#include <algorithm>

using settings::kNoFrameValue;

namespace {

// A stored size of this many pixels or fewer is not a usable window.
constexpr int kMinFrameSize = 30;
// How far a window may stand off the desktop's top or left edge.
constexpr int kMinFrameOffset = -19;
// How much of the window must stay on the desktop.
constexpr int kMinVisible = 100;

}  // namespace

FrameGeometry ComputeFrameGeometry(const QRect& desktop, int storedX, int storedY, int storedWidth, int storedHeight) {
  FrameGeometry result;
  // The sums use long long because a stored coordinate near INT_MAX plus 100 would overflow an
  // int.
  const long long right = static_cast<long long>(desktop.x()) + desktop.width();
  const long long bottom = static_cast<long long>(desktop.y()) + desktop.height();
  if (storedX != kNoFrameValue && storedY != kNoFrameValue) {
    result.x = storedX;
    result.y = storedY;
    // On a desktop from 0 to 1920, 1819 stays (1919 < 1920) and 1820 is dropped; -19 stays and -20
    // is dropped.
    if (storedX + static_cast<long long>(kMinVisible) >= right || storedX < kMinFrameOffset) {
      result.x = kNoFrameValue;
    }
    if (storedY + static_cast<long long>(kMinVisible) >= bottom || storedY < kMinFrameOffset) {
      // A bad y clears both values, while a bad x clears only x; HasPosition is false either way.
      result.x = kNoFrameValue;
      result.y = kNoFrameValue;
    }
  }
  if (storedWidth == kNoFrameValue || storedHeight == kNoFrameValue) return result;
  result.width = storedWidth <= kMinFrameSize ? kNoFrameValue : std::min(storedWidth, desktop.width());
  result.height = storedHeight <= kMinFrameSize ? kNoFrameValue : std::min(storedHeight, desktop.height());
  // A dropped width leaves the height set, but HasSize needs both.
  if (result.height == kNoFrameValue) result.width = kNoFrameValue;
  return result;
}

FrameGeometry ReadFrameGeometry(const QRect& desktop) {
  const settings::Store store;
  if (!store.Read(settings::kRememberWindowSize)) return {};
  return ComputeFrameGeometry(desktop, store.Read(settings::kFrameX), store.Read(settings::kFrameY),
                              store.Read(settings::kFrameWidth), store.Read(settings::kFrameHeight));
}

void WriteFrameGeometry(const QRect& normal, bool maximized) {
  settings::Store store;
  if (!store.Read(settings::kRememberWindowSize)) return;
  store.Write(settings::kFrameMaximized, maximized);
  store.Write(settings::kFrameWidth, normal.width());
  store.Write(settings::kFrameHeight, normal.height());
  store.Write(settings::kFrameX, normal.x());
  store.Write(settings::kFrameY, normal.y());
  store.Sync();
}
