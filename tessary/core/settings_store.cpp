/*
 * Moves settings between an ini file and TessarySettings. Readers and writers select a section
 * first, since the value calls that follow name a key alone. Two tables tie key names to struct
 * members, so colours and preferences are read and written from the same lists. Numbers pass
 * through ParseSettingNumber, whose exceptions leave the readers uncaught: fields assigned before
 * the failure keep their new values and later ones stay as they were.
 */
#include "settings_store.h"

#include <limits>

#include "error_report.h"

namespace tessary {
namespace {

struct ColourKey {
  const char* key;
  ColourValue SkinColours::*member;
};

// File order of the colours.
constexpr ColourKey kColourKeys[] = {
    {"SkinBackgroundB", &SkinColours::background_b}, {"SkinBackgroundF", &SkinColours::background_f},
    {"SkinHeaderB", &SkinColours::header_b},         {"SkinHeaderF", &SkinColours::header_f},
    {"SkinOutlineF", &SkinColours::outline_f},       {"SkinButtonB", &SkinColours::button_b},
    {"SkinTextAreaB", &SkinColours::text_area_b},    {"SkinTextAreaF", &SkinColours::text_area_f},
};

struct PreferenceKey {
  const char* key;
  int Preferences::*member;
};

// File order of the preferences; the dialog writes the first five, then
// the minimise type.
constexpr PreferenceKey kPreferenceKeys[] = {
    {"CopyMinimize", &Preferences::copy_minimize},          {"CopyGotoURL", &Preferences::copy_goto_url},
    {"CopyRemoveBreaks", &Preferences::copy_remove_breaks}, {"PreviewIntegrated", &Preferences::preview_integrated},
    {"DraftAutosave", &Preferences::draft_autosave},        {"WindowMinimizeType", &Preferences::window_minimize_type},
};

int ReadNumber(clsIniFile& ini, const char* key, int default_value) {
  // The default travels as text and is parsed like a stored value, so it must survive that trip:
  // SystemColour(5) goes out as -2147483643 and comes back unchanged.
  return ParseSettingNumber(ini.GetValue(QString::fromLatin1(key), QString::number(default_value)));
}

}  // namespace

int ParseSettingNumber(const QString& text) {
  const QString t = text.trimmed();
  // Checking the characters by hand keeps the two errors apart: 12.5 or a lone sign is a type
  // mismatch, while 2147483648 passes the digit check and ends as an overflow.
  qsizetype i = 0;
  if (i < t.size() && (t.at(i) == u'-' || t.at(i) == u'+')) ++i;
  if (i == t.size()) throw TessaryError(kErrTypeMismatch);
  for (qsizetype j = i; j < t.size(); ++j)
    if (t.at(j) < u'0' || t.at(j) > u'9') throw TessaryError(kErrTypeMismatch);
  bool ok = false;
  const long long value = t.toLongLong(&ok);
  if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
    throw TessaryError(kErrOverflow);
  return static_cast<int>(value);
}

void ReadBranding(clsIniFile& ini, TessarySettings& settings) {
  ini.SetSection(QStringLiteral("Branding"));
  settings.brand_name = ini.GetValue(QStringLiteral("Name"));
  // A stored -1 hides the preferences like any non-zero number, whereas a word such as yes raises
  // the type mismatch with brand_name already replaced.
  const QString disable = ini.GetValue(QStringLiteral("DisablePrefs"), QStringLiteral("False"));
  if (disable.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
    settings.disable_prefs = true;
  } else if (disable.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
    settings.disable_prefs = false;
  } else {
    // A number reads as a boolean: anything but 0 is true.
    settings.disable_prefs = ParseSettingNumber(disable) != 0;
  }
}

void ReadWindowSize(clsIniFile& ini, TessarySettings& settings) {
  ini.SetSection(QStringLiteral("Visual"));
  // These defaults repeat the initialisers in TessarySettings; change them together, or a missing
  // key gives a different size from a fresh struct.
  settings.main_width = ReadNumber(ini, "MainWidth", 9150);
  settings.main_height = ReadNumber(ini, "MainHeight", 5500);
}

void ReadColours(clsIniFile& ini, TessarySettings& settings) {
  ini.SetSection(QStringLiteral("Visual"));
  // A fresh struct supplies the defaults, so a missing key resets the colour and does not keep the
  // one now in settings.
  const SkinColours defaults;
  for (const ColourKey& c : kColourKeys) settings.colours.*c.member = ReadNumber(ini, c.key, defaults.*c.member);
}

void ReadPreferences(clsIniFile& ini, TessarySettings& settings) {
  ini.SetSection(QStringLiteral("Preferences"));
  const Preferences defaults;
  for (const PreferenceKey& p : kPreferenceKeys) settings.prefs.*p.member = ReadNumber(ini, p.key, defaults.*p.member);
  settings.spell_dictionary = ini.GetValue(QStringLiteral("SpellDictionary"));
}

void ReadAllSettings(clsIniFile& ini, TessarySettings& settings) {
  ReadBranding(ini, settings);
  ReadWindowSize(ini, settings);
  ReadColours(ini, settings);
  ReadPreferences(ini, settings);
}

// SpellDictionary and the window size share these sections but have writers of their own, so this
// call leaves them out.
void WritePreferencesAndColours(clsIniFile& ini, const TessarySettings& settings) {
  ini.SetSection(QStringLiteral("Preferences"));
  for (const PreferenceKey& p : kPreferenceKeys) ini.SetValue(QString::fromLatin1(p.key), settings.prefs.*p.member);
  ini.SetSection(QStringLiteral("Visual"));
  for (const ColourKey& c : kColourKeys) ini.SetValue(QString::fromLatin1(c.key), settings.colours.*c.member);
}

void WriteSpellDictionary(clsIniFile& ini, const QString& choice) {
  ini.SetSection(QStringLiteral("Preferences"));
  ini.SetValue(QStringLiteral("SpellDictionary"), choice);
}

// Sizes are in twips, not pixels: a 610-pixel width must come in as 610 * 15 = 9150.
void WriteWindowSize(clsIniFile& ini, int width_twips, int height_twips) {
  ini.SetSection(QStringLiteral("Visual"));
  ini.SetValue(QStringLiteral("MainWidth"), width_twips);
  ini.SetValue(QStringLiteral("MainHeight"), height_twips);
}

}  // namespace tessary
