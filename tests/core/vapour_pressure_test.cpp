// Every saturation vapour pressure of the model against reference values,
// and the slope of the evapotranspiration's curve against FAO-56.
#include "core/vapour_pressure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace zentrova {
namespace {

// Reference values of Murphy and Koop (2005), eq. 10 (over liquid water)
// and eq. 7 (over ice), in hPa.
constexpr double kWater0 = 6.1121, kWater10 = 12.2826, kWater20 = 23.394;
constexpr double kIce0 = 6.1115, kIceMinus10 = 2.5989, kIceMinus20 = 1.0325;

struct VapourCase {
  const char* name;
  double (*form)(double);
  double T;          // C
  double reference;  // hPa
};

class SaturationVapourPressureForm : public ::testing::TestWithParam<VapourCase> {};

// Each form lies within 0.5 % of the reference over the surface it stands
// for; a form over the wrong surface is 10 % off at -10 C, and a Magnus
// form with 172.44 in place of 272.44 gives 1.53 hPa there.
TEST_P(SaturationVapourPressureForm, LiesWithinHalfAPercentOfTheReference) {
  const VapourCase& c = GetParam();
  EXPECT_NEAR(c.form(c.T), c.reference, 0.005 * c.reference);
}

INSTANTIATE_TEST_SUITE_P(
    Magnus, SaturationVapourPressureForm,
    ::testing::Values(VapourCase{"EvapotranspirationAt0", SaturationVaporPressure, 0.0, kWater0},
                      VapourCase{"EvapotranspirationAt10", SaturationVaporPressure, 10.0, kWater10},
                      VapourCase{"EvapotranspirationAt20", SaturationVaporPressure, 20.0, kWater20},
                      VapourCase{"MurrayIceAt0", SatVapPressIce, 0.0, kIce0},
                      VapourCase{"MurrayIceAtMinus10", SatVapPressIce, -10.0, kIceMinus10},
                      VapourCase{"MurrayIceAtMinus20", SatVapPressIce, -20.0, kIceMinus20},
                      VapourCase{"EnergyBalanceIceAtMinus10", EnergyBalanceVaporPressureOverIce, -10.0, kIceMinus10},
                      VapourCase{"EnergyBalanceIceAtMinus20", EnergyBalanceVaporPressureOverIce, -20.0, kIceMinus20},
                      VapourCase{"EnergyBalanceAt0IsOverIce", EnergyBalanceSaturationVaporPressure, 0.0, kIce0},
                      VapourCase{"EnergyBalanceAtMinus10", EnergyBalanceSaturationVaporPressure, -10.0, kIceMinus10},
                      VapourCase{"EnergyBalanceAt10", EnergyBalanceSaturationVaporPressure, 10.0, kWater10},
                      VapourCase{"EnergyBalanceAt20", EnergyBalanceSaturationVaporPressure, 20.0, kWater20},
                      VapourCase{"WetBulbIceAt0", WetBulbVaporPressureOverIce, 0.0, kIce0},
                      VapourCase{"WetBulbIceAtMinus10", WetBulbVaporPressureOverIce, -10.0, kIceMinus10},
                      VapourCase{"WetBulbIceAtMinus20", WetBulbVaporPressureOverIce, -20.0, kIceMinus20},
                      VapourCase{"HaudeAt0IsOverWater", HaudeSaturationVaporPressure, 0.0, kWater0},
                      VapourCase{"HaudeAt10", HaudeSaturationVaporPressure, 10.0, kWater10},
                      VapourCase{"HaudeAt20", HaudeSaturationVaporPressure, 20.0, kWater20},
                      VapourCase{"HaudeAtMinus10", HaudeSaturationVaporPressure, -10.0, kIceMinus10},
                      VapourCase{"HaudeAtMinus20", HaudeSaturationVaporPressure, -20.0, kIceMinus20}),
    [](const testing::TestParamInfo<VapourCase>& p) { return std::string(p.param.name); });

TEST(SaturationVapourPressure, EveryFormGivesItsOwnPressureAtZero) {
  EXPECT_DOUBLE_EQ(SaturationVaporPressure(0.0), 6.1078);
  EXPECT_DOUBLE_EQ(SatVapPressIce(0.0), 6.1078);
  EXPECT_DOUBLE_EQ(EnergyBalanceSaturationVaporPressure(0.0), 6.1071);
  EXPECT_DOUBLE_EQ(WetBulbVaporPressureOverIce(0.0), 6.1115);
  EXPECT_DOUBLE_EQ(HaudeSaturationVaporPressure(0.0), 6.11);
}

TEST(SaturationVapourPressure, TheEnergyBalanceAndHaudeSwitchSurfacesAtZero) {
  // Just above 0 C the energy balance is over water, HAUDE just below 0 C over ice.
  EXPECT_DOUBLE_EQ(EnergyBalanceSaturationVaporPressure(0.5), 6.1078 * std::exp(17.08085 * 0.5 / 234.675));
  EXPECT_DOUBLE_EQ(HaudeSaturationVaporPressure(-0.5), 6.11 * std::exp(22.46 * -0.5 / 271.96));
}

// FAO Irrigation and Drainage Paper 56 (Allen et al. 1998), Annex 2 tables
// 2.3 and 2.4: e_s(20 C) = 2.338 kPa and its slope 0.145 kPa/C.
TEST(SaturationVapourPressure, EvapotranspirationFormAndSlopeMatchFao56AtTwentyDegrees) {
  EXPECT_NEAR(SaturationVaporPressure(20.0), 23.38, 0.01);
  EXPECT_NEAR(SaturationVaporPressureSlope(20.0), 1.45, 0.005);
  // The slope is the derivative of the form (central difference).
  const double h = 1e-4;
  const double derivative = (SaturationVaporPressure(10.0 + h) - SaturationVaporPressure(10.0 - h)) / (2.0 * h);
  EXPECT_NEAR(SaturationVaporPressureSlope(10.0), derivative, 0.001 * derivative);
}

}  // namespace
}  // namespace zentrova
