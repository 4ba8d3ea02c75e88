// The unit constants against their definitions and against each other.
#include "core/units.h"

#include <gtest/gtest.h>

namespace zentrova {
namespace {

TEST(Units, TimeConstantsAgreeWithEachOther) {
  EXPECT_EQ(kMinutesPerDay, kHoursPerDay * kMinutesPerHour);
  EXPECT_EQ(kSecondsPerHour, kMinutesPerHour * kSecondsPerMinute);
  EXPECT_EQ(kMinutesPerDay * kSecondsPerMinute, 86400.0);
}

TEST(Units, TemperatureAndRadiationConstants) {
  // 0 C is 273.15 K by the definition of the Celsius scale; the snow
  // energy balance keeps the triple point of water, 0.01 K higher.
  EXPECT_EQ(kZeroCelsius, 273.15);
  EXPECT_NEAR(kEnergyBalanceMeltingPoint - kZeroCelsius, 0.01, 1e-12);
  // WMO 1981.
  EXPECT_EQ(kSolarConstant, 1367.0);
  // CODATA 2018: 5.670374419e-8 W/(m2 K4).
  EXPECT_NEAR(kStefanBoltzmann, 5.670374419e-8, 0.0005e-8);
}

}  // namespace
}  // namespace zentrova
