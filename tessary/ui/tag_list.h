// The Font, Size and Color lists. Each choice inserts a tag, so moving
// through a closed list with the arrow keys or the wheel must not choose
// anything: those keys open the list instead, and the choice is made with
// Enter or a click in the open list.
#pragma once

#include <QComboBox>

namespace tessary {

class TagList : public QComboBox {
  Q_OBJECT
 public:
  using QComboBox::QComboBox;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
};

}  // namespace tessary
