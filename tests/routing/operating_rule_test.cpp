// Operating rules: reading a rule section, the period of a day, the table
// value at a state and the week-day and hour window.
#include "routing/operating_rule.h"

#include <gtest/gtest.h>

#include <string>

#include "core/ControlFileStream.h"
#include "core/exit_codes.h"
#include "core/model_build.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

// Feeds the text of a rule section through an in-memory control file and checks either the parsed
// table or the exit code and log entry of a refused one. Most tests go through one fixture that
// seeks the section and then parses it, in that order, and keeps the result. Tests of good input
// assert first that nothing was thrown, because a failed read leaves the rule empty and indexing
// it would be invalid. Periods and rows count from 1, so index 0 of the rule's vectors is only
// filler.
constexpr const char* kSection = "[abstraction_rule_reservoir_1]";

// The result of one read. `thrown` is -1 when nothing was thrown; otherwise it is the exit code,
// and `rule` keeps its default state because the assignment never happens.
struct ReadRule {
  test::CapturedLog log;
  ControlFileStream in;
  OperatingRule rule;
  int thrown = 0;

  explicit ReadRule(const std::string& body, bool targetCap = false) {
    in.OpenText(std::string("[other]\n1\n") + kSection + "\n" + body);
    // Seeking and reading share one lambda, so an exit code from either ends up in `thrown`.
    thrown = test::ThrownCode([&] {
      SeekRuleSection(in, kSection, log.log());
      rule = ReadOperatingRule(in, kSection, OperatingRuleFormat{"reservoir 1", targetCap}, log.log());
    });
  }
};

TEST(OperatingRule, ReadsRowsPeriodsAndTheOptionalLines) {
  // The first line gives 3 rows and then one start day per period. Each later row is a key
  // followed by one value per period, and each optional line also holds one value per period.
  ReadRule r("3 1 152 274\n0 0 0 0\n1000 1 2 3\n3000 5 6 7\nWeekDays = 12345 67 1234567\n"
             "start_hour = 0 8 1\nstop_hour = 24 18 23\n");
  ASSERT_EQ(r.thrown, -1) << r.log.console();
  const OperatingRule& p = r.rule;
  EXPECT_EQ(p.rows, 3);
  EXPECT_EQ(p.periods, 3);
  EXPECT_EQ(p.startDay, (std::vector<int>{1, 1, 152, 274}));
  EXPECT_DOUBLE_EQ(p.largestKey, 3000.0);
  // Indexed by period first, then row: period 2 in the row with key 1000.
  EXPECT_DOUBLE_EQ(p.value[2][2], 2.0);
  EXPECT_DOUBLE_EQ(p.slope[3][2], (7.0 - 3.0) / 2000.0);
  // The last row has no row above it, so its slope is 0.
  EXPECT_DOUBLE_EQ(p.slope[3][3], 0.0);
  EXPECT_EQ(p.weekDays, (std::vector<long>{-1, 12345, 67, 1234567}));
  EXPECT_EQ(p.startHour, (std::vector<int>{-1, 0, 8, 1}));
  EXPECT_EQ(p.stopHour, (std::vector<int>{-1, 24, 18, 23}));
}

TEST(OperatingRule, OneOrTwoNumbersOnTheFirstLineMakeOnePeriodFromDayOne) {
  // A lone number after the row count does not become a start day: with "2 40" the only period
  // still starts on day 1, not 40.
  for (const char* first : {"2\n", "2 40\n"}) {
    ReadRule r(std::string(first) + "0 0\n10 4\n[next_section]\n");
    ASSERT_EQ(r.thrown, -1) << r.log.console();
    EXPECT_EQ(r.rule.periods, 1);
    EXPECT_EQ(r.rule.startDay[1], 1);
    // The lines after the table are consumed whether or not they hold a key.
    EXPECT_EQ(r.rule.weekDays[1], -1);
    // -1 marks a value whose line was not given.
    EXPECT_EQ(r.rule.stopHour[1], -1);
  }
}

