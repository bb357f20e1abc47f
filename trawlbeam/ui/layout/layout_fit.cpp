/*
 * Works in two passes over a window's direct children: the first widens controls whose single-line
 * text does not fit and shifts their neighbours on the row, the second stretches group boxes and
 * the window around the result. The contents of a group box are its siblings here, not its
 * children, so what it holds is read from the geometry before the first pass changes it.
 */
#include "layout/layout_fit.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {}  // namespace

// Drops an ampersand that no other follows, so &Save measures as Save and A&&B as A&B, then allows
// two average characters for the frame.
int PushButtonTextWidth(const QPushButton* button) {
  QString text = button->text();
  text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
  return button->fontMetrics().horizontalAdvance(text) + 2 * button->fontMetrics().averageCharWidth();
}

namespace {

// The width a control's text needs, or 0 when it has no single-line text.
int TextWidthNeeded(const QWidget* control) {
  if (qobject_cast<const QGroupBox*>(control)) return 0;
  if (const auto* label = qobject_cast<const QLabel*>(control)) {
    return label->wordWrap() || label->text().isEmpty() ? 0 : label->sizeHint().width();
  }
  if (const auto* push = qobject_cast<const QPushButton*>(control)) {
    // A push button's size hint has a minimum width of its own; only its
    // text and frame count.
    return push->text().isEmpty() ? 0 : PushButtonTextWidth(push);
  }
  if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
    return button->text().isEmpty() ? 0 : button->sizeHint().width();
  }
  return 0;
}

// One shared pixel row is enough. Tops 10 and 20 with height 10 do not meet, since the first ends
// at 19.
bool SameRow(const QRect& a, const QRect& b) { return a.top() <= b.bottom() && b.top() <= a.bottom(); }

}  // namespace

QSize FitTemplateTexts(QWidget* window, int margin) {
  std::vector<QWidget*> controls;
  std::vector<QGroupBox*> groups;
  for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (auto* group = qobject_cast<QGroupBox*>(child)) {
      groups.push_back(group);
    } else {
      controls.push_back(child);
    }
  }
  // What each group box held before anything moved.
  std::vector<std::vector<QWidget*>> held(groups.size());
  for (size_t g = 0; g < groups.size(); ++g) {
    for (QWidget* control : controls) {
      if (groups[g]->geometry().contains(control->geometry())) held[g].push_back(control);
    }
  }

  // Left to right, so a control already pushed is widened from its new place.
  std::sort(controls.begin(), controls.end(), [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
  for (QWidget* control : controls) {
    const int need = TextWidthNeeded(control) - control->width();
    if (need <= 0) continue;
    const QRect before = control->geometry();
    control->resize(control->width() + need, control->height());
    // Push the controls to the right on the same row just far enough.
    int edge = control->geometry().right();
    // Example: a right edge grown to 69 meets a neighbour at 64; the overlap is 69 + 2 - 64 = 7,
    // so it moves to 71 and one pixel stays free. Its own right edge then pushes the next one.
    for (QWidget* other : controls) {
      if (other == control || other->x() <= before.left() || !SameRow(before, other->geometry())) continue;
      const int overlap = edge + 2 - other->x();
      if (overlap > 0) other->move(other->x() + overlap, other->y());
      edge = std::max(edge, other->geometry().right());
    }
  }

  // The last pixel column, hence the + 1 below; starting from it keeps the window from shrinking.
  int right = window->width() - 1;
  for (size_t g = 0; g < groups.size(); ++g) {
    QRect frame = groups[g]->geometry();
    for (const QWidget* control : held[g])
      frame.setRight(std::max(frame.right(), control->geometry().right() + margin));
    groups[g]->setGeometry(frame);
    right = std::max(right, frame.right() + margin);
  }
  for (const QWidget* control : controls) right = std::max(right, control->geometry().right() + margin);
  const QSize needed(right + 1, window->height());
  window->resize(needed);
  return needed;
}
