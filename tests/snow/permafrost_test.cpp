// The permafrost thaw depth: the cell update by hand-computed cases, and
// the model on a small world (its set-up, nodata cells, the statistics).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/exit_codes.h"
#include "snow/permafrost.h"
#include "snow_world.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using test::SnowSection;
using test::SnowWorld;

constexpr double kNodata = -9999.0;

struct ThawCase {
  const char* what;
  double stepsPerDay, swe, alpha, rootDepth;
  snow::PermafrostCell before;
  double freeDays, coverDays, thawDepth, root;  // expected after the step
};

// Max_SWE_SnowFree 5 mm, Min_Snow_Age_Refreeze 3 days.
const std::vector<ThawCase> kThawCases{
    {"daily steps, fourth snow-free day: 0.1 x sqrt(4)", 1.0, 0.0, 0.1, 0.5, {3.0, 0.0, 0.17}, 4.0, 0.0, 0.2, 0.2},
    {"SWE exactly at the threshold counts as snow free", 1.0, 5.0, 0.1, 0.5, {3.0, 2.0, 0.17}, 4.0, 0.0, 0.2, 0.2},
    {"six-hour steps: a quarter day", 4.0, 0.0, 0.2, 0.5, {0.0, 1.0, 0.0}, 0.25, 0.0, 0.1, 0.1},
    {"a root depth above the thaw depth stays", 1.0, 0.0, 0.5, 0.3, {3.0, 0.0, 0.0}, 4.0, 0.0, 1.0, 0.3},
    {"short snow cover keeps the thaw depth", 1.0, 5.5, 0.1, 0.5, {4.0, 1.0, 0.2}, 4.0, 2.0, 0.2, 0.2},
    {"snow cover of the refreeze age refreezes", 1.0, 50.0, 0.1, 0.5, {4.0, 2.0, 0.2}, 0.0, 3.0, 0.0, 0.0},
    {"a negative coefficient thaws nothing", 1.0, 0.0, -0.1, 0.5, {3.0, 0.0, 0.0}, 4.0, 0.0, 0.0, 0.0},
    {"a negative stored depth under snow gives no root depth below 0", 1.0, 50.0, 0.1, 0.5, {0.0, 0.0, -0.2},
     0.0, 1.0, -0.2, 0.0},
};

TEST(PermafrostCell, ThawRefreezeAndRootDepth) {
  for (const ThawCase& c : kThawCases) {
    SCOPED_TRACE(c.what);
    const snow::PermafrostSettings settings{3.0, 5.0, c.stepsPerDay};
    snow::PermafrostCell cell = c.before;
    const double root = snow::UpdatePermafrostCell(settings, c.swe, c.alpha, c.rootDepth, cell);
    EXPECT_NEAR(cell.snowFreeDays, c.freeDays, 1e-12);
    EXPECT_NEAR(cell.snowCoverDays, c.coverDays, 1e-12);
    EXPECT_NEAR(cell.thawDepth, c.thawDepth, 1e-12);
    EXPECT_NEAR(root, c.root, 1e-12);
  }
}

// Method 1, refreeze after 0.1 days of snow, snow free up to 5 mm, the
// statistics every step.
std::string PermafrostSection(int method = 1) {
  return "[permafrost]\n" + std::to_string(method) + " method\n0.1\n5\nthaw.txt 2001\n1e-7 reduced k_sat\n";
}

// One row of three cells, hourly steps: cell 1 has permafrost, cell 2 no
// thaw coefficient (nodata), cell 3 no thaw depth (nodata).
class PermafrostModel : public ::testing::Test {
 protected:
  PermafrostModel() : w(1, 3) {
    Matrix2D& alpha = w.Add("ThawCoeffPermaFrost", 0.1);
    alpha[1][2] = kNodata;
    Matrix2D& depth = w.Add("PermafrostThawDepth", 0.0);
    depth[1][2] = 0.25;
    depth[1][3] = kNodata;
    w.Add("root_depth1", 0.5);
  }
  void Steps(int count, double precipitation) {
    for (int k = 0; k < count; ++k) {
      w.grids["precipitation"] = w.Grid(precipitation);
      built.model->RunTimeStep(ModelDate{static_cast<long>(hour % 24), 10 + hour / 24, 1, 2001});
      ++hour;
    }
  }
  // The soil model's root zone: 90 mm filled to 0.6 over 10 mm filled to 0.9.
  void AddRootZone() {
    w.Add("available_soil_moisture", 90.0);
    w.Add("soil_storage", 0.6);
    w.Add("inaktive_field_capacity", 10.0);
    w.Add("inaktive_soil_moisture", 0.9);
    w.Add("saturated_soil_partition", 1.0);
  }
  double Depth(int col) { return w.grids["PermafrostThawDepth"][1][col]; }
  double Root(int col) { return w.grids["root_depth1"][1][col]; }
  SnowWorld w;
  test::Built<schneemodellklasse> built;
  int hour = 0;
};

