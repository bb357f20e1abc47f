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

// The maker's endpoints. This build has none: the Help menu and the About box
// leave out the web site, forum, update check, donation and mail entries
// while these are empty (HasMakerSite, HasSupportEmail).
inline const QString kWebSite;
inline const QString kForumPage;
inline const QString kVersionCheckPage;
inline const QString kSupportEmail;

inline bool HasMakerSite() { return !kWebSite.isEmpty(); }
inline bool HasSupportEmail() { return !kSupportEmail.isEmpty(); }

// "1.23 Beta" for major 1 minor 23, "0.9 Beta" for major 0 minor 9: a
// two-digit minor number is shown as two decimals.
QString VersionText(int major = kVersionMajor, int minor = kVersionMinor);

// "0.9": major and minor as the Help menu's update check and mail subject use them.
QString ShortVersion();

// The caption of the main window: the product and version, or, with a brand
// name, "Name  [Hollowbrook Tessary 0.9 Beta]".
QString AppCaption(const QString& brand_name);

// Help menu and About box addresses, built from the endpoints above (or
// the ones given).
QString VersionCheckUrl(const QString& page = kVersionCheckPage);
QString DonateUrl(const QString& site = kWebSite);
QString SupportMailUrl(const QString& email = kSupportEmail);       // mailto, subject "Tessary v0.9 (Build 60)"
QString AboutSupportMailUrl(const QString& email = kSupportEmail);  // the same subject in address form

}  // namespace tessary
