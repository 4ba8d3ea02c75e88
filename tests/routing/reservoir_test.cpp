// A reservoir on its own: its keys, the release of its operating rule in
// sub-steps, its step balance and its balance file.
#include "routing/SP_class.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/ControlFileStream.h"
#include "core/exit_codes.h"
#include "core/model_build.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

// RuleRelease and ReservoirTimeStep take the step in minutes, while the key dTmin is in seconds:
// one step of 60 min holds 3600 s, so "dTmin = 3600" gives a single sub-step and "dTmin = 1800"
// gives two.
constexpr double kHour = 60.0;  // dt [min]
// The fields are hour, day, month, year. 1 July 2000 was a Saturday, which the week day test
// relies on.
constexpr ModelDate kSaturdayNoon{12, 1, 7, 2000};

// A reservoir built from a description part "SP n ..." and, when given, the
// body of its rule section.
struct Reservoir {
  // Members are destroyed in reverse order, so the directory outlives the reservoir whose balance
  // file lies in it, and the log outlives the reservoir that holds a pointer to it.
  test::TempDir dir;
  test::CapturedLog log;
  SP_class sp;
  ControlFileStream control;
  // -1 means that nothing was thrown. The tests assert it before they use the reservoir, because a
  // failed set-up leaves the later set-up steps undone.
  int thrown = -1;

  // Takes the reservoir through the set-up order: context first, then keys, balance file and rule.
  // The context supplies the log and the names used in messages, so it has to be in place before
  // the first key is read.
  explicit Reservoir(const std::string& description, const std::string& rule = "") {
    ReservoirContext c;
    c.log = &log.log();
    c.subbasinCode = 20;
    c.elementNumber = 1;
    c.outputDirectory = dir.path() + "/";
    sp.InitReservoir(c);
    // Skips the two letters of "SP" and the blanks after them. In "SP 3 file = ..." pos goes from
    // 2 to 3, digits becomes 4 and n is 3.
    std::size_t pos = description.find("SP") + 2;
    while (description[pos] == ' ') ++pos;
    // Index of the first character after the number; the keys are searched from here on.
    const std::size_t digits = description.find_first_not_of("0123456789", pos);
    const int n = std::stoi(description.substr(pos, digits - pos));
    // The part ends where the description parser ends it: at the next part.
    const std::size_t end = std::min(description.find(" SP ", digits), description.find(" AL ", digits));
    // A missing part gives npos, the largest index, so min picks the nearer of the two parts, or
    // npos when the description ends with this reservoir. Catching the exit code here lets the
    // constructor finish, so a test can still look at the log.
    thrown = test::ThrownCode([&] {
      sp.ReadReservoirParams(n, description, digits, end);
      sp.OpenBalanceFile();
      // Leaves the lambda only. Without a rule the reservoir has its keys and its file but must
      // not be asked for a release.
      if (rule.empty()) return;
      // The section name carries the number parsed above, so a test with "SP 4" gets a section for
      // reservoir 4.
      control.OpenText("[abstraction_rule_reservoir_" + std::to_string(n) + "]\n" + rule);
      sp.ReadReservoirRule(control);
    });
  }

  // One step with the inflow [m3/s] and no withdrawal.
  void Step(double inflow, const ModelDate& date = kSaturdayNoon, std::span<ReservoirAbstraction* const> from = {},
            double abstraction = 0.0) {
    // The span points at the parameter itself, which lives until the call returns. Inflow is a
    // rate in m3/s, but the abstraction is a volume in m3 for the whole step.
    sp.ReservoirTimeStep(nullptr, std::span<const double>(&inflow, 1), from, kHour, 0.0, abstraction, date);
  }
};

// An abstraction from the reservoir that always asks for the same rate.
class ConstantDemand : public ReservoirAbstraction {
 public:
  explicit ConstantDemand(double rate) : rate_(rate) {}
  // Ignores flows, date and step length, so any cut in the amount taken comes from the reservoir.
  double ReservoirRuleAbstraction(const RoutingFlows*, const ModelDate&, double) override { return rate_; }
  // Receives the rate the reservoir really granted, which may be lower than the one asked for.
  void SetReservoirAmount(double amount) override { amount_ = amount; }
  double GetReservoirAmount() const override { return amount_; }

