#include "landsurface/infiltrationsmodellklasse.h"

#include <gtest/gtest.h>

#include "core/exit_codes.h"
#include "core/model_build.h"
#include "core/submodel_world.h"

namespace zentrova {
namespace {

using test::BuildModel;
using test::EntriesOfLevel;

constexpr const char* kSoilOff = "[soil_model]\n0 flow control\n1440 interval\n";

test::Built<infiltrationsmodellklasse> Build(test::SubmodelWorld& w, const std::string& control) {
  w.ControlFile(control);
  return BuildModel<infiltrationsmodellklasse>(w.settings);
}

TEST(SoilAndInfiltration, SwitchedOffHandsOverNothing) {
  test::SubmodelWorld w(3, 4);
  // Nothing after the two heads is read.
  test::Built<infiltrationsmodellklasse> b =
      Build(w, std::string(kSoilOff) + "3 no method\n[infiltration_model]\n0 off\nno grid name\n");
  ASSERT_EQ(b.thrown, 0);
  EXPECT_EQ(b.errorCode, 0);
  infiltrationsmodellklasse& soil = *b.model;
  EXPECT_EQ(soil.GetSubbasinRunoff(), nullptr);
  EXPECT_EQ(soil.GetStorageFileName(), std::nullopt);
  EXPECT_EQ(soil.GetStorageReadFlag(), 0);
  EXPECT_EQ(soil.GetZoneTable(), nullptr);
  const SoilGridsOfDailyUpdate grids = soil.GetDailyUpdateGrids();
  EXPECT_EQ(grids.soilStorageOld, nullptr);
  EXPECT_EQ(grids.saturatedSoilPartition, nullptr);
  EXPECT_EQ(grids.inactiveFieldCapacity, nullptr);
  EXPECT_EQ(grids.inactiveSoilMoisture, nullptr);
  EXPECT_TRUE(w.pool[2].IsFree());

  int tracerError = -1;
  soil.InitTracerGrids(tracerError, 0, nullptr, nullptr, 0);
  EXPECT_EQ(tracerError, 0);
  soil.RunTimeStep(ModelDate{24, 3, 1, 2000});
  EXPECT_EQ(soil.GetStepDate(), (ModelDate{24, 3, 1, 2000}));
  soil.FlushStatistics();
  soil.FreeTracerGrids();
  soil.ReleaseModule();
  EXPECT_EQ(w.log.console().find("time of meteo data"), std::string::npos);
  EXPECT_NE(w.log.console().find("initialisieren infiltration_model\n"), std::string::npos);
  EXPECT_TRUE(EntriesOfLevel(w.log, 0).empty());
}

TEST(SoilAndInfiltration, SoilModelOnIsNotAvailableBeforeTheInfiltrationSectionIsRead) {
  test::SubmodelWorld w(3, 4);
  const test::Built<infiltrationsmodellklasse> b = Build(w, "[soil_model]\n1\n60\n2 method\n");
  EXPECT_EQ(b.thrown, exit_code::kOtherException);
  EXPECT_EQ(b.errorCode, exit_code::kOtherException);
  EXPECT_EQ(EntriesOfLevel(w.log, 0), std::vector<std::string>{test::NotAvailableEntry("soil_model")});
}

TEST(SoilAndInfiltration, InfiltrationWithoutSoilModelIsAControlFileError) {
  test::SubmodelWorld w(3, 4);
  const test::Built<infiltrationsmodellklasse> b =
      Build(w, std::string(kSoilOff) + "[infiltration_model]\n1 on\n60\n");
  EXPECT_EQ(b.thrown, exit_code::kInfiltrationWithoutSoil);
  EXPECT_EQ(b.errorCode, exit_code::kInfiltrationWithoutSoil);
  const std::vector<std::string> errors = EntriesOfLevel(w.log, 1);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("-- Fehler in der Steuerdatei! --;Das Infiltrationsmodell kann nur ausgefuehrt werden", 0),
            0u)
      << errors[0];
}

TEST(SoilAndInfiltration, InfiltrationSetUpWithoutCellsIsNotAvailable) {
  test::SubmodelWorld w(3, 4);
  const test::Built<infiltrationsmodellklasse> b =
      Build(w, std::string(kSoilOff) + "[infiltration_model]\n2 set up only\n60\n");
  EXPECT_EQ(b.thrown, exit_code::kOtherException);
  EXPECT_EQ(b.errorCode, exit_code::kOtherException);
  EXPECT_EQ(EntriesOfLevel(w.log, 0),
            std::vector<std::string>{"the module infiltration_model is not available yet in this version of "
                                     "Zentrova; set the first value of its section [infiltration_model] to 0!"});
}

TEST(SoilAndInfiltration, MissingSectionsAreControlFileErrors) {
  for (const std::string& control : {std::string("[infiltration_model]\n0\n"), std::string(kSoilOff)}) {
    test::SubmodelWorld w(3, 4);
    const test::Built<infiltrationsmodellklasse> b = Build(w, control);
    EXPECT_EQ(b.thrown, exit_code::kControlFile) << control;
    EXPECT_EQ(b.errorCode, exit_code::kControlFile);
  }
}

}  // namespace
}  // namespace zentrova
