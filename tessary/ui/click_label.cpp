/*
 * Turns mouse and key events on labels into a clicked signal. A click counts on release, when the
 * left button comes up with the pointer still over the label, so dragging off cancels it.
 * LinkLabel also shows its state through the palette.
 */
#include "click_label.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace tessary {

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setCursor(Qt::PointingHandCursor);
  // Labels take no focus by default; without this, keyPressEvent would not be reached with Tab.
  setFocusPolicy(Qt::StrongFocus);
  QFont f = font();
  f.setUnderline(true);
  setFont(f);
  SetColour(Qt::blue);
}

QColor LinkLabel::CurrentColour() const { return palette().color(QPalette::WindowText); }

void LinkLabel::SetColour(const QColor& colour) {
  QPalette p = palette();
  p.setColor(QPalette::WindowText, colour);
  setPalette(p);
}

void LinkLabel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) SetColour(Qt::red);
  QLabel::mousePressEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  // Comes before the position test, so the colour is also restored when the pointer was dragged
  // off.
  SetColour(Qt::blue);
  QLabel::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

void LinkLabel::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
    emit clicked();
    // The key stops here; passed on, Enter could also press a dialog's default button.
    return;
  }
  QLabel::keyPressEvent(event);
}

}  // namespace tessary