 private:
  double rate_;
  // Starts at a value no grant can have, so a granted 0 can be told from an amount that was never
  // set.
  double amount_ = -1.0;
};

TEST(ReservoirKeys, ReadsItsFileVolumeAndSubStep) {
  // The C0 key carries nine values here, and dTmin still has to be found behind them.
  Reservoir r("SP 3 file = res3.txt V0 = 2.5e6 C0 = 0 0 0 0 0 0 0 0 0 dTmin = 600");
  ASSERT_EQ(r.thrown, -1) << r.log.console();
  EXPECT_EQ(r.sp.GetNumber(), 3);
  // A relative name is placed in the output directory of the context.
  EXPECT_EQ(r.sp.GetBalanceFileName(), r.dir.file("res3.txt"));
  EXPECT_DOUBLE_EQ(r.sp.GetVolume(), 2.5e6);
  EXPECT_DOUBLE_EQ(r.sp.GetSubStep(), 600.0);
}

TEST(ReservoirKeys, SubStepDefaultsTo60SecondsAndAbsoluteNamesStay) {
  // Declared before the reservoir so that this directory still exists when the reservoir is
  // destroyed.
  test::TempDir elsewhere;
  Reservoir r("SP 1 file = " + elsewhere.file("b.txt") + " V0 = 10 C0 = 0");
  ASSERT_EQ(r.thrown, -1) << r.log.console();
  EXPECT_DOUBLE_EQ(r.sp.GetSubStep(), 60.0);
  EXPECT_EQ(r.sp.GetBalanceFileName(), elsewhere.file("b.txt"));
  EXPECT_TRUE(test::FileExists(elsewhere.file("b.txt")));
}

// One faulty description with the exit code and the message part it has to produce.
struct BadKeys {
  // Becomes the end of the test name, so it has to be unique and made of letters and digits.
  const char* name;
  std::string description;
  int code;
  const char* message;
};

// GoogleTest finds this through the namespace of BadKeys and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const BadKeys& c, std::ostream* os) { *os << c.name; }

class ReservoirBadKeys : public testing::TestWithParam<BadKeys> {};

TEST_P(ReservoirBadKeys, EndWithOneFatalEntryNamingTheReservoir) {
  const BadKeys& c = GetParam();
  // No rule is passed, so a failure can come only from reading the keys or from opening the
  // balance file.
  Reservoir r(c.description);
  EXPECT_EQ(r.thrown, c.code);
  const std::string console = r.log.console();
  // Level 0 holds the fatal entries. Exactly one is expected, so an error must not be reported a
  // second time on its way out.
  ASSERT_EQ(test::EntriesOfLevel(r.log, 0).size(), 1u) << console;
  EXPECT_NE(console.find(c.message), std::string::npos) << console;
  EXPECT_NE(console.find("reservoir 1"), std::string::npos) << console;
}

