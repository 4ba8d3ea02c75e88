#include "landsurface/verdunstungsmodellklasse.h"

#include <gtest/gtest.h>

#include "core/exit_codes.h"
#include "core/model_build.h"
#include "core/submodel_world.h"

namespace zentrova {
namespace {

using test::BuildModel;
using test::EntriesOfLevel;

constexpr const char* kOff = "[evapotranspiration]\n0 flow control\n1440 interval\n";

TEST(Evapotranspiration, SwitchedOffKeepsNoLinkAndComputesNothing) {
  test::SubmodelWorld w(3, 4);
  Matrix2D snow(3, 4);
  w.ControlFile(kOff);
  const test::Built<verdunstungsmodellklasse> b = BuildModel<verdunstungsmodellklasse>(w.settings);
  ASSERT_EQ(b.thrown, 0);
  EXPECT_EQ(b.errorCode, 0);
  verdunstungsmodellklasse& e = *b.model;
  // Without the model's grids the soil-moisture grids are not looked up.
  e.LinkSoilMoistureGrids();
  e.SetRadiationCorrectionGrid(nullptr);
  e.SetSnowStorageGrid(&snow);
  e.SetSnowMethod(0);
  const ModelDate date{24, 1, 1, 2000};
  e.CalcPotentialEvapotranspiration(date);
  e.CalcSnowEvaporation(date);
  e.CalcRealEvapotranspiration(date);
  e.FlushStatistics();
  e.ReleaseModule();
  EXPECT_TRUE(w.pool[2].IsFree());
  EXPECT_EQ(w.log.console().find("time of meteo data"), std::string::npos);
  EXPECT_TRUE(EntriesOfLevel(w.log, 0).empty());
}

TEST(Evapotranspiration, SwitchedOnIsNotAvailable) {
  test::SubmodelWorld w(3, 4);
  w.ControlFile("[evapotranspiration]\n1\n1440\n1 method\n");
  const test::Built<verdunstungsmodellklasse> b = BuildModel<verdunstungsmodellklasse>(w.settings);
  EXPECT_EQ(b.thrown, exit_code::kOtherException);
  EXPECT_EQ(b.errorCode, exit_code::kOtherException);
  EXPECT_EQ(EntriesOfLevel(w.log, 0), std::vector<std::string>{test::NotAvailableEntry("evapotranspiration")});
}

TEST(Evapotranspiration, MissingSectionIsAControlFileError) {
  test::SubmodelWorld w(3, 4);
  w.ControlFile("[snow_model]\n0\n1440\n");
  const test::Built<verdunstungsmodellklasse> b = BuildModel<verdunstungsmodellklasse>(w.settings);
  EXPECT_EQ(b.thrown, exit_code::kControlFile);
  EXPECT_EQ(b.errorCode, exit_code::kControlFile);
}

// ------------------------------------------------------------ lake settings

class EvapotranspirationLakes : public ::testing::Test {
 protected:
  EvapotranspirationLakes() : lakes(3, 4), pond(3, 4), pondTop(3, 4) {}

  // Builds the switched-off model and reads "[lake_model]" of the section
  // text; returns the thrown integer (0 when none).
  int ReadLakes(const std::string& lakeSection) {
    world.ControlFile(std::string(kOff) + lakeSection);
    built = BuildModel<verdunstungsmodellklasse>(world.settings);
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
  Matrix2D pond;
  Matrix2D pondTop;
  test::Built<verdunstungsmodellklasse> built;
};

TEST_F(EvapotranspirationLakes, WithoutLakeGridNothingIsRead) {
  EXPECT_EQ(ReadLakes(""), 0);  // no "[lake_model]" needed
  EXPECT_EQ(built.model->GetLakeFlowControlParameter(), 0);
  EXPECT_EQ(EntriesOfLevel(world.log, 3),
            std::vector<std::string>{"no LAKE-grid was found in evapotranspiration;Lake modelling is switched off "
                                     "for evapotranspiration.;"});
}

TEST_F(EvapotranspirationLakes, SwitchOffReadsOnlyTheFirstValue) {
  world.Register(2, "lake_codes", &lakes);
  EXPECT_EQ(ReadLakes("[lake_model]\n0 lakes off\n"), 0);
  EXPECT_EQ(built.model->GetPondingStorageGrid(), nullptr);
}

TEST_F(EvapotranspirationLakes, PondingStorageIsPreferredToItsTopLayer) {
  world.Register(2, "lake_codes", &lakes);
  world.Register(3, "ponding_storage_top", &pondTop);
  world.Register(4, "ponding_storage", &pond);
  EXPECT_EQ(ReadLakes("[lake_model]\n1 on\n2 method\n0.08 albedo\n0.001 z0\n1 readgrids\n"), 0);
  EXPECT_EQ(built.model->GetLakeFlowControlParameter(), 1);
  EXPECT_EQ(built.model->GetPondingStorageGrid(), &pond);
}

TEST_F(EvapotranspirationLakes, TopLayerServesWithoutPondingStorage) {
  world.Register(2, "lake_codes", &lakes);
  world.Register(3, "ponding_storage_top", &pondTop);
  EXPECT_EQ(ReadLakes("[lake_model]\n1\n1\n0.08\n0.001\n"), 0);
  EXPECT_EQ(built.model->GetPondingStorageGrid(), &pondTop);
}

TEST_F(EvapotranspirationLakes, LakeGridWithoutPondingGridEndsTheRun) {
  world.Register(2, "lake_codes", &lakes);
  EXPECT_EQ(ReadLakes("[lake_model]\n1\n1\n0.08\n0.001\n"), exit_code::kOpenControlFile);
  const std::vector<std::string> fatal = EntriesOfLevel(world.log, 0);
  ASSERT_EQ(fatal.size(), 1u);
  EXPECT_NE(fatal[0].find("LAKE-grid was found, but no POND-Grid."), std::string::npos);
}

TEST_F(EvapotranspirationLakes, InitializationMethodOtherThanOneOrTwoEndsTheRun) {
  world.Register(2, "lake_codes", &lakes);
  world.Register(3, "ponding_storage", &pond);
  EXPECT_EQ(ReadLakes("[lake_model]\n1\n3 method\n0.08\n0.001\n"), exit_code::kLakeInitMethod);
  const std::vector<std::string> fatal = EntriesOfLevel(world.log, 0);
  ASSERT_EQ(fatal.size(), 1u);
  EXPECT_NE(fatal[0].find("Error in initialization method for [lake_model]."), std::string::npos);
}

TEST_F(EvapotranspirationLakes, LakeGridWithoutSectionIsAControlFileError) {
  world.Register(2, "lake_codes", &lakes);
  EXPECT_EQ(ReadLakes(""), exit_code::kControlFile);
}

TEST_F(EvapotranspirationLakes, UnreadableOpenWaterValueIsAControlFileError) {
  world.Register(2, "lake_codes", &lakes);
  world.Register(3, "ponding_storage", &pond);
  EXPECT_EQ(ReadLakes("[lake_model]\n1\n1\nwater albedo\n0.001\n"), exit_code::kControlFile);
}

}  // namespace
}  // namespace zentrova
