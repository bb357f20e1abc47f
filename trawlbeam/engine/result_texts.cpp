#include "result_texts.h"

#include <QTime>

#include "ole_date.h"

QString SizeTextForBytes(std::uint64_t bytes) {
  // Computed without the "+ 1,023" so that sizes near 2^64 cannot wrap, and
  // printed in full: a file of 2 TiB or more must not show a negative size.
  const std::uint64_t kilobytes = bytes / 1024 + (bytes % 1024 != 0 ? 1 : 0);
  return QString::number(kilobytes) + QStringLiteral(" Ko");
}

QString DateTextForFileTime(FileTime time, const QLocale& locale) {
  const QDateTime local = FileTimeToLocalDateTime(time);
  if (!local.isValid() || !IsValidOleDate(OleDateFromDateTime(local, true))) return {};
  const QTime clock = local.time();
  QString text = locale.toString(local.date(), QLocale::ShortFormat);
  if (clock.msecsSinceStartOfDay() != 0) text += QLatin1Char(' ') + locale.toString(clock, QLocale::ShortFormat);
  return text;
}
