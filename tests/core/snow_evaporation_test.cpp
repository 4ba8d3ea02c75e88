/*
 * Checks how the demand of the layers and of the soil is met from the snow store or, in
 * CancelDemandUnderSnow, set to zero without drawing on any store.
 */
#include "core/snow_evaporation.h"

#include <gtest/gtest.h>

#include <array>

namespace zentrova {
namespace {

TEST(SnowEvaporation, LayersTakeFirstThenTheSoil) {
  // W = 3 mm, one layer with 2 mm, soil 2 mm: the layer 2, the soil 1.
  double snow = 3.0;
  std::array<double, 1> layers{2.0};
  double soil = 2.0;
  EXPECT_DOUBLE_EQ(EvaporateFromSnow(snow, layers, soil), 3.0);
  EXPECT_DOUBLE_EQ(layers[0], 0.0);
  EXPECT_DOUBLE_EQ(soil, 1.0);
  EXPECT_DOUBLE_EQ(snow, 0.0);
}

// The demand is 1.0 + 0.5 + 2.0 = 3.5 mm, so 10 - 3.5 = 6.5 mm of snow stay and every demand ends
// at zero.
TEST(SnowEvaporation, DeepSnowMeetsEveryDemand) {
  double snow = 10.0;
  std::array<double, 2> layers{1.0, 0.5};
  double soil = 2.0;
  EXPECT_DOUBLE_EQ(EvaporateFromSnow(snow, layers, soil), 3.5);
  EXPECT_DOUBLE_EQ(snow, 6.5);
  EXPECT_DOUBLE_EQ(layers[1], 0.0);
  EXPECT_DOUBLE_EQ(soil, 0.0);
}

TEST(SnowEvaporation, NoSnowChangesNothing) {
  double snow = 0.0;
  std::array<double, 1> layers{2.0};
  double soil = 2.0;
  EXPECT_EQ(EvaporateFromSnow(snow, layers, soil), 0.0);
  EXPECT_EQ(layers[0], 2.0);
  EXPECT_EQ(soil, 2.0);
}

// No amount is returned here, only the demands change; without snow they must come through
// untouched.
TEST(SnowEvaporation, EnergyBalanceSnowCancelsTheDemandOnly) {
  std::array<double, 2> layers{1.0, 0.5};
  double soil = 2.0;
  CancelDemandUnderSnow(10.0, layers, soil);
  EXPECT_EQ(layers[0], 0.0);
  EXPECT_EQ(layers[1], 0.0);
  EXPECT_EQ(soil, 0.0);
  std::array<double, 1> bare{1.0};
  double bareSoil = 2.0;
  CancelDemandUnderSnow(0.0, bare, bareSoil);
  EXPECT_EQ(bare[0], 1.0);
  EXPECT_EQ(bareSoil, 2.0);
}

}  // namespace
}  // namespace zentrova
