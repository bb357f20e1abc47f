// The program's version, release date and the maker's addresses, kept in
// this one file. The version numbers come from the build (scalora_version.h).
#pragma once

#include <QString>

#include "scalora_version.h"

namespace app_info {

inline constexpr int kVersionMajor = SCALORA_VERSION_MAJOR;
inline constexpr int kVersionMinor = SCALORA_VERSION_MINOR;
inline constexpr int kVersionRelease = SCALORA_VERSION_RELEASE;
inline constexpr int kVersionBuild = SCALORA_VERSION_BUILD;

inline constexpr int kReleaseYear = 2026;
inline constexpr int kReleaseMonth = 12;
inline constexpr int kReleaseDay = 14;

inline constexpr char kAuthor[] = "Quillmoor";
// The maker keeps no web site or support address for this build: the About
// box leaves a link out while its address is empty.
inline constexpr char kWebSite[] = "";
inline constexpr char kSupportMail[] = "";
// The help pages, shipped in the data folder (GetDataFolder()) and opened in
// the browser, so the Help menu works offline.
inline constexpr char kHelpPage[] = "Help/index.html";
inline constexpr char kFittingMethodsPage[] = "Help/fitting-methods.html";
inline constexpr char kForumPage[] = "Help/questions.html";
inline constexpr char kHowToTranslatePage[] = "Help/translating.html";

// major.minor, then ".release" when release or build is not 0, then
// ".build Beta" when build is not 0.
QString VersionText(int major, int minor, int release, int build);
inline QString VersionText() { return VersionText(kVersionMajor, kVersionMinor, kVersionRelease, kVersionBuild); }
// The release date as YYYY-MM-DD.
QString ReleaseDateText();

}  // namespace app_info
