// Start-up step 20: the regions of "regression_regions", their table and
// the region weight grids, with hand-worked weights.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "settings_world.h"

namespace zentrova {
namespace {

using test::Basin;
using test::ControlText;
using test::GridText;
using test::MinimalControl;
using test::SettingsRun;

constexpr double kNodata = -9999.0;

// A grid of 100 m cells with its lower-left corner at (0, 0).
GridText Grid(const std::vector<std::vector<double>>& rows) {
  GridText g;
  g.nrows = static_cast<int>(rows.size());
  g.ncols = static_cast<int>(rows[0].size());
  g.cellsize = 100.0;
  g.rows = rows;
  return g;
}

// One row of 30 cells, the regions given by the code of each run of cells.
std::vector<double> RegionRow(const std::vector<std::pair<int, double>>& runs) {
  std::vector<double> row;
  for (const auto& [length, code] : runs) row.insert(row.end(), static_cast<std::size_t>(length), code);
  return row;
}

class Regions : public testing::Test {
 protected:
  // Zone grid and elevation model of the region grid's shape: nodata where
  // the regions are nodata, zone 1 elsewhere.
  int Run(const GridText& regions, double transitionDistance) {
    GridText zones = regions;
    for (auto& row : zones.rows) {
      for (double& v : row) v = v == kNodata ? kNodata : 1.0;
    }
    test::WriteFile(basin.zones(), zones.str());
    test::WriteFile(basin.dem(), zones.str());
    test::WriteFile(basin.dir.file("regions.asc"), regions.str());
    ControlText control = MinimalControl(basin.zones(), basin.dem());
    control.Set("[output_interval]", "1\n0\n0\n60\nDefaultOutputDirectory = " + basin.dir.path() + "/\n\n")
        .Set("[standard_grids]", "1\n" + basin.dir.file("regions.asc") + " regression_regions 0\n")
        .Set("[region_transition_distance]", std::to_string(transitionDistance) + "\n");
    return run.Run(basin.Write(control));
  }
  double At(const std::string& grid, int r, int c) const { return run.grid(grid)[r][c]; }
  bool Logged(const std::string& text) { return run.console().find(text) != std::string::npos; }

