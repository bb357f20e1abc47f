/*
 * Formats sizes and dates for display and export, and cuts matching lines into the text before,
 * inside and after the match. A line is tested once as a whole for valid UTF-8, and the answer
 * selects the decoder for all of its text. Dates take a short route through the C library where
 * they can and go through QDateTime otherwise.
 */
#include "results/result_texts.h"

#include <QTime>

#include <climits>
#include <cstdint>
#include <ctime>

#include <algorithm>

#include "criteria/ole_date.h"
#include "criteria/cp1252.h"

namespace {

// Each byte becomes exactly one QChar, so the uninitialised text is filled completely. Only 0x80
// to 0x9F go through the table; other bytes equal their code points.
QString DecodeCp1252(std::string_view bytes) {
  QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  QChar* out = text.data();
  for (char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    *out++ = value >= 0x80 && value < 0xA0 ? QChar(kCp1252High[value - 0x80]) : QChar(value);
  }
  return text;
}

QString DecodeUtf8(std::string_view bytes) {
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int extra;
    unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
    // C0 and C1 could only begin overlong forms, so two-byte leads start at C2. The narrowed
    // second byte does the rest: ED A0 80 would be a surrogate and fails because A0 is above 9F.
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    // Rejects a character cut off by the end of the line, and keeps the reads of p[1] to p[extra]
    // in bounds.
    if (end - p <= extra) return false;
    if (p[1] < low || p[1] > high) return false;
    for (int i = 2; i <= extra; ++i)
      if ((p[i] & 0xC0) != 0x80) return false;
    p += extra + 1;
  }
  return true;
}

bool IsContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

QString SizeTextForBytes(std::uint64_t bytes) {
  // Computed without the "+ 1,023" so that sizes near 2^64 cannot wrap, and
  // printed in full: a file of 2 TiB or more must not show a negative size.
  const std::uint64_t kilobytes = bytes / 1024 + (bytes % 1024 != 0 ? 1 : 0);
  return QString::number(kilobytes) + QStringLiteral(" Ko");
}

QString DateTextForFileTime(FileTime time, const QLocale& locale) {
  QDate day;
  QTime clock;
  std::int64_t ms = FileTimeToUnixMs(time);
  ms -= ((ms % 1000) + 1000) % 1000;
  tm local{};
  const time_t seconds = static_cast<time_t>(ms / 1000);
  // Covers 1970 to January 2038. Those dates lie well inside the valid range, so only the other
  // branch checks validity; it also takes over when localtime_r fails.
  if (ms >= 0 && ms / 1000 <= INT32_MAX && ::localtime_r(&seconds, &local) != nullptr) {
    // What the conversion to a local QDateTime gives in this range, without
    // the time-zone file being looked at again for every date: dates are
    // formatted for every file a search lists.
    day = QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    clock = QTime(local.tm_hour, local.tm_min, local.tm_sec);
  } else {
    const QDateTime converted = FileTimeToLocalDateTime(time);
    if (!converted.isValid() || !IsValidOleDate(OleDateFromDateTime(converted, true))) return {};
    day = converted.date();
    clock = converted.time();
  }
  QString text = locale.toString(day, QLocale::ShortFormat);
  if (clock.msecsSinceStartOfDay() != 0) text += QLatin1Char(' ') + locale.toString(clock, QLocale::ShortFormat);
  return text;
}

// One invalid byte switches the whole line to Windows-1252.
QString DecodeLineBytes(std::string_view line) { return IsValidUtf8(line) ? DecodeUtf8(line) : DecodeCp1252(line); }

HitLineParts SplitLineBytes(std::string_view line, int offset, int length) {
  const std::size_t size = line.size();
  std::size_t start = offset < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(offset), size);
  // Measured from the clamped start: offset 10 in a line of 4 bytes puts both ends at 4, leaving
  // match and after empty.
  std::size_t end = length <= 0 ? start : std::min<std::size_t>(start + static_cast<std::size_t>(length), size);
  const bool utf8 = IsValidUtf8(line);
  // In the bytes 6E C3 A9 20, offset 2 and length 1 select only A9; start moves back to 1, and the
  // match holds both bytes of the letter.
  if (utf8) {
    while (start > 0 && start < size && IsContinuationByte(line[start])) --start;
    while (end < size && IsContinuationByte(line[end])) ++end;
  }
  // Chosen for the line and not per part, since a piece of a Windows-1252 line may pass as UTF-8
  // by itself.
  QString (*decode)(std::string_view) = utf8 ? DecodeUtf8 : DecodeCp1252;
  return {decode(line.substr(0, start)), decode(line.substr(start, end - start)), decode(line.substr(end))};
}

HitLineParts SplitHitLine(const HitLine& hit) { return SplitLineBytes(hit.text, hit.offset, hit.length); }
