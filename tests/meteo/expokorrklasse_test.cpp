#include "meteo/expokorrklasse.h"

#include <gtest/gtest.h>

#include "core/exit_codes.h"
#include "core/model_build.h"
#include "core/submodel_world.h"

namespace zentrova {
namespace {

using test::BuildModel;
using test::EntriesOfLevel;

constexpr double kNodata = -9999.0;

// A 3 x 4 world whose cell (1, 1) lies outside the domain, with a
// "temperature" grid in pool entry 2.
class RadiationCorrection : public ::testing::Test {
 protected:
  RadiationCorrection() : temperature(3, 4) {
    world.zoneGrid[1][1] = kNodata;
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 4; ++j) temperature[i][j] = 10.0 * i + j;
    }
  }
  test::Built<expokorrklasse> Build(const std::string& flowControl, const std::string& interval) {
    world.ControlFile("[radiation_correction]\n" + flowControl + " flow control\n" + interval + " interval\n");
    return BuildModel<expokorrklasse>(world.settings);
  }

  test::SubmodelWorld world{3, 4};
  Matrix2D temperature;
};

TEST_F(RadiationCorrection, SwitchedOffWithDailyStepsKeepsANightCopyOfTheTemperature) {
  world.Register(2, "temperature", &temperature);
  const test::Built<expokorrklasse> b = Build("0", "1440");
  ASSERT_EQ(b.thrown, 0);
  EXPECT_EQ(b.errorCode, 0);
  EXPECT_EQ(b.model->GetRadiationCorrectionGrid(), nullptr);
  const GridMemoryEntry& night = world.pool[3];
  ASSERT_EQ(night.internalName, "temperature_night");
  EXPECT_EQ(night.fileName, "$$temperature_night$$");
  EXPECT_EQ(night.d1, 0);
  const Matrix2D& grid = *night.grid;
  EXPECT_EQ(grid[1][1], kNodata);
  EXPECT_EQ(grid[1][2], 0.0);
  EXPECT_EQ(grid[3][4], 0.0);
  EXPECT_TRUE(world.pool[4].IsFree());

  b.model->RunTimeStep(ModelDate{24, 1, 1, 2000});
  EXPECT_EQ(grid[1][1], kNodata);
  EXPECT_EQ(grid[1][2], 12.0);
  EXPECT_EQ(grid[3][4], 34.0);
  temperature[2][3] = -5.5;
  b.model->RunTimeStep(ModelDate{24, 2, 1, 2000});
  EXPECT_EQ(grid[2][3], -5.5);
  // Switched off the step writes no progress line.
  EXPECT_EQ(world.log.console().find("time of meteo data"), std::string::npos);

  b.model->ReleaseModule();
  EXPECT_TRUE(world.pool[3].IsFree());
}

TEST_F(RadiationCorrection, NightCopyFollowsOnlyTheCellsOfThisRegion) {
  world.Register(2, "temperature", &temperature);
  Matrix2D regions(3, 4);
  regions[2][2] = 1.0;  // another instance's cell
  world.Register(3, "MPIRegions", &regions);
  const test::Built<expokorrklasse> b = Build("0", "1440");
  ASSERT_EQ(b.thrown, 0);
  ASSERT_EQ(world.pool[4].internalName, "temperature_night");
  b.model->RunTimeStep(ModelDate{24, 1, 1, 2000});
  const Matrix2D& grid = *world.pool[4].grid;
  EXPECT_EQ(grid[2][2], 0.0);
  EXPECT_EQ(grid[2][3], 23.0);
}

TEST_F(RadiationCorrection, AfternoonTemperatureServesWhenThereIsNoTemperature) {
  world.Register(2, "temperature_14", &temperature);
  const test::Built<expokorrklasse> b = Build("0", "1440");
  ASSERT_EQ(b.thrown, 0);
  ASSERT_EQ(world.pool[3].internalName, "temperature_night");
  b.model->RunTimeStep(ModelDate{24, 1, 1, 2000});
  EXPECT_EQ((*world.pool[3].grid)[3][1], 31.0);
}

TEST_F(RadiationCorrection, NoNightCopyForHalfDaySteps) {
  world.Register(2, "temperature", &temperature);
  const test::Built<expokorrklasse> b = Build("0", "720");
  ASSERT_EQ(b.thrown, 0);
  EXPECT_TRUE(world.pool[3].IsFree());
  b.model->RunTimeStep(ModelDate{12, 1, 1, 2000});
  b.model->ReleaseModule();
}

TEST_F(RadiationCorrection, NoNightCopyWithoutTemperature) {
  const test::Built<expokorrklasse> b = Build("0", "1440");
  ASSERT_EQ(b.thrown, 0);
  EXPECT_TRUE(world.pool[2].IsFree());
}

TEST_F(RadiationCorrection, FullPoolEndsTheRun) {
  world.Register(2, "temperature", &temperature);
  Matrix2D filler(1, 1);
  for (int i = 3; i <= GridMemory::kLastUsable; ++i) world.Register(i, "filler" + std::to_string(i), &filler);
  const test::Built<expokorrklasse> b = Build("0", "1440");
  EXPECT_EQ(b.thrown, exit_code::kNoFreeGrid);
  EXPECT_EQ(b.errorCode, exit_code::kNoFreeGrid);
  EXPECT_EQ(EntriesOfLevel(world.log, 0), std::vector<std::string>{"no free grid left1000"});
}

TEST_F(RadiationCorrection, SwitchedOnIsNotAvailable) {
  for (const char* flowControl : {"1", "2"}) {
    test::SubmodelWorld w(3, 4);
    w.ControlFile(std::string("[radiation_correction]\n") + flowControl + "\n1440\n1 method\n");
    const test::Built<expokorrklasse> b = BuildModel<expokorrklasse>(w.settings);
    EXPECT_EQ(b.thrown, exit_code::kOtherException) << flowControl;
    EXPECT_EQ(b.errorCode, exit_code::kOtherException);
    EXPECT_TRUE(w.pool[2].IsFree());
    EXPECT_EQ(EntriesOfLevel(w.log, 0), std::vector<std::string>{test::NotAvailableEntry("radiation_correction")});
  }
}

TEST_F(RadiationCorrection, MissingSectionIsAControlFileError) {
  world.ControlFile("[evapotranspiration]\n0\n1440\n");
  const test::Built<expokorrklasse> b = BuildModel<expokorrklasse>(world.settings);
  EXPECT_EQ(b.thrown, exit_code::kControlFile);
  EXPECT_EQ(b.errorCode, exit_code::kControlFile);
}

}  // namespace
}  // namespace zentrova
