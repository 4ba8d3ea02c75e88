#include "snow/schneemodellklasse.h"

#include <gtest/gtest.h>

#include "core/exit_codes.h"
#include "core/model_build.h"
#include "core/submodel_world.h"

namespace zentrova {
namespace {

using test::BuildModel;
using test::EntriesOfLevel;

constexpr const char* kOff = "[snow_model]\n0 flow control\n1440 interval\n";

TEST(Snow, SwitchedOffHandsOverNoStorageGridAndMethodZero) {
  test::SubmodelWorld w(3, 4);
  Matrix2D runoff(1, 2);
  w.ControlFile(std::string(kOff) + "not a method\n");
  const test::Built<schneemodellklasse> b = BuildModel<schneemodellklasse>(w.settings);
  ASSERT_EQ(b.thrown, 0);
  EXPECT_EQ(b.errorCode, 0);
  schneemodellklasse& s = *b.model;
  EXPECT_EQ(s.GetSnowStorageGrid(), nullptr);
  EXPECT_EQ(s.GetSnowMethod(), 0);
  int tracerError = -1;
  s.InitTracerGrids(tracerError, 0, nullptr, nullptr, 0);
  EXPECT_EQ(tracerError, 0);
  s.SetRadiationCorrectionGrid(nullptr);
  s.SetGlacierRunoffTarget(&runoff);
  s.RunTimeStep(ModelDate{24, 1, 1, 2000});
  s.FlushStatistics();
  s.FreeTracerGrids();
  s.ReleaseModule();
  EXPECT_TRUE(w.pool[2].IsFree());
  EXPECT_EQ(w.log.console().find("time of meteo data"), std::string::npos);
  EXPECT_TRUE(EntriesOfLevel(w.log, 0).empty());
}

TEST(Snow, SwitchedOnIsNotAvailable) {
  test::SubmodelWorld w(3, 4);
  w.ControlFile("[snow_model]\n1\n1440\n1 method\n");
  const test::Built<schneemodellklasse> b = BuildModel<schneemodellklasse>(w.settings);
  EXPECT_EQ(b.thrown, exit_code::kOtherException);
  EXPECT_EQ(b.errorCode, exit_code::kOtherException);
  EXPECT_EQ(EntriesOfLevel(w.log, 0), std::vector<std::string>{test::NotAvailableEntry("snow_model")});
}

TEST(Snow, MissingSectionIsAControlFileError) {
  test::SubmodelWorld w(3, 4);
  w.ControlFile("[ice_firn]\n0\n");
  const test::Built<schneemodellklasse> b = BuildModel<schneemodellklasse>(w.settings);
  EXPECT_EQ(b.thrown, exit_code::kControlFile);
  EXPECT_EQ(b.errorCode, exit_code::kControlFile);
}

// ------------------------------------------------------------ lake settings

class SnowLakes : public ::testing::Test {
 protected:
  SnowLakes() : lakes(3, 4), pondTop(3, 4) {}

  // Builds the switched-off model and reads "[lake_model]"; returns the
  // thrown integer (0 when none).
  int ReadLakes(const std::string& lakeSection) {
    world.ControlFile(std::string(kOff) + lakeSection);
    built = BuildModel<schneemodellklasse>(world.settings);
    if (built.thrown != 0) return -1;
    try {
      built.model->ReadLakeModelSection("[lake_model]");
    } catch (int code) {
      return code;
    }
    return 0;
  }

  test::SubmodelWorld world{3, 4};
  Matrix2D lakes;
  Matrix2D pondTop;
  test::Built<schneemodellklasse> built;
};

TEST_F(SnowLakes, WithoutLakeGridNothingIsRead) {
  EXPECT_EQ(ReadLakes(""), 0);
  EXPECT_EQ(built.model->GetLakeSwitch(), 0);
  EXPECT_EQ(EntriesOfLevel(world.log, 3),
            std::vector<std::string>{
                "no LAKE-grid was found in snow_model;Lake modelling is switched off for snow_model."});
}

TEST_F(SnowLakes, OnlyTheSwitchIsRead) {
  world.Register(2, "lake_codes", &lakes);
  world.Register(3, "ponding_storage_top", &pondTop);
  // The initialization method is the evapotranspiration model's to check.
  EXPECT_EQ(ReadLakes("[lake_model]\n1 on\n7 method\n"), 0);
  EXPECT_EQ(built.model->GetLakeSwitch(), 1);
  EXPECT_EQ(built.model->GetPondingStorageGrid(), &pondTop);
}

TEST_F(SnowLakes, SwitchOffNeedsNoPondingGrid) {
  world.Register(2, "lake_codes", &lakes);
  EXPECT_EQ(ReadLakes("[lake_model]\n0\n"), 0);
  EXPECT_EQ(built.model->GetPondingStorageGrid(), nullptr);
}

TEST_F(SnowLakes, LakeGridWithoutPondingGridEndsTheRun) {
  world.Register(2, "lake_codes", &lakes);
  EXPECT_EQ(ReadLakes("[lake_model]\n1\n"), exit_code::kOpenControlFile);
  const std::vector<std::string> fatal = EntriesOfLevel(world.log, 0);
  ASSERT_EQ(fatal.size(), 1u);
  EXPECT_NE(fatal[0].find("LAKE-grid was found, but no POND-Grid."), std::string::npos);
}

TEST_F(SnowLakes, LakeGridWithoutSectionIsAControlFileError) {
  world.Register(2, "lake_codes", &lakes);
  EXPECT_EQ(ReadLakes(""), exit_code::kControlFile);
}

}  // namespace
}  // namespace zentrova
