#include "criteria/ole_date.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;

QDate OleEpoch() { return QDate(1899, 12, 30); }

}  // namespace

bool IsValidOleDate(double date) { return std::isfinite(date) && date >= kMinOleDate && date < kOleDateEnd; }

double OleDateFromDateTime(const QDateTime& dateTime, bool wholeSeconds) {
  if (!dateTime.isValid()) return kInvalidOleDate;
  const QDate date = dateTime.date();
  if (date.year() < 100 || date.year() > 9999) return kInvalidOleDate;
  std::int64_t ms = dateTime.time().msecsSinceStartOfDay();
  if (wholeSeconds) ms -= ms % 1000;
  const std::int64_t days = OleEpoch().daysTo(date);
  const double fraction = static_cast<double>(ms) / static_cast<double>(kMsPerDay);
  // The fraction is the time of day on both sides of the epoch.
  return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

QDateTime DateTimeFromOleDate(double date) {
  if (!IsValidOleDate(date)) return {};
  const double whole = std::trunc(date);
  std::int64_t days = static_cast<std::int64_t>(whole);
  std::int64_t ms = std::llround(std::fabs(date - whole) * static_cast<double>(kMsPerDay));
  if (ms >= kMsPerDay) {
    // Rounded up to the next midnight: the fraction is the time of day on
    // both sides of the epoch, so that is always the next calendar day.
    ms -= kMsPerDay;
    days += 1;
  }
  const QDate day = OleEpoch().addDays(days);
  if (!day.isValid() || day.year() > 9999) return {};
  return QDateTime(day, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)), Qt::LocalTime);
}

double OleDateToLinear(double date) {
  if (date >= 0) return date;
  const double up = std::ceil(date);
  return up - (date - up);
}