TEST(OperatingRule, CommentAfterTheStartDaysAndTheTableValues) {
  // Text after the numbers is ignored, but a token that begins as a number and breaks off, such as
  // 1x0, is an error.
  ReadRule r("2 1 182 (rows, start days)\n0 0 0 empty\n10 1 2 (full)\n");
  ASSERT_EQ(r.thrown, -1) << r.log.console();
  EXPECT_EQ(r.rule.periods, 2);
  EXPECT_EQ(r.rule.startDay[2], 182);
  EXPECT_DOUBLE_EQ(r.rule.value[2][2], 2.0);
}

TEST(OperatingRule, TargetCapIsReadBeforeTheWeekDaysOnlyForAbstractions) {
  // One row and two periods, so both optional lines hold two values.
  ReadRule r("1 1 200\n0 1 2\nTargetCap = 4.5 6\nWeekDays = 1 2\n", true);
  ASSERT_EQ(r.thrown, -1) << r.log.console();
  EXPECT_EQ(r.rule.targetCap, (std::vector<double>{-1.0, 4.5, 6.0}));
  EXPECT_EQ(r.rule.weekDays, (std::vector<long>{-1, 1, 2}));
}

// The period is the first one whose start day is not before the given day, so a start day closes
// its own period: 121 gives 2 and 122 gives 3. Days after the last start day stay in the last
// period.
TEST(OperatingRule, PeriodOfADay) {
  ReadRule r("1 1 121 244\n0 1 2 3\n");
  ASSERT_EQ(r.thrown, -1) << r.log.console();
  EXPECT_EQ(r.rule.Period(1), 1);
  EXPECT_EQ(r.rule.Period(100), 2);
  EXPECT_EQ(r.rule.Period(121), 2);
  EXPECT_EQ(r.rule.Period(122), 3);
  EXPECT_EQ(r.rule.Period(300), 3);
}

TEST(OperatingRule, TableValueInterpolatesAndExtendsAboveTheLargestKey) {
  ReadRule r("3\n0 0\n1000 1\n2000 3\n");
  ASSERT_EQ(r.thrown, -1) << r.log.console();
  const OperatingRule& p = r.rule;
  EXPECT_DOUBLE_EQ(p.ExtrapolatedValue(1, 0.0), 0.0);  // at or below the first key: nothing
  EXPECT_DOUBLE_EQ(p.ExtrapolatedValue(1, -5.0), 0.0);
  EXPECT_DOUBLE_EQ(p.ExtrapolatedValue(1, 500.0), 0.5);
  EXPECT_DOUBLE_EQ(p.ExtrapolatedValue(1, 1500.0), 2.0);
  EXPECT_DOUBLE_EQ(p.ExtrapolatedValue(1, 2000.0), 3.0);
  // The last interval rises by 2 over 1000, so 500 above the largest key adds 1 to 3. The capped
  // variant stays at 3.
  EXPECT_DOUBLE_EQ(p.ExtrapolatedValue(1, 2500.0), 4.0);  // slope of the last interval
  EXPECT_DOUBLE_EQ(p.CappedValue(1, 2500.0), 3.0);
}

TEST(OperatingRule, OneRowTableKeepsItsValueAboveItsKey) {
  ReadRule r("1\n100 5\n");
  ASSERT_EQ(r.thrown, -1) << r.log.console();
  EXPECT_DOUBLE_EQ(r.rule.ExtrapolatedValue(1, 200.0), 5.0);
  // At the first key itself the result is 0, not the row's value; the 5 applies only above 100.
  EXPECT_DOUBLE_EQ(r.rule.ExtrapolatedValue(1, 100.0), 0.0);
}

