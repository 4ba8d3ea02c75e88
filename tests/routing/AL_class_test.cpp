// One abstraction on its own: its part of a routing description, the
// amount of a step in every mode, worked out by hand, and its rule.
#include "routing/AL_class.h"

#include <gtest/gtest.h>


#include "core/ControlFileStream.h"
#include "core/exit_codes.h"
#include "core/model_build.h"
#include "routing/routing_flows.h"

namespace zentrova {
namespace {

using test::EntriesOfLevel;

constexpr ModelDate kStart{0, 1, 1, 2000};

// An abstraction of an element of A = 10 km2, f = 1, hourly steps, built
// from the text of its part (from "AL n" on).
class Abstraction {
 public:
  explicit Abstraction(const std::string& part, double area = 10.0) : text(part) {
    AbstractionContext c;
    c.log = &log.log();
    c.subbasinCode = 20;
    c.elementNumber = 1;
    c.outputDirectory = dir.path() + "/";
    c.area = area;
    c.divisor = 1.0;
    c.dt = 60.0;
    al.InitAbstraction(c);
    // The number is read by the description parser; the part begins behind it.
    const std::size_t pos = text.find("AL") + 2;
    const std::size_t behind = text.find_first_not_of(" 0123456789", pos);
    al.ReadAbstractionParams(std::stoi(text.substr(pos)), text, behind, text.size(), kStart);
  }
  void Rule(const std::string& section) {
    ControlFileStream in;
    in.OpenText("[abstraction_rule_abstraction_" + std::to_string(al.GetNumber()) + "]\n" + section + "\n[end]\n");
    al.ReadAbstractionRule(in);
  }
  test::TempDir dir;
  test::CapturedLog log;
  std::string text;
  AL_class al;
};

// mm per step over 10 km2 in one hour for a flow in m3/s: Q * 3600 / 1e7 * 1e3.
double MM(double flow) { return flow * 0.36; }

TEST(Abstraction, FlowsAndMillimetresOverTheElementArea) {
  // 1 m3/s for an hour over 10 km2 is 3600 m3 over 1e7 m2: 0.36 mm.
  EXPECT_NEAR(AL_class::FlowToMM(1.0, 10.0, 60.0), 0.36, 1e-12);
  EXPECT_NEAR(AL_class::MMToFlow(0.36, 10.0, 60.0), 1.0, 1e-7);
}

struct FixedCase {
  const char* name;
  const char* part;
  double flow;   // available, mm per step
  double taken;  // already taken by the abstractions before, mm
  double expected;
};

void PrintTo(const FixedCase& c, std::ostream* os) { *os << c.name; }

class FixedAbstraction : public testing::TestWithParam<FixedCase> {};

TEST_P(FixedAbstraction, KeepsQminTakesTheFractionAboveItAndAtMostQmax) {
  const FixedCase& c = GetParam();
  Abstraction a(c.part);
  double sum = c.taken;
  const double t = a.al.AbstractionTimeStep(nullptr, sum, c.flow, ModelDate{1, 1, 1, 2000});
  EXPECT_NEAR(t, c.expected, 1e-12);
  EXPECT_NEAR(sum, c.taken + c.expected, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FixedAbstraction,
    testing::Values(
        // Qmin 2, fraction 0.5, Qmax 10 mm: (12 - 2) / 2 = 5; (3 - 2) / 2 = 0.5; 1.5 is below Qmin.
        FixedCase{"HalfAboveQmin", "AL 1 = intern 2 0.5 10 mm", 12.0, 0.0, 5.0},
        FixedCase{"HalfAboveQminOfALowFlow", "AL 1 = intern 2 0.5 10 mm", 3.0, 0.0, 0.5},
        FixedCase{"NothingBelowQmin", "AL 1 = intern 2 0.5 10 mm", 1.5, 0.0, 0.0},
        FixedCase{"AtMostQmax", "AL 1 = extern out.txt 2 0.5 10 mm", 40.0, 0.0, 10.0},
        // Fraction 1 after 0.5 mm taken before: 2 mm stay in the channel.
        FixedCase{"WhatTheOthersTookCounts", "AL 1 = intern 2 1 10 mm", 3.0, 0.5, 0.5},
        // A negative Qmin would ask for 3 mm out of 2: never more than there is.
        FixedCase{"NeverMoreThanTheFlow", "AL 1 = intern -1 1 100 mm", 2.0, 0.0, 2.0},
        FixedCase{"NeverBelowZero", "AL 1 = intern 1 -1 100 mm", 5.0, 0.0, 0.0},
        // Limits in m3/s over 10 km2: Qmin 0.5 m3/s = 0.18 mm, Qmax 10 m3/s = 3.6 mm.
        FixedCase{"LimitsInCubicMetresPerSecond", "AL 2 = intern 0.5 0.8 10 m3/s", 1.18, 0.0, 0.8},
        FixedCase{"QmaxInCubicMetresPerSecond", "AL 2 = intern 0.5 0.8 10 m3/s)", 100.0, 0.0, 3.6},
        FixedCase{"UnitWordOfTheReservoirStyle", "AL 2 = extern) out.txt 0 1 1 m^3/s", 100.0, 0.0, 0.36},
        FixedCase{"MillimetresStayMillimetres", "AL 4 = extern out4.txt 0 1 2 mm", 100.0, 0.0, 2.0}),
    [](const testing::TestParamInfo<FixedCase>& p) { return p.param.name; });

TEST(Abstraction, TheAreaCheckKeepsTheFlowOfTheLimits) {
  Abstraction a("AL 2 = intern 0.5 0.8 10 m3/s");
  a.al.AdjustArea(20.0);
  EXPECT_NEAR(a.al.GetQmin(), 0.5 * 0.18, 1e-12);  // 0.5 m3/s over 20 km2
  EXPECT_NEAR(a.al.GetQmax(), 10 * 0.18, 1e-12);
}

TEST(Abstraction, ExternalOutputFileBeginsWithItsThreeHeaderLinesAndHoldsOneRowPerStep) {
  Abstraction a("AL 4 = extern out4.txt 0 1 2 mm");
  EXPECT_EQ(a.al.GetOutputFileName(), a.dir.file("out4.txt"));
  EXPECT_EQ(test::ReadFile(a.dir.file("out4.txt")), "YY\tMM\tDD\tHH\tm^3/s\nabstraction_4\nYY\tMM\tDD\tHH\tm^3/s\n");
  const double flows[] = {0.5, 1.25};
  a.al.BufferAbstractionRow(ModelDate{1, 1, 1, 2000}, std::span<const double>(&flows[0], 1));
  a.al.BufferAbstractionRow(ModelDate{24, 31, 12, 2000}, std::span<const double>(&flows[1], 1));
  a.al.FlushAbstractionBuffer(1);
  a.al.FlushAbstractionBuffer(1);  // nothing held: nothing written twice
  EXPECT_EQ(test::ReadFile(a.dir.file("out4.txt")),
            "YY\tMM\tDD\tHH\tm^3/s\nabstraction_4\nYY\tMM\tDD\tHH\tm^3/s\n"
            "2000\t 1\t 1\t 1\t0.5\n2000\t12\t31\t24\t1.25\n");
}

TEST(Abstraction, TableModeTakesTheRowOfTheStepAndCountsMissingValuesAsNothingWithOneWarning) {
  test::TempDir dir;
  const std::string in = dir.file("in5.txt");
  test::WriteFile(in, "YY MM DD HH a b\n1999 12 31 23 9 9\n2000 1 1 0 7 0.5\n2000 1 1 1 7 -9999\n"
                      "2000 1 1 2 7 -2\n2000 1 1 3 7 1\n");
  Abstraction a("AL 5 = from_file input_file = " + in + " col = 1 out = out5.txt");
  double sum = 0.0;
  // The start-up routing (month 0) uses the start row and stays on it.
  EXPECT_NEAR(a.al.AbstractionTimeStep(nullptr, sum, 100.0, ModelDate{0, 0, 0, 0}), MM(0.5), 1e-12);
  const double expected[] = {MM(0.5), 0.0, 0.0, MM(1.0)};
  for (int h = 0; h < 4; ++h) {
    sum = 0.0;
    EXPECT_NEAR(a.al.AbstractionTimeStep(nullptr, sum, 100.0, ModelDate{h, 1, 1, 2000}), expected[h], 1e-12) << h;
  }
  // No more than what is left in the channel.
  Abstraction b("AL 5 = from_file input_file = " + in + " col = 1 out = out6.txt");
  sum = 0.1;
  EXPECT_NEAR(b.al.AbstractionTimeStep(nullptr, sum, 0.15, ModelDate{0, 1, 1, 2000}), 0.05, 1e-12);
  const auto warnings = EntriesOfLevel(a.log, 2);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("data row 3"), std::string::npos) << warnings[0];
}

// A rule by discharge: keys 0, 10, 20 m3/s with 0, 1, 3 m3/s.
constexpr const char* kDischargeRule = "3\n0 0\n10 1\n20 3\nTargetCap = 2.5\n";

TEST(Abstraction, RuleByDischargeInterpolatesAndDoesNotExtrapolate) {
  Abstraction a("AL 7 = extern_with_rule out7.txt");
  a.Rule(kDischargeRule);
  const std::pair<double, double> cases[] = {{0.0, 0.0}, {-3.0, 0.0}, {5.0, 0.5}, {15.0, 2.0}, {20.0, 3.0}, {55.0, 3.0}};
  for (const auto& [discharge, flow] : cases) {
    // An external abstraction has no receiving subbasin: its TargetCap is not used.
    EXPECT_NEAR(a.al.RuleAbstraction(nullptr, ModelDate{1, 5, 6, 2000}, discharge), MM(flow), 1e-12) << discharge;
  }
  // Through the step: 15 m3/s is 5.4 mm over 10 km2; the rule asks for 2 m3/s.
  double sum = 0.0;
  EXPECT_NEAR(a.al.AbstractionTimeStep(nullptr, sum, MM(15.0), ModelDate{1, 5, 6, 2000}), MM(2.0), 1e-7);
  EXPECT_TRUE(EntriesOfLevel(a.log, 2).empty());
}

TEST(Abstraction, TargetCapLeavesTheReceivingSubbasinAtMostItsCapacity) {
  Abstraction a("AL 1 = intern_with_rule");
  a.Rule(kDischargeRule);
  RoutingFlows flows;
  flows.nz = 2;
  flows.F.assign(5, 0.0);
  // The receiving element (zone 2, A = 5 km2, f = 1) carries 1 m3/s: 0.72 mm.
  flows.F[2] = 0.72;
  a.al.ConnectInternalInflow(2, 3, 5.0, 1.0, 4.0);
  // The rule asks for 2 m3/s; 1 + 2 is above the capacity 2.5: 1.5 remain.
  EXPECT_NEAR(a.al.RuleAbstraction(&flows, ModelDate{1, 5, 6, 2000}, 15.0), MM(1.5), 1e-7);
  flows.F[2] = 0.72 * 3.0;  // 3 m3/s: nothing may go there
  EXPECT_NEAR(a.al.RuleAbstraction(&flows, ModelDate{1, 5, 6, 2000}, 15.0), 0.0, 1e-12);
  flows.F[2] = 0.0;
  EXPECT_NEAR(a.al.RuleAbstraction(&flows, ModelDate{1, 5, 6, 2000}, 15.0), MM(2.0), 1e-7);
}

TEST(Abstraction, InternalRuleWithoutTargetCapWarnsAtReadingAndTakesNothingFromAFlowingSubbasin) {
  Abstraction a("AL 1 = intern_with_rule");
  a.Rule("3\n0 0\n10 1\n20 3\n");
  RoutingFlows flows;
  flows.nz = 2;
  flows.F.assign(5, 0.0);
  a.al.ConnectInternalInflow(2, 3, 5.0, 1.0, 4.0);
  EXPECT_NEAR(a.al.RuleAbstraction(&flows, ModelDate{1, 5, 6, 2000}, 15.0), 0.0, 1e-12);
  const auto warnings = EntriesOfLevel(a.log, 2);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("TargetCap"), std::string::npos);
}

TEST(Abstraction, PeriodIsTheFirstWhoseStartDayIsNotBelowTheDay) {
  // Start days 1, 121, 244; the values 1, 2, 3 m3/s name the period.
  Abstraction a("AL 7 = extern_with_rule out7.txt");
  a.Rule("2 1 121 244\n0 1 2 3\n100 1 2 3\n");
  const std::pair<ModelDate, double> cases[] = {
      {ModelDate{1, 1, 1, 2000}, 1.0},    // day 1
      {ModelDate{1, 10, 4, 2000}, 2.0},   // day 100
      {ModelDate{1, 1, 5, 2000}, 2.0},    // day 121
      {ModelDate{1, 2, 5, 2000}, 3.0},    // day 122
      {ModelDate{1, 27, 10, 2000}, 3.0},  // day 300
      {ModelDate{1, 1, 3, 2004}, 2.0},    // 1 March is day 60 in a leap year too
  };
  for (const auto& [date, flow] : cases) {
    EXPECT_NEAR(a.al.RuleAbstraction(nullptr, date, 50.0), MM(flow), 1e-12) << date.day << "." << date.month;
  }
}


// A rule by volume: keys 0 and 1e6 m3 with 0 and 10 m3/s.
TEST(Abstraction, FromTheReservoirOnTheWeekDaysAndHoursOfItsRule) {
  for (const char* zone : {"UTC", "Europe/Berlin"}) {
    test::ScopedTimeZone tz(zone);
    Abstraction a("AL 1 = intern_with_rule_from_reservoir");
    a.Rule("2\n0 0\n1e6 10\nTargetCap = 100\nWeekDays = 67\nstart_hour = 8\nstop_hour = 24\n");
    const std::pair<ModelDate, double> cases[] = {
        {ModelDate{24, 1, 7, 2000}, 5.0},  // Saturday 1 July 2000, the step ending at midnight
        {ModelDate{0, 3, 7, 2000}, 0.0},   // hour 0 of Monday belongs to Sunday, but is before start_hour
        {ModelDate{8, 2, 7, 2000}, 5.0},   // Sunday
        {ModelDate{7, 2, 7, 2000}, 0.0},   // Sunday before start_hour
        {ModelDate{12, 3, 7, 2000}, 0.0},  // Monday
        {ModelDate{12, 30, 6, 2000}, 0.0},  // Friday
        {ModelDate{12, 0, 0, 0}, 0.0},     // the start-up routing takes nothing
    };
    for (const auto& [date, flow] : cases) {
      EXPECT_NEAR(a.al.ReservoirRuleAbstraction(nullptr, date, 5e5), flow, 1e-12)
          << zone << " " << date.day << "." << date.month << " " << date.hour << " h";
    }
  }
}

TEST(Abstraction, FromTheReservoirWithoutWeekDaysEveryDayWithinTheHours) {
  Abstraction a("AL 1 = intern_with_rule_from_reservoir");
  a.Rule("2\n0 0\n1e6 10\nTargetCap = 100\nno week days\nstart_hour = 6\nstop_hour = 18\n");
  for (long day = 1; day <= 7; ++day) {
    EXPECT_NEAR(a.al.ReservoirRuleAbstraction(nullptr, ModelDate{12, day, 7, 2000}, 5e5), 5.0, 1e-12) << day;
    EXPECT_NEAR(a.al.ReservoirRuleAbstraction(nullptr, ModelDate{19, day, 7, 2000}, 5e5), 0.0, 1e-12) << day;
  }
  EXPECT_TRUE(EntriesOfLevel(a.log, 2).empty());
}

TEST(Abstraction, FromTheReservoirWithoutHourLinesWarnsAtReadingAndTakesNothing) {
  Abstraction a("AL 1 = intern_with_rule_from_reservoir");
  a.Rule("2\n0 0\n1e6 10\nTargetCap = 100\n");
  EXPECT_EQ(a.al.ReservoirRuleAbstraction(nullptr, ModelDate{12, 3, 7, 2000}, 5e5), 0.0);
  const auto warnings = EntriesOfLevel(a.log, 2);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("start_hour"), std::string::npos);
}

TEST(Abstraction, FromTheReservoirLeavesTheReceivingSubbasinAtMostItsCapacity) {
  Abstraction a("AL 1 = intern_with_rule_from_reservoir");
  a.Rule("2\n0 0\n1e6 10\nTargetCap = 6\nno week days\nstart_hour = 0\nstop_hour = 24\n");
  RoutingFlows flows;
  flows.nz = 2;
  flows.Q.resize(4);
  // The receiving zone 2 (A = 5 km2, f = 1) carries 3 m3/s at the head of
  // its queue (2.16 mm), 1 m3/s of it from the inflow (4 km2: 0.9 mm).
  flows.Q[2] = {0.0, 2.16, 2.16};
  flows.Q[3] = {0.0, 0.9, 0.9};
  a.al.ConnectInternalInflow(2, 3, 5.0, 1.0, 4.0);
  // The rule asks for 5 m3/s; (3 - 1) + 5 is above 6: 4 remain.
  EXPECT_NEAR(a.al.ReservoirRuleAbstraction(&flows, ModelDate{12, 3, 7, 2000}, 5e5), 4.0, 1e-6);
}

}  // namespace
}  // namespace zentrova
