// Dialog templates give positions in dialog units: a quarter of the dialog
// font's average character width horizontally and an eighth of its height
// vertically. This is the one place that turns them into widget pixels.
//
// Qt's widget geometry and font metrics are both in device-independent
// pixels, so the device pixel ratio of the screen is already applied by Qt
// when it paints; converting with the metrics of the dialog font is enough
// to keep a template's proportions on any screen.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

class DialogUnits {
 public:
  explicit DialogUnits(const QFont& dialogFont);

  // The base units: average character width and character height in pixels.
  int BaseX() const { return baseX_; }
  int BaseY() const { return baseY_; }

  int X(int dialogUnits) const;
  int Y(int dialogUnits) const;
  QRect Rect(int x, int y, int width, int height) const;
  QSize Size(int width, int height) const;

 private:
  int baseX_;
  int baseY_;
};