  Basin basin;
  SettingsRun run;
};

// h = 1000 m / 100 m = 10 cells: the own region weighs 0.5 + d / 20.
TEST_F(Regions, TwoRegionsFadeOverTheTransitionDistance) {
  ASSERT_EQ(Run(Grid({RegionRow({{15, 4}, {15, 9}})}), 1000.0), 0) << run.console();
  const DefaultParameters& p = run.handOver;
  EXPECT_EQ(p.regionCount, 2);
  EXPECT_EQ(p.highestRegionCode, 9);
  EXPECT_EQ(*p.regionMap, (std::vector<int>{0, 0, 0, 0, 1, 0, 0, 0, 0, 2}));
  EXPECT_EQ((*p.regionInfo)[1].cellCount, 15.0);
  EXPECT_EQ((*p.regionInfo)[1].meanColumn, 8.0);
  EXPECT_EQ((*p.regionInfo)[2].centreColumn, 23);
  EXPECT_EQ((*p.regionInfo)[2].centreRow, 1);

  struct Expected {
    int column;
    double w1, w2, r2;
  };
  for (const Expected& e : {Expected{12, 0.7, 0.3, 9},  // the other region 4 cells away
                            Expected{15, 0.55, 0.45, 9}, Expected{16, 0.55, 0.45, 4},
                            Expected{6, 1.0, 0.0, 9},  // exactly 10 cells: found, but weighs nothing
                            Expected{5, 1.0, 0.0, 0},  // 11 cells: out of reach
                            Expected{30, 1.0, 0.0, 0}}) {
    EXPECT_NEAR(At("regression_weights1", 1, e.column), e.w1, 1e-12) << e.column;
    EXPECT_NEAR(At("regression_weights2", 1, e.column), e.w2, 1e-12) << e.column;
    EXPECT_EQ(At("regression_regions2", 1, e.column), e.r2) << e.column;
  }
  EXPECT_EQ(run.settings().FindGridIndex("regression_regions3"), 0);
  // The region grid is given, so its entry's file name is its identifier
  // and has no dot.
  for (const char* file : {"regression_regions.$rw1", "regression_regions.$r2", "regression_regions.$w2"}) {
    EXPECT_TRUE(test::FileExists(basin.dir.file(file))) << file;
  }
  EXPECT_EQ(run.entry("regression_weights2").d1, 0);  // written once
}

TEST_F(Regions, DiagonalDistancesAreTruncated) {
  ASSERT_EQ(Run(Grid({{2, 1, 1}, {1, 1, 1}, {1, 1, 1}}), 1000.0), 0) << run.console();
  EXPECT_NEAR(At("regression_weights1", 2, 2), 0.55, 1e-12);  // sqrt(2) counts as 1 cell
  EXPECT_NEAR(At("regression_weights1", 3, 3), 0.6, 1e-12);   // sqrt(8) counts as 2 cells
  EXPECT_NEAR(At("regression_weights1", 1, 1), 0.55, 1e-12);
  EXPECT_EQ(At("regression_regions2", 1, 1), 1.0);
}

// The cell in column 15 (region 2) has region 1 five cells to the west and
// region 3 six cells to the east: a = 10 - 5, b = 5 + 10, c = 6 + 10,
// t = 5 / 10 * pi/2, s = (0.9 - 0.5 cos t) / 20 = 0.0273223302;
// the weights are (1/a - s, 1/b - s, 1/c - s) normalised.
TEST_F(Regions, ThreeRegionsByTaperedInverseDistances) {
  ASSERT_EQ(Run(Grid({RegionRow({{10, 1}, {10, 2}, {10, 3}})}), 1000.0), 0) << run.console();
  EXPECT_EQ(run.handOver.regionCount, 3);
  EXPECT_EQ(At("regression_regions2", 1, 15), 1.0);
  EXPECT_EQ(At("regression_regions3", 1, 15), 3.0);
  EXPECT_NEAR(At("regression_weights1", 1, 15), 0.6985351785, 1e-9);
  EXPECT_NEAR(At("regression_weights2", 1, 15), 0.1591601457, 1e-9);
  EXPECT_NEAR(At("regression_weights3", 1, 15), 0.1423046759, 1e-9);
  // Column 1 sees only region 2, ten cells away.
  EXPECT_EQ(At("regression_regions2", 1, 1), 2.0);
  EXPECT_EQ(At("regression_regions3", 1, 1), 0.0);
  EXPECT_EQ(At("regression_weights1", 1, 1), 1.0);
  EXPECT_EQ(At("regression_weights3", 1, 1), 0.0);
  // Column 10 has region 2 next to it, region 3 out of reach.
  EXPECT_NEAR(At("regression_weights1", 1, 10), 0.55, 1e-12);
  EXPECT_NEAR(At("regression_weights2", 1, 10), 0.45, 1e-12);
  EXPECT_EQ(run.handOver.standardGridCount, 1 + 5 + 5);  // the region grid, cell sizes and coordinates, 5 region grids
  for (const char* file : {"regression_regions.$r3", "regression_regions.$w3"}) {
    EXPECT_TRUE(test::FileExists(basin.dir.file(file))) << file;
  }
}

TEST_F(Regions, TransitionDistanceNotAboveZeroBecomesOneHundredthOfAUnit) {
  ASSERT_EQ(Run(Grid({RegionRow({{15, 4}, {15, 9}})}), -5.0), 0) << run.console();
  EXPECT_EQ(run.settings().transitionDistance, 0.01);
  EXPECT_EQ(At("regression_weights1", 1, 15), 1.0);  // the border cell, h far below one cell
  EXPECT_EQ(At("regression_regions2", 1, 15), 0.0);
  EXPECT_EQ(At("regression_weights2", 1, 15), 0.0);
}

TEST_F(Regions, CellsOutsideTheDomainInsideASpan) {
  ASSERT_EQ(Run(Grid({{1, kNodata, 2}, {1, 1, 2}}), 1000.0), 0) << run.console();
  for (const char* grid : {"regression_regions", "regression_weights1", "regression_regions2", "regression_weights2"}) {
    EXPECT_EQ(At(grid, 1, 2), kNodata) << grid;
  }
  EXPECT_NEAR(At("regression_weights1", 1, 1), 0.5 + 2.0 / 20.0, 1e-12);  // region 2 two cells east
}

// Every grid the settings object registered, the last region weight grid
// too, is released with it.
TEST_F(Regions, ReleaseFreesTheRegionGrids) {
  ASSERT_EQ(Run(Grid({RegionRow({{10, 1}, {10, 2}, {10, 3}})}), 1000.0), 0) << run.console();
  const int last = run.settings().FindGridIndex("MPIHalo");
  ASSERT_GT(last, run.settings().FindGridIndex("regression_weights3"));
  run.Release();
  for (int i = 1; i <= last; ++i) EXPECT_TRUE(run.pool()[i].IsFree()) << i;
}

struct BadRegions {
  const char* name;
  std::vector<double> row;
  int code;
  const char* message;
};

class BadRegionGrid : public Regions, public testing::WithParamInterface<BadRegions> {};

TEST_P(BadRegionGrid, EndsTheRun) {
  GridText regions = Grid({GetParam().row});
  GridText zones = regions;
  for (double& v : zones.rows[0]) v = 1.0;
  test::WriteFile(basin.zones(), zones.str());
  test::WriteFile(basin.dem(), zones.str());
  test::WriteFile(basin.dir.file("regions.asc"), regions.str());
  ControlText control = MinimalControl(basin.zones(), basin.dem());
  control.Set("[standard_grids]", "1\n" + basin.dir.file("regions.asc") + " regression_regions 0\n");
  EXPECT_EQ(run.Run(basin.Write(control)), GetParam().code);
  EXPECT_TRUE(Logged(GetParam().message)) << run.console();
}

std::vector<double> ThirtyOneRegions() {
  std::vector<double> row;
  for (int code = 1; code <= 31; ++code) row.push_back(code);
  return row;
}

INSTANTIATE_TEST_SUITE_P(
    Grids, BadRegionGrid,
    testing::Values(
        BadRegions{"RegionCodeZero",
                   {1, 0, 2},
                   3,
                   "invalid region code in regression_regions!\n (codes has to be between 1 and 32767)!\n"},
        BadRegions{"NodataRegionInTheDomain", {1, kNodata, 2}, 3, "invalid region code in regression_regions!"},
        BadRegions{"RegionCodeTooHigh", {1, 32768}, 3, "invalid region code in regression_regions!"},
        BadRegions{"ThirtyOneRegions", ThirtyOneRegions(), 4, "too much zones in regression_regions, (max. 30)!\n"}),
    [](const testing::TestParamInfo<BadRegions>& c) { return c.param.name; });

// The created region grid takes its name from the zone grid: a dot in a
// directory name is no extension.
TEST(RegionFileNames, DotInTheDirectoryOfAZoneGridWithoutExtension) {
  Basin basin;
  const std::string directory = basin.dir.file("v1.2");
  std::filesystem::create_directory(directory);
  test::WriteFile(directory + "/zones", test::BasinZones().str());
  SettingsRun run;
  ASSERT_EQ(run.Run(basin.Write(MinimalControl(directory + "/zones", basin.dem()))), 0) << run.console();
  EXPECT_EQ(run.entry("regression_regions").fileName, directory + "/zones.$r1");
  EXPECT_EQ(run.entry("regression_weights1").fileName, directory + "/zones.$w1");
  for (const char* suffix : {".$rca", ".$csx", ".$csy", ".$cx", ".$cy", ".$w1"}) {
    EXPECT_TRUE(test::FileExists(directory + "/zones" + suffix)) << suffix;
  }
}

}  // namespace
}  // namespace zentrova
