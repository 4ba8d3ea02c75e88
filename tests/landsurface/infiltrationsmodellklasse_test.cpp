// The infiltration model: its section, its grids and the infiltration
// excess that the soil step adds to the direct flow.
#include "landsurface/infiltrationsmodellklasse.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/exit_codes.h"
#include "landsurface/soil_world.h"

namespace zentrova {
namespace {

using test::EntriesOfLevel;
using test::SoilControl;
using test::SoilWorld;

// Infiltration control 1, 2 and -1 with the soil model's flow control at 0: the same code must be
// both thrown and stored. Each value gets its own world, so that exactly one level 1 entry can be
// expected in the log.
TEST(Infiltration, WithoutTheSoilModelEveryValueButZeroIsAControlFileError) {
  for (int w : {1, 2, -1}) {
    SoilWorld world(1, 2, {1, 1});
    SoilControl control;
    control.flow = 0;
    control.infiltration = w;
    const test::Built<infiltrationsmodellklasse> b = world.Build(control);
    EXPECT_EQ(b.thrown, exit_code::kInfiltrationWithoutSoil) << w;
    EXPECT_EQ(b.errorCode, exit_code::kInfiltrationWithoutSoil);
    const std::vector<std::string> errors = EntriesOfLevel(world.w.log, 1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("-- Fehler in der Steuerdatei! --;Das Infiltrationsmodell kann nur", 0), 0u);
  }
}

// Each text leaves out one of the two sections, so neither the infiltration section alone nor the
// soil section alone is enough, even with a flow control of 0.
TEST(Infiltration, MissingSectionsAreControlFileErrors) {
  for (const std::string& control :
       {std::string("[infiltration_model]\n0\n"), std::string("[soil_model]\n0 flow control\n1440 interval\n")}) {
    test::SubmodelWorld w(3, 4);
    w.ControlFile(control);
    const test::Built<infiltrationsmodellklasse> b = test::BuildModel<infiltrationsmodellklasse>(w.settings);
    EXPECT_EQ(b.thrown, exit_code::kControlFile) << control;
  }
}

// Control 2 creates the grids and the statistics file but computes no excess: after a step with 50
// mm of rain the cells checked still hold 0 and the rain is untouched.
TEST(Infiltration, SetUpOnlyKeepsItsGridsAtZero) {
  SoilWorld world(1, 2, {1, 1});
  world.SetEverywhere(world.precipitation, 50.0);
  SoilControl control;
  control.infiltration = 2;
  control.infiltrationStatCode = 2001;
  test::Built<infiltrationsmodellklasse> b = world.Build(control);
  ASSERT_EQ(b.thrown, 0) << world.w.log.console();
  const Matrix2D* excess = test::PoolGrid(world, "infiltration_excess");
  const Matrix2D* marker = test::PoolGrid(world, "infiltration_saturation");
  ASSERT_NE(excess, nullptr);
  ASSERT_NE(marker, nullptr);
  b.model->RunTimeStep(ModelDate{1, 1, 1, 2000});
  EXPECT_EQ((*excess)[1][1], 0.0);
  EXPECT_EQ((*marker)[1][2], 0.0);
  EXPECT_EQ(world.precipitation[1][1], 50.0);
  EXPECT_TRUE(test::FileExists(world.File("infex.stat")));
  // Release takes the grid out of the pool, so `excess` and `marker` must not be read from here
  // on.
  b.model->ReleaseModule();
  EXPECT_EQ(test::PoolGrid(world, "infiltration_excess"), nullptr);
}

// A saturated cell with a full root zone has no fillable porosity.
TEST(Infiltration, NoFillablePorosityNoExcess) {
  SoilWorld world(1, 1, {1});
  world.conductivity[1][1] = 1.0 / 3.6e6;  // 1 mm per step of 60 minutes
  world.soilStorage[1][1] = 1.0;
  // Twice the conductivity of 1 mm, so rain below K cannot be the reason for the excess of 0.
  world.precipitation[1][1] = 2.0;
  SoilControl control;
  control.infiltration = 1;
  control.macropores = 0.25;
  control.rows[0].SDini = 0.0;  // SD 0: w = (1 - SB) nFK 0.001 / R = 0, then no excess
  test::Built<infiltrationsmodellklasse> b0 = world.Build(control);
  ASSERT_EQ(b0.thrown, 0) << world.w.log.console();
  b0.model->RunTimeStep(ModelDate{1, 1, 1, 2000});
  EXPECT_EQ((*test::PoolGrid(world, "infiltration_excess"))[1][1], 0.0);
  EXPECT_EQ(world.fillablePorosity[1][1], 0.0);
}

TEST(Infiltration, GreenAmptInTheStep) {
  SoilWorld world(1, 1, {1});
  world.conductivity[1][1] = 1.0 / 3.6e6;  // K = 1 mm per step
  world.soilStorage[1][1] = 0.5;
  world.rootDepth[1][1] = 0.5;
  world.soilTable[1].suction = 5.0 / 0.2;  // S = w psi = 0.2 x 25 = 5
  SoilControl control;
  control.infiltration = 1;
  control.macropores = 0.25;
  control.rows[0].SDini = 1.0;  // SD 100 mm and SUZ 0: w = n_d + (1 - SB) nFK 0.001 / R = 0.1 + 0.1
  control.rows[0].Pgrenz = 100.0;
  test::Built<infiltrationsmodellklasse> b = world.Build(control);
  ASSERT_EQ(b.thrown, 0) << world.w.log.console();
  // P = 20K: I = S / P / (P/K - 1) = 5 / 20 / 19.
  world.precipitation[1][1] = 20.0;
  // The step rewrites the precipitation grid with what is left for the soil, so a further step
  // would need the rain to be set again.
  b.model->RunTimeStep(ModelDate{1, 1, 1, 2000});
  const double i = 5.0 / 20.0 / 19.0;
  const double kj = 1.0 - i;
  // The root holds 2S + P i = 10 + 20 i and (P i)^2 = 400 i^2. With i = 0.0132 about 3.725 mm
  // infiltrate and 16.275 mm are surplus: 12.207 mm (75 %) run off and 4.069 mm (25 %) pass
  // through macropores. The new input is 7.793 mm, and 12.207 + 7.793 gives back the 20 mm of
  // rain.
  const double f = 0.5 * kj + std::sqrt(kj * kj / 4.0 + (10.0 + 20.0 * i) * kj + 400.0 * i * i);
  EXPECT_NEAR(world.fillablePorosity[1][1], 0.2, 1e-12);
  EXPECT_NEAR((*test::PoolGrid(world, "infiltration_excess"))[1][1], (20.0 - f) * 0.75, 1e-12);
  EXPECT_NEAR(world.precipitation[1][1], (20.0 - f) * 0.25 + f, 1e-12);
  EXPECT_EQ((*test::PoolGrid(world, "infiltration_saturation"))[1][1], 1.0);
  EXPECT_NEAR((*test::PoolGrid(world, "directflow"))[1][1], (20.0 - f) * 0.75, 1e-12);
}

// A differing interval is no error: the model keeps its own 30 minutes, hence 1440 / 30 = 48 steps
// per day.
TEST(Infiltration, TwoIntervalsAreNamedInOneWarning) {
  SoilWorld world(1, 1, {1});
  SoilControl control;
  control.infiltration = 2;
  control.infiltrationDt = 30.0;
  test::Built<infiltrationsmodellklasse> b = world.Build(control);
  ASSERT_EQ(b.thrown, 0) << world.w.log.console();
  EXPECT_EQ(b.model->GetTimeInterval(), 30);
  EXPECT_DOUBLE_EQ(b.model->GetStepsPerDay(), 48.0);
  const std::vector<std::string> warnings = EntriesOfLevel(world.w.log, 2);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("(30 minutes) differs from that of [soil_model] (60 minutes)"), std::string::npos)
      << warnings[0];
}

}  // namespace
}  // namespace zentrova
