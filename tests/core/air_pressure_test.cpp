// The two air-pressure models against published values.
#include "core/air_pressure.h"

#include <gtest/gtest.h>

namespace zentrova {
namespace {

TEST(AirPressure, BarometricFormulaMatchesFao56At1800Metres) {
  // FAO-56 (Allen et al. 1998) Example 2: p(1800 m) = 81.8 kPa. The scale
  // height depends on temperature: within 1 % of it at 15 to 20 C.
  for (double T : {15.0, 20.0}) EXPECT_NEAR(BarometricAirPressure(1800.0, T), 818.0, 8.18) << T;
  EXPECT_DOUBLE_EQ(BarometricAirPressure(0.0, 20.0), 1013.0);
  // A warmer column is thicker: the pressure aloft is higher.
  EXPECT_GT(BarometricAirPressure(1800.0, 20.0), BarometricAirPressure(1800.0, 0.0));
}

TEST(AirPressure, StandardAtmosphereMatchesTheIcaoTable) {
  // ICAO standard atmosphere: 1013.25 hPa at sea level, 898.76 hPa at
  // 1000 m, 795.01 hPa at 2000 m and 701.21 hPa at 3000 m; the exponent
  // rounded to 5.255 keeps within 0.1 hPa of them.
  EXPECT_DOUBLE_EQ(StandardAtmosphereAirPressure(0.0), 1013.25);
  EXPECT_NEAR(StandardAtmosphereAirPressure(1000.0), 898.76, 0.1);
  EXPECT_NEAR(StandardAtmosphereAirPressure(2000.0), 795.01, 0.1);
  EXPECT_NEAR(StandardAtmosphereAirPressure(3000.0), 701.21, 0.1);
}

}  // namespace
}  // namespace zentrova
