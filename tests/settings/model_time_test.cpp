/*
 * Checks how start-up reads the [model_time] and [radiation_correction] sections of a control
 * file. Each test sets one section in a minimal control text, writes it through Basin and passes
 * it to SettingsRun::Start with the number of a start-up step. Dates that do not fit the calendar
 * are corrected and give an end DateKey. Unreadable values, dates out of range and a reversed
 * period end with 17, and the tests then compare the console text, because the code alone does not
 * tell the causes apart.
 */
#include <gtest/gtest.h>

#include "settings_world.h"

namespace zentrova {
namespace {

using test::Basin;
using test::ControlText;
using test::MinimalControl;
using test::SettingsRun;

constexpr int kModelTimeStep = 2;
constexpr int kRadiationFlagStep = 5;

// Writes one value per line, the whole start date before the end date. The section has no labels,
// so this order alone decides which value is read as what.
std::string ModelTime(const ModelDate& start, const ModelDate& end) {
  std::string text;
  for (long v : {start.hour, start.day, start.month, start.year, end.hour, end.day, end.month, end.year}) {
    text += std::to_string(v) + "\n";
  }
  return text;
}

struct TimeCase {
  // Used as the gtest name of the case, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* name;
  ModelDate start;  // hour, day, month, year as written
  ModelDate end;
  ModelDate startRead;
  ModelDate endRead;
};

class ModelPeriod : public testing::TestWithParam<TimeCase> {};

TEST_P(ModelPeriod, IsCorrectedLikeTheCalendar) {
  const TimeCase& c = GetParam();
  Basin basin;
  SettingsRun run;
  ControlText control = MinimalControl(basin.zones(), basin.dem());
  control.Set("[model_time]", ModelTime(c.start, c.end));
  ASSERT_EQ(run.Start(basin.Write(control), kModelTimeStep), 0) << run.console();
  const DefaultParameters p = run.settings().GetDefaultParameters();
  EXPECT_EQ(p.start, c.startRead);
  EXPECT_EQ(p.end, c.endRead);
  // The key is formed from the corrected date. A month counts 31 * 250 = 7750 and a year 12 * 7750
  // = 93000, so keys sort like dates as long as hours stay small. For 23 31 12 2000 it is
  // 186000000 + 93000 + 7750 + 23 = 186100773.
  EXPECT_EQ(run.settings().GetEndDateKey(),
            c.endRead.year * 93000 + c.endRead.month * 7750 + c.endRead.day * 250 + c.endRead.hour);
}

// Each date is corrected by its own year: 29 February stays in 2004 although the period ends in
// 2005. The month is clamped first, so 31 13 2001 becomes 31 December and 31 0 2002 becomes 31
// January. Hours are not touched; with 25 on day 1 and -1 on day 2 the day and hour parts are 275
// and 499, so the period still runs forward.
INSTANTIATE_TEST_SUITE_P(
    ModelTime, ModelPeriod,
    testing::Values(
        TimeCase{"TwoDigitYearsGet1900", {1, 1, 1, 99}, {23, 31, 12, 100}, {1, 1, 1, 1999}, {23, 31, 12, 2000}},
        TimeCase{"LeapDay2000Stays", {0, 1, 1, 2000}, {0, 29, 2, 2000}, {0, 1, 1, 2000}, {0, 29, 2, 2000}},
        TimeCase{"LeapDay1900Becomes28", {0, 1, 1, 1900}, {0, 29, 2, 1900}, {0, 1, 1, 1900}, {0, 28, 2, 1900}},
        TimeCase{"LeapDay2004Stays", {0, 1, 1, 2004}, {0, 29, 2, 2004}, {0, 1, 1, 2004}, {0, 29, 2, 2004}},
        TimeCase{"StartLeapDayByStartYear", {0, 29, 2, 2004}, {0, 1, 3, 2005}, {0, 29, 2, 2004}, {0, 1, 3, 2005}},
        TimeCase{"StartInNonLeapYear", {0, 29, 2, 2005}, {0, 1, 3, 2008}, {0, 28, 2, 2005}, {0, 1, 3, 2008}},
        TimeCase{"DayBeyondMonth", {0, 31, 4, 2001}, {0, 0, 6, 2001}, {0, 30, 4, 2001}, {0, 1, 6, 2001}},
        TimeCase{"MonthsClampedBeforeDays", {0, 31, 13, 2001}, {0, 31, 0, 2002}, {0, 31, 12, 2001}, {0, 31, 1, 2002}},
        TimeCase{"HoursAsWritten", {25, 1, 1, 2001}, {-1, 2, 1, 2001}, {25, 1, 1, 2001}, {-1, 2, 1, 2001}}),
    [](const testing::TestParamInfo<TimeCase>& c) { return c.param.name; });

TEST(ModelTime, UnreadableValueEndsWith17) {
  Basin basin;
  SettingsRun run;
  ControlText control = MinimalControl(basin.zones(), basin.dem());
  // The word stands in seventh place, which is the end month, and the messages must name that
  // value.
  control.Set("[model_time]", "0\n1\n1\n2000\n23\n31\nDecember\n2000\n");
  EXPECT_EQ(run.Start(basin.Write(control), kModelTimeStep), 17);
  // The match is literal, so any change to the wording or spacing of the message fails here.
  EXPECT_NE(run.console().find("error in control file, end month in ; defaultsnot found!"), std::string::npos)
      << run.console();
  EXPECT_NE(run.console().find("cannot read end month in  in section [model_time]"), std::string::npos);
}

// Dates whose DateKey would overflow, and a period that ends before it
// begins, are refused before the end DateKey is formed.
struct RefusedTime {
  const char* name;
  const char* body;  // start hour, day, month, year, end hour, day, month, year
  const char* message;
};

class RefusedModelPeriod : public testing::TestWithParam<RefusedTime> {};

TEST_P(RefusedModelPeriod, EndsWith17NamingTheValue) {
  const RefusedTime& c = GetParam();
  Basin basin;
  SettingsRun run;
  ControlText control = MinimalControl(basin.zones(), basin.dem());
  control.Set("[model_time]", c.body);
  EXPECT_EQ(run.Start(basin.Write(control), kModelTimeStep), 17);
  EXPECT_NE(run.console().find(c.message), std::string::npos) << run.console();
  // The exit code does not show whether a key was formed before the refusal; the 0 does.
  EXPECT_EQ(run.settings().GetEndDateKey(), 0);
}

// A year of 99999999999999 times 93000 is about 9.3e18, beyond the 9.22e18 a 64-bit long can hold,
// and the negative year passes the lower limit in the same way. In EndBeforeStart the year and
// month are equal, and the day and hour parts decide: 1 * 250 + 23 = 273 lies before 2 * 250 =
// 500.
INSTANTIATE_TEST_SUITE_P(
    ModelTime, RefusedModelPeriod,
    testing::Values(
        RefusedTime{"HugeEndYear", "0\n1\n1\n2000\n23\n31\n12\n99999999999999\n",
                    "[model_time]: the end year 99999999999999 is out of the range of model dates"},
        RefusedTime{"HugeNegativeStartYear", "0\n1\n1\n-99999999999999\n23\n31\n12\n2000\n",
                    "the start year -99999999999999 is out of the range of model dates"},
        // The largest year whose key fits, with an hour that no longer fits.
        RefusedTime{"HugeStartHour", "9223372036854775807\n1\n1\n2000\n23\n31\n12\n2000\n",
                    "the start hour 9223372036854775807 is out of the range of model dates"},
        RefusedTime{"EndBeforeStart", "0\n2\n1\n2000\n23\n1\n1\n2000\n",
                    "[model_time]: the end date (hour day month year) 23 1 1 2000 lies before the start "
                    "date 0 2 1 2000"}),
    [](const testing::TestParamInfo<RefusedTime>& c) { return c.param.name; });

TEST(ModelTime, LargestYearWhoseKeyFitsIsTaken) {
  // (LONG_MAX - 12 * 7750 - 31 * 250) / 93000 = 99176043407039: its key of 31
  // December fits with 48057 to spare; one year more does not fit.
  Basin basin;
  SettingsRun run;
  ControlText control = MinimalControl(basin.zones(), basin.dem());
  // Hour 0 on 31 December adds 12 * 7750 + 31 * 250 = 100750 to the share of the year, the amount
  // the division above sets aside.
  control.Set("[model_time]", "0\n1\n1\n2000\n0\n31\n12\n99176043407039\n");
  ASSERT_EQ(run.Start(basin.Write(control), kModelTimeStep), 0) << run.console();
  // The L suffix makes the product a long; the expected value needs a long of 64 bits.
  EXPECT_EQ(run.settings().GetEndDateKey(), 99176043407039L * 93000 + 12 * 7750 + 31 * 250);
  control.Set("[model_time]", "0\n1\n1\n2000\n0\n31\n12\n99176043407040\n");
  EXPECT_EQ(run.Start(basin.Write(control), kModelTimeStep), 17);
}

TEST(RadiationCorrectionFlag, FirstValueOfTheSection) {
  Basin basin;
  // Only the first value counts: text after it is ignored, empty lines before it are skipped, and
  // 2 is kept as 2 rather than reduced to on or off. The first pair spells out its type because
  // the bare braces of the others give the compiler nothing to deduce it from.
  for (const auto& [body, flag] : {std::pair<const char*, int>{"1  on\n", 1}, {"0\n", 0}, {"\n\n2\n", 2}}) {
    // A new run for each body keeps the flag of the previous one from passing the check.
    SettingsRun run;
    ControlText control = MinimalControl(basin.zones(), basin.dem());
    control.Set("[radiation_correction]", body);
    ASSERT_EQ(run.Start(basin.Write(control), kRadiationFlagStep), 0) << run.console();
    EXPECT_EQ(run.settings().radiationCorrection, flag) << body;
  }
}

TEST(RadiationCorrectionFlag, UnreadableFlagEndsWith17) {
  Basin basin;
  SettingsRun run;
  ControlText control = MinimalControl(basin.zones(), basin.dem());
  control.Set("[radiation_correction]", "on\n");
  EXPECT_EQ(run.Start(basin.Write(control), kRadiationFlagStep), 17);
  EXPECT_NE(run.console().find("error in control file, switch of the radiation correction; defaultsnot found!"),
            std::string::npos);
  // Without the section the search reaches the end of the file, which the (EOF) in the message
  // shows. The exit code is 17 again, so only the text separates a missing section from an
  // unreadable flag.
  control.Remove("[radiation_correction]");
  EXPECT_EQ(run.Start(basin.Write(control), kRadiationFlagStep), 17);
  EXPECT_NE(run.console().find("[radiation_correction]; (EOF)not found!"), std::string::npos);
}

}  // namespace
}  // namespace zentrova
