/*
 * Converts stored colour numbers to Qt colours and back, and colours a window by the role name
 * each widget carries as a dynamic property. ApplySkin resolves the scheme colours of a role and
 * hands them to SetWidgetColours, which calls the setters of SkinShape or SkinLine or edits the
 * widget's own palette. Those two classes paint from their members, not from a palette. A widget
 * given its role after ApplySkin ran keeps its colours until the next run.
 */
#include "skin.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QPainter>

namespace tessary {

void SetSkinRole(QWidget* widget, const QString& role) { widget->setProperty(kSkinRoleProperty, role); }

QString SkinRole(const QWidget* widget) { return widget->property(kSkinRoleProperty).toString(); }

QColor ResolveColour(ColourValue value, const QPalette& palette) {
  if (IsSystemColour(value)) {
    // Only the low byte picks the system colour. Each case names the Active group, so the
    // palette's current group cannot change the result.
    const int index = static_cast<int>(static_cast<std::uint32_t>(value) & 0xFFu);
    switch (index) {
      case kSysWindowIndex: return palette.color(QPalette::Active, QPalette::Base);
      case kSysWindowTextIndex: return palette.color(QPalette::Active, QPalette::Text);
      case kSysButtonTextIndex: return palette.color(QPalette::Active, QPalette::ButtonText);
      case 15: return palette.color(QPalette::Active, QPalette::Button);     // button face
      case 13: return palette.color(QPalette::Active, QPalette::Highlight);  // highlight
      case 14: return palette.color(QPalette::Active, QPalette::HighlightedText);
      // An index not listed above gets the window background instead of failing.
      default: return palette.color(QPalette::Active, QPalette::Window);
    }
  }
  // Red is the low byte: 33023 is 0x0080FF, which gives red 255, green 128 and blue 0.
  const auto v = static_cast<std::uint32_t>(value);
  return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
}

// Inverse of the RGB branch of ResolveColour: red 255, green 128, blue 0 give 255 + 32768 + 0 =
// 33023. Alpha is lost.
ColourValue ColourToValue(const QColor& colour) {
  return static_cast<ColourValue>(colour.red() + 256 * colour.green() + 65536 * colour.blue());
}

void SetWidgetColours(QWidget* widget, std::optional<QColor> background, std::optional<QColor> text,
                      std::optional<QColor> border) {
  if (auto* shape = qobject_cast<SkinShape*>(widget)) {
    if (background) shape->SetFill(*background);
    if (border) shape->SetBorder(*border);
    return;
  }
  if (auto* line = qobject_cast<SkinLine*>(widget)) {
    if (border) line->SetLineColour(*border);
    return;
  }
  QPalette palette = widget->palette();
  const bool text_box = qobject_cast<QAbstractScrollArea*>(widget) || qobject_cast<QLineEdit*>(widget);
  // Check boxes and radio buttons are QAbstractButtons too, but their label stands on the window
  // background, so they take the Window and WindowText branches.
  const bool button =
      qobject_cast<QAbstractButton*>(widget) && !widget->inherits("QCheckBox") && !widget->inherits("QRadioButton");
  if (background) {
    if (text_box) {
      palette.setColor(QPalette::Base, *background);
    } else if (button) {
      palette.setColor(QPalette::Button, *background);
    } else {
      palette.setColor(QPalette::Window, *background);
      // Without this a child widget lets its parent's background show through and the Window
      // colour is not seen.
      widget->setAutoFillBackground(true);
    }
  }
  if (text) {
    if (text_box) {
      palette.setColor(QPalette::Text, *text);
    } else if (button) {
      palette.setColor(QPalette::ButtonText, *text);
    } else {
      palette.setColor(QPalette::WindowText, *text);
    }
  }
  widget->setPalette(palette);
}

void ApplySkin(QWidget* root, const SkinColours& colours, bool skip_background_b) {
  // System colours follow the application palette, not a palette a role set.
  const QPalette system = QPalette();
  auto c = [&](ColourValue v) { return ResolveColour(v, system); };
  auto apply = [&](QWidget* w) {
    const QString role = SkinRole(w);
    if (role.isEmpty()) return;
    if (role == QLatin1String("SkinBackground")) {
      SetWidgetColours(w, c(colours.background_b), c(colours.background_f));
    } else if (role == QLatin1String("SkinBackgroundB")) {
      if (!skip_background_b) SetWidgetColours(w, c(colours.background_b), std::nullopt);
    } else if (role == QLatin1String("SkinHeader")) {
      // The outline reaches only a SkinShape or SkinLine; for other widgets SetWidgetColours
      // leaves it unused.
      SetWidgetColours(w, c(colours.header_b), std::nullopt, c(colours.outline_f));
    } else if (role == QLatin1String("SkinHeaderF")) {
      SetWidgetColours(w, std::nullopt, c(colours.header_f));
    } else if (role == QLatin1String("SkinTextArea")) {
      SetWidgetColours(w, c(colours.text_area_b), c(colours.text_area_f));
    } else if (role == QLatin1String("SkinButton")) {
      SetWidgetColours(w, c(colours.button_b), std::nullopt, c(colours.outline_f));
    } else if (role == QLatin1String("SkinButtonB")) {
      SetWidgetColours(w, c(colours.button_b), std::nullopt);
    } else if (role == QLatin1String("SkinOutline")) {
      SetWidgetColours(w, std::nullopt, std::nullopt, c(colours.outline_f));
    }
  };
  // findChildren returns descendants at any depth, but not root itself.
  apply(root);
  const auto children = root->findChildren<QWidget*>();
  for (QWidget* w : children) apply(w);
}

SkinShape::SkinShape(QWidget* parent) : QWidget(parent) {}

void SkinShape::SetFill(const QColor& colour) {
  fill_ = colour;
  update();
}

void SkinShape::SetBorder(const QColor& colour) {
  border_ = colour;
  update();
}

void SkinShape::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), fill_);
  painter.setPen(border_);
  // A one-pixel pen draws a rectangle one pixel wider and higher than its size. In a widget 100
  // wide, the width of 99 puts the right edge on pixel 99, the last visible one.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

SkinLine::SkinLine(QWidget* parent) : QWidget(parent) {}

void SkinLine::SetLineColour(const QColor& colour) {
  colour_ = colour;
  update();
}

void SkinLine::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), colour_);
}

}  // namespace tessary
