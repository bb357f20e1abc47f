// The texts a result shows in its columns and writes into exports: the size
// in kilobytes and the last-write date. Kept apart from the items so that the
// results list can format a column without going through an item.
#pragma once

#include <QLocale>
#include <QString>

#include <cstdint>

#include "result_item.h"

// "%d Ko": the size in kilobytes, a started kilobyte counting as a whole one
// (0 bytes: 0 Ko, 1 byte: 1 Ko, 1,025 bytes: 2 Ko).
QString SizeTextForBytes(std::uint64_t bytes);

// time in local time, to the whole second, as the locale's short date and
// short time; the time is left out when it is exactly midnight. A time that
// has no valid date (before year 100, after 9999) gives an empty text.
QString DateTextForFileTime(FileTime time, const QLocale& locale = QLocale());