// A key that is absent, or a file name that is blank, ends with kReservoirKey, while a V0 that is
// present but unusable ends with kControlFile. The last case has valid keys and fails one step
// later, when the file is to be created in a directory that does not exist.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReservoirBadKeys,
    testing::Values(
        // The keys of a later part are not the reservoir's: neither those of
        // the next reservoir nor the "from_file" of an abstraction.
        BadKeys{"FileOnlyInTheNextReservoir", "SP 1 V0 = 5 C0 = 0 SP 2 file = b.txt V0 = 1 C0 = 0",
                exit_code::kReservoirKey, "for reservoir 1: no \"file =\" found!"},
        BadKeys{"FileOnlyInAnAbstraction", "SP 1 V0 = 5 C0 = 0 AL 1 = from_file taken.txt", exit_code::kReservoirKey,
                "for reservoir 1: no \"file =\" found!"},
        BadKeys{"NoV0", "SP 1 file = a.txt C0 = 0", exit_code::kReservoirKey, "for reservoir 1: no \"V0 =\" found!"},
        BadKeys{"NoC0", "SP 1 file = a.txt V0 = 1", exit_code::kReservoirKey, "for reservoir 1: no \"C0 =\" found!"},
        BadKeys{"FileWithoutName", "SP 1 file =   ", exit_code::kReservoirKey, "no \"file =\" found!"},
        BadKeys{"V0NotANumber", "SP 1 file = a.txt V0 = lots C0 = 0", exit_code::kControlFile,
                "a value of \"V0 =\" of reservoir 1 (routing description 1, subbasin 20) is not a number: \"lots\""},
        BadKeys{"V0Negative", "SP 1 file = a.txt V0 = -1 C0 = 0", exit_code::kControlFile, "is negative"},
        BadKeys{"SubStepZero", "SP 1 file = a.txt V0 = 1 C0 = 0 dTmin = 0", exit_code::kReservoirKey,
                "the sub-step \"dTmin =\" of reservoir 1"},
        BadKeys{"SubStepNegative", "SP 1 file = a.txt V0 = 1 C0 = 0 dTmin = -60", exit_code::kReservoirKey,
                "it has to be above 0"},
        BadKeys{"BalanceFileCannotBeCreated", "SP 1 file = no_such_dir/a.txt V0 = 1 C0 = 0",
                exit_code::kReservoirFileCreate, "for reservoir 1"}),
    [](const testing::TestParamInfo<BadKeys>& p) { return p.param.name; });

// ------------------------------------------------------------ release

// Release rises linearly from 0 at an empty reservoir to 100 m3/s at 1e6 m3.
constexpr const char* kLinearRule = "2\n0 0\n1e6 100\n";

TEST(ReservoirRelease, SubStepsFollowTheFallingVolume) {
  // One sub-step of an hour: 50 m3/s at 5e5 m3.
  Reservoir one("SP 1 file = a.txt V0 = 5e5 C0 = 0 dTmin = 3600", kLinearRule);
  ASSERT_EQ(one.thrown, -1) << one.log.console();
  EXPECT_DOUBLE_EQ(one.sp.RuleRelease(nullptr, {}, kSaturdayNoon, 0.0, kHour), 50.0);
  // Two of half an hour: 50 m3/s, then 41 m3/s at 5e5 - 50 * 1800 m3.
  Reservoir two("SP 1 file = a.txt V0 = 5e5 C0 = 0 dTmin = 1800", kLinearRule);
  ASSERT_EQ(two.thrown, -1) << two.log.console();
  EXPECT_DOUBLE_EQ(two.sp.RuleRelease(nullptr, {}, kSaturdayNoon, 0.0, kHour), 45.5);
}

// 2e6 m3 lies beyond the last key of 1e6 m3. The result is the inflow of 7 m3/s, not the 100 m3/s
// of the last row; the tolerance allows for the rounding of a mean over 60 sub-steps.
TEST(ReservoirRelease, AboveTheTableThePlainReservoirPassesItsInflowOn) {
  Reservoir r("SP 1 file = a.txt V0 = 2e6 C0 = 0", kLinearRule);
  ASSERT_EQ(r.thrown, -1) << r.log.console();
  EXPECT_NEAR(r.sp.RuleRelease(nullptr, {}, kSaturdayNoon, 7.0, kHour), 7.0, 1e-12);
}

TEST(ReservoirRelease, AnEmptyReservoirReleasesExactlyItsInflow) {
  // The rule asks for 5 m3/s at any volume above 0; the reservoir holds
  // only what flows in (1 l/s), so every sub-step releases just that, and
  // the shortfall of one sub-step is not carried into the next.
  Reservoir r("SP 1 file = a.txt V0 = 0 C0 = 0", "2\n0 5\n1e6 5\n");
  ASSERT_EQ(r.thrown, -1) << r.log.console();
  // Each of the 60 sub-steps of 60 s brings 0.06 m3, while the rule would take 5 * 60 = 300 m3.
  r.Step(0.001);
  EXPECT_NEAR(r.sp.GetRelease(), 0.001, 1e-12);
  EXPECT_NEAR(r.sp.GetVolume(), 0.0, 1e-9);
}

