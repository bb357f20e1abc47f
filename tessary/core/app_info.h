// Everything that names this build and its maker: the version numbers, the
// texts built from them and the maker's addresses. Kept in one file so the
// caption, the About box, the Help menu and the error report agree.
#pragma once

#include <QString>

#include "tessary_version.h"

namespace tessary {

// From the program's CMake recipe.
inline constexpr int kVersionMajor = TESSARY_VERSION_MAJOR;
inline constexpr int kVersionMinor = TESSARY_VERSION_MINOR;
inline constexpr int kVersionRevision = TESSARY_VERSION_BUILD;

inline const QString kProgramTitle = QStringLiteral("Tessary");
inline const QString kProductName = QStringLiteral("Hollowbrook Tessary");

// The maker's endpoints. The host is this build's own choice.
inline const QString kWebSite = QStringLiteral("https://www.hollowbrook.example/");
inline const QString kForumPage = QStringLiteral("https://www.hollowbrook.example/forums/");
inline const QString kVersionCheckPage = QStringLiteral("https://www.hollowbrook.example/vercheck.php");
inline const QString kSupportEmail = QStringLiteral("support@hollowbrook.example");

// "1.23 Beta" for major 1 minor 23, "0.9 Beta" for major 0 minor 9: a
// two-digit minor number is shown as two decimals.
QString VersionText(int major = kVersionMajor, int minor = kVersionMinor);

// "0.9": major and minor as the Help menu's update check and mail subject use them.
QString ShortVersion();

// The caption of the main window: the product and version, or, with a brand
// name, "Name  [Hollowbrook Tessary 0.9 Beta]".
QString AppCaption(const QString& brand_name);

// Help menu and About box addresses.
QString VersionCheckUrl();
QString DonateUrl();
QString SupportMailUrl();       // mailto with the subject "Tessary v0.9 (Build 60)"
QString AboutSupportMailUrl();  // the same subject written in address form

}  // namespace tessary
