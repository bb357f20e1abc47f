// The colour scheme. A widget takes part by carrying a role name (the
// "skinRole" property); ApplySkin walks a window's widgets in creation order
// and gives each one the colours of its role. Header bars, the button area
// and separator lines are SkinShape and SkinLine widgets, whose border or
// line colour is the role's border colour.
#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

#include <optional>

#include "settings.h"

namespace tessary {

inline constexpr char kSkinRoleProperty[] = "skinRole";

// Sets the role name of a widget ("SkinHeader", "SkinTextArea", ...).
void SetSkinRole(QWidget* widget, const QString& role);
QString SkinRole(const QWidget* widget);

// A stored colour value as a colour: RGB as R + 256*G + 65536*B, system
// colours (5 window, 8 window text, 18 button text) from the palette.
QColor ResolveColour(ColourValue value, const QPalette& palette);
// The stored value of a chosen colour (always RGB).
ColourValue ColourToValue(const QColor& colour);

// WCAG contrast ratio of two colours (1 to 21).
double ContrastRatio(const QColor& a, const QColor& b);
// The text colour to pair with a background the skin sets. A colour the skin
// names itself (RGB) is kept; a system colour reference is resolved and kept
// only when it can be read on that background (ratio 4.5 or more), else
// black or white, whichever reads better. So a dark desktop palette's light
// text never lands on the skin's light colours.
QColor ReadableText(ColourValue skin_text, const QColor& background, const QPalette& palette);
QColor ReadableText(const QColor& palette_text, const QColor& background);

// Applies the role table to every widget below root (and root itself).
// Where a role sets a background but no text colour, the widget's text takes
// the palette's colour if it reads on that background, else ReadableText's
// choice; disabled text is a blend of the two, so it still looks disabled.
// skip_background_b leaves "SkinBackgroundB" widgets alone (the preferences
// dialog's Test).
void ApplySkin(QWidget* root, const SkinColours& colours, bool skip_background_b = false);

// Sets the background, text and border colours of one widget; a missing
// colour leaves that colour unchanged.
void SetWidgetColours(QWidget* widget, std::optional<QColor> background, std::optional<QColor> text,
                      std::optional<QColor> border = std::nullopt);

// A filled bar with a one-pixel border: header bars and the button area.
class SkinShape : public QWidget {
  Q_OBJECT
 public:
  explicit SkinShape(QWidget* parent = nullptr);
  void SetFill(const QColor& colour);
  void SetBorder(const QColor& colour);
  QColor fill() const { return fill_; }
  QColor border() const { return border_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor fill_{Qt::lightGray};
  QColor border_{Qt::white};
};

// A one-pixel separator line, horizontal or vertical by its shape.
class SkinLine : public QWidget {
  Q_OBJECT
 public:
  explicit SkinLine(QWidget* parent = nullptr);
  void SetLineColour(const QColor& colour);
  QColor lineColour() const { return colour_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor colour_{Qt::white};
};

}  // namespace tessary