// The first line of the rule holds the number of rows and then the start days; each row holds a
// volume and one release per period. Both rows carry the same releases, so the volume has no
// influence on the result.
TEST(ReservoirRelease, PeriodsBlendOnlyUpToTheLastPeriod) {
  // Start days 1, 100, 150 with the releases 1, 2, 3 m3/s: before day 100
  // period 1, from day 100 to 149 period 2, from day 150 on period 3 alone
  // (also far beyond it, where the weight of the day would exceed 1).
  Reservoir r("SP 1 file = a.txt V0 = 5e5 C0 = 0 dTmin = 3600", "2 1 100 150\n0 1 2 3\n1e6 1 2 3\n");
  ASSERT_EQ(r.thrown, -1) << r.log.console();
  // Takes the month first, whereas ModelDate wants the day first. 2001 is no leap year, so 9 April
  // is day 31 + 28 + 31 + 9 = 99.
  const auto release = [&](long month, long day) {
    return r.sp.RuleRelease(nullptr, {}, ModelDate{12, day, month, 2001}, 0.0, kHour);
  };
  EXPECT_DOUBLE_EQ(release(1, 1), 1.0);
  EXPECT_DOUBLE_EQ(release(4, 9), 1.0);   // day 99
  EXPECT_DOUBLE_EQ(release(4, 10), 2.0);  // day 100
  EXPECT_DOUBLE_EQ(release(5, 29), 2.0);  // day 149
  EXPECT_DOUBLE_EQ(release(5, 30), 3.0);  // day 150
  EXPECT_DOUBLE_EQ(release(10, 27), 3.0);  // day 300
}

TEST(ReservoirRelease, OutsideItsWeekDaysAndHoursTheRuleReleasesNothing) {
  const std::string rule = std::string(kLinearRule) + "WeekDays = 67\nstart_hour = 8\nstop_hour = 18\n";
  Reservoir r("SP 1 file = a.txt V0 = 5e5 C0 = 0 dTmin = 3600", rule);
  ASSERT_EQ(r.thrown, -1) << r.log.console();
  // The start hour itself already counts as inside the window.
  EXPECT_DOUBLE_EQ(r.sp.RuleRelease(nullptr, {}, ModelDate{8, 1, 7, 2000}, 0.0, kHour), 50.0);  // Saturday 8 h
  // Still Saturday, so the hour alone stops the release; the Monday below is at noon, so there the
  // week day alone does.
  EXPECT_DOUBLE_EQ(r.sp.RuleRelease(nullptr, {}, ModelDate{19, 1, 7, 2000}, 0.0, kHour), 0.0);
  EXPECT_DOUBLE_EQ(r.sp.RuleRelease(nullptr, {}, ModelDate{12, 3, 7, 2000}, 0.0, kHour), 0.0);  // Monday
  EXPECT_DOUBLE_EQ(r.sp.RuleRelease(nullptr, {}, ModelDate{0, 0, 0, 0}, 0.0, kHour), 0.0);       // start-up
}

TEST(ReservoirRelease, RuleWithoutWeekDaysAppliesAtEveryStep) {
  Reservoir r("SP 1 file = a.txt V0 = 5e5 C0 = 0 dTmin = 3600", kLinearRule);
  ASSERT_EQ(r.thrown, -1) << r.log.console();
  for (long hour = 0; hour <= 24; hour += 6) {
    // The calls share one reservoir and each expects 50 m3/s, so RuleRelease must leave the stored
    // volume alone. Had the first call drained 50 * 3600 = 180000 m3, the next would give 32 m3/s.
    EXPECT_DOUBLE_EQ(r.sp.RuleRelease(nullptr, {}, ModelDate{hour, 3, 7, 2000}, 0.0, kHour), 50.0);
  }
}

