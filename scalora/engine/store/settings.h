// TSettings: the user's choices, one INI section "General" in "Settings.ini".
// The defaults are the member initialisers below and the key order of the
// file is kSettingKeys in settings.cpp; a key is added in both places.
//
// Reading is lenient so that a hand-edited or damaged file never stops the
// program: a missing key or a value that is not an integer gives the
// default; a boolean is true exactly when its value starts with "1".
#pragma once

#include <QString>
#include <cstdint>

#include "image_name_tag.h"
#include "image_types.h"

class TImageTool;

struct TSettings {
  int32_t TargetWidth = 100;
  int32_t TargetHeight = 100;
  uint32_t BackgroundColor = kNoBackgroundColor;
  int32_t OutputFormat = imgNone;        // TImageFormatTag, 0 = "Original"
  int32_t ResizeFit = kDefaultImageFit;  // TImageFit
  QString TargetPattern = DefaultTargetPattern();
  bool NoUpscale = false;
  bool ScanRecursively = false;
  uint8_t JpegQuality = 10;  // level 0..10
  bool PercentageSize = false;
  bool ShowFinishedMessage = true;
  bool KeepCreatedDate = false;
  bool KeepModifiedDate = false;
  QString LanguageCode;  // empty: no language chosen yet
  QString BiDiCode;

  void SetDefaults() { *this = TSettings(); }
  // Reads every key of a file that exists. A file that exists but cannot be
  // read (no permission, over the size limit, not a file) leaves the values
  // as they are and gives false with the reason in `error`; no file at all
  // is not an error.
  bool LoadFromFile(const QString& fileName, QString* error = nullptr);
  // Writes every key into the file, keeping the keys and sections of an
  // existing file that are not ours; creates the folder with its parents.
  // An existing file that cannot be read is never replaced (its content
  // would be lost): false, like any other error, which the program
  // deliberately does not report.
  bool SaveToFile(const QString& fileName) const;

  // What the main window does to the values when it shows them in its
  // controls and reads them back: sizes clamped to the spin boxes' 1..10000,
  // and a fitting method, output format or JPEG level that no list entry has
  // becomes the list's first entry (Stretch, Original, 10). The command-line
  // batch without a window applies the same so that both runs convert alike
  // and save alike.
  void ApplyControlRanges();

  // Copies the conversion settings into a fresh tool.
  void ConfigureTool(TImageTool& tool) const;

  friend bool operator==(const TSettings&, const TSettings&) = default;
};

// The program's one settings object.
TSettings& AppSettings();

inline constexpr char kSettingsSection[] = "General";
