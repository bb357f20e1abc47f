/*
 * Draws the program's icon at any pixel size from proportions, so no image file is needed.
 */
#include "program_icon.h"

#include <QFont>
#include <QPainter>

namespace tessary {

QPixmap ProgramPixmap(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // One sixteenth of the side is the drawing unit: at size 32, m is 2, the page is a 28 pixel
  // square inset by 2, and the letters are 17 pixels high (17.6 cut down).
  const qreal m = size / 16.0;
  p.setPen(QPen(QColor(0x3A, 0x4F, 0x6C), m));
  p.setBrush(QColor(0xEE, 0xF2, 0xF7));
  p.drawRoundedRect(QRectF(m, m, size - 2 * m, size - 2 * m), 2 * m, 2 * m);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setBold(true);
  font.setPixelSize(static_cast<int>(size * 0.55));
  p.setFont(font);
  p.setPen(QColor(0x3A, 0x4F, 0x6C));
  p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QStringLiteral("[T]"));
  return pixmap;
}

QIcon ProgramIcon() {
  QIcon icon;
  for (int s : {16, 24, 32, 48, 64, 128}) icon.addPixmap(ProgramPixmap(s));
  return icon;
}

}  // namespace tessary
