// Dates of the model. A step's date is passed as hour, day, month, year;
// its DateKey orders dates: year*93000 + month*7750 + day*250 + hour.
#pragma once

#include <algorithm>
#include <array>

#include "core/units.h"

namespace zentrova {

struct ModelDate {
  long hour = 0;
  long day = 0;
  long month = 0;
  long year = 0;

  // The date of a run without meteorological input: every field -9999.
  static constexpr ModelDate Missing() { return ModelDate{-9999, -9999, -9999, -9999}; }
  friend bool operator==(const ModelDate&, const ModelDate&) = default;
};

inline constexpr long kDateKeyYear = 93000;
inline constexpr long kDateKeyMonth = 7750;
inline constexpr long kDateKeyDay = 250;
inline constexpr long kDateKeyHour = 1;

constexpr long DateKey(long year, long month, long day, long hour) {
  return year * kDateKeyYear + month * kDateKeyMonth + day * kDateKeyDay + hour * kDateKeyHour;
}
constexpr long DateKey(const ModelDate& d) { return DateKey(d.year, d.month, d.day, d.hour); }

// The lengths of the months 1..12 of a year of 365 days, February with 28
// days (index 0 unused): the year of the solar geometry, the seasonal
// factors of the snow model, the interpolation of monthly values and the
// periods of the reservoir and abstraction rules.
inline constexpr std::array<int, 13> kMonthLengths365{0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Gregorian calendar.
constexpr bool IsLeapYear(long year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}
// year, month [-] -> days of the month in that year, 0 for a month outside 1..12
constexpr int DaysInMonth(long year, long month) {
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kMonthLengths365[static_cast<std::size_t>(month)];
}

// The month (1..12) a date refers to; months outside are taken as the
// nearest valid one, so that a date without meteorological data (-9999)
// indexes no table out of its range.
constexpr long ValidMonth(long month) { return std::clamp(month, 1L, 12L); }

// month [-], leap year -> the days of the months before the month (January
// to November for a month above 12, none for a month of 1 or less) [days]
constexpr long DaysBeforeMonth(long month, bool leapYear) {
  const long monthsBefore = ValidMonth(month) - 1;
  long days = 0;
  for (long m = 1; m <= monthsBefore; ++m) days += kMonthLengths365[static_cast<std::size_t>(m)];
  return leapYear && monthsBefore >= 2 ? days + 1 : days;
}

// day, month, year [-] -> day of the year of the Gregorian calendar, 1 on 1
// January [days]: day + the lengths of the months before month. The day is
// not compared with the length of its month.
constexpr long DayOfYear(long day, long month, long year) { return day + DaysBeforeMonth(month, IsLeapYear(year)); }

// day, month [-] -> day of the year of a year of 365 days (February with 28
// days whatever the year), 1 on 1 January [days]
constexpr long DayOfYearWithoutLeapDay(long day, long month) { return day + DaysBeforeMonth(month, false); }

// Days from 1970-01-01 to year-month-day of the proleptic Gregorian
// calendar; a month outside 1..12 moves into the neighbouring years and a
// day beyond its month (or below 1) runs on into the neighbouring months.
// (Civil-from-days arithmetic of H. Hinnant, "chrono-Compatible Low-Level
// Date Algorithms", 2013.)
constexpr long DaysSinceEpoch(long year, long month, long day) {
  const long monthsFromMarch = month - 3;
  const long yearShift = monthsFromMarch >= 0 ? monthsFromMarch / 12 : -((11 - monthsFromMarch) / 12);
  const long y = year + yearShift;
  const long m = monthsFromMarch - 12 * yearShift;  // 0 = March .. 11 = February
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yearOfEra = y - era * 400;
  const long dayOfYear = (153 * m + 2) / 5;  // days from 1 March to the first of month m
  const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468 + (day - 1);
}

// The minutes from one date to another by the calendar (an hour of 24 is
// hour 0 of the next day).
constexpr long MinutesBetween(const ModelDate& from, const ModelDate& to) {
  const long days = DaysSinceEpoch(to.year, to.month, to.day) - DaysSinceEpoch(from.year, from.month, from.day);
  return days * static_cast<long>(kMinutesPerDay) + (to.hour - from.hour) * static_cast<long>(kMinutesPerHour);
}

inline constexpr int kDaysPerWeek = 7;
inline constexpr int kThursday = 4;  // 1970-01-01

// Day of the week of a date, 1 Monday .. 7 Sunday; the same under every
// time zone.
constexpr int Weekday(long year, long month, long day) {
  const long days = DaysSinceEpoch(year, month, day) + (kThursday - 1);
  const long r = days % kDaysPerWeek;
  return static_cast<int>(r < 0 ? r + kDaysPerWeek : r) + 1;
}

// Day of the week (1 Monday .. 7 Sunday) of the step of this date: the hour
// entry marks the end of the hour, so hour 0 still belongs to the day before
// (and hour 24 to the day itself).
constexpr int StepWeekday(long year, long month, long day, long hour) {
  const long h = hour - 1;
  const long dayShift = h >= 0 ? h / 24 : -((23 - h) / 24);
  return Weekday(year, month, day + dayShift);
}

// A step ends a day when its hour plus the whole hours of min_to_int_end is 24.
constexpr bool EndsDay(long hour, double minToIntEndHours) {
  return hour + static_cast<long>(minToIntEndHours) == 24;
}

}  // namespace zentrova
