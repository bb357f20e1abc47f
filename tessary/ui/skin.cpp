/*
 * Turns stored colour values into real colours and spreads them over a window's widgets according
 * to the role name each one carries. ApplySkin looks up the role, resolves its colours against the
 * application palette, picks a text colour that can be read where the role leaves that open, and
 * hands the result to SetWidgetColours. That function either sets the fill and line colours of the
 * self-painting SkinShape and SkinLine or edits the widget's palette. No state is kept apart from
 * the role property and the colours in the widgets, so a new scheme is applied by calling
 * ApplySkin again.
 */
#include "skin.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tessary {

void SetSkinRole(QWidget* widget, const QString& role) { widget->setProperty(kSkinRoleProperty, role); }

// A widget that was never given a role yields an empty string, which ApplySkin takes as "leave
// alone".
QString SkinRole(const QWidget* widget) { return widget->property(kSkinRoleProperty).toString(); }

QColor ResolveColour(ColourValue value, const QPalette& palette) {
  if (IsSystemColour(value)) {
    // The low byte of a system colour value is its index; an index without a case below falls back
    // to the palette's window colour.
    const int index = static_cast<int>(static_cast<std::uint32_t>(value) & 0xFFu);
    switch (index) {
      case kSysWindowIndex: return palette.color(QPalette::Active, QPalette::Base);
      case kSysWindowTextIndex: return palette.color(QPalette::Active, QPalette::Text);
      case kSysButtonTextIndex: return palette.color(QPalette::Active, QPalette::ButtonText);
      case 15: return palette.color(QPalette::Active, QPalette::Button);     // button face
      case 13: return palette.color(QPalette::Active, QPalette::Highlight);  // highlight
      case 14: return palette.color(QPalette::Active, QPalette::HighlightedText);
      default: return palette.color(QPalette::Active, QPalette::Window);
    }
  }
  // Unsigned, so that the shifts and masks work on plain bits. For example 33023 is 255 + 256*128,
  // which gives red 255, green 128, blue 0.
  const auto v = static_cast<std::uint32_t>(value);
  return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
}

// Inverse of the RGB branch of ResolveColour; alpha is not stored.
ColourValue ColourToValue(const QColor& colour) {
  return static_cast<ColourValue>(colour.red() + 256 * colour.green() + 65536 * colour.blue());
}

