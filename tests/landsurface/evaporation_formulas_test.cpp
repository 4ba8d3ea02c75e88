#include "landsurface/evaporation_formulas.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/units.h"
#include "core/vapour_pressure.h"

namespace zentrova::evaporation {
namespace {

// FAO Irrigation and Drainage Paper 56 (Allen et al. 1998), Example 2:
// gamma = 0.054 kPa/C at p(1800 m) = 81.8 kPa.
TEST(PsychrometerAndLatentHeat, MatchFao56) {
  EXPECT_NEAR(PsychrometricConstant(818.0, 20.0), 0.54, 0.005);
  // 2.45 MJ/kg at 20 C (FAO-56 eq. 3-1): 680.6 Wh/m2 per mm.
  EXPECT_NEAR(LatentHeat(20.0), 2.45e6 / 3600.0, 1.0);
}

struct DailyCase {
  const char* name;
  double value;
  double expected;  // worked out by hand
};

void PrintTo(const DailyCase& c, std::ostream* os) { *os << c.name; }

class DailyMethod : public testing::TestWithParam<DailyCase> {};

TEST_P(DailyMethod, GivesTheHandWorkedFigure) { EXPECT_NEAR(GetParam().value, GetParam().expected, 0.005); }

INSTANTIATE_TEST_SUITE_P(
    Figures, DailyMethod,
    testing::Values(
        // 0.1651 x 1.2 x 1 x 216.7 x 23.38 / 293.3
        DailyCase{"Hamon20C", HamonEvaporation(20.0, 1.2, 0.5), 3.42},
        // 6.11 exp(17.62 x 20 / 263.12) x 0.29 x 0.5
        DailyCase{"Haude20C", HaudeEvaporation(20.0, 0.29, 0.5), 3.38},
        // (0.36 x 5000 x 0.9 + 93 x 0.5) x 37 / (150 x 138)
        DailyCase{"Wendling15C", WendlingEvaporation(5000.0, 0.2, 0.5, 15.0), 2.98},
        // 6.11 exp(22.46 x -5 / 267.46): over ice below 0 C
        DailyCase{"HaudeIceBelowZero", HaudeSaturationVaporPressure(-5.0), 4.015},
        DailyCase{"HaudeLimitedToSeven", HaudeEvaporation(30.0, 0.3, 1.0), 7.0},
        DailyCase{"CloudinessClearAboveOne", Cloudiness(1.2), 0.0},
        DailyCase{"CloudinessAtZero", Cloudiness(0.0), 0.997},
        DailyCase{"CloudinessCappedAtOne", Cloudiness(0.16), 1.0}),
    [](const testing::TestParamInfo<DailyCase>& p) { return p.param.name; });

TEST(Haude, BeforeTheLimitThirtyDegreesDryGiveAboutTwelvePointSeven) {
  EXPECT_NEAR(HaudeSaturationVaporPressure(30.0) * 0.3, 12.70, 0.01);
}

TEST(SolveQuadratic, CountsAndOrdersTheRoots) {
  double x1 = -1.0, x2 = -1.0;
  EXPECT_EQ(SolveQuadratic(-3.0, 2.0, x1, x2), 2);  // (x - 1)(x - 2)
  EXPECT_DOUBLE_EQ(x1, 1.0);
  EXPECT_DOUBLE_EQ(x2, 2.0);
  EXPECT_EQ(SolveQuadratic(-2.0, 1.0, x1, x2), 1);
  EXPECT_DOUBLE_EQ(x1, 1.0);
  EXPECT_DOUBLE_EQ(x2, 1.0);
  EXPECT_EQ(SolveQuadratic(0.0, 1.0, x1, x2), 0);
  EXPECT_EQ(x1, 0.0);
  EXPECT_EQ(x2, 0.0);
}

TEST(SunshineLowerLimit, FindsTheLimitOfEveryKindOfRelation) {
  // Cubic: the turning point 3 CS3 x^2 + 2 CS2 x + CS1 = 0 inside [0, 1].
  const SunshineLimit cubic = SunshineLowerLimit({0.072, -0.808, 1.749, -0.239});
  EXPECT_EQ(cubic.fault, SunshineLimitFault::None);
  EXPECT_NEAR(cubic.x0, 0.2431, 1e-4);
  EXPECT_NEAR(3 * -0.239 * cubic.x0 * cubic.x0 + 2 * 1.749 * cubic.x0 - 0.808, 0.0, 1e-9);
  // Quadratic: a root of the relation itself.
  EXPECT_NEAR(SunshineLowerLimit({-0.25, 0.0, 1.0, 0.0}).x0, 0.5, 1e-12);
  EXPECT_NEAR(SunshineLowerLimit({-0.1, 1.0, 0.0, 0.0}).x0, 0.1, 1e-12);
  EXPECT_EQ(SunshineLowerLimit({0.5, 1.0, 0.0, 0.0}).fault, SunshineLimitFault::NoRootInRange);
  EXPECT_EQ(SunshineLowerLimit({0.5, 0.0, 0.0, 0.0}).fault, SunshineLimitFault::NotEvenLinear);
}

TEST(SunshineFromRadiation, IsZeroBelowTheLimitAndAtMostOne) {
  const Cubic cs{-0.1, 1.0, 0.0, 0.0};
  EXPECT_EQ(SunshineFromRadiation(cs, 0.1, 0.05), 0.0);
  EXPECT_NEAR(SunshineFromRadiation(cs, 0.1, 0.6), 0.5, 1e-12);
  EXPECT_EQ(SunshineFromRadiation(cs, 0.1, 1.5), 1.0);
}

TEST(ClearSkyRadiation, IsTheSolarConstantForAClearZenithSun) {
  EXPECT_NEAR(ClearSkyRadiation(1.0, std::log(1.0), 1013.0, 1.0), kSolarConstant, 1e-9);
  // Through a transmissivity of 0.7 at sea level, 30 degrees above the horizon.
  EXPECT_NEAR(ClearSkyRadiation(0.5, std::log(0.7), 1013.0, 1.0), 1367.0 * 0.5 * 0.49, 1e-9);
}

}  // namespace
}  // namespace zentrova::evaporation
