/*
 * Intercepts the input with which a closed QComboBox would change its current item; other keys,
 * such as Enter, still reach the base class.
 */
#include "tag_list.h"

#include <QKeyEvent>
#include <QWheelEvent>

namespace tessary {

void TagList::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
      showPopup();
      event->accept();
      return;
    default: break;
  }
  // Typing a letter would pick an item as well.
  if (!event->text().isEmpty() && event->text().at(0).isLetterOrNumber()) {
    event->accept();
    return;
  }
  QComboBox::keyPressEvent(event);
}

// An ignored wheel event goes on to the parent widget, which can then scroll.
void TagList::wheelEvent(QWheelEvent* event) { event->ignore(); }

}  // namespace tessary
