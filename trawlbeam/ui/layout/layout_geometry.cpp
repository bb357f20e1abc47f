/*
 * Keeps a window's controls placed as it is resized, by connecting Qt widgets to a LayoutRegistry
 * that computes their rectangles. Controls come in through Register or through hidden tag controls
 * whose area covers them; InitDialog then records the starting geometry, and until it has run
 * resizes are ignored. After that an event filter leads to HandleResize, which lays out the sizes
 * the registry accepts. The registry knows widgets by address, while controls_ holds guarded
 * pointers that turn null when a widget is destroyed.
 */
#include "layout/layout_geometry.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVariant>
#include <QWidget>

namespace {

constexpr char kControlIdProperty[] = "trawlbeamControlId";

LayoutRegistry::Key KeyOf(const QWidget* widget) { return reinterpret_cast<LayoutRegistry::Key>(widget); }

// Right and bottom lie one past the last pixel, unlike QRect::right(): left 10 and width 50 give
// 60, not 59.
LayoutRect ToLayoutRect(const QRect& rect) {
  return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

LayoutSize ClientSize(const QWidget* window) { return {window->width(), window->height()}; }

QList<QWidget*> DirectChildren(const QWidget* window) {
  return window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
}

}  // namespace

void SetControlId(QWidget* control, int controlId) { control->setProperty(kControlIdProperty, controlId); }

int ControlId(const QWidget* control) {
  const QVariant id = control->property(kControlIdProperty);
  return id.isValid() ? id.toInt() : -1;
}

QWidget* FindControl(const QWidget* window, int controlId) {
  for (QWidget* child : DirectChildren(window)) {
    if (ControlId(child) == controlId) return child;
  }
  return nullptr;
}

bool IsLayoutTag(const QWidget* widget, QString* spec) {
  // Only buttons that carry a button type qualify: group boxes, check boxes,
  // radio buttons and the default push button, never a plain push button.
  QString text;
  if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
    text = group->title();
  } else if (qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QRadioButton*>(widget)) {
    text = static_cast<const QAbstractButton*>(widget)->text();
  } else if (const auto* push = qobject_cast<const QPushButton*>(widget); push && push->isDefault()) {
    text = push->text();
  } else {
    return false;
  }
  // isHidden() is false for a control that is merely waiting for its window to be shown, so
  // ordinary controls are not taken for tags during set-up.
  if (!widget->isHidden()) return false;
  const QLatin1String prefix(GeometryLayout::kTagPrefix);
  if (!text.startsWith(prefix)) return false;
  if (spec) *spec = text.mid(prefix.size());
  return true;
}

GeometryLayout::GeometryLayout(QWidget* window, LayoutWindowKind kind)
    : QObject(window), window_(window), registry_(kind) {
  window_->installEventFilter(this);
}

bool GeometryLayout::Register(int controlId, const QString& spec) {
  QWidget* control = FindControl(window_, controlId);
  return control && Register(control, spec);
}

bool GeometryLayout::Register(QWidget* control, const QString& spec) {
  if (!control) return false;
  if (!registry_.Register(KeyOf(control), spec, ToLayoutRect(control->geometry()))) return false;
  // Only what the registry took is listed. The rectangle given above is provisional: InitDialog
  // reads it again.
  controls_.emplace_back(control);
  return true;
}

void GeometryLayout::Unregister(QWidget* control) { registry_.Unregister(KeyOf(control)); }

// For a sheet, this must come before InitDialog, which runs through the pages in CreateSheetTags.
void GeometryLayout::SetPageActivator(std::function<int()> currentPage, std::function<void(int)> activate,
                                      int pageCount) {
  currentPage_ = std::move(currentPage);
  activatePage_ = std::move(activate);
  pageCount_ = pageCount;
}

// Adds two hidden tags that ScanTags then reads like those of the template: one over the whole
// client area, one over the strip along its bottom.
void GeometryLayout::CreateSheetTags() {
  const QRect client = window_->rect();
  auto makeTag = [this](const QString& spec, const QRect& rect) {
    auto* tag = new QGroupBox(QLatin1String(kTagPrefix) + spec, window_);
    tag->setGeometry(rect);
    tag->hide();
  };
  makeTag(QStringLiteral("CX+CY"), client);
  makeTag(QStringLiteral("X+Y"), QRect(0, client.height() - kSheetButtonStrip, client.width(), kSheetButtonStrip));
  // Every page is shown once so that every page exists and has been laid
  // out before the user can switch to it.
  if (activatePage_ && currentPage_) {
    const int active = currentPage_();
    for (int i = 0; i < pageCount_; ++i) activatePage_(i);
    if (active >= 0) activatePage_(active);
  }
}

// The order matters: a sheet's tags must exist before ScanTags, and the minimum size is read once
// the controls are registered. initialised_ is set last, so resizes on the way here lay nothing
// out.
void GeometryLayout::InitDialog() {
  if (registry_.Kind() == LayoutWindowKind::Sheet) CreateSheetTags();
  registry_.SetInitialClient(ClientSize(window_));
  registry_.ClearTagRegistrations();
  ScanTags();
  for (const QPointer<QWidget>& control : controls_) {
    if (control) registry_.SetInitialRect(KeyOf(control), ToLayoutRect(control->geometry()));
  }
  if (window_->isWindow()) window_->setMinimumSize(MinimumClientSize());
  initialised_ = true;
}

void GeometryLayout::ScanTags() {
  const QList<QWidget*> children = DirectChildren(window_);
  for (QWidget* tag : children) {
    QString spec;
    if (!IsLayoutTag(tag, &spec)) continue;
    const QRect area = tag->geometry();
    for (QWidget* child : children) {
      // A child must lie wholly inside the tag's area. One inside two tags is offered to the
      // registry for both and may be listed twice, which ApplyLayout tolerates by stopping at the
      // first match.
      if (child == tag || IsLayoutTag(child) || !area.contains(child->geometry())) continue;
      if (registry_.Register(KeyOf(child), spec, ToLayoutRect(child->geometry()), true)) {
        controls_.emplace_back(child);
      }
    }
  }
}

QSize GeometryLayout::MinimumClientSize() const {
  const LayoutSize minimum = registry_.MinimumClientSize();
  return {minimum.width, minimum.height};
}

void GeometryLayout::HandleResize() {
  if (!initialised_) return;
  // An inactive page hides itself instead of being laid out; when it is shown again, the event
  // filter brings it back here.
  if (registry_.Kind() == LayoutWindowKind::Page && isActivePage_ && !isActivePage_()) {
    window_->hide();
    return;
  }
  const LayoutSize client = ClientSize(window_);
  if (registry_.AcceptSize(client, window_->window()->isMinimized())) ApplyLayout(client);
}

// Lays out for the present size without asking AcceptSize, so it also works when the size has not
// changed.
void GeometryLayout::LayOut() {
  if (initialised_) ApplyLayout(ClientSize(window_));
}

void GeometryLayout::ApplyLayout(LayoutSize client) {
  for (const auto& [key, rect] : registry_.Compute(client)) {
    for (const QPointer<QWidget>& control : controls_) {
      if (control && KeyOf(control) == key) {
        control->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
        break;
      }
    }
  }
}

bool GeometryLayout::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_) {
    // A page that becomes visible is being activated: it lays itself out for
    // the size its sheet gives it now, as a resize to the same size would.
    if (event->type() == QEvent::Resize ||
        (event->type() == QEvent::Show && registry_.Kind() == LayoutWindowKind::Page)) {
      HandleResize();
    }
  }
  return QObject::eventFilter(watched, event);
}
