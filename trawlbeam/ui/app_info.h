// The program's name, version, build label and the addresses its about box
// links to. The version and build come from the program's CMake recipe.
#pragma once

#include <QString>
#include <QStringList>

#include "trawlbeam_version.h"

namespace app_info {

inline constexpr const char* kName = TRAWLBEAM_NAME;
inline constexpr const char* kVersion = TRAWLBEAM_VERSION;
inline constexpr const char* kBuild = TRAWLBEAM_VERSION_BUILD_TEXT;
inline constexpr const char* kVendor = "Marrowgate";

// The help page shipped with the program (in DataFolder()).
inline constexpr const char* kHelpFile = "Trawlbeam-aide.html";
// The licence, the one about-box link that leaves the machine.
inline constexpr const char* kLicence = "https://www.gnu.org/licenses/gpl-3.0.html";

// The folder of the shipped data: beside the program when it holds the help
// page (the build tree, an unpacked folder), else <prefix>/share/trawlbeam
// for a program installed in <prefix>/bin or <prefix>/libexec/trawlbeam.
QString DataFolder();
// The help page's full path.
QString HelpFilePath();
// The about box's three links, each opened as its own text: the help page,
// the README installed with the documentation, the licence.
QStringList AboutLinks();

}  // namespace app_info
