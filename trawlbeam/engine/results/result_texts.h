// The texts a result shows in its columns and writes into exports (the size
// in kilobytes and the last-write date), and the three parts of a matching
// line as the contents pane draws and prints it. Kept apart from the items so
// that the results list can format a column without going through an item.
#pragma once

#include <QLocale>
#include <QString>

#include <cstdint>
#include <string_view>

#include "results/result_item.h"

// "%d Ko": the size in kilobytes, a started kilobyte counting as a whole one
// (0 bytes: 0 Ko, 1 byte: 1 Ko, 1,025 bytes: 2 Ko).
QString SizeTextForBytes(std::uint64_t bytes);

// time in local time, to the whole second, as the locale's short date and
// short time; the time is left out when it is exactly midnight. A time that
// has no valid date (before year 100, after 9999) gives an empty text.
QString DateTextForFileTime(FileTime time, const QLocale& locale = QLocale());

// A matching line cut for drawing: the text before the match, the match and
// the text after it.
struct HitLineParts {
  QString before;
  QString match;
  QString after;
};

// Hit offsets are byte offsets into the line's bytes, which are UTF-8 when
// the whole line is valid UTF-8 and Windows-1252 otherwise. The bytes are
// split first and each part is decoded on its own, so letters of several
// bytes before the match cannot shift the highlight. Offsets outside the line
// are clamped; in a UTF-8 line a cut inside a character moves outwards, so
// that the match always holds whole characters and no part holds a broken one.
HitLineParts SplitLineBytes(std::string_view line, int offset, int length);
HitLineParts SplitHitLine(const HitLine& hit);

// A whole line's bytes as text, by the same rule (UTF-8 when valid, else
// Windows-1252).
QString DecodeLineBytes(std::string_view line);
