// The day-of-year rule against the Gregorian calendar of the standard library.
#include <gtest/gtest.h>

#include <chrono>

#include "core/ModelDate.h"
#include "landparams/landuse_class.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

namespace chr = std::chrono;

// Both ways to the day of the year, the free function and the method of a table row, are held
// against the same expected value for each date.
TEST(Calendar, DayOfYearOfEveryDateFrom1900To2100) {
  test::CapturedLog captured;
  const landuse_class row(1);
  const chr::sys_days first = chr::year{1900} / chr::January / 1;
  const chr::sys_days last = chr::year{2100} / chr::December / 31;
  int dates = 0;
  for (chr::sys_days d = first; d <= last; d += chr::days{1}) {
    const chr::year_month_day ymd{d};
    const long year = static_cast<int>(ymd.year());
    const long month = static_cast<unsigned>(ymd.month());
    const long day = static_cast<unsigned>(ymd.day());
    // The distance from 1 January is 0 on that day itself, hence the added 1. For 1 March 2000 it
    // is 31 + 29 + 1 = 61.
    const long expected = (d - chr::sys_days{ymd.year() / chr::January / 1}).count() + 1;
    ASSERT_EQ(DayOfYear(day, month, year), expected) << year << "-" << month << "-" << day;
    ASSERT_EQ(row.DateToJulianDay(captured.log(), day, month, year), expected) << year << "-" << month << "-" << day;
    ++dates;
  }
  // The count proves that the loop covered the whole range: 201 * 365 + 49 = 73414.
  EXPECT_EQ(dates, 73414);  // 201 years, 49 of them leap years
}

TEST(Calendar, LeapYearsAndMonthLengthsFrom1900To2100) {
  for (int y = 1900; y <= 2100; ++y) {
    const chr::year year{y};
    ASSERT_EQ(IsLeapYear(y), year.is_leap()) << y;
    for (unsigned m = 1; m <= 12; ++m) {
      const chr::year_month_day_last lastDay{year / chr::month{m} / chr::last};
      ASSERT_EQ(DaysInMonth(y, m), static_cast<int>(static_cast<unsigned>(lastDay.day()))) << y << "-" << m;
    }
  }
  // 1900 and 2100 divide by 100 but not by 400, while 2000 divides by 400. These fixed answers do
  // not depend on the library.
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(2100));
}

// The day is added to the lengths of the months before it and nothing is rejected. Day 32 of
// January gives 32, month 0 adds nothing, and month 13 adds the same 334 days as December.
TEST(Calendar, DayOfYearDoesNotCompareTheDayWithItsMonth) {
  EXPECT_EQ(DayOfYear(1, 3, 2000), 61);
  EXPECT_EQ(DayOfYear(1, 3, 1900), 60);
  EXPECT_EQ(DayOfYear(31, 12, 2024), 366);
  EXPECT_EQ(DayOfYear(32, 1, 2023), 32);
  EXPECT_EQ(DayOfYear(5, 13, 2023), 334 + 5);  // January to November
  EXPECT_EQ(DayOfYear(5, 0, 2023), 5);
}

}  // namespace
}  // namespace zentrova
