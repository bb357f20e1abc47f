// OLE Automation dates: a double counting days since 30 December 1899, the
// fraction being the time of day. Criteria files store the date range in this
// form and the search compares file times in it, so the conversion has to be
// exact both ways. The fraction is always the time of day, also before 1899:
// -1.25 is 29 December 1899 at 06:00, which is why negative dates are not a
// linear scale (OleDateToLinear makes them one for comparisons).
#pragma once

#include <QDateTime>

// The "no date" value: high word 0xC1241036, low word 0.
inline constexpr double kInvalidOleDate = -657435.0;

// The valid range: from 1 January 100 (kMinOleDate) up to, but not
// including, 1 January 10000 (kOleDateEnd).
inline constexpr double kMinOleDate = -657434.0;
inline constexpr double kOleDateEnd = 2958466.0;

bool IsValidOleDate(double date);

// The date for a date and time taken as they are (no time zone shift): the
// local time of a QDateTime in local time, the clock reading of any other.
// wholeSeconds drops the milliseconds first. An invalid QDateTime or one
// outside the valid range gives kInvalidOleDate.
double OleDateFromDateTime(const QDateTime& dateTime, bool wholeSeconds = false);

// The local date and time of an OLE date, to the nearest millisecond; an
// invalid QDateTime when the date is outside the valid range or not a number.
QDateTime DateTimeFromOleDate(double date);

// Maps a date to a scale that grows with time: for a negative d,
// ceil(d) - (d - ceil(d)); other dates are unchanged.
double OleDateToLinear(double date);
