// The day of the year of the Gregorian calendar and of the year of 365
// days, worked out by hand.
#include <gtest/gtest.h>

#include <numeric>

#include "core/ModelDate.h"

namespace zentrova {
namespace {

TEST(DayOfYear, FirstOfMarchInLeapAndCommonYears) {
  // 31 + 29 + 1 in a leap year, 31 + 28 + 1 otherwise; 1900 is no leap year.
  EXPECT_EQ(DayOfYear(1, 3, 2000), 61);
  EXPECT_EQ(DayOfYear(1, 3, 2024), 61);
  EXPECT_EQ(DayOfYear(1, 3, 2023), 60);
  EXPECT_EQ(DayOfYear(1, 3, 1900), 60);
  EXPECT_EQ(DayOfYear(29, 2, 2024), 60);
  EXPECT_EQ(DayOfYear(31, 12, 2024), 366);
  EXPECT_EQ(DayOfYear(31, 12, 2023), 365);
}

TEST(DayOfYear, WithoutLeapDayFebruaryHas28DaysInEveryYear) {
  EXPECT_EQ(DayOfYearWithoutLeapDay(1, 1), 1);
  EXPECT_EQ(DayOfYearWithoutLeapDay(1, 3), 60);
  EXPECT_EQ(DayOfYearWithoutLeapDay(21, 3), 80);
  EXPECT_EQ(DayOfYearWithoutLeapDay(3, 9), 246);
  EXPECT_EQ(DayOfYearWithoutLeapDay(31, 12), 365);
  EXPECT_EQ(std::accumulate(kMonthLengths365.begin(), kMonthLengths365.end(), 0), 365);
  // Every day of a common year has the same number in both counts.
  for (long month = 1; month <= 12; ++month) {
    for (long day = 1; day <= DaysInMonth(2023, month); ++day) {
      ASSERT_EQ(DayOfYearWithoutLeapDay(day, month), DayOfYear(day, month, 2023)) << day << "." << month;
    }
  }
}

TEST(DayOfYear, MonthsOutsideTheYearAreTakenAsTheNearestMonth) {
  // A month above 12 adds January to November, one of 1 or less nothing;
  // the date of a step without meteorological data (-9999 in every field)
  // and the start-up date of routing (0 0) index no table.
  EXPECT_EQ(DayOfYearWithoutLeapDay(5, 13), 334 + 5);
  EXPECT_EQ(DayOfYear(5, 13, 2024), 335 + 5);
  EXPECT_EQ(DayOfYearWithoutLeapDay(5, 0), 5);
  EXPECT_EQ(DayOfYearWithoutLeapDay(-9999, -9999), -9999);
  EXPECT_EQ(DayOfYearWithoutLeapDay(0, 0), 0);
  EXPECT_EQ(DaysInMonth(2024, 13), 0);
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  EXPECT_EQ(DaysInMonth(2100, 2), 28);
}

}  // namespace
}  // namespace zentrova
