// Per-cell and per-sub-step formulas of the radiation and temperature
// correction by slope, exposition and shading. Angles in radians, times in
// hours of the day, radiation sums in W h/m2 per sub-step.
#pragma once

#include <algorithm>
#include <cmath>

#include "core/solar_geometry.h"
#include "core/units.h"

namespace zentrova::radiation {

// Transmissivity of a clear atmosphere for one air mass, and the air mass
// of the sun in the zenith, of the clear-sky beam below.
inline constexpr double kClearSkyTransmissivity = 0.86;
inline constexpr double kZenithAirMass = 0.9;
// Below this elevation of the sun (rad, about 1 degree) no beam counts.
inline constexpr double kMinSunElevation = 0.017;
// A sub-step counts as dark above this dark share, or below this sunlit share.
inline constexpr double kDarkShare = 0.95;
inline constexpr double kMinSunlitShare = 0.05;
// A slope receives at most this many times the beam of a horizontal surface.
inline constexpr double kMaxSlopeGain = 5.0;
// Below this relative sunshine duration a cell is treated as horizontal.
inline constexpr double kDullSunshine = 0.1;
// Correction factors up to this value correct the temperature by the
// fixed -ln(0.2) = 1.6094.
inline constexpr double kLowestFactor = 0.2;
inline constexpr double kMinusLnLowestFactor = 1.6094;
// Temperature weight of a cell when there is no sunshine-duration grid.
inline constexpr double kDefaultSunshineWeight = 0.5;

// The light of one sub-step from a to b (clock hours).
struct SubStepLight {
  double darkShare = 1.0;    // 0..1
  double sunlitShare = 0.0;  // 0..1
  double beforeSunrise = 0.0;  // dark hours from the sub-step start to sunrise
  bool dark = true;
};

// sunrise, sunset in [0, 24), sub-step start and end [clock h] -> dark and sunlit shares [-]
inline SubStepLight LightOfSubStep(double sunrise, double sunset, double start, double end) {
  const double length = end - start;
  const solar::DarkTime d = solar::DarkHours(sunrise, sunset, start, end, length);
  double share = (d.beforeSunrise + d.afterSunset) / length;
  if (share > 1.0) share -= 1.0;
  SubStepLight light;
  light.beforeSunrise = d.beforeSunrise;
  if (share > kDarkShare || 1.0 - share < kMinSunlitShare) return light;
  light.darkShare = share;
  light.sunlitShare = 1.0 - share;
  light.dark = false;
  return light;
}

// zenith angle [rad], sub-step length [h], sunlit share [-] -> clear-sky beam
// 1367 * 0.86^(0.9 / cos z) * hours * share [W h/m2]
inline double ClearSkyBeam(double zenith, double hours, double sunlitShare) {
  return kSolarConstant * std::pow(kClearSkyTransmissivity, kZenithAirMass / std::cos(zenith)) * hours * sunlitShare;
}

// cosine of incidence on the slope, cosine of the zenith angle [-], sunshine
// duration below 0.1 -> the cosine by which the slope receives the beam [-]
// (none facing away, horizontal under a dull sky, at most 5 cos z)
inline double SlopeCosine(double cosIncidence, double cosZenith, bool dull) {
  double c = cosIncidence;
  if (c <= 0.0) {
    c = 0.0;
  } else if (dull) {
    c = cosZenith;
  }
  return std::min(c, kMaxSlopeGain * cosZenith);
}

// radiation on the slope and on a horizontal surface summed over a step
// [W h/m2] -> correction factor [-]; 0 without radiation
inline double CorrectionFactor(double slopeSum, double horizontalSum) {
  return horizontalSum > 0.0 ? slopeSum / horizontalSum : 0.0;
}

// temperature [deg C], correction factor [-], horizontal sum [W h/m2],
// spread factor [K], sunshine weight [-] -> corrected temperature [deg C]
inline double CorrectedTemperature(double temperature, double factor, double horizontalSum, double spread,
                                   double weight) {
  if (factor > kLowestFactor) return temperature + std::log(factor) * spread * weight;
  if (horizontalSum > 0.0) return temperature - kMinusLnLowestFactor * spread * weight;
  return temperature;
}

}  // namespace zentrova::radiation
