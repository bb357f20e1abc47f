#include "layout/layout_dialog_units.h"

#include <QFontMetrics>
#include <QString>

#include <algorithm>

namespace {

// a * b / c rounded to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c) {
  const long long product = static_cast<long long>(a) * b;
  const long long half = c / 2;
  return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

}  // namespace

DialogUnits::DialogUnits(const QFont& dialogFont) {
  const QFontMetrics metrics(dialogFont);
  // The average width is measured over the 52 Latin letters, rounded.
  const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  baseX_ = std::max(1, (metrics.horizontalAdvance(letters) + 26) / 52);
  baseY_ = std::max(1, metrics.height());
}

int DialogUnits::X(int dialogUnits) const { return MulDiv(dialogUnits, baseX_, 4); }
int DialogUnits::Y(int dialogUnits) const { return MulDiv(dialogUnits, baseY_, 8); }

QRect DialogUnits::Rect(int x, int y, int width, int height) const {
  // Edges are converted, not sizes, so adjacent controls stay adjacent.
  const int left = X(x), top = Y(y);
  return QRect(left, top, X(x + width) - left, Y(y + height) - top);
}

QSize DialogUnits::Size(int width, int height) const { return QSize(X(width), Y(height)); }