// Equal keys are accepted, unlike descending ones, and the slope between them is set to 0 instead
// of dividing by 0. The interval below is unaffected: 2 / 10 * 5 = 1.
TEST(OperatingRule, EqualKeysGiveNoSlope) {
  ReadRule r("3\n0 0\n10 2\n10 4\n");
  ASSERT_EQ(r.thrown, -1) << r.log.console();
  EXPECT_DOUBLE_EQ(r.rule.slope[1][2], 0.0);
  EXPECT_DOUBLE_EQ(r.rule.ExtrapolatedValue(1, 5.0), 1.0);
}

TEST(OperatingRule, ActiveOnTheWeekDaysWithinTheHours) {
  // Digits 1 to 7 run from Monday to Sunday, and both ends of the hour window are inclusive.
  ReadRule r("1\n0 1\nWeekDays = 67\nstart_hour = 8\nstop_hour = 18\n");
  ASSERT_EQ(r.thrown, -1) << r.log.console();
  const auto at = [&](long day, long hour) { return r.rule.ActiveAt(1, ModelDate{hour, day, 7, 2000}); };
  EXPECT_TRUE(at(1, 8));    // Saturday 1 July 2000
  EXPECT_TRUE(at(1, 18));
  EXPECT_FALSE(at(1, 7));
  EXPECT_FALSE(at(1, 19));
  EXPECT_TRUE(at(2, 12));   // Sunday
  EXPECT_FALSE(at(3, 12));  // Monday
  EXPECT_FALSE(at(1, 0));   // hour 0 of Saturday belongs to Friday (and lies before 8)
}

TEST(OperatingRule, WithoutHourLinesNoHourIsInTheWindow) {
  // All seven days are listed, so the week day cannot be what rejects an hour. The missing lines
  // leave both limits at -1, below every hour tried.
  ReadRule r("1\n0 1\nWeekDays = 1234567\n");
  ASSERT_EQ(r.thrown, -1) << r.log.console();
  for (long hour = 0; hour <= 24; ++hour) EXPECT_FALSE(r.rule.ActiveAt(1, ModelDate{hour, 1, 7, 2000}));
}

