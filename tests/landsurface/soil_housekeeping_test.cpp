// The soil model's lake settings, flush and release.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/exit_codes.h"
#include "landsurface/soil_world.h"

namespace zentrova {
namespace {

using test::EntriesOfLevel;
using test::SoilControl;
using test::SoilWorld;

// Hour, day, month and year of hourly step k: step 25 is hour 1 of 2 January. The month does not
// advance, so k has to stay below 744.
ModelDate Step(int k) { return ModelDate{k % 24, 1 + k / 24, 1, 2000}; }

TEST(SoilLakes, NoLakeGridSwitchesLakesOff) {
  SoilWorld world(1, 2, {1, 1});
  const test::Built<infiltrationsmodellklasse> b = world.Build(SoilControl{});
  ASSERT_EQ(b.thrown, 0);
  EXPECT_EQ(b.model->GetLakeFlowControlParameter(), 0);
  const std::vector<std::string> info = EntriesOfLevel(world.w.log, 3);
  // Other entries of this level may be present, so the message is searched for, but it has to
  // match in full.
  EXPECT_TRUE(std::any_of(info.begin(), info.end(), [](const std::string& e) {
    return e == "--&gt; no LAKE-grid was found in soil_model;Lake modelling is switched off for soil_model";
  }));
}

// Lake settings of a basin of three cells, one outside the subbasins.
class SoilLakeSettings : public testing::Test {
 protected:
  SoilLakeSettings() : world(1, 3, {1, 1, -9999}) {
    lakes = world.Uniform(-9999.0);
    lakes[1][1] = 1.0;
    lakes[1][2] = 0.0;  // code 0 is land
    // A lake code outside the subbasins: the cell must still be left alone.
    lakes[1][3] = 2.0;
    pondTop = world.Uniform(0.0);
    maxPond = world.Uniform(1.5);
    maxPond[1][2] = -9999.0;
    // The pool works on these very matrices, as the tests read the converted depths back from
    // maxPond. They are fixture members so that they outlive the model.
    world.Add("lake_codes", lakes);
    world.Add("ponding_storage_top", pondTop);
    world.Add("max_ponding_storage", maxPond);
  }
  test::Built<infiltrationsmodellklasse> Build(const std::string& lakeSection) {
    SoilControl control;
    control.extra = lakeSection;
    return world.Build(control);
  }
  SoilWorld world;
  Matrix2D lakes, pondTop, maxPond;
};

TEST_F(SoilLakeSettings, MethodTwoLowersTheElevationOfLakeCells) {
  const test::Built<infiltrationsmodellklasse> b = Build("[lake_model]\n1\n2\n0.08\n0.001\n0\n");
  ASSERT_EQ(b.thrown, 0) << world.w.log.console();
  // The depth is converted from metres to millimetres in place, 1.5 x 1000.
  EXPECT_EQ(maxPond[1][1], 1500.0);
  EXPECT_EQ(maxPond[1][2], -9999.0);  // nodata stays nodata
  EXPECT_EQ(maxPond[1][3], 1.5);      // outside the subbasins
  // Lowered by the depth in metres: 300 - 1.5, not 300 - 1500.
  EXPECT_DOUBLE_EQ(world.elevation[1][1], 298.5);
  EXPECT_EQ(world.elevation[1][2], 300.0);  // no lake
  EXPECT_EQ(world.elevation[1][3], 300.0);
}

TEST_F(SoilLakeSettings, LakeFlowControlZeroConvertsNothing) {
  // The three blank lines take the places of method, albedo and roughness, which may stay empty
  // when flow control is 0.
  const test::Built<infiltrationsmodellklasse> b = Build("[lake_model]\n0\n\n\n\n0\n");
  ASSERT_EQ(b.thrown, 0) << world.w.log.console();
  EXPECT_EQ(b.model->GetLakeFlowControlParameter(), 0);
  EXPECT_EQ(maxPond[1][1], 1.5);
  b.model->RunTimeStep(Step(1));
  // Cell 1 carries lake code 1, yet with lakes switched off it keeps a soil deficit like any land
  // cell.
  EXPECT_NE((*test::PoolGrid(world, "saturation_deficite"))[1][1], 0.0);  // no lake cell
}

TEST(SoilRelease, FlushWritesEveryFileAndReleaseWritesTheSectionAndPeakflow) {
  SoilWorld world(1, 2, {1, 1});
  SoilControl control;
  control.statCodes = {2001, 2001, 2001, 2001, 2001, 2001, 2001, 2001, 2001};
  control.infiltration = 1;
  control.infiltrationStatCode = 2001;
  test::Built<infiltrationsmodellklasse> b = world.Build(control);
  ASSERT_EQ(b.thrown, 0) << world.w.log.console();
  // Release writes the storage section just for a model marked as initialised; the next test
  // leaves this call out.
  b.model->SetInitialized(1);
  // Year, month, day and hour of Step(1), so the single step below is also the last of the run.
  b.model->SetEndDate(2000, 1, 1, 1);
  world.SetEverywhere(world.precipitation, 2.0);
  b.model->RunTimeStep(Step(1));
  b.model->FlushStatistics();
  for (const char* f : {"qd.stat", "qi.stat", "qb.stat", "qbb.stat", "qg.stat", "sb.stat", "suz.stat", "sif.stat",
                        "sd.stat", "infex.stat"}) {
    const std::string text = test::ReadFile(world.File(f));
    // Counted before the release, so the flush itself must have brought the lines to disk.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << f;
  }
  // Flushing covers the statistics; the storage section has to wait for ReleaseModule.
  EXPECT_FALSE(test::FileExists(world.File("storage.ftz")));
  b.model->ReleaseModule();
  // Searching backwards from position 0 can match just at the start, which makes this a prefix
  // test.
  EXPECT_EQ(test::ReadFile(world.File("storage.ftz")).rfind("[soil_model]\n1 (number of subasins)\n", 0), 0u);
  EXPECT_TRUE(test::FileExists(world.File("peak.asc")));
  // Release also takes the grids out of the pool, so pointers fetched from it earlier must not be
  // used afterwards.
  EXPECT_EQ(test::PoolGrid(world, "peakflow"), nullptr);
  EXPECT_EQ(test::PoolGrid(world, "saturation_deficite"), nullptr);
  EXPECT_EQ(test::PoolGrid(world, "infiltration_excess"), nullptr);
}

TEST(SoilRelease, NotInitialisedWritesNoSection) {
  SoilWorld world(1, 2, {1, 1});
  test::Built<infiltrationsmodellklasse> b = world.Build(SoilControl{});
  ASSERT_EQ(b.thrown, 0);
  // Running a step does not mark the model as initialised, so the release below still writes no
  // storage file.
  b.model->RunTimeStep(Step(1));
  b.model->ReleaseModule();
  EXPECT_FALSE(test::FileExists(world.File("storage.ftz")));
}

}  // namespace
}  // namespace zentrova
