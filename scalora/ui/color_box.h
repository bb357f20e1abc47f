// TColorBox: the background colour list. A "None" entry (no background, the
// default), the standard and extended colours with readable names, and a
// custom entry that asks for any colour. Values are the stored colour
// numbers, 0x00BBGGRR, with kNoBackgroundColor for "None".
#pragma once

#include <QComboBox>
#include <QColor>
#include <cstdint>
#include <functional>
#include <optional>

class TColorBox : public QComboBox {
  Q_OBJECT

 public:
  explicit TColorBox(QWidget* parent = nullptr);

  // Asked for a colour when the custom entry is chosen; nothing keeps the
  // previous choice.
  std::function<std::optional<QColor>(const QColor& initial)> ChooseColor;

  uint32_t Selected() const;
  // Selects the entry with this value; any other colour goes into the
  // custom entry.
  void SetSelected(uint32_t value);

  static QColor ToQColor(uint32_t value);
  static uint32_t FromQColor(const QColor& color);

 private:
  void OnActivated(int index);
  void SetCustom(uint32_t value);

  int custom_index_ = -1;
  int previous_index_ = 0;
};
