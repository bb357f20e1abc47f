// The program's stored options, window layout and input histories.
//
// Everything lives in QSettings("Marrowgate", "Trawlbeam") in the native
// format (~/.config/Marrowgate/Trawlbeam.conf here, the registry key
// Software\Marrowgate\Trawlbeam on Windows), in the sections "Options",
// "Window Settings", "RecentFileName", "RecentFolders" and "RecentContains".
//
// Every value is declared once below with its section, name, type, default
// and gate, so the defaults the user gets are the ones in this table. Gated
// values are neither read nor written while their switch is off: the eight
// search options follow RememberOptions, most of the window layout follows
// RememberWindowSize. A value that is missing or cannot be read takes its
// default; writes never fail loudly.
#pragma once

#include <QSettings>
#include <QString>

#include <climits>
#include <cstdint>
#include <memory>

namespace settings {

inline constexpr char kOptionsSection[] = "Options";
inline constexpr char kWindowSection[] = "Window Settings";
inline constexpr char kRecentFileNameSection[] = "RecentFileName";
inline constexpr char kRecentFoldersSection[] = "RecentFolders";
inline constexpr char kRecentContainsSection[] = "RecentContains";

// Which switch must be on for a value to be read or written.
enum class Gate { None, RememberOptions, RememberWindowSize };

template <typename T>
struct Setting {
  const char* section;
  const char* name;
  T defaultValue;
  Gate gate;
};

// Stands for "no stored frame size or position" (0x80000000 as a DWORD).
inline constexpr int kNoFrameValue = INT_MIN;

// clang-format off
//                                     section          name                     default          gate
// --- "Options": the search option flags (written by SaveCriteriaOptions) ---
inline constexpr Setting<bool> kMatchFilenameCase    {kOptionsSection, "MatchFilenameCase",     false,           Gate::RememberOptions};
inline constexpr Setting<bool> kMatchContentsCase    {kOptionsSection, "MatchContentsCase",     false,           Gate::RememberOptions};
inline constexpr Setting<bool> kAutoConvertToDos     {kOptionsSection, "AutoConvertToDos",      true,            Gate::RememberOptions};
inline constexpr Setting<bool> kTreatContentsAsRegExp{kOptionsSection, "TreatContentsAsRegExp", true,            Gate::RememberOptions};
inline constexpr Setting<bool> kExcludeFilename      {kOptionsSection, "ExcludeFilename",       false,           Gate::RememberOptions};
inline constexpr Setting<bool> kOnePhaseSearch       {kOptionsSection, "OnePhaseSearch",        false,           Gate::RememberOptions};
inline constexpr Setting<bool> kEOLUnix              {kOptionsSection, "EOLUnix",               true,            Gate::RememberOptions};  // LF files are the norm here
inline constexpr Setting<bool> kEOLMac               {kOptionsSection, "EOLMac",                false,           Gate::RememberOptions};
// --- "Options": switches and dialog choices ---
inline constexpr Setting<bool> kRememberOptions      {kOptionsSection, "RememberOptions",       true,            Gate::None};  // configuration dialog
inline constexpr Setting<bool> kRememberWindowSize   {kOptionsSection, "RememberWindowSize",    true,            Gate::None};  // configuration dialog
inline constexpr Setting<bool> kExpertUser           {kOptionsSection, "ExpertUser",            true,            Gate::None};  // criteria view: advanced page
inline constexpr Setting<bool> kExprWizDontShowIntro {kOptionsSection, "ExprWiz_DontShowIntro", false,           Gate::None};  // expression wizard
inline constexpr Setting<bool> kLeaveSpecialChars    {kOptionsSection, "LeaveSpecialChars",     false,           Gate::None};  // expression wizard, read only
inline constexpr Setting<bool> kMatchTestRegExpCase  {kOptionsSection, "MatchTestRegExpCase",   false,           Gate::None};  // expression test window
// --- "Window Settings" ---
inline constexpr Setting<bool> kFrameMaximized       {kWindowSection,  "Frame_Maximized",       false,           Gate::RememberWindowSize};
inline constexpr Setting<int>  kFrameWidth           {kWindowSection,  "FrameWidth",            kNoFrameValue,   Gate::RememberWindowSize};
inline constexpr Setting<int>  kFrameHeight          {kWindowSection,  "FrameHeight",           kNoFrameValue,   Gate::RememberWindowSize};
inline constexpr Setting<int>  kFrameX               {kWindowSection,  "Frame_X",               kNoFrameValue,   Gate::RememberWindowSize};
inline constexpr Setting<int>  kFrameY               {kWindowSection,  "Frame_Y",               kNoFrameValue,   Gate::RememberWindowSize};
inline constexpr Setting<int>  kFileListWidth        {kWindowSection,  "FileListWidth",         -1,              Gate::RememberWindowSize};  // -1: half the window
inline constexpr Setting<int>  kNameColWidth         {kWindowSection,  "NameColWidth",          -1,              Gate::RememberWindowSize};  // -1: the view's own width
inline constexpr Setting<int>  kLocationColWidth     {kWindowSection,  "LocationColWidth",      -1,              Gate::RememberWindowSize};
inline constexpr Setting<int>  kSizeColWidth         {kWindowSection,  "SizeColWidth",          -1,              Gate::RememberWindowSize};
inline constexpr Setting<int>  kTypeColWidth         {kWindowSection,  "TypeColWidth",          -1,              Gate::RememberWindowSize};
inline constexpr Setting<int>  kModifiedColWidth     {kWindowSection,  "ModifiedColWidth",      -1,              Gate::RememberWindowSize};
inline constexpr Setting<bool> kWordWrap             {kWindowSection,  "WordWrap",              false,           Gate::RememberWindowSize};
inline constexpr Setting<const char*> kContentsFont  {kWindowSection,  "ContentsFont",          "Arial",         Gate::RememberWindowSize};  // QFont::toString() text, weight 400
inline constexpr Setting<int>  kContentsFontPointSize{kWindowSection,  "ContentsFontPointSize", 80,              Gate::RememberWindowSize};  // tenths of a point
inline constexpr Setting<int>  kHighlightColor       {kWindowSection,  "HighlightColor",        0xFF0000,        Gate::None};  // 0x00BBGGRR: blue
// clang-format on

// Number of entries each history keeps, stored as the values "1" to "20".
inline constexpr int kRecentMaxItems = 20;

// The largest store file that is read; a real one holds a few kilobytes.
inline constexpr qint64 kMaxStoreBytes = 1024 * 1024;

// Opens the store: the user's own file only (no organisation-wide or system
// files). Tests point it elsewhere with QSettings::setPath (or
// XDG_CONFIG_HOME) and may choose another format. A store file that is not
// a regular file of at most kMaxStoreBytes is neither read nor written: the
// values take their defaults, changes last for the session, and stderr says
// so once.
std::unique_ptr<QSettings> OpenSettings();
void SetSettingsFormat(QSettings::Format format);

// The store opened once: every read and write of a Store goes through one
// QSettings, and writes reach the file when Sync() is called or the Store
// goes (one write of the file for a whole save, however many values it
// holds). Gates are read from the same store.
class Store {
 public:
  Store();
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Whether a setting's gate is open now.
  bool GateOpen(Gate gate) const;

