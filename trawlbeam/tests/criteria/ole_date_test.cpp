/*
 * Pins the conversion between QDateTime and OLE dates, doubles whose whole part counts days from
 * 30 December 1899 and whose fraction is the time of day. A table checks both directions on the
 * same pairs, and further tests cover range limits, rounding, round trips and ordering. Before the
 * epoch the fraction still runs forward from midnight, so comparing two dates needs
 * OleDateToLinear first.
 */
#include <gtest/gtest.h>

#include <QDateTime>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "criteria/ole_date.h"

namespace {

QDateTime Local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}

struct OleDateCase {
  QDateTime time;
  double date;
};

class OleDateExactTest : public ::testing::TestWithParam<OleDateCase> {};

TEST_P(OleDateExactTest, ConvertsBothWays) {
  const OleDateCase& c = GetParam();
  // The double is compared within a few units in the last place, while the time below must match
  // to the millisecond.
  EXPECT_DOUBLE_EQ(OleDateFromDateTime(c.time), c.date) << c.time.toString(Qt::ISODateWithMs).toStdString();
  EXPECT_EQ(DateTimeFromOleDate(c.date), c.time) << c.date;
}

INSTANTIATE_TEST_SUITE_P(
    Table, OleDateExactTest,
    ::testing::Values(OleDateCase{Local(1899, 12, 30), 0.0}, OleDateCase{Local(1899, 12, 31), 1.0},
                      OleDateCase{Local(1900, 1, 1), 2.0}, OleDateCase{Local(2000, 1, 1, 12), 36526.5},
                      OleDateCase{Local(2024, 2, 29, 18), 45351.75},
                      // Before the epoch the fraction is still the time of day.
                      OleDateCase{Local(1899, 12, 29, 6), -1.25}, OleDateCase{Local(1899, 12, 30, 6), 0.25},
                      OleDateCase{Local(1800, 1, 1, 18), -36522.75}, OleDateCase{Local(100, 1, 1), -657434.0},
                      OleDateCase{Local(9999, 12, 31), 2958465.0}));

TEST(OleDateTest, OutOfRangeAndInvalidValues) {
  EXPECT_FALSE(DateTimeFromOleDate(kInvalidOleDate).isValid());
  // The table's last accepted day, 9999-12-31, is 2958465.0, so this is the first whole day beyond
  // the range.
  EXPECT_FALSE(DateTimeFromOleDate(2958466.0).isValid());
  EXPECT_FALSE(DateTimeFromOleDate(std::nan("")).isValid());
  EXPECT_FALSE(DateTimeFromOleDate(INFINITY).isValid());
  EXPECT_EQ(OleDateFromDateTime(QDateTime()), kInvalidOleDate);
  EXPECT_EQ(OleDateFromDateTime(Local(99, 12, 31)), kInvalidOleDate);
  EXPECT_EQ(OleDateFromDateTime(Local(10000, 1, 1)), kInvalidOleDate);
}

TEST(OleDateTest, InvalidDateHasItsStoredBitPattern) {
  std::uint64_t bits = 0;
  // Comparing bits instead of values pins the exact representation, and memcpy reads them without
  // breaking aliasing rules.
  std::memcpy(&bits, &kInvalidOleDate, sizeof bits);
  EXPECT_EQ(bits, 0xC124103600000000ULL);
}

TEST(OleDateTest, MillisecondsRoundToTheNearestAndCarryIntoTheNextDay) {
  EXPECT_EQ(DateTimeFromOleDate(0.5 + 1.0 / 86'400'000 * 0.6), Local(1899, 12, 30, 12, 0, 0, 1));
  // The fraction is under 0.01 ms short of a full day, so rounding gives 24:00, which must become
  // midnight of the next day.
  EXPECT_EQ(DateTimeFromOleDate(0.9999999999), Local(1899, 12, 31));
  EXPECT_EQ(DateTimeFromOleDate(-1.9999999999), Local(1899, 12, 30));
  // The whole part is zero here, so the sign has no effect: 30 December plus a rounded-up day
  // gives the 31st.
  EXPECT_EQ(DateTimeFromOleDate(-0.9999999999), Local(1899, 12, 31));
}

TEST(OleDateTest, WholeSecondsDropsMilliseconds) {
  // 1.999 s counts as 1 s: the milliseconds are cut off, not rounded.
  EXPECT_DOUBLE_EQ(OleDateFromDateTime(Local(2000, 1, 1, 0, 0, 1, 999), true), 36526.0 + 1.0 / 86400);
}

TEST(OleDateTest, RoundTripsEveryMillisecondPattern) {
  // Times on both sides of the epoch, at odd milliseconds, survive a round trip.
  for (int day : {-693593, -36522, -1, 0, 1, 36526, 2958464}) {
    for (int ms : {0, 1, 999, 43'200'001, 86'399'999}) {
      const QDateTime time(QDate(1899, 12, 30).addDays(day), QTime::fromMSecsSinceStartOfDay(ms), Qt::LocalTime);
      // Years below 100 convert to kInvalidOleDate and cannot round trip.
      if (!time.date().isValid() || time.date().year() < 100) continue;
      EXPECT_EQ(DateTimeFromOleDate(OleDateFromDateTime(time)), time) << day << " " << ms;
    }
  }
}

TEST(OleDateTest, LinearScaleOrdersTimesAcrossTheEpoch) {
  // Raw dates before the epoch do not grow with time (29 December at 06:00
  // is -1.25, below that day's midnight, -1.0); the linear scale does.
  const QDateTime times[] = {Local(1899, 12, 28, 23), Local(1899, 12, 29), Local(1899, 12, 29, 6),
                             Local(1899, 12, 29, 23), Local(1899, 12, 30), Local(1899, 12, 30, 6),
                             Local(1899, 12, 31, 1)};
  for (size_t i = 1; i < std::size(times); ++i) {
    EXPECT_LT(OleDateToLinear(OleDateFromDateTime(times[i - 1])), OleDateToLinear(OleDateFromDateTime(times[i])))
        << times[i].toString(Qt::ISODate).toStdString();
  }
  // Day -1 plus a quarter day forward is -0.75; from the epoch on, the scale equals the raw date.
  EXPECT_DOUBLE_EQ(OleDateToLinear(-1.25), -0.75);
  EXPECT_DOUBLE_EQ(OleDateToLinear(36526.5), 36526.5);
}

}  // namespace
