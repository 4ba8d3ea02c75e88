// The daily update of the vegetation parameter grids, the exchange of soil
// water when the root depth changes, and the dynamic phenology over days.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "vegetation_world.h"

namespace zentrova {
namespace {

using test::ControlText;
using test::kForestAlone;
using test::kForestOverGrass;
using test::kNodata;
using test::kRow;
using test::LanduseRow;
using test::ReadFile;

class VegetationUpdate : public ::testing::Test, public test::VegetationBasin {};

ModelDate Day(long day, long month = 4, long hour = 0) { return ModelDate{hour, day, month, 2000}; }

TEST_F(VegetationUpdate, DayEndGivesTheValuesOfTheNewDate) {
  ASSERT_EQ(StartUp(Control("", 0, "a.asc available_soil_moisture fillcode = 0 readcode = 0 defaultValue = 100\n", 1)),
            0)
      << run.console();
  Step(Day(2));  // day 93: sample day 3
  EXPECT_TRUE(Logged("   actual parameters 2.4.2000 0. h")) << run.console();
  const struct {
    const char* grid;
    double value;
  } day93[] = {{"root_depth1", 0.4},
               {"leaf_area_index1", 3.0},
               {"vegetation_coverage_degree1", 0.7},
               {"SurfaceCanopyResistance1", 70.0},
               {"SurfaceIntercepResistance1", 13.0},
               {"RoughnessLength1", 0.3},
               {"root_depth2", 0.6},
               {"leaf_area_index2", 2.0},
               {"SurfaceCanopyResistance2", 90.0},
               {"albedo", 0.3},
               {"SurfaceEvaporationResistance", 230.0}};
  for (const auto& c : day93) EXPECT_NEAR(at(c.grid), c.value, 1e-12) << c.grid;
  EXPECT_EQ(at("root_depth2", kRow, kForestAlone), kNodata);
  // Without the soil model the root zone keeps its capacity.
  EXPECT_EQ(at("available_soil_moisture"), 100.0);

  Step(Day(3));  // day 94, one day toward the first sample day of the next year
  EXPECT_NEAR(at("leaf_area_index1"), 3.0 + 1.0 / 273.0, 1e-12);
  EXPECT_NEAR(at("leaf_area_index2"), 2.0 - 1.0 / 273.0, 1e-12);
}

TEST_F(VegetationUpdate, HourlyStepsEndTheDayAtHour23) {
  ASSERT_EQ(StartUp(Control("", 0, "", 0, 60.0)), 0) << run.console();
  for (long hour = 0; hour <= 22; ++hour) Step(Day(2, 4, hour), 60.0);
  EXPECT_FALSE(Logged("actual parameters"));
  EXPECT_NEAR(at("leaf_area_index1"), 2.0, 1e-12);
  Step(Day(2, 4, 23), 60.0);
  EXPECT_EQ(test::Occurrences(run.console(), "   actual parameters 2.4.2000 23. h"), 1);
  EXPECT_NEAR(at("leaf_area_index1"), 3.0, 1e-12);
}

TEST_F(VegetationUpdate, LimitsHoldAtEveryDayEnd) {
  // A land use whose table leaves the limits, in zone 3.
  const std::string bare =
      "JulDays = 1 92 93 366; Albedo = 1.2 1.2 -0.1 -0.1; rsc = -1 -1 -2 -2; rs_interception = -1 -1 -2 -2; "
      "rs_evaporation = -5 -5 -7 -7; LAI = -1 -1 -2 -2; Z0 = 0.001 0.001 0 0; VCF = 1.5 1.5 -0.5 -0.5; "
      "RootDepth = 0.001 0.001 0 0; AltDep = 0 0 0 0;";
  ControlText control = Control(LanduseRow(30, "bare", "VariableDayCount", bare), 1);
  control.Set("[multilayer_landuse]",
              "2\n100 forest_over_grass { Landuse_Layers = 10, 20; }\n200 bare { Landuse_Layers = 30, -9999; }\n");
  ASSERT_EQ(StartUp(control), 0) << run.console();
  const struct {
    const char* grid;
    double atStart, afterDayEnd;
  } cases[] = {{"SurfaceEvaporationResistance", 0.0, 0.0},
               {"albedo", 1.0, 0.0},
               {"root_depth1", 0.01, 0.01},
               {"RoughnessLength1", 0.01, 0.01},
               {"vegetation_coverage_degree1", 1.0, 0.0},
               {"leaf_area_index1", 0.0, 0.0},
               {"SurfaceCanopyResistance1", 0.0, 0.0},
               {"SurfaceIntercepResistance1", 0.0, 0.0}};
  for (const auto& c : cases) EXPECT_EQ(at(c.grid, kRow, kForestAlone), c.atStart) << c.grid;
  Step(Day(2));
  for (const auto& c : cases) EXPECT_EQ(at(c.grid, kRow, kForestAlone), c.afterDayEnd) << c.grid;
}

// The soil model's grids of the exchange, the same value in every cell.
struct SoilModelState {
  explicit SoilModelState(double saturated) {
    for (Matrix2D* g : {&storageOld, &saturatedPart, &capacityBelow, &fillingBelow, &fromSaturatedZone}) {
      *g = Matrix2D(6, 8);
    }
    for (int r = 1; r <= 6; ++r) {
      for (int c = 1; c <= 8; ++c) {
        saturatedPart[r][c] = saturated;
        capacityBelow[r][c] = 150.0;
        fillingBelow[r][c] = 0.4;
      }
    }
  }
  Matrix2D storageOld, saturatedPart, capacityBelow, fillingBelow, fromSaturatedZone;
};

TEST_F(VegetationUpdate, RootZoneFollowsTheDeepestRootsOfTheCell) {
  ControlText control =
      Control("", 0, "a.asc available_soil_moisture fillcode = 0 readcode = 0 defaultValue = 100\n", 1);
  control.Set("[variable_grids]", "1\ns.asc soil_storage 0 0.6\n0\n0\n");
  ASSERT_EQ(StartUp(control), 0) << run.console();
  SoilModelState soil(0.8);
  const auto step = [&](long day) {
    Step(Day(day), 1440.0, &soil.storageOld, &soil.saturatedPart, &soil.capacityBelow, &soil.fillingBelow,
         &soil.fromSaturatedZone);
  };
  const auto expectCell = [&](int column, double capacity, double filling, double below, double fillingBelow,
                              double saturated) {
    EXPECT_NEAR(at("available_soil_moisture", kRow, column), capacity, 1e-9) << column;
    EXPECT_NEAR(at("soil_storage", kRow, column), filling, 1e-12) << column;
    EXPECT_NEAR(soil.storageOld[kRow][column], filling, 1e-12) << column;
    EXPECT_NEAR(soil.capacityBelow[kRow][column], below, 1e-9) << column;
    EXPECT_NEAR(soil.fillingBelow[kRow][column], fillingBelow, 1e-12) << column;
    EXPECT_NEAR(soil.saturatedPart[kRow][column], saturated, 1e-12) << column;
  };
  step(2);
  // Forest over grass: roots 0.3 and 0.8 m become 0.4 and 0.6 m. The deeper
  // layer before (grass) decides: 100 mm x 0.6 / 0.8; 25 mm with filling 0.6
  // go below: (150 x 0.4 + 25 x 0.6) / 175.
  expectCell(kForestOverGrass, 75.0, 0.6, 175.0, 75.0 / 175.0, 1.0 - 0.2 * 100.0 / 75.0);
  // Forest alone: 0.3 to 0.4 m, 100 mm x 4 / 3; 33.3 mm come up with filling 0.4.
  expectCell(kForestAlone, 400.0 / 3.0, 0.55, 150.0 - 100.0 / 3.0, 0.4, 0.85);

  EXPECT_EQ(soil.fromSaturatedZone[kRow][kForestAlone], 0.0);

  // The snow model lowers the root depth to the thaw depth of 0.2 m: the day
  // end restores 0.4 m and the root zone doubles; the 116.7 mm below do not
  // cover the 133.3 mm more, so the roots reach into the saturated zone for
  // 16.7 mm: (0.55 x 133.3 + 0.4 x 116.7 + 16.7) / 266.7.
  Grid("root_depth1")[kRow][kForestAlone] = 0.2;
  step(3);
  expectCell(kForestAlone, 800.0 / 3.0, (800.0 / 3.0 - 60.0 - 70.0) / (800.0 / 3.0), 0.0, 1.0, 0.925);
  EXPECT_NEAR(soil.fromSaturatedZone[kRow][kForestAlone], 800.0 / 3.0 - 400.0 / 3.0 - 350.0 / 3.0, 1e-9);
  EXPECT_EQ(soil.fromSaturatedZone[kRow][kForestOverGrass], 0.0);
  // Unchanged roots leave the root zone as it was.
  expectCell(kForestOverGrass, 75.0, 0.6, 175.0, 75.0 / 175.0, 1.0 - 0.2 * 100.0 / 75.0);
  // Cells outside the domain are not touched.
  EXPECT_EQ(soil.capacityBelow[1][1], 150.0);
}

TEST_F(VegetationUpdate, ExchangeWithoutTheRootZoneCapacityEndsWith33) {
  ASSERT_EQ(StartUp(Control()), 0) << run.console();
  SoilModelState soil(0.5);
  EXPECT_EQ(test::ThrownCode([&] {
              Step(Day(2), 1440.0, &soil.storageOld, &soil.saturatedPart, &soil.capacityBelow, &soil.fillingBelow,
                   &soil.fromSaturatedZone);
            }),
            33);
  EXPECT_TRUE(Logged("could not find grid with label \"available_soil_moisture\". \nThis grid must be present"))
      << run.console();
}

TEST_F(VegetationUpdate, VegetationPeriodIsCountedInEveryStep) {
  // Zone 3 carries a land use whose period runs from sample day 2 (day 95) to
  // sample day 3 (day 98) and is reset on day 100.
  const std::string period =
      "JulDays = 1 95 98 366; Albedo = 0.1 0.2 0.3 0.4; rsc = 50 60 70 80; LAI = 1 2 3 4; Z0 = 0.1 0.2 0.3 0.4; "
      "VCF = 0.5 0.6 0.7 0.8; RootDepth = 0.3 0.3 0.4 0.4; AltDep = 0 0 0 0; StartVegetationPeriodForBalance = 2; "
      "StopVegetationPeriodForBalance = 3; JDVegetationResetForBalance = 100;";
  ControlText control = Control(LanduseRow(50, "crop", "VariableDayCount", period), 1);
  control.Set("[multilayer_landuse]",
              "2\n100 forest_over_grass { Landuse_Layers = 10, 20; }\n200 crop { Landuse_Layers = 50, -9999; }\n");
  ASSERT_EQ(StartUp(control), 0) << run.console();
  EXPECT_EQ(at("VegetationStart1", kRow, kForestAlone), -1.0);
  const struct {
    long day;  // of April: day of year 91 + day
    double start, stop, duration;
  } steps[] = {{2, -1, -1, 0}, {3, -1, -1, 0}, {4, 95, -1, 1}, {5, 95, -1, 2},
               {6, 95, -1, 3}, {7, 95, 98, 3}, {8, 95, 98, 3}, {9, -1, -1, 0}};
  for (const auto& s : steps) {
    Step(Day(s.day));
    EXPECT_EQ(at("VegetationStart1", kRow, kForestAlone), s.start) << s.day << ".4.";
    EXPECT_EQ(at("VegetationStop1", kRow, kForestAlone), s.stop) << s.day << ".4.";
    EXPECT_EQ(at("VegetationDuration1", kRow, kForestAlone), s.duration) << s.day << ".4.";
  }
}

// A land use of DynamicPhenology_1 in zone 3: forcing from day 93 at base
// 5 degrees C against F* 30; its sample day 2 is the start, sample day 3
// follows 30 days later.
const std::string kMeadow =
    "JulDays = 60 -1 30 300; F* = 30; DP1_t1_dorm = 93; DP1_T_Bf = 5; JDReset_TStart = 300; "
    "maxStartJDforDP1 = 200; Albedo = 0.1 0.2 0.3 0.4; rsc = 50 60 70 80; LAI = 1 2 3 4; Z0 = 0.1 0.2 0.3 0.4; "
    "VCF = 0.5 0.6 0.7 0.8; RootDepth = 0.3 0.3 0.4 0.4; AltDep = 0 0 0 0;";

class DynamicPhenology : public VegetationUpdate {
 protected:
  ControlText MeadowControl(const std::string& grids, int gridCount, double minToIntEnd = 1440.0) const {
    ControlText control =
        Control(LanduseRow(40, "meadow", "DynamicPhenology_1", kMeadow), 1, grids, gridCount, minToIntEnd);
    control.Set("[multilayer_landuse]",
                "2\n100 forest_over_grass { Landuse_Layers = 10, 20; }\n200 meadow { Landuse_Layers = 40, -9999; }\n");
    return control;
  }
};

TEST_F(DynamicPhenology, StartIsFoundFromTheDailyForcing) {
  // 20 degrees C every day; a start not yet found (-1) read from a file.
  ASSERT_EQ(StartUp(MeadowControl("t.asc temperature fillcode = 0 readcode = 0 defaultValue = 20\n"
                                  "p.asc Pheno_start1 fillcode = 0 readcode = 0 defaultValue = -1\n",
                                  2)),
            0)
      << run.console();
  EXPECT_EQ(at("Pheno_start1", kRow, kForestAlone), -1.0);
  EXPECT_EQ(settings().FindGridIndex("MultipleStartTimes1"), 0);  // no method with stage days
  const double unit = 9.875739869087598;                          // 28.4 / (1 + exp(-0.185 (20 - 5 - 18.4)))
  const struct {
    long day;           // of April; the phenology works with the day before
    double forcingSum;  // the first step knows no day before: day 0
    double start;
    double leafAreaIndex;
  } steps[] = {{2, 0.0, -1, 1.0},
               {3, unit, -1, 1.0},
               {4, 2 * unit, -1, 1.0},
               {5, 3 * unit, -1, 1.0},
               {6, 4 * unit, 96, 2.0 + 1.0 / 30.0}};
  for (const auto& s : steps) {
    Step(Day(s.day));
    EXPECT_NEAR(at("SumOfForcingUnits1", kRow, kForestAlone), s.forcingSum, 1e-12) << s.day << ".4.";
    EXPECT_EQ(at("Pheno_start1", kRow, kForestAlone), s.start) << s.day << ".4.";
    EXPECT_NEAR(at("leaf_area_index1", kRow, kForestAlone), s.leafAreaIndex, 1e-12) << s.day << ".4.";
    EXPECT_EQ(at("TemperatureAVG", kRow, kForestAlone), 0.0);  // reset after the day end that used it
    EXPECT_EQ(at("TemperatureMOVAVG7", kRow, kForestAlone), 20.0);
  }
}

TEST_F(DynamicPhenology, HourlyTemperaturesGiveTheDailyMean) {
  ASSERT_EQ(StartUp(MeadowControl("t.asc temperature fillcode = 0 readcode = 0 defaultValue = 0\n", 1, 60.0)), 0)
      << run.console();
  Matrix2D& temperature = Grid("temperature");
  for (long hour = 0; hour <= 22; ++hour) {
    temperature[kRow][kForestAlone] = static_cast<double>(hour);
    Step(Day(2, 4, hour), 60.0);
  }
  EXPECT_NEAR(at("TemperatureAVG", kRow, kForestAlone), 253.0 / 24.0, 1e-12);  // 0 + 1 + ... + 22 hours
  temperature[kRow][kForestAlone] = 23.0;
  Step(Day(2, 4, 23), 60.0);
  EXPECT_NEAR(at("TemperatureMOVAVG7", kRow, kForestAlone), 11.5, 1e-12);
  EXPECT_EQ(at("TemperatureAVG", kRow, kForestAlone), 0.0);
  temperature[kRow][kForestAlone] = 5.5;
  for (long hour = 0; hour <= 23; ++hour) Step(Day(3, 4, hour), 60.0);
  EXPECT_NEAR(at("TemperatureMOVAVG7", kRow, kForestAlone), (11.5 + 5.5) / 2.0, 1e-12);
  const double* means = (*run.entry("TemperatureMOVAVG7").stack)[kRow][kForestAlone];
  EXPECT_NEAR(means[1], 5.5, 1e-12);
  EXPECT_NEAR(means[2], 11.5, 1e-12);
  EXPECT_EQ(means[0], 0.0);  // the cold-day count of the leaf-fall rule
}

TEST_F(DynamicPhenology, MovingMeanCoversTheLastSevenDays) {
  ASSERT_EQ(StartUp(MeadowControl("t.asc temperature fillcode = 0 readcode = 0 defaultValue = 0\n", 1)), 0)
      << run.console();
  Matrix2D& temperature = Grid("temperature");
  const double means[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};  // day k has the mean k
  for (long k = 1; k <= 9; ++k) {
    temperature[kRow][kForestAlone] = means[k - 1];
    Step(Day(1 + k));
    const double expected = k <= 7 ? (k + 1) / 2.0 : (k - 3.0);  // mean of 1..k, then of the last seven
    EXPECT_NEAR(at("TemperatureMOVAVG7", kRow, kForestAlone), expected, 1e-12) << "day " << k;
  }
}

TEST_F(DynamicPhenology, WithoutTemperatureEndsWith33) {
  ASSERT_EQ(StartUp(MeadowControl("", 0)), 0) << run.console();
  EXPECT_EQ(test::ThrownCode([&] { Step(Day(2)); }), 33);
  EXPECT_TRUE(
      Logged("could not find grid with label \"temperature\". \nThis grid must be present (either by "
             "interpolating or by reading or as standard grid) for using dynamic phenology"))
      << run.console();
}

}  // namespace
}  // namespace zentrova
