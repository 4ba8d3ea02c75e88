// The example basin in its winter (examples/luxembourg/winter.ctl) with the
// permafrost model: the two permafrost grids given as standard grids and
// the section "[permafrost]" added.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "e2e/program_run.h"
#include "support/example_basin.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

constexpr double kAlpha = 0.1;        // m per square root of a day, every cell
constexpr double kStepsPerDay = 4.0;  // 6-hourly steps

// The winter basin with permafrost everywhere, thaw depth 0 at the start.
struct PermafrostWinter : test::ExampleBasin {
  PermafrostWinter(const std::string& maxSweSnowFree) : ExampleBasin("winter.ctl") {
    Replace("zones.asc     zonegrid_soilmodel   fillcode = 0",
            "zones.asc     zonegrid_soilmodel   fillcode = 0\n"
            "thaw_coeff.asc   ThawCoeffPermaFrost   fillcode = 0   readcode = 0   defaultValue = 0.1\n"
            "thaw_depth.asc   PermafrostThawDepth   fillcode = 0   readcode = 0   defaultValue = 0");
    Replace("5           number of standard grids", "7           number of standard grids");
    Replace("[interception_model]", "[permafrost]\n1        method: alpha x sqrt(snow-free days)\n"
                                    "3        Min_Snow_Age_Refreeze (days)\n" +
                                        maxSweSnowFree + "        Max_SWE_SnowFree (mm)\n"
                                        "thaw_depth.stat 2001\n1e-7     reduced k_sat (m/s)\n\n"
                                        "[interception_model]");
  }
};

class PermafrostRun : public testing::Test {
 protected:
  test::TempDir cwd;
};

TEST_F(PermafrostRun, SnowFreeGroundThawsAsTheSquareRootOfTime) {
  PermafrostWinter basin("1e9");  // every cell counts as snow free
  const ProgramRun run = RunZentrova({basin.Write()}, cwd.path());
  ASSERT_EQ(run.status, 0) << run.console;
  const std::vector<double> depth = BasinColumn(basin.file("thaw_depth.stat"));
  ASSERT_EQ(depth.size(), 360u);
  for (std::size_t k = 0; k < depth.size(); ++k) {
    ASSERT_NEAR(depth[k], kAlpha * std::sqrt(static_cast<double>(k + 1) / kStepsPerDay), 6e-5) << k;
  }
  EXPECT_NEAR(depth.back(), 0.9487, 1e-4);  // 0.1 x sqrt(90 days)
}

TEST_F(PermafrostRun, SnowCoverRefreezesTheGround) {
  PermafrostWinter basin("5");
  const ProgramRun run = RunZentrova({basin.Write()}, cwd.path());
  ASSERT_EQ(run.status, 0) << run.console;
  const std::vector<double> depth = BasinColumn(basin.file("thaw_depth.stat"));
  const std::vector<double> storage = BasinColumn(basin.file("snow_storage.stat"));
  ASSERT_EQ(depth.size(), 360u);
  ASSERT_EQ(storage.size(), depth.size());
  for (std::size_t k = 0; k < depth.size(); ++k) {
    const double snowFree = kAlpha * std::sqrt(static_cast<double>(k + 1) / kStepsPerDay);
    ASSERT_GE(depth[k], 0.0) << k;
    ASSERT_LE(depth[k], snowFree + 6e-5) << k;
  }
  const std::size_t peak = static_cast<std::size_t>(std::max_element(storage.begin(), storage.end()) - storage.begin());
  EXPECT_LT(depth[peak], 0.5 * kAlpha * std::sqrt(static_cast<double>(peak + 1) / kStepsPerDay));
}

}  // namespace
}  // namespace zentrova