// A step of 3600 s does not hold one whole sub-step of 7200 s. The call is repeated to show that
// the warning is not.
TEST(ReservoirRelease, SubStepLongerThanTheStepReleasesNothingAndWarnsOnce) {
  Reservoir r("SP 1 file = a.txt V0 = 5e5 C0 = 0 dTmin = 7200", kLinearRule);
  ASSERT_EQ(r.thrown, -1) << r.log.console();
  EXPECT_DOUBLE_EQ(r.sp.RuleRelease(nullptr, {}, kSaturdayNoon, 0.0, kHour), 0.0);
  EXPECT_DOUBLE_EQ(r.sp.RuleRelease(nullptr, {}, kSaturdayNoon, 0.0, kHour), 0.0);
  const std::vector<std::string> warnings = test::EntriesOfLevel(r.log, 2);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("reservoir 1 (routing description 1, subbasin 20)"), std::string::npos) << warnings[0];
}

// 3600 / 1e-300 is about 3.6e303 sub-steps, far more than a loop can count. The value is above 0,
// so reading the keys accepts it, and the refusal comes when RuleRelease first divides the step.
TEST(ReservoirRelease, SubStepThatDividesTheStepWithoutEndIsRefused) {
  Reservoir r("SP 1 file = a.txt V0 = 5e5 C0 = 0 dTmin = 1e-300", kLinearRule);
  ASSERT_EQ(r.thrown, -1) << r.log.console();
  EXPECT_EQ(test::ThrownCode([&] { r.sp.RuleRelease(nullptr, {}, kSaturdayNoon, 0.0, kHour); }),
            exit_code::kReservoirKey);
  const std::vector<std::string> fatal = test::EntriesOfLevel(r.log, 0);
  ASSERT_EQ(fatal.size(), 1u);
  EXPECT_NE(fatal[0].find("of reservoir 1 (routing description 1, subbasin 20) (1e-300"), std::string::npos)
      << fatal[0];
}

TEST(ReservoirRelease, AbstractionFromTheReservoirTakesNoMoreThanItHolds) {
  // No release; the abstraction asks for 1 m3/s over an hour, 3600 m3, but
  // the reservoir holds 1000 m3.
  Reservoir r("SP 1 file = a.txt V0 = 1000 C0 = 0", "2\n0 0\n1e6 0\n");
  ASSERT_EQ(r.thrown, -1) << r.log.console();
  ConstantDemand demand(1.0);
  ReservoirAbstraction* from[] = {&demand};
  r.Step(0.0, kSaturdayNoon, from);
  // The granted amount is a rate over the whole step: 1000 m3 / 3600 s is about 0.278 m3/s.
  EXPECT_NEAR(demand.GetReservoirAmount() * 3600.0, 1000.0, 1e-9);
  EXPECT_NEAR(r.sp.GetVolume(), 0.0, 1e-9);
  EXPECT_NEAR(r.sp.BalanceTerm(SP_class::Abstr, SP_class::CubicMetres), 1000.0, 1e-9);
  // A negative demand takes nothing and gives nothing.
  Reservoir s("SP 1 file = a.txt V0 = 1000 C0 = 0", "2\n0 0\n1e6 0\n");
  ConstantDemand negative(-1.0);
  ReservoirAbstraction* back[] = {&negative};
  s.Step(0.0, kSaturdayNoon, back);
  // The amount started at -1, so 0 shows that the reservoir reported back and cut the negative
  // demand.
  EXPECT_DOUBLE_EQ(negative.GetReservoirAmount(), 0.0);
  EXPECT_DOUBLE_EQ(s.sp.GetVolume(), 1000.0);
}

// ------------------------------------------------------------ step balance

