// Slope and aspect of a gradient and the mean of directions.
#include "settings/terrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace zentrova {
namespace {

TEST(Terrain, CentredDifferencesOverTwoCells) {
  const TerrainGradient g = CentredGradient(10.0, 30.0, 50.0, 10.0, 5.0);
  EXPECT_DOUBLE_EQ(g.gx, 2.0);  // (30 - 10) / (2 * 5)
  EXPECT_DOUBLE_EQ(g.gy, 4.0);
  EXPECT_NEAR(SlopeDegrees(g), std::atan(std::sqrt(20.0)) * kDegreesPerRadian, 1e-12);
}

// A surface that rises to the south with a mere trace of a rise to the east
// or west faces north, whichever way the rounding goes: within [0, 360).
TEST(Terrain, AspectStaysWithinAFullCircle) {
  for (const double gx : {1e-300, -1e-300, 1e-17, -1e-17}) {
    const double aspect = AspectDegrees({gx, -1.0});
    EXPECT_GE(aspect, 0.0) << gx;
    EXPECT_LT(aspect, 360.0) << gx;
    EXPECT_LT(std::min(aspect, 360.0 - aspect), 1e-9) << gx;
  }
  EXPECT_EQ(AspectDegrees({0.0, -1.0}), 0.0);
  EXPECT_EQ(AspectDegrees({0.0, 1.0}), 180.0);
}

TEST(Terrain, CircularMeanOfDirections) {
  const auto mean = [](std::initializer_list<double> angles) {
    double s = 0.0;
    double c = 0.0;
    for (double a : angles) {
      s += std::sin(a / kDegreesPerRadian);
      c += std::cos(a / kDegreesPerRadian);
    }
    return CircularMeanDegrees(s, c, static_cast<int>(angles.size()));
  };
  EXPECT_NEAR(mean({350.0, 10.0}), 0.0, 1e-9);
  EXPECT_LT(mean({350.0, 10.0}), 360.0);
  EXPECT_NEAR(mean({180.0, 200.0}), 190.0, 1e-9);
  EXPECT_NEAR(mean({270.0, 300.0, 330.0}), 300.0, 1e-9);
  EXPECT_EQ(mean({0.0, 180.0}), 0.0);  // opposite directions: no mean
}

}  // namespace
}  // namespace zentrova
