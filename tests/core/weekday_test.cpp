#include <gtest/gtest.h>

#include <string>

#include "core/ModelDate.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

struct WeekdayCase {
  long year, month, day, hour;
  int weekday;  // 1 Monday .. 7 Sunday, from a printed calendar
};

class StepWeekdayTest : public ::testing::TestWithParam<const char*> {};

TEST_P(StepWeekdayTest, FollowsTheGregorianCalendarUnderEveryTimeZone) {
  const test::ScopedTimeZone zone(GetParam());
  const WeekdayCase cases[] = {
      {1970, 1, 1, 12, 4},   // Thursday
      {2000, 2, 29, 12, 2},  // leap day of a century leap year: Tuesday
      {2100, 3, 1, 12, 1},   // 2100 is no leap year: Monday
      {2000, 7, 1, 24, 6},   // the last hour of a summer Saturday
      {2000, 7, 2, 0, 6},    // hour 0 still belongs to Saturday
      {2000, 7, 2, 1, 7},    // Sunday
      {2000, 1, 1, 0, 5},    // Friday, 31 December 1999
      {1600, 1, 1, 12, 6},   // Saturday, before 1900 and 1970
      {2024, 12, 31, 12, 2}, // Tuesday
  };
  for (const WeekdayCase& c : cases) {
    EXPECT_EQ(StepWeekday(c.year, c.month, c.day, c.hour), c.weekday)
        << c.year << "-" << c.month << "-" << c.day << " hour " << c.hour << " under TZ=" << GetParam();
  }
}

INSTANTIATE_TEST_SUITE_P(TimeZones, StepWeekdayTest, ::testing::Values("UTC", "Europe/Berlin", "America/New_York"));

TEST(Weekday, DatesOutsideTheirMonthRunOnIntoTheNeighbouringMonths) {
  EXPECT_EQ(DaysSinceEpoch(1970, 1, 1), 0);
  EXPECT_EQ(DaysSinceEpoch(2000, 3, 1) - DaysSinceEpoch(2000, 2, 28), 2);  // 29 February between
  EXPECT_EQ(DaysSinceEpoch(2000, 1, 32), DaysSinceEpoch(2000, 2, 1));
  EXPECT_EQ(DaysSinceEpoch(2000, 13, 1), DaysSinceEpoch(2001, 1, 1));
  EXPECT_EQ(DaysSinceEpoch(2000, 0, 1), DaysSinceEpoch(1999, 12, 1));
  EXPECT_EQ(DaysSinceEpoch(2000, 3, 0), DaysSinceEpoch(2000, 2, 29));
  EXPECT_EQ(DaysSinceEpoch(1969, 12, 31), -1);
  EXPECT_EQ(Weekday(1969, 12, 31), 3);  // Wednesday: before the epoch
}

}  // namespace
}  // namespace zentrova
