/*
 * Offers "None", a list of named colors and a final "Custom..." entry, each holding its color as a
 * number in the item data. Code selects a color through SetSelected, which falls back to the
 * custom entry when no other matches. A choice by the user arrives in OnActivated, which calls
 * ChooseColor for the custom entry. These paths keep previous_index_ up to date, so a cancelled
 * choice can return to the entry before it.
 */
#include "color_box.h"

#include <QPainter>
#include <QPixmap>

#include "image_types.h"
#include "translation_hook.h"

namespace {

// An invalid color stands for no color and gives an empty square with a diagonal line.
QIcon Swatch(const QColor& color) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(QColor(0x60, 0x60, 0x60));
  if (color.isValid()) {
    painter.setBrush(color);
  } else {
    painter.setBrush(Qt::NoBrush);
  }
  painter.drawRect(1, 1, 13, 13);
  if (!color.isValid()) painter.drawLine(2, 14, 14, 2);
  return QIcon(pixmap);
}

}  // namespace

TColorBox::TColorBox(QWidget* parent) : QComboBox(parent) {
  struct TNamedColor {
    const char* id;
    const char* name;
    uint32_t value;  // 0x00BBGGRR
  };
  static const TNamedColor kColors[] = {
      {"ucolorbox.sblack", "Black", 0x000000},
      {"ucolorbox.smaroon", "Maroon", 0x000080},
      {"ucolorbox.sgreen", "Green", 0x008000},
      {"ucolorbox.solive", "Olive", 0x008080},
      {"ucolorbox.snavy", "Navy", 0x800000},
      {"ucolorbox.spurple", "Purple", 0x800080},
      {"ucolorbox.steal", "Teal", 0x808000},
      {"ucolorbox.sgray", "Gray", 0x808080},
      {"ucolorbox.ssilver", "Silver", 0xC0C0C0},
      {"ucolorbox.sred", "Red", 0x0000FF},
      {"ucolorbox.slime", "Lime", 0x00FF00},
      {"ucolorbox.syellow", "Yellow", 0x00FFFF},
      {"ucolorbox.sblue", "Blue", 0xFF0000},
      {"ucolorbox.sfuchsia", "Fuchsia", 0xFF00FF},
      {"ucolorbox.saqua", "Aqua", 0xFFFF00},
      {"ucolorbox.swhite", "White", 0xFFFFFF},
      {"ucolorbox.smoneygreen", "Money Green", 0xC0DCC0},
      {"ucolorbox.sskyblue", "Sky Blue", 0xF0CAA6},
      {"ucolorbox.scream", "Cream", 0xF0FBFF},
      {"ucolorbox.smedgray", "Medium Gray", 0xA4A0A0},
  };
  addItem(Swatch(QColor()), TranslateText("ucolorbox.snone", "None"), QVariant::fromValue(kNoBackgroundColor));
  for (const TNamedColor& color : kColors) {
    addItem(Swatch(ToQColor(color.value)), TranslateText(color.id, color.name), QVariant::fromValue(color.value));
  }
  addItem(Swatch(QColor()), TranslateText("ucolorbox.scustom", "Custom..."), QVariant());
  // The custom entry must stay last, because SetSelected searches only the entries before it.
  custom_index_ = count() - 1;
  setCurrentIndex(0);
  setMaxVisibleItems(count());
  // Qt emits activated for choices by the user, not for setCurrentIndex, so SetSelected cannot
  // open the color dialog.
  connect(this, &QComboBox::activated, this, &TColorBox::OnActivated);
}

// Red is in the lowest byte: 0xF0CAA6 gives red 166, green 202 and blue 240. The top byte is
// ignored.
QColor TColorBox::ToQColor(uint32_t value) {
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>((value >> 16) & 0xFF));
}

uint32_t TColorBox::FromQColor(const QColor& color) {
  return static_cast<uint32_t>(color.red()) | (static_cast<uint32_t>(color.green()) << 8) |
         (static_cast<uint32_t>(color.blue()) << 16);
}

uint32_t TColorBox::Selected() const {
  const QVariant value = currentData();
  // The custom entry has no data until a color is chosen, and then counts as no background.
  return value.isValid() ? value.toUInt() : kNoBackgroundColor;
}

void TColorBox::SetSelected(uint32_t value) {
  for (int i = 0; i < custom_index_; ++i) {
    if (itemData(i).toUInt() == value) {
      setCurrentIndex(i);
      previous_index_ = i;
      return;
    }
  }
  SetCustom(value);
}

void TColorBox::SetCustom(uint32_t value) {
  setItemData(custom_index_, QVariant::fromValue(value));
  setItemIcon(custom_index_, Swatch(ToQColor(value)));
  setCurrentIndex(custom_index_);
  previous_index_ = custom_index_;
}

// The box already shows the custom entry at this point, so a cancelled dialog, or none set in
// ChooseColor, has to put the previous entry back.
void TColorBox::OnActivated(int index) {
  if (index != custom_index_) {
    previous_index_ = index;
    return;
  }
  const QVariant current = itemData(custom_index_);
  const QColor initial = current.isValid() ? ToQColor(current.toUInt()) : QColor(Qt::white);
  const std::optional<QColor> chosen = ChooseColor ? ChooseColor(initial) : std::nullopt;
  if (chosen) {
    SetCustom(FromQColor(*chosen));
  } else {
    setCurrentIndex(previous_index_);
  }
}
