// The example basin in its winter (examples/luxembourg/winter.ctl): snow
// accumulates and melts, the water balance of the snow cover closes, and a
// run continued from the state grids of an earlier run ends where one run
// over the whole period ends.
#include <gtest/gtest.h>

#include <cmath>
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

double Sum(const std::vector<double>& v) {
  double s = 0.0;
  for (double x : v) s += x;
  return s;
}

// The winter control file over its whole period.
struct Winter : ExampleBasin {
  Winter() : ExampleBasin("winter.ctl") {}
};

class SnowRun : public testing::Test {
 protected:
  test::TempDir cwd;
};

TEST_F(SnowRun, WinterAccumulatesAndMeltsAndTheSnowBalanceCloses) {
  Winter basin;
  basin.Replace("p_rain.stat 0", "p_rain.stat 2001");
  basin.Replace("p_snow.stat 0", "p_snow.stat 2001");
  const ProgramRun run = RunZentrova({basin.Write()}, cwd.path());
  ASSERT_EQ(run.status, 0) << run.console;
  EXPECT_TRUE(Contains(run.console, "end of simulation reached successfully!"));

  const std::vector<double> storage = BasinColumn(basin.file("snow_storage.stat"));
  ASSERT_EQ(storage.size(), 360u);  // 90 days of 6-hourly steps
  const double peak = *std::max_element(storage.begin(), storage.end());
  EXPECT_GT(peak, 50.0);
  EXPECT_LT(storage.back(), peak / 2.0);

  // Storage change = snowfall + rain - outflow (degree-day: no evaporation),
  // per step and over the season; the statistics hold 3 or 4 decimals.
  const std::vector<double> snow = BasinColumn(basin.file("p_snow.stat"));
  const std::vector<double> rain = BasinColumn(basin.file("p_rain.stat"));
  const std::vector<double> outflow = BasinColumn(basin.file("snow_outflow.stat"));
  ASSERT_EQ(outflow.size(), storage.size());
  const double input = Sum(snow) + Sum(rain);
  EXPECT_GT(Sum(rain), 1.0);
  EXPECT_NEAR(storage.back(), input - Sum(outflow), 360 * 1e-3);
}

TEST_F(SnowRun, ContinuedFromTheStateGridsEndsLikeOneRun) {
  // 16 January 0 h is the first step of the second part.
  // The state grids are written and read as binary doubles.
  const auto configure = [](ExampleBasin& b) {
    b.Replace("WriteAsciiGrids = 1", "WriteAsciiGrids = 0");
    b.Replace("WriteDoubleGrids = 0", "WriteDoubleGrids = 1");
  };
  Winter whole;
  configure(whole);
  ASSERT_EQ(RunZentrova({whole.Write()}, cwd.path()).status, 0);

  Winter first;
  configure(first);
  first.SetSection("[model_time]", "0\n1\n12\n2000\n18\n15\n1\n2001\n");
  ASSERT_EQ(RunZentrova({first.Write()}, cwd.path()).status, 0);

  Winter second;
  configure(second);
  second.SetSection("[model_time]", "0\n16\n1\n2001\n18\n28\n2\n2001\n");
  for (const char* grid : {"snowdays.asc", "snowage.asc", "snow_solid.asc", "snow_liquid.asc", "snow_total.asc"}) {
    second.Replace(std::string(grid) + " ", first.file(grid) + " ");
  }
  second.Replace("0                        readgrid", "1                        readgrid");
  const ProgramRun run = RunZentrova({second.Write()}, cwd.path());
  ASSERT_EQ(run.status, 0) << run.console;

  for (const char* grid : {"snow_solid.asc", "snow_liquid.asc", "snow_total.asc", "snowage.asc"}) {
    SCOPED_TRACE(grid);
    // The second run rewrote the first run's state files with its end state.
    const std::string continued = test::ReadFile(first.file(grid));
    const std::string once = test::ReadFile(whole.file(grid));
    ASSERT_FALSE(once.empty());
    EXPECT_TRUE(continued == once) << "the end states differ";
  }
  const std::vector<double> tail = BasinColumn(second.file("snow_storage.stat"));
  const std::vector<double> all = BasinColumn(whole.file("snow_storage.stat"));
  ASSERT_EQ(tail.size(), 4u * 44u);
  EXPECT_EQ(tail.back(), all.back());
}

TEST_F(SnowRun, GlacierGridWithoutIceFirnSectionEndsTheRunNamingIt) {
  Winter basin;
  basin.Replace("zones.asc     zonegrid_soilmodel   fillcode = 0",
                "zones.asc     zonegrid_soilmodel   fillcode = 0\nzones.asc     ice_firn   fillcode = 0");
  basin.Replace("5           number of standard grids", "6           number of standard grids");
  const ProgramRun run = RunZentrova({basin.Write()}, cwd.path());
  EXPECT_EQ(run.status, 17);
  EXPECT_TRUE(Contains(run.console, "error in control file, [ice_firn]")) << run.console;
}

}  // namespace
}  // namespace zentrova
