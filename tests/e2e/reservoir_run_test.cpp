// End-to-end tests of the reservoir of the example basin: the real program,
// its balance file, and control files whose reservoir or rule is wrong.
#include <gtest/gtest.h>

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

TEST(ReservoirRun, ExampleReservoirClosesItsBalanceInEveryRow) {
  test::TempDir cwd;
  ExampleBasin basin;
  basin.SetSection("[model_time]", kTwelveHours);
  const ProgramRun run = RunZentrova({basin.Write()}, cwd.path());
  ASSERT_EQ(run.status, 0) << Tail(run.console);
  EXPECT_TRUE(Contains(run.console, "number reservoirs              (SP)  : 1"));
  EXPECT_FALSE(Contains(run.console, "WARNING")) << Tail(run.console);

  const std::vector<std::string> header = Lines(basin.file("reservoir_1.txt"));
  ASSERT_GE(header.size(), 3u);
  EXPECT_EQ(header[1], "reservoir_1");
  EXPECT_EQ(header[0], header[2]);
  EXPECT_EQ(header[0].rfind("YY\tMM\tDD\tHH\tW[m]\tA[m2]\tV[m3]\tQin[m3]", 0), 0u) << header[0];
  const std::vector<ReservoirRow> rows = ReservoirBalance(basin.file("reservoir_1.txt"));
  ASSERT_EQ(rows.size(), 12u);
  double previous = kInitialVolume;
  for (std::size_t t = 0; t < rows.size(); ++t) {
    const ReservoirRow& r = rows[t];
    EXPECT_EQ(r.hour, static_cast<long>(t));
    EXPECT_GT(r.inflow, 0.0);
    EXPECT_GT(r.release, 0.0);
    // The example's reservoir is a lake: its cells exchange water too.
    EXPECT_NEAR(UnexplainedVolumeChange(r, previous), 0.0, 1e-9 + BalanceRounding(r, previous)) << "step " << t;
    // The release follows the winter column of the rule at the volume the
    // step starts with plus its inflow (within 5e6..1e7 m3: 10..40 m3/s).
    EXPECT_GT(r.releaseRate, 10.0);
    EXPECT_LT(r.releaseRate, 40.0);
    previous = r.volume;
  }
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
