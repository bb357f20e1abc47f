// The program's name, version, build label and the addresses its about box
// links to: kept in this one place.
#pragma once

namespace app_info {

inline constexpr const char* kName = "Trawlbeam";
inline constexpr const char* kVersion = "1.7.3";
inline constexpr const char* kBuild = "328";
inline constexpr const char* kVendor = "Marrowgate";

// The about box's three links; each opens its own text.
inline constexpr const char* kWebSite = "https://www.marrowgate.example/trawlbeam/";
inline constexpr const char* kSupportMail = "mailto:support@marrowgate.example";
inline constexpr const char* kForum = "https://forum.marrowgate.example/trawlbeam/";

// The help page shipped beside the program.
inline constexpr const char* kHelpFile = "Trawlbeam-aide.html";

}  // namespace app_info
