/*
 * Builds the version, caption and address strings from the compile-time constants in the header.
 * Two version forms exist: VersionText for captions, and ShortVersion, which the update check and
 * both mail subjects share.
 */
#include "app_info.h"

namespace tessary {

QString VersionText(int major, int minor) {
  QString text;
  // Major 1 with minor 23 comes out as "1.2.3 Beta", while ShortVersion gives "1.23" for the same
  // numbers.
  if (minor > 9) {
    const QString digits = QString::number(minor);
    text = QString::number(major) + u'.' + digits.at(0) + u'.' + digits.mid(1, 1);
  } else {
    text = QString::number(major) + u'.' + QString::number(minor);
  }
  return text + QStringLiteral(" Beta");
}

QString ShortVersion() { return QString::number(kVersionMajor) + u'.' + QString::number(kVersionMinor); }

QString AppCaption(const QString& brand_name) {
  const QString product = kProductName + u' ' + VersionText();
  if (brand_name.isEmpty()) return product;
  return brand_name + QStringLiteral("  [") + product + u']';
}

QString VersionCheckUrl(const QString& page) { return page + QStringLiteral("?app=Tessary&ver=") + ShortVersion(); }

QString DonateUrl(const QString& site) { return site + QStringLiteral("?p=donate&app=Tessary"); }

QString SupportMailUrl(const QString& email) {
  return QStringLiteral("mailto:") + email + QStringLiteral("?subject=Tessary v") + ShortVersion() +
         QStringLiteral(" (Build ") + QString::number(kVersionRevision) + u')';
}

// Spaces are written as %20 here, whereas SupportMailUrl leaves them as they are.
QString AboutSupportMailUrl(const QString& email) {
  return QStringLiteral("mailto:") + email + QStringLiteral("?subject=Tessary%20v") + ShortVersion() +
         QStringLiteral("%20(Build%20") + QString::number(kVersionRevision) + u')';
}

}  // namespace tessary
