// Reading and writing "Preferences.txt". Start-up reads in a fixed order and
// stops at the first bad value, keeping what was read before it, so the
// reading is split into the steps the window applies one after another.
// A value that is not a number raises TessaryError 13 (Type mismatch), one
// outside 32 bits 6 (Overflow).
#pragma once

#include <QString>

#include "ini_file.h"
#include "settings.h"

namespace tessary {

// A whole number as stored (signed decimal, blanks allowed around it).
int ParseSettingNumber(const QString& text);

// [Branding]: Name without default, DisablePrefs with default "False"
// ("True" in any case or a non-zero number hides the preferences).
void ReadBranding(clsIniFile& ini, TessarySettings& settings);
// [Visual] MainWidth and MainHeight, twips.
void ReadWindowSize(clsIniFile& ini, TessarySettings& settings);
// [Visual] the eight colours in file order.
void ReadColours(clsIniFile& ini, TessarySettings& settings);
// [Preferences] the six preferences and the spelling dictionary.
void ReadPreferences(clsIniFile& ini, TessarySettings& settings);

// All four steps in order (tests and tools).
void ReadAllSettings(clsIniFile& ini, TessarySettings& settings);

// The preferences dialog's OK: [Preferences] (the five check values, then
// WindowMinimizeType), then [Visual] (the eight colours).
void WritePreferencesAndColours(clsIniFile& ini, const TessarySettings& settings);
// The Spelling menu: [Preferences] SpellDictionary.
void WriteSpellDictionary(clsIniFile& ini, const QString& choice);
// Exit: [Visual] MainWidth and MainHeight.
void WriteWindowSize(clsIniFile& ini, int width_twips, int height_twips);

// Twips at 96 dpi: 15 per pixel.
inline constexpr int kTwipsPerPixel = 15;
inline int TwipsToPixels(int twips) { return twips / kTwipsPerPixel; }
inline int PixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }

}  // namespace tessary
