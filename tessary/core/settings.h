// The settings of "Preferences.txt" as the program holds them in memory:
// read once at start, replaced by the preferences dialog. Each value keeps
// its default beside it, so the defaults shown here are the ones used when a
// key is missing.
#pragma once

#include <QString>

#include <cstdint>

namespace tessary {

// A colour as stored: R + 256*G + 65536*B, or 0x80000000 + index for a
// system colour resolved when it is shown. Stored as signed decimal text.
using ColourValue = std::int32_t;

constexpr ColourValue SystemColour(int index) {
  return static_cast<ColourValue>(0x80000000u + static_cast<unsigned>(index));
}
constexpr bool IsSystemColour(ColourValue value) { return value < 0; }
inline constexpr int kSysWindowIndex = 5;       // window background
inline constexpr int kSysWindowTextIndex = 8;   // window text
inline constexpr int kSysButtonTextIndex = 18;  // button text

// The eight skin colours, in the order of the settings file.
struct SkinColours {
  ColourValue background_b = 0xF7F2EE;
  ColourValue background_f = SystemColour(kSysButtonTextIndex);
  ColourValue header_b = 0xEBDCD1;
  ColourValue header_f = 0x6C4F3A;
  ColourValue outline_f = 0xFFFFFF;
  ColourValue button_b = 0xEDD0BC;
  ColourValue text_area_b = SystemColour(kSysWindowIndex);
  ColourValue text_area_f = SystemColour(kSysWindowTextIndex);

  bool operator==(const SkinColours&) const = default;
};

// The 0-or-1 preferences (on only when exactly 1) and the minimise type.
struct Preferences {
  int copy_minimize = 1;
  int copy_goto_url = 0;
  int copy_remove_breaks = 1;
  int preview_integrated = 1;
  int draft_autosave = 1;
  int window_minimize_type = 0;  // 0 taskbar, 1 tray only, 2 taskbar and tray

  bool operator==(const Preferences&) const = default;
};

struct TessarySettings {
  QString brand_name;          // [Branding] Name
  bool disable_prefs = false;  // [Branding] DisablePrefs
  int main_width = 9150;       // [Visual] MainWidth, twips
  int main_height = 5500;      // [Visual] MainHeight, twips
  SkinColours colours;
  Preferences prefs;
  // [Preferences] SpellDictionary: a dictionary code, "None", or empty for
  // the dictionary of the user's locale. Older versions ignore the key.
  QString spell_dictionary;
};

}  // namespace tessary