TEST(ReservoirStep, PlainReservoirBalanceCloses) {
  // 10 m3/s in, 50 m3/s out at 5e5 m3 (one sub-step), 200 m3 abstracted.
  Reservoir r("SP 1 file = a.txt V0 = 5e5 C0 = 0 dTmin = 3600", kLinearRule);
  ASSERT_EQ(r.thrown, -1) << r.log.console();
  // The abstraction leaves first and the inflow is added before the rule looks up the volume. At
  // the end 5e5 + 36000 - 192888 - 200 = 342912 m3 are left.
  r.Step(10.0, kSaturdayNoon, {}, 200.0);
  const auto m3 = [&](SP_class::Term t) { return r.sp.BalanceTerm(t, SP_class::CubicMetres); };
  const auto m3s = [&](SP_class::Term t) { return r.sp.BalanceTerm(t, SP_class::CubicMetresPerSecond); };
  // The rule sees 5e5 - 200 + 10 * 3600 m3: 53.58 m3/s.
  const double release = (5e5 - 200.0 + 36000.0) * 1e-4;
  EXPECT_DOUBLE_EQ(m3s(SP_class::Qout), release);
  EXPECT_DOUBLE_EQ(m3(SP_class::Qin), 36000.0);
  EXPECT_DOUBLE_EQ(m3s(SP_class::Qin), 10.0);
  EXPECT_DOUBLE_EQ(m3(SP_class::Abstr), 200.0);
  EXPECT_DOUBLE_EQ(m3s(SP_class::Abstr), 200.0 / 3600.0);
  EXPECT_NEAR(r.sp.GetVolume(), 5e5 + m3(SP_class::Qin) - m3(SP_class::Qout) - m3(SP_class::Abstr), 1e-6);
  for (SP_class::Term t : {SP_class::Qin, SP_class::Qout, SP_class::dV, SP_class::Err}) {
    EXPECT_DOUBLE_EQ(r.sp.BalanceTerm(t, SP_class::Millimetres), 0.0);  // no lake area
  }
  EXPECT_DOUBLE_EQ(m3(SP_class::dV), 0.0);
  EXPECT_DOUBLE_EQ(m3(SP_class::Err), 0.0);
}

// With the all-zero date the inflow of 10 m3/s, 36000 m3 in an hour, must not reach the volume,
// and the rule releases nothing.
TEST(ReservoirStep, StartUpStepTakesOnlyTheAbstraction) {
  Reservoir r("SP 1 file = a.txt V0 = 5e5 C0 = 0", kLinearRule);
  ASSERT_EQ(r.thrown, -1) << r.log.console();
  r.Step(10.0, ModelDate{0, 0, 0, 0}, {}, 300.0);
  EXPECT_DOUBLE_EQ(r.sp.GetVolume(), 5e5 - 300.0);
}

TEST(ReservoirStep, AbstractionBeyondTheVolumeEmptiesTheReservoir) {
  Reservoir r("SP 1 file = a.txt V0 = 100 C0 = 0", kLinearRule);
  ASSERT_EQ(r.thrown, -1) << r.log.console();
  r.Step(0.0, kSaturdayNoon, {}, 500.0);
  EXPECT_DOUBLE_EQ(r.sp.GetVolume(), 0.0);
  // The balance reports the 100 m3 really taken, not the 500 m3 asked for; otherwise the row would
  // not close.
  EXPECT_DOUBLE_EQ(r.sp.BalanceTerm(SP_class::Abstr, SP_class::CubicMetres), 100.0);
}

// ------------------------------------------------------------ balance file