TEST_F(PermafrostModel, ThawsOneDayThenRefreezesUnderSnowAndSkipsNodataCells) {
  built = w.Build(SnowSection{}, PermafrostSection());
  ASSERT_EQ(built.thrown, 0);
  Steps(24, 0.0);  // one snow-free day: 0.1 x sqrt(1)
  EXPECT_NEAR(Depth(1), 0.1, 1e-12);
  // Without the daily renewal the cap of the first hour stays: 0.1 x sqrt(1/24).
  EXPECT_NEAR(Root(1), 0.1 * std::sqrt(1.0 / 24.0), 1e-12);
  EXPECT_NEAR(w.Pool("SnowFreeDaysGrid")[1][1], 1.0, 1e-12);
  EXPECT_EQ(Depth(2), 0.25);
  EXPECT_EQ(Root(2), 0.5);
  EXPECT_EQ(Depth(3), kNodata);
  EXPECT_EQ(Root(3), 0.5);
  EXPECT_EQ(w.Pool("SnowFreeDaysGrid")[1][3], 0.0);

  w.grids["root_depth1"] = w.Grid(0.5);  // the daily renewal of the table value
  Steps(2, 10.0);                        // 2 h of snow at -5 degrees C: under 0.1 days
  EXPECT_NEAR(w.Pool("SnowCoverDaysGrid")[1][1], 2.0 / 24.0, 1e-12);
  EXPECT_NEAR(Depth(1), 0.1, 1e-12);
  EXPECT_NEAR(Root(1), 0.1, 1e-12);
  Steps(1, 0.0);  // 3 h >= 0.1 days: refrozen
  EXPECT_EQ(Depth(1), 0.0);
  EXPECT_EQ(Root(1), 0.0);
  EXPECT_EQ(w.Pool("SnowFreeDaysGrid")[1][1], 0.0);

  built.model->FlushStatistics();
  built.model->ReleaseModule();
  std::ifstream in(w.world.dir.file("thaw.txt"));
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("thaw_depth_in_m_"), std::string::npos);
  // Cells 1 and 2 (cell 3 has no thaw depth): (0.1 + 0.25) / 2 after the first day.
  EXPECT_NE(text.find("0.1750"), std::string::npos) << text;
  EXPECT_EQ(text.find("-9999"), std::string::npos) << text;
}

TEST_F(PermafrostModel, UsesADayCountGridOfThePool) {
  w.Add("SnowFreeDaysGrid", 2.0);
  built = w.Build(SnowSection{}, PermafrostSection());
  ASSERT_EQ(built.thrown, 0);
  Steps(1, 0.0);
  EXPECT_NEAR(w.grids["SnowFreeDaysGrid"][1][1], 2.0 + 1.0 / 24.0, 1e-12);
  EXPECT_NEAR(Depth(1), 0.1 * std::sqrt(2.0 + 1.0 / 24.0), 1e-12);
}

