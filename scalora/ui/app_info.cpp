/*
 * Turns version numbers and the release date into display text.
 */
#include "app_info.h"

#include <QDate>

namespace app_info {

QString VersionText(int major, int minor, int release, int build) {
  QString text = QString::number(major) + QLatin1Char('.') + QString::number(minor);
  if (release != 0 || build != 0) text += QLatin1Char('.') + QString::number(release);
  if (build != 0) text += QLatin1Char('.') + QString::number(build) + QStringLiteral(" Beta");
  return text;
}

QString ReleaseDateText() { return QDate(kReleaseYear, kReleaseMonth, kReleaseDay).toString(Qt::ISODate); }

}  // namespace app_info
