// The program's name, version, build label and the addresses its about box
// links to. The version and build come from the program's CMake recipe.
#pragma once

#include "trawlbeam_version.h"

#define TRAWLBEAM_STRINGIFY_(x) #x
#define TRAWLBEAM_STRINGIFY(x) TRAWLBEAM_STRINGIFY_(x)

namespace app_info {

inline constexpr const char* kName = TRAWLBEAM_NAME;
inline constexpr const char* kVersion = TRAWLBEAM_VERSION;
inline constexpr const char* kBuild = TRAWLBEAM_STRINGIFY(TRAWLBEAM_VERSION_BUILD);
inline constexpr const char* kVendor = "Marrowgate";

// The about box's three links; each opens its own text.
inline constexpr const char* kWebSite = "https://www.marrowgate.example/trawlbeam/";
inline constexpr const char* kSupportMail = "mailto:support@marrowgate.example";
inline constexpr const char* kForum = "https://forum.marrowgate.example/trawlbeam/";

// The help page shipped beside the program.
inline constexpr const char* kHelpFile = "Trawlbeam-aide.html";

}  // namespace app_info