// With the soil model's grids in the pool the capacity the cap takes from
// the root zone goes into the store below it with its water: 90 mm at 0.5 m
// keep 90 x 0.1 sqrt(1/24) / 0.5 mm after the first snow-free hour.
TEST_F(PermafrostModel, CapMovesTheRootZoneCapacityBelowIt) {
  AddRootZone();
  built = w.Build(SnowSection{}, PermafrostSection());
  ASSERT_EQ(built.thrown, 0);
  Steps(1, 0.0);
  const double kept = 90.0 * 0.1 * std::sqrt(1.0 / 24.0) / 0.5;
  const double moved = 90.0 - kept;
  EXPECT_NEAR(w.Pool("available_soil_moisture")[1][1], kept, 1e-12);
  EXPECT_NEAR(w.Pool("soil_storage")[1][1], 0.6, 1e-12);
  EXPECT_NEAR(w.Pool("inaktive_field_capacity")[1][1], 10.0 + moved, 1e-12);
  EXPECT_NEAR(w.Pool("inaktive_soil_moisture")[1][1], (9.0 + moved * 0.6) / (10.0 + moved), 1e-12);
  // Cell 2 has no permafrost: its root zone stays.
  EXPECT_EQ(w.Pool("available_soil_moisture")[1][2], 90.0);
  EXPECT_EQ(w.Pool("inaktive_field_capacity")[1][2], 10.0);
}

// A warm start whose soil state was read back without the root zone it
// belongs to: the stored thaw depth of 0.2 m caps the root depth of 0.5 m,
// and the root zone starts with the capacity of 0.2 m, 90 x 0.2 / 0.5 =
// 36 mm; the store below it, read back with the capacity the cap gave it in
// the last run, keeps its 10 mm.
TEST_F(PermafrostModel, WarmStartWithoutStoredRootZoneBeginsAtTheStoredThawDepth) {
  w.grids["PermafrostThawDepth"][1][1] = 0.2;
  AddRootZone();
  built = w.Build(SnowSection{}, PermafrostSection());
  ASSERT_EQ(built.thrown, 0);
  built.model->CapRootZoneAsStored();
  EXPECT_NEAR(Root(1), 0.2, 1e-12);
  EXPECT_NEAR(w.Pool("available_soil_moisture")[1][1], 36.0, 1e-12);
  EXPECT_EQ(w.Pool("soil_storage")[1][1], 0.6);
  EXPECT_EQ(w.Pool("inaktive_field_capacity")[1][1], 10.0);
  // No thaw coefficient (cell 2), no thaw depth (cell 3): nothing capped.
  for (int col : {2, 3}) {
    EXPECT_EQ(Root(col), 0.5);
    EXPECT_EQ(w.Pool("available_soil_moisture")[1][col], 90.0);
  }
  // Reading the snow section caps nothing: a cold start, and a warm start
  // with the stored root zone, leave the cap to the first step.
  w.grids["root_depth1"] = w.Grid(0.5);
  for (int readFlag : {0, 1}) {
    built.model->ReadStorageContent(std::nullopt, readFlag);
    EXPECT_EQ(Root(1), 0.5);
  }
}

struct SetUpFault {
  const char* what;
  std::string section;
  bool rootDepth;
  int code;
  const char* message;
};

TEST(PermafrostSetUp, FaultsEndTheRunWithOneEntry) {
  const std::vector<SetUpFault> faults{
      {"method_not_1", PermafrostSection(2), true, exit_code::kGlacierPermafrostSettings,
       "method for permafrost melt must be 1 (alpha*sqrt(time))"},
      {"section_missing", "", true, exit_code::kControlFile, "[permafrost]"},
      {"line_unreadable", "[permafrost]\n1\nmany days\n", true, exit_code::kControlFile, "Min_Snow_Age_Refreeze"},
      {"root_depth1_missing", PermafrostSection(), false, exit_code::kGridMissing, "root_depth1"},
  };
  for (const SetUpFault& f : faults) {
    SCOPED_TRACE(f.what);
    SnowWorld world(1, 3);
    world.Add("ThawCoeffPermaFrost", 0.1);
    world.Add("PermafrostThawDepth", 0.0);
    if (f.rootDepth) world.Add("root_depth1", 0.5);
    const test::Built<schneemodellklasse> b = world.Build(SnowSection{}, f.section);
    EXPECT_EQ(b.thrown, f.code);
    const std::vector<std::string> fatal = test::EntriesOfLevel(world.world.log, 0);
    ASSERT_EQ(fatal.size(), 1u);
    EXPECT_NE(fatal[0].find(f.message), std::string::npos) << fatal[0];
  }
}

}  // namespace
}  // namespace zentrova