namespace {

constexpr double kReadableRatio = 4.5;

// Relative luminance as WCAG defines it: each channel is made linear first, then weighted by how
// bright the eye sees it. Black gives 0 and white gives 1.
double Luminance(const QColor& c) {
  auto channel = [](int v) {
    const double x = v / 255.0;
    return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// Straight mix per channel: t = 0 gives a, t = 1 gives b.
QColor Blend(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                          static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                          static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// Scroll areas of every kind count, not only text editors, so lists and the like are coloured
// through the Base and Text roles too.
bool IsTextBox(const QWidget* widget) {
  return qobject_cast<const QAbstractScrollArea*>(widget) || qobject_cast<const QLineEdit*>(widget);
}

// Check boxes and radio buttons are buttons to Qt, but their label sits on the window background,
// so they are treated as plain widgets.
bool IsPushButton(const QWidget* widget) {
  return qobject_cast<const QAbstractButton*>(widget) && !widget->inherits("QCheckBox") &&
         !widget->inherits("QRadioButton");
}

// The palette role that holds a widget's text.
QPalette::ColorRole TextRole(const QWidget* widget) {
  if (IsTextBox(widget)) return QPalette::Text;
  if (IsPushButton(widget)) return QPalette::ButtonText;
  return QPalette::WindowText;
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  // The lighter colour goes on top, so the order of the arguments does not matter. Black and white
  // give 1.05 / 0.05 = 21, equal colours give 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableText(const QColor& palette_text, const QColor& background) {
  if (ContrastRatio(palette_text, background) >= kReadableRatio) return palette_text;
  const QColor black(Qt::black);
  const QColor white(Qt::white);
  // The ratios of black and white against one background multiply to 21, so the better one is at
  // least about 4.58 and passes kReadableRatio. On mid grey (128, 128, 128) black reaches about
  // 5.3 and white about 3.9, so black is taken.
  return ContrastRatio(black, background) >= ContrastRatio(white, background) ? black : white;
}

QColor ReadableText(ColourValue skin_text, const QColor& background, const QPalette& palette) {
  const QColor text = ResolveColour(skin_text, palette);
  return IsSystemColour(skin_text) ? ReadableText(text, background) : text;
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
  const bool text_box = IsTextBox(widget);
  const bool button = IsPushButton(widget);
  QPalette::ColorRole back_role = QPalette::Window;
  if (text_box) back_role = QPalette::Base;
  if (button) back_role = QPalette::Button;
  if (background) {
    palette.setColor(back_role, *background);
    // A plain widget does not paint its Window colour unless told to; text boxes and buttons draw
    // their own background.
    if (!text_box && !button) widget->setAutoFillBackground(true);
  }
  if (text) {
    const QPalette::ColorRole role = TextRole(widget);
    // Active and Inactive get the same colour, so the text does not change when the window loses
    // focus.
    palette.setColor(QPalette::Active, role, *text);
    palette.setColor(QPalette::Inactive, role, *text);
    // Must come after the background was set above, because the blend reads it back from the
    // palette. Black on white gives a grey of about 140.
    palette.setColor(QPalette::Disabled, role, Blend(*text, palette.color(QPalette::Active, back_role), 0.55));
  }
  widget->setPalette(palette);
}

void ApplySkin(QWidget* root, const SkinColours& colours, bool skip_background_b) {
  // System colours follow the application palette, not a palette a role set.
  const QPalette system = QPalette();
  auto c = [&](ColourValue v) { return ResolveColour(v, system); };
  // A role that sets a background but no text: the palette's text, if it
  // reads there.
  auto text_on = [&](QWidget* w, const QColor& background) {
    return ReadableText(system.color(QPalette::Active, TextRole(w)), background);
  };
  auto apply = [&](QWidget* w) {
    const QString role = SkinRole(w);
    if (role.isEmpty()) return;
    if (role == QLatin1String("SkinBackground")) {
      const QColor back = c(colours.background_b);
      // Unlike "SkinBackgroundB", which shares this background, the text colour here comes from
      // the skin.
      SetWidgetColours(w, back, ReadableText(colours.background_f, back, system));
    } else if (role == QLatin1String("SkinBackgroundB")) {
      if (skip_background_b) return;
      const QColor back = c(colours.background_b);
      SetWidgetColours(w, back, text_on(w, back));
    } else if (role == QLatin1String("SkinHeader")) {
      SetWidgetColours(w, c(colours.header_b), std::nullopt, c(colours.outline_f));
    } else if (role == QLatin1String("SkinHeaderF")) {
      // This role sets no background to measure against, so its text colour is used without a
      // contrast check.
      SetWidgetColours(w, std::nullopt, c(colours.header_f));
    } else if (role == QLatin1String("SkinTextArea")) {
      const QColor back = c(colours.text_area_b);
      SetWidgetColours(w, back, ReadableText(colours.text_area_f, back, system));
    } else if (role == QLatin1String("SkinButton")) {
      SetWidgetColours(w, c(colours.button_b), std::nullopt, c(colours.outline_f));
    } else if (role == QLatin1String("SkinButtonB")) {
      const QColor back = c(colours.button_b);
      SetWidgetColours(w, back, text_on(w, back));
    } else if (role == QLatin1String("SkinOutline")) {
      SetWidgetColours(w, std::nullopt, std::nullopt, c(colours.outline_f));
    }
  };
  // findChildren does not return the root itself, so it is done separately.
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
  // A one-pixel outline covers one pixel more than the rectangle's width and height. On a 100 by
  // 20 widget the rectangle is cut to 99 by 19, so the right and bottom edges land on the last
  // pixels instead of outside.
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