// `body` is the text below the section header and `message` a fragment of the expected log text.
// `name` becomes part of the test name, so it has to be unique and alphanumeric.
struct BadRule {
  const char* name;
  std::string body;
  int code;
  const char* message;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct.
void PrintTo(const BadRule& c, std::ostream* os) { *os << c.name; }

class OperatingRuleBadInput : public testing::TestWithParam<BadRule> {};

TEST_P(OperatingRuleBadInput, EndsWithOneFatalEntryNamingTheRow) {
  const BadRule& c = GetParam();
  ReadRule r(c.body);
  EXPECT_EQ(r.thrown, c.code);
  // Level 0 holds the fatal entries; exactly one is expected, so an error must not be reported
  // twice.
  const std::vector<std::string> fatal = test::EntriesOfLevel(r.log, 0);
  ASSERT_EQ(fatal.size(), 1u) << r.log.console();
  EXPECT_NE(r.log.console().find(c.message), std::string::npos) << r.log.console();
  EXPECT_NE(r.log.console().find("reservoir 1"), std::string::npos) << r.log.console();
}

// Numbers that are readable but out of order end with the rule-order code; the other cases end
// with the control-file code. Finite values can still fail together: 1e300 over a key step of
// 1e-300 is a slope of 1e600, beyond the doubles. The count of 2000000000 rows must fail at the
// first missing row.
INSTANTIATE_TEST_SUITE_P(
    Cases, OperatingRuleBadInput,
    testing::Values(
        BadRule{"EmptySection", "", exit_code::kControlFile, "the row count and start days are missing"},
        BadRule{"RowCountZero", "0\n", exit_code::kControlFile, "number of table rows (1 or more)"},
        BadRule{"RowCountNotANumber", "three\n", exit_code::kControlFile, "number of table rows"},
        BadRule{"StartDayNotANumber", "1 1 1x0\n0 1 2\n", exit_code::kControlFile, "\"1x0\" is not a number"},
        BadRule{"StartDayNotAWholeNumber", "1 1 1.5\n0 1 2\n", exit_code::kControlFile, "start day 2 (\"1.5\")"},
        BadRule{"StartDayBeyondTheYear", "1 1 366\n0 1 2\n", exit_code::kControlFile, "no day of the year"},
        BadRule{"EqualStartDays", "1 1 100 100\n0 1 2 3\n", exit_code::kRuleOrder,
                "start day 3 (100) follows 100"},
        BadRule{"DescendingStartDays", "1 200 100\n0 1 2\n", exit_code::kRuleOrder, "start day 2 (100) follows 200"},
        BadRule{"MissingRow", "3\n0 0\n10 1\n", exit_code::kControlFile, "line 4 of the section: table row 3 of 3 is missing"},
        BadRule{"RowCountBeyondTheRows", "2000000000\n0 0\n", exit_code::kControlFile,
                "line 3 of the section: table row 2 of 2000000000 is missing"},
        BadRule{"ShortRow", "2 1 100\n0 0 0\n10 1\n", exit_code::kControlFile, "table row 2 of 2 holds 2 values"},
        BadRule{"RowValueNotANumber", "2\n0 0\n10 1,5\n", exit_code::kControlFile,
                "table row 2 of 2: \"1,5\" is not a number"},
        BadRule{"RowValueNotFinite", "2\n0 0\n10 nan\n", exit_code::kControlFile,
                "line 3 of the section: table row 2 of 2: \"nan\" is not a finite number"},
        BadRule{"KeyInfinite", "2\n0 0\ninf 1\n", exit_code::kControlFile, "table row 2 of 2: \"inf\" is not a finite number"},
        BadRule{"NegativeKey", "2\n-5 0\n10 1\n", exit_code::kControlFile,
                "line 2 of the section: table row 1 of 2: the key -5 is negative; keys and values are 0 or more"},
        BadRule{"SlopeBeyondTheDoubles", "2\n0 0\n1e-300 1e300\n", exit_code::kControlFile,
                "line 3 of the section: table rows 1 and 2 of period 1 give no finite slope between their keys"},
        BadRule{"NegativeRelease", "2 1 100\n0 0 0\n10 1 -0.5\n", exit_code::kControlFile,
                "table row 2 of 2: the value -0.5 is negative"},
        BadRule{"DescendingKeys", "3\n0 0\n20 1\n10 2\n", exit_code::kRuleOrder,
                "table row 3 of 3: the keys have to ascend, but 10 follows 20"},
        BadRule{"WeekDayDigitOutsideTheWeek", "1\n0 1\nWeekDays = 18\n", exit_code::kControlFile,
                "value 1 of \"WeekDays =\""},
        BadRule{"StopHourMissingAValue", "1 1 100\n0 1 2\nWeekDays = 1 2\nstart_hour = 1 2\nstop_hour = 3\n",
                exit_code::kControlFile, "value 2 of \"stop_hour =\" (one per period, 2 in all) cannot be read"}),
    [](const testing::TestParamInfo<BadRule>& p) { return p.param.name; });

// The seek is called directly because the fixture always writes the wanted header. The two section
// names differ only in their final digit, so a match on a shorter prefix would wrongly succeed.
TEST(OperatingRuleBadInputs, MissingSectionEndsWith34) {
  test::CapturedLog log;
  ControlFileStream in;
  in.OpenText("[abstraction_rule_reservoir_2]\n1\n0 1\n");
  EXPECT_EQ(test::ThrownCode([&] { SeekRuleSection(in, kSection, log.log()); }), exit_code::kRuleSectionMissing);
  const std::vector<std::string> fatal = test::EntriesOfLevel(log, 0);
  ASSERT_EQ(fatal.size(), 1u);
  EXPECT_NE(fatal[0].find("section [abstraction_rule_reservoir_1] not found in control file"), std::string::npos)
      << fatal[0];
}

}  // namespace
}  // namespace zentrova
