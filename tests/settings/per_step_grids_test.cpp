// The settings object's per-step work: periodic reloads of dated standard
// grids, the restore of a non-persistent reload, recoding after a reloaded
// "landuse" grid, the interval output and the zone statistics of the
// standard grids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/exit_codes.h"
#include "settings_world.h"
#include "vegetation_world.h"

namespace zentrova {
namespace {

using test::Basin;
using test::ControlText;
using test::GridText;
using test::MinimalControl;
using test::SettingsRun;

// An active cell of the basin (zone 3).
constexpr int kRow = 6;
constexpr int kColumn = 8;

// A grid of the basin's geometry with one value on every cell.
GridText Uniform(double value) {
  GridText grid = test::BasinDem();
  for (auto& row : grid.rows) {
    for (double& v : row) v = value;
  }
  return grid;
}

std::string Stamp(const ModelDate& d) {
  char text[32];
  std::snprintf(text, sizeof text, "_%04ld%02ld%02ld%02ld", d.year, d.month, d.day, d.hour);
  return text;
}

// The dates of a run of hourly or daily steps from a start date.
std::vector<ModelDate> Steps(ModelDate start, int count, bool daily) {
  std::vector<ModelDate> dates;
  ModelDate d = start;
  for (int s = 0; s < count; ++s) {
    dates.push_back(d);
    if (daily || ++d.hour == 24) {
      d.hour = daily ? d.hour : 0;
      if (++d.day > DaysInMonth(d.year, d.month)) {
        d.day = 1;
        if (++d.month > 12) {
          d.month = 1;
          ++d.year;
        }
      }
    }
  }
  return dates;
}

struct PeriodicCase {
  const char* name;
  const char* periodicity;  // the options after "periodicity ="
  bool daily;
  ModelDate start;
  int steps;
  std::vector<int> reloads;  // steps at which the dated grid is read
  int restoreAfter;          // steps a non-persistent reload lasts (0: persistent)
};

void PrintTo(const PeriodicCase& c, std::ostream* os) { *os << c.name; }

class PeriodicReload : public testing::TestWithParam<PeriodicCase> {};

// Every dated file holds its step number + 1, the start-up grid holds 0;
// the grid value after each step shows which steps reloaded.
TEST_P(PeriodicReload, ReloadsAtTheStepsOfItsPeriod) {
  const PeriodicCase& c = GetParam();
  Basin basin;
  test::WriteFile(basin.dir.file("factor.asc"), Uniform(0.0).str());
  const std::vector<ModelDate> dates = Steps(c.start, c.steps, c.daily);
  for (std::size_t s = 0; s < dates.size(); ++s) {
    test::WriteFile(basin.dir.file("factor" + Stamp(dates[s])), Uniform(static_cast<double>(s) + 1.0).str());
  }
  ControlText control = MinimalControl(basin.zones(), basin.dem());
  control.Set("[output_interval]", "1\n0\n0\n0\nInitialStateDirectory = " + basin.dir.path() + "/\n\n")
      .Set("[standard_grids]", "1\nfactor.asc factor fillcode = 0 periodicity = " + std::string(c.periodicity) + "\n");
  SettingsRun run;
  ASSERT_EQ(run.Run(basin.Write(control)), 0) << run.console();

  double expected = 0.0;
  int sinceReload = -1;
  long changes = 0;  // reloads and restores so far, which the entry counts
  for (std::size_t s = 0; s < dates.size(); ++s) {
    run.settings().UpdatePeriodicGrids(dates[s], c.daily ? 1440.0 : 60.0);
    const bool reload = std::find(c.reloads.begin(), c.reloads.end(), static_cast<int>(s)) != c.reloads.end();
    if (reload) {
      expected = static_cast<double>(s) + 1.0;
      sinceReload = 0;
      ++changes;
    } else if (sinceReload >= 0 && ++sinceReload == c.restoreAfter) {
      expected = 0.0;
      sinceReload = -1;
      ++changes;
    }
    EXPECT_EQ(run.grid("factor")[kRow][kColumn], expected) << c.name << ", step " << s;
    EXPECT_EQ(run.entry("factor").valueChanges, changes) << c.name << ", step " << s;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Units, PeriodicReload,
    testing::Values(
        // Hours within a day: every day at its first step.
        PeriodicCase{"HourlyH", "1 H 1", false, {0, 1, 1, 2000}, 50, {0, 24, 48}, 0},
        PeriodicCase{"HourlyD", "1 D 1", false, {0, 1, 1, 2000}, 50, {0, 24, 48}, 0},
        // Every second day, first on the second day of the run.
        PeriodicCase{"EverySecondDay", "2 D 1", false, {0, 1, 1, 2000}, 97, {24, 72}, 0},
        // The third step of every day: "H" and "D" alike.
        PeriodicCase{"ThirdHourH", "1 H 3", false, {0, 1, 1, 2000}, 30, {2, 26}, 0},
        PeriodicCase{"ThirdHourD", "1 D 3", false, {0, 1, 1, 2000}, 30, {2, 26}, 0},
        // Daily steps keep one hour: a "D" period still begins every day.
        PeriodicCase{"DailyStepsD", "1 D 1", true, {24, 1, 1, 2000}, 5, {0, 1, 2, 3, 4}, 0},
        // Days within a month: the first step and the first day of a month.
        PeriodicCase{"Monthly", "1 M 1", true, {24, 30, 1, 2000}, 33, {0, 2, 31}, 0},
        // Months within a year: reloaded in the first step and in January.
        PeriodicCase{"Yearly", "1 Y 1", true, {24, 30, 12, 1999}, 4, {0, 2}, 0},
        // A non-persistent reload lasts five steps.
        PeriodicCase{"NonPersistent", "1 D 1 persistent = 0 5", false, {0, 1, 1, 2000}, 30, {0, 24}, 5}),
    [](const testing::TestParamInfo<PeriodicCase>& p) { return p.param.name; });

// The land-use grid holds table positions: a dated reload brings codes that
// are recoded again, a restore gives back the positions of start-up, and an
// unknown code ends the run.
TEST(DatedLanduse, ReloadIsRecodedAndCheckedAgain) {
  Basin basin;
  test::WriteFile(basin.dir.file("lu.asc"), Uniform(20.0).str());
  test::WriteFile(basin.dir.file("landuse_2000010100"), Uniform(10.0).str());
  test::WriteFile(basin.dir.file("landuse_2000010200"), Uniform(30.0).str());
  const std::string row = " 0.2 81 82 83 84 85 86 87 88 89 90 91 79 110 140 270 330 1 2 3 4 0.1 0.2 0.3 0.4 "
                          "0.5 0.6 0.7 0.8 0.1 0.2 0.3 0.4\n";
  ControlText control = MinimalControl(basin.zones(), basin.dem());
  control.Set("[output_interval]", "1\n0\n0\n0\nInitialStateDirectory = " + basin.dir.path() + "/\n\n")
      .Set("[standard_grids]", "1\nlu.asc landuse fillcode = 0 periodicity = 1 D 1 persistent = 0 1\n")
      .Set("[landuse_table]", "2\n10 grass" + row + "20 forest" + row);
  SettingsRun run;
  ASSERT_EQ(run.Run(basin.Write(control)), 0) << run.console();
  EXPECT_EQ(run.grid("landuse1")[kRow][kColumn], 2.0);  // code 20 is row 2

  run.settings().UpdatePeriodicGrids({0, 1, 1, 2000}, 60.0);
  EXPECT_EQ(run.grid("landuse1")[kRow][kColumn], 1.0);  // code 10 is row 1
  run.settings().UpdatePeriodicGrids({1, 1, 1, 2000}, 60.0);
  EXPECT_EQ(run.grid("landuse1")[kRow][kColumn], 2.0);  // restored: row 2 again, not code 20

  const int code = test::ThrownCode([&] { run.settings().UpdatePeriodicGrids({0, 2, 1, 2000}, 60.0); });
  EXPECT_EQ(code, exit_code::kLanduseCode);
  EXPECT_NE(run.console().find("30"), std::string::npos);
}

// With a multilayer land use the layer grids follow a reloaded "landuse",
// and its restore.
TEST(DatedLanduse, LayerGridsOfAMultilayerLanduseFollowTheReloadAndTheRestore) {
  test::VegetationBasin v;
  GridText landuse = test::BasinZones();
  for (auto& row : landuse.rows) {
    for (double& value : row) {
      if (value != landuse.nodata) value = 200.0;  // forest alone everywhere
    }
  }
  test::WriteFile(v.basin.dir.file("landuse_2000040124"), landuse.str());
  ControlText control = v.Control();
  control.Set("[output_interval]", "1\n0\n0\n1440\nInitialStateDirectory = " + v.basin.dir.path() +
                                       "/\nDefaultOutputDirectory = " + v.basin.dir.path() + "/\n\n")
      .Set("[standard_grids]", "2\n" + v.basin.dir.file("land.asc") +
                                   " landuse fillcode = 0 periodicity = 1 M 1 persistent = 0 1\n" +
                                   "alb.asc albedo fillcode = 0 readcode = 0 defaultValue = 0.5\n");
  ASSERT_EQ(v.StartUp(control), 0) << v.run.console();
  EXPECT_EQ(v.at("landuse"), 1.0);   // multilayer row of code 100
  EXPECT_EQ(v.at("landuse1"), 1.0);  // forest over grass: forest is land-use row 1,
  EXPECT_EQ(v.at("landuse2"), 2.0);  // grass row 2
  v.settings().UpdatePeriodicGrids({24, 1, 4, 2000}, 1440.0);
  EXPECT_EQ(v.at("landuse"), 2.0);  // multilayer row of code 200
  EXPECT_EQ(v.at("landuse1"), 1.0);
  EXPECT_EQ(v.at("landuse2"), -9999.0);  // forest alone has no second layer
  v.settings().UpdatePeriodicGrids({24, 2, 4, 2000}, 1440.0);
  EXPECT_EQ(v.at("landuse"), 1.0);  // restored: row 1 again, not code 100
  EXPECT_EQ(v.at("landuse1"), 1.0);
  EXPECT_EQ(v.at("landuse2"), 2.0);
}

// A reloaded soil-type grid is recoded, and the soil parameter grids the
// settings derived from it follow, as they do when it is restored; a given
// one stays as it is.
TEST(DatedSoilTypes, DerivedSoilGridsFollowTheReloadAndTheRestore) {
  Basin basin;
  test::WriteFile(basin.dir.file("soil.asc"), Uniform(5.0).str());
  test::WriteFile(basin.dir.file("soil_types_2000010100"), Uniform(8.0).str());
  ControlText control = MinimalControl(basin.zones(), basin.dem());
  control.Set("[output_interval]", "1\n0\n0\n0\nInitialStateDirectory = " + basin.dir.path() +
                                       "/\nDefaultOutputDirectory = " + basin.dir.path() + "/\n\n")
      .Set("[soil_table]", "2\n5 loam 20 40 0.00001 300\n8 sand 10 30 0.0004 100\n")
      .Set("[standard_grids]",
           "3\nsoil.asc soil_types fillcode = 0 periodicity = 1 D 1 persistent = 0 1\n"
           "r.asc root_depth1 fillcode = 0 readcode = 0 defaultValue = 0.5\n"
           "p.asc fillable_porosity fillcode = 0 readcode = 0 defaultValue = 0.25\n");
  SettingsRun run;
  ASSERT_EQ(run.Run(basin.Write(control)), 0) << run.console();
  EXPECT_EQ(run.grid("soil_types")[kRow][kColumn], 1.0);  // code 5 is row 1
  EXPECT_DOUBLE_EQ(run.grid("hydraulic_conductivity")[kRow][kColumn], 0.00001);
  EXPECT_DOUBLE_EQ(run.grid("available_soil_moisture")[kRow][kColumn], 0.5 * 20 * 10);

  run.settings().UpdatePeriodicGrids({0, 1, 1, 2000}, 60.0);
  EXPECT_EQ(run.grid("soil_types")[kRow][kColumn], 2.0);  // code 8 is row 2
  EXPECT_DOUBLE_EQ(run.grid("hydraulic_conductivity")[kRow][kColumn], 0.0004);
  EXPECT_DOUBLE_EQ(run.grid("available_soil_moisture")[kRow][kColumn], 0.5 * 10 * 10);
  EXPECT_DOUBLE_EQ(run.grid("fillable_porosity")[kRow][kColumn], 0.25);

  run.settings().UpdatePeriodicGrids({1, 1, 1, 2000}, 60.0);
  EXPECT_EQ(run.grid("soil_types")[kRow][kColumn], 1.0);  // restored: row 1 again, not code 5
  EXPECT_DOUBLE_EQ(run.grid("hydraulic_conductivity")[kRow][kColumn], 0.00001);
  EXPECT_DOUBLE_EQ(run.grid("available_soil_moisture")[kRow][kColumn], 0.5 * 20 * 10);
  EXPECT_DOUBLE_EQ(run.grid("fillable_porosity")[kRow][kColumn], 0.25);
}

// Zone statistics leave out the cells of a grid at or below nodata.
TEST(StandardGridStatistics, ZoneMeansLeaveOutNodataCells) {
  Basin basin;
  GridText values = Uniform(2.0);
  const GridText zones = test::BasinZones();
  int zone3Cells = 0;
  for (int r = 1; r <= values.nrows; ++r) {
    for (int c = 1; c <= values.ncols; ++c) {
      if (zones.at(r, c) == 3.0 && ++zone3Cells <= 2) {
        values.rows[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)] = -9999.0;
      } else if (zones.at(r, c) == 3.0 && zone3Cells == 3) {
        values.rows[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)] = 24.0;
      }
    }
  }
  test::WriteFile(basin.dir.file("v.asc"), values.str());
  ControlText control = MinimalControl(basin.zones(), basin.dem());
  control.Set("[output_interval]", "1\n0\n0\n0\nDefaultOutputDirectory = " + basin.dir.path() + "/\n\n")
      .Set("[standard_grids]", "1\n" + basin.dir.file("v.asc") + " v fillcode = 0 statfile = v.stat statcode = 2001\n");
  SettingsRun run;
  ASSERT_EQ(run.Run(basin.Write(control)), 0) << run.console();
  run.settings().CreateGridStatistics();
  run.settings().BeginGridStatisticsStep();
  run.settings().AddGridStatistics();
  run.settings().WriteGridStatistics({0, 1, 1, 2000});
  run.settings().FlushGridStatistics();
  const std::string text = test::ReadFile(basin.dir.file("v.stat"));
  // Zone 3 (22 cells): two nodata cells left out, one cell 24 and 19 cells
  // of 2: (24 + 38) / 20 = 3.1. Zone 7: 2. Basin: (62 + 32) / 36.
  EXPECT_NE(text.find("YY\tMM\tDD\tHH\t\"3\"\t\"7\"\ttot_average\n"), std::string::npos) << text;
  EXPECT_NE(text.find("2000\t 1\t 1\t 0\t3.10000\t2.00000\t2.61111\n"), std::string::npos) << text;
}

// The interval output of every standard grid is updated once per step: the
// variable grids by WriteVariableGrids, all others by WriteStandardGrids.
TEST(StandardGridOutput, StandardAndVariableGridsAreWrittenOnce) {
  Basin basin;
  test::WriteFile(basin.dir.file("s.asc"), Uniform(1.0).str());
  test::WriteFile(basin.dir.file("v.asc"), Uniform(2.0).str());
  ControlText control = MinimalControl(basin.zones(), basin.dem());
  control.Set("[output_interval]", "1\n0\n0\n0\nWriteAsciiGrids = 1\nDefaultOutputDirectory = " +
                                       basin.dir.path() + "/\n\n")
      .Set("[standard_grids]", "1\n" + basin.dir.file("s.asc") + " s fillcode = 0 writecode = 2 outname = s.grd\n")
      .Set("[variable_grids]", "1\n" + basin.dir.file("v.asc") + " v 0 0\n2   write code\n1   read code\n");
  SettingsRun run;
  ASSERT_EQ(run.Run(basin.Write(control)), 0) << run.console();
  run.settings().WriteStandardGrids({5, 1, 1, 2000});
  EXPECT_TRUE(test::FileExists(basin.dir.file("s_20000101.005")));
  EXPECT_FALSE(test::FileExists(basin.dir.file("v_20000101.005")));
  run.settings().WriteVariableGrids({6, 1, 1, 2000});
  EXPECT_TRUE(test::FileExists(basin.dir.file("v_20000101.006")));
  EXPECT_FALSE(test::FileExists(basin.dir.file("s_20000101.006")));
}

}  // namespace
}  // namespace zentrova