  // Reads a value: its default (or fallback) when missing, unreadable or
  // gated off. Integers accept what QSettings stores as text or number; a
  // bool is (value != 0).
  bool Read(const Setting<bool>& setting) const;
  bool Read(const Setting<bool>& setting, bool fallback) const;
  int Read(const Setting<int>& setting) const;
  int Read(const Setting<int>& setting, int fallback) const;
  QString Read(const Setting<const char*>& setting) const;

  // Writes a value (bools as 0 or 1) unless its gate is closed; false when
  // gated off. The value reaches the file with the next Sync().
  bool Write(const Setting<bool>& setting, bool value);
  bool Write(const Setting<int>& setting, int value);
  bool Write(const Setting<const char*>& setting, const QString& value);

  // Writes what changed to the file; false when the store refused it.
  bool Sync();

  QSettings& Settings() { return *settings_; }

 private:
  std::unique_ptr<QSettings> settings_;
};

// One-value shortcuts over a Store of their own: Read opens the store for
// one value, Write opens it, writes the value and syncs once. Write returns
// false when nothing was written or the store refused the write.
bool GateOpen(Gate gate);
bool Read(const Setting<bool>& setting);
bool Read(const Setting<bool>& setting, bool fallback);
int Read(const Setting<int>& setting);
int Read(const Setting<int>& setting, int fallback);
QString Read(const Setting<const char*>& setting);
bool Write(const Setting<bool>& setting, bool value);
bool Write(const Setting<int>& setting, int value);
bool Write(const Setting<const char*>& setting, const QString& value);

}  // namespace settings
