/*
 * Moves the settings between a TSettings object, the INI file and the conversion tool. One table
 * of key names and member pointers drives both directions: loading visits each pointer with
 * TReader, saving with TWriter, so the field's type picks how its text is read or written. Loading
 * checks only that a number fits its field. ApplyControlRanges narrows the values further and is a
 * separate call, while ConfigureTool copies whatever it finds, so their order matters.
 */
#include "store/settings.h"

#include <QFileInfo>
#include <algorithm>
#include <optional>
#include <variant>

#include "image_tool.h"
#include "store/ini_file.h"
#include "codecs/known_image_formats.h"

namespace {

using TFieldPointer = std::variant<int32_t TSettings::*, uint32_t TSettings::*, uint8_t TSettings::*, bool TSettings::*,
                                   QString TSettings::*>;

struct TSettingKey {
  const char* name;
  TFieldPointer field;
};

// In the order the keys are written.
const TSettingKey kSettingKeys[] = {
    {"TargetWidth", &TSettings::TargetWidth},
    {"TargetHeight", &TSettings::TargetHeight},
    {"BackgroundColor", &TSettings::BackgroundColor},
    {"OutputFormat", &TSettings::OutputFormat},
    {"ResizeFit", &TSettings::ResizeFit},
    {"TargetPattern", &TSettings::TargetPattern},
    {"NoUpscale", &TSettings::NoUpscale},
    {"ScanRecursively", &TSettings::ScanRecursively},
    {"JpegQuality", &TSettings::JpegQuality},
    {"PercentageSize", &TSettings::PercentageSize},
    {"ShowFinishedMessage", &TSettings::ShowFinishedMessage},
    {"KeepCreatedDate", &TSettings::KeepCreatedDate},
    {"KeepModifiedDate", &TSettings::KeepModifiedDate},
    {"LanguageCode", &TSettings::LanguageCode},
    {"BiDiCode", &TSettings::BiDiCode},
};

// A decimal integer with an optional sign, nothing else (the INI reader has
// trimmed it already); nothing when it is not one or leaves [low, high].
std::optional<int64_t> ParseInteger(const QString& text, int64_t low, int64_t high) {
  bool ok = false;
  // Empty text, stray characters and a number too long for 64 bits all clear `ok`.
  const qlonglong value = text.toLongLong(&ok, 10);
  if (!ok || value < low || value > high) return std::nullopt;
  return value;
}

// A number that does not parse or fit leaves the field as it was.
struct TReader {
  const QString& text;
  void operator()(int32_t* field) const {
    if (auto value = ParseInteger(text, INT32_MIN, INT32_MAX)) *field = static_cast<int32_t>(*value);
  }
  // Colours were stored as signed numbers; either reading is accepted.
  void operator()(uint32_t* field) const {
    // -1 and 4294967295 both pass and store 0xFFFFFFFF, since the cast wraps modulo 2^32.
    if (auto value = ParseInteger(text, INT32_MIN, UINT32_MAX)) *field = static_cast<uint32_t>(*value);
  }
  void operator()(uint8_t* field) const {
    if (auto value = ParseInteger(text, 0, UINT8_MAX)) *field = static_cast<uint8_t>(*value);
  }
  void operator()(bool* field) const {
    // An empty value keeps the field; other text without a leading 1, such as "true", clears it.
    if (!text.isEmpty()) *field = text.startsWith(QLatin1Char('1'));
  }
  // Unlike the other types, an empty value is stored and replaces the string.
  void operator()(QString* field) const { *field = text; }
};

struct TWriter {
  template <typename Integer>
  QString operator()(const Integer* field) const {
    return QString::number(*field);
  }
  // On an equal match a plain overload beats the template, so a bool is written as 1 or 0 here.
  QString operator()(const bool* field) const { return QLatin1String(*field ? "1" : "0"); }
  QString operator()(const QString* field) const { return *field; }
};

}  // namespace

bool TSettings::LoadFromFile(const QString& fileName, QString* error) {
  if (!QFileInfo::exists(fileName)) return true;
  TIniFile ini;
  if (!ini.Load(fileName, error)) return false;
  const QString section = QString::fromLatin1(kSettingsSection);
  for (const TSettingKey& key : kSettingKeys) {
    const std::optional<QString> text = ini.Value(section, QString::fromLatin1(key.name));
    // The field keeps its value from before the call, which is the default only if nothing has
    // changed it.
    if (!text) continue;
    std::visit([&](auto member) { TReader{*text}(&(this->*member)); }, key.field);
  }
  return true;
}

bool TSettings::SaveToFile(const QString& fileName) const {
  TIniFile ini;
  // exists() follows links and reports a dangling one as missing; isSymLink() still sends it to
  // Load, which fails, so the link is not replaced.
  if (QFileInfo(fileName).exists() || QFileInfo(fileName).isSymLink()) {
    if (!ini.Load(fileName)) return false;
  }
  const QString section = QString::fromLatin1(kSettingsSection);
  for (const TSettingKey& key : kSettingKeys) {
    const QString text = std::visit([&](auto member) { return TWriter{}(&(this->*member)); }, key.field);
    ini.WriteString(section, QString::fromLatin1(key.name), text);
  }
  return ini.Save(fileName);
}

void TSettings::ApplyControlRanges() {
  TargetWidth = std::clamp(TargetWidth, 1, 10000);
  TargetHeight = std::clamp(TargetHeight, 1, 10000);
  if (ResizeFit < fitStretch || ResizeFit > fitOutsideAndCrop) ResizeFit = fitStretch;
  if (!TKnownImageFormats::Instance().IsOutputFormat(OutputFormat)) OutputFormat = imgNone;
  // The field is unsigned, so only the upper bound needs a check: 200 becomes 10.
  if (JpegQuality > 10) JpegQuality = 10;
}

void TSettings::ConfigureTool(TImageTool& tool) const {
  tool.TargetWidth = TargetWidth;
  tool.TargetHeight = TargetHeight;
  tool.Fit = ResizeFit;
  tool.BackgroundColor = BackgroundColor;
  tool.NoUpscale = NoUpscale;
  tool.TargetPattern = TargetPattern;
  tool.OutputFormat = OutputFormat;
  tool.JpegQuality = JpegQuality;
  tool.PercentageSize = PercentageSize;
}

TSettings& AppSettings() {
  static TSettings settings;
  return settings;
}
