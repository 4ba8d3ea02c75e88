// End-to-end tests of the reservoir of the example basin: the real program,
// its balance file, and control files whose reservoir or rule is wrong.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/program_run.h"
#include "support/example_basin.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using test::ExampleBasin;

constexpr const char* kTwelveHours = "0\n1\n1\n2000\n11\n1\n1\n2000";
constexpr double kInitialVolume = 5e6;  // V0 of the example's reservoir

std::string Tail(const std::string& text) { return text.substr(text.size() > 3000 ? text.size() - 3000 : 0); }

TEST(ReservoirRun, ExampleReservoirClosesItsBalanceInEveryRow) {
  test::TempDir cwd;
  ExampleBasin basin;
  basin.SetSection("[model_time]", kTwelveHours);
  const ProgramRun run = RunZentrova({basin.Write()}, cwd.path());
  ASSERT_EQ(run.status, 0) << Tail(run.console);
  EXPECT_TRUE(Contains(run.console, "number reservoirs              (SP)  : 1"));
  EXPECT_FALSE(Contains(run.console, "WARNING")) << Tail(run.console);

  std::ifstream in(basin.file("reservoir_1.txt"));
  std::string line;
  std::vector<std::string> header(3);
  for (std::string& h : header) std::getline(in, h);
  EXPECT_EQ(header[1], "reservoir_1");
  EXPECT_EQ(header[0], header[2]);
  EXPECT_EQ(header[0].rfind("YY\tMM\tDD\tHH\tW[m]\tA[m2]\tV[m3]\tQin[m3]", 0), 0u) << header[0];
  double previous = kInitialVolume;
  int rows = 0;
  while (std::getline(in, line)) {
    std::istringstream values(line);
    std::vector<double> v;
    for (double x; values >> x;) v.push_back(x);
    ASSERT_EQ(v.size(), 34u) << line;
    EXPECT_EQ(v[3], rows);  // hour
    const double volume = v[6], inflow = v[7], outflow = v[10], irrigation = v[13], abstraction = v[28];
    EXPECT_GT(inflow, 0.0);
    EXPECT_GT(outflow, 0.0);
    const auto e = test::SixDigitRoundingError;
    const double tolerance = e(volume) + e(previous) + e(inflow) + e(outflow) + 1e-9;
    EXPECT_NEAR(volume - previous, inflow - outflow - abstraction - irrigation, tolerance) << line;
    // The release follows the winter column of the rule at the volume the
    // step starts with plus its inflow (within 5e6..1e7 m3: 10..40 m3/s).
    EXPECT_GT(v[12], 10.0);
    EXPECT_LT(v[12], 40.0);
    previous = volume;
    ++rows;
  }
  EXPECT_EQ(rows, 12);
}

struct BadReservoir {
  const char* name;
  const char* from;  // text of the example's control file ...
  const char* to;    // ... replaced by this
  int code;
  const char* message;
};

void PrintTo(const BadReservoir& c, std::ostream* os) { *os << c.name; }

class ReservoirRunBadInput : public testing::TestWithParam<BadReservoir> {};

TEST_P(ReservoirRunBadInput, EndsWithItsCodeAndOneFatalLine) {
  const BadReservoir& c = GetParam();
  test::TempDir cwd;
  ExampleBasin basin;
  basin.Replace(c.from, c.to);
  const ProgramRun run = RunZentrova({basin.Write()}, cwd.path());
  EXPECT_EQ(run.status, c.code % 256) << Tail(run.console);
  EXPECT_TRUE(Contains(run.console, c.message)) << Tail(run.console);
  EXPECT_TRUE(Contains(run.console, "Program aborted with exit code " + std::to_string(c.code)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReservoirRunBadInput,
    testing::Values(
        BadReservoir{"RuleSectionMissing", "[abstraction_rule_reservoir_1]", "[abstraction_rule_reservoir_7]", 34,
                     "section [abstraction_rule_reservoir_1] not found in control file"},
        BadReservoir{"SubStepZero", "dTmin = 600", "dTmin = 0", 35,
                     "the sub-step \"dTmin =\" of reservoir 1 (routing description 3, subbasin 10) is 0"},
        BadReservoir{"StartDaysEqual", "5 1 182", "5 182 182", 76, "start day 2 (182) follows 182"},
        BadReservoir{"VolumesOutOfOrder", "1e7   40   20", "1e6   40   20", 76,
                     "of reservoir 1 (routing description 3, subbasin 10), line 5 of the section: table row 4 of 5: "
                     "the keys have to ascend, but 1e6 follows 5e6"}),
    [](const testing::TestParamInfo<BadReservoir>& p) { return p.param.name; });

}  // namespace
}  // namespace zentrova