TEST(ReservoirBalanceFile, HeaderLinesThenOneRowPerBufferedStep) {
  Reservoir r("SP 4 file = bal.txt V0 = 5e5 C0 = 0 dTmin = 3600", kLinearRule);
  ASSERT_EQ(r.thrown, -1) << r.log.console();
  const std::string path = r.dir.file("bal.txt");
  // The header is already on disk after set-up, before any step has run.
  std::string header = test::ReadFile(path);
  const std::string first = header.substr(0, header.find('\n'));
  EXPECT_EQ(first.size(), 268u);
  EXPECT_EQ(first.rfind("YY\tMM\tDD\tHH\tW[m]\tA[m2]\tV[m3]\tQin[m3]", 0), 0u);
  EXPECT_EQ(header, first + "\nreservoir_4\n" + first + "\n");

  r.Step(10.0, ModelDate{5, 2, 1, 2000});
  r.sp.BufferBalanceRow(ModelDate{5, 2, 1, 2000});
  EXPECT_EQ(test::ReadFile(path), header);  // rows stay in the buffer until a flush
  // With the argument 0 a buffer that is not full stays in memory; with 1 the waiting rows are
  // written.
  r.sp.FlushBalanceBuffer(0);
  EXPECT_EQ(test::ReadFile(path), header);
  r.sp.FlushBalanceBuffer(1);
  const std::string text = test::ReadFile(path);
  const std::string row = text.substr(header.size());
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // row turns the date round to year, month, day, hour.
  EXPECT_EQ(row.rfind("2000\t 1\t 2\t 5\t0\t0\t", 0), 0u) << row;
  std::istringstream values(row);
  std::vector<double> v;
  for (double x; values >> x;) v.push_back(x);
  ASSERT_EQ(v.size(), 34u);
  // The volume is 5e5 + 36000 - 53.6 * 3600 = 343040 m3.
  EXPECT_NEAR(v[6], r.sp.GetVolume(), r.sp.GetVolume() * 1e-6);
  EXPECT_DOUBLE_EQ(v[7], 36000.0);   // Qin [m3]
  EXPECT_DOUBLE_EQ(v[9], 10.0);      // Qin [m3/s]
  EXPECT_NEAR(v[12], 53.6, 1e-9);    // Qout [m3/s]
  r.sp.FlushBalanceBuffer(1);        // nothing left: nothing appended
  EXPECT_EQ(test::ReadFile(path), text);
}

TEST(ReservoirBalanceFile, FullBufferIsAppendedBeforeTheNextRow) {
  // 2 MiB of rows of 35 doubles: 7489 rows.
  Reservoir r("SP 1 file = bal.txt V0 = 5e5 C0 = 0", kLinearRule);
  ASSERT_EQ(r.thrown, -1) << r.log.console();
  // Reads the file afresh on each call, so it counts what has reached the disk and not what is
  // still buffered.
  const auto lines = [&] {
    const std::string text = test::ReadFile(r.dir.file("bal.txt"));
    return std::count(text.begin(), text.end(), '\n');
  };
  // A row takes 35 * 8 = 280 bytes, and 2097152 / 280 is 7489.8, so 7489 whole rows fit and the
  // next one forces the append.
  for (int k = 0; k < 7489; ++k) r.sp.BufferBalanceRow(kSaturdayNoon);
  EXPECT_EQ(lines(), 3);
  r.sp.BufferBalanceRow(kSaturdayNoon);
  EXPECT_EQ(lines(), 3 + 7489);
  r.sp.FlushBalanceBuffer(1);
  EXPECT_EQ(lines(), 3 + 7490);
}

TEST(ReservoirBalanceFile, FileThatCannotBeAppendedToEndsTheRunWith65) {
  Reservoir r("SP 1 file = bal.txt V0 = 5e5 C0 = 0", kLinearRule);
  ASSERT_EQ(r.thrown, -1) << r.log.console();
  r.sp.BufferBalanceRow(kSaturdayNoon);
  // A directory of the same name cannot be opened for appending, whatever rights the user running
  // the test has.
  std::filesystem::remove(r.dir.file("bal.txt"));
  std::filesystem::create_directory(r.dir.file("bal.txt"));
  EXPECT_EQ(test::ThrownCode([&] { r.sp.FlushBalanceBuffer(1); }), exit_code::kReservoirFileAppend);
  const std::vector<std::string> fatal = test::EntriesOfLevel(r.log, 0);
  ASSERT_EQ(fatal.size(), 1u);
  EXPECT_NE(fatal[0].find("error opening reservoir file " + r.dir.file("bal.txt")), std::string::npos) << fatal[0];
}

}  // namespace
}  // namespace zentrova
