// Labels that act on a click. ClickLabel toggles the check box it labels
// (the preferences' check boxes have their captions in separate labels);
// LinkLabel is the About box's link: blue, red while the mouse button is held
// on it, blue again on release, and it can be reached and pressed from the
// keyboard too.
#pragma once

#include <QLabel>

namespace tessary {

class ClickLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

class LinkLabel : public QLabel {
  Q_OBJECT
 public:
  explicit LinkLabel(const QString& text, QWidget* parent = nullptr);
  QColor CurrentColour() const;
 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void SetColour(const QColor& colour);
};

}  // namespace tessary
