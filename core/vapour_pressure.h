// Saturation vapour pressure over water and the slope of its curve, shared by
// the evapotranspiration and the snow model.
//
// Units: temperature in degrees C, pressures in hPa. Both follow the Magnus
// form with the coefficients of Tetens (1930) as FAO Irrigation and Drainage
// Paper 56 (Allen et al. 1998, eq. 11 and 13) writes them: at 20 C they give
// 23.38 hPa and 1.446 hPa/K (FAO-56 Annex 2: 2.338 kPa, 0.145 kPa/C).
#pragma once

#include <cmath>

namespace zentrova {

// Magnus coefficients of the saturation vapour pressure over water.
inline constexpr double kMagnusPressure = 6.1078;      // hPa at 0 C
inline constexpr double kMagnusFactor = 17.269;        // -
inline constexpr double kMagnusTemperature = 237.3;    // C
// The slope's form, the derivative with 6.108 x 17.27 x 237.3 = 25029.
inline constexpr double kMagnusSlopeFactor = 25029.0;  // hPa K
inline constexpr double kMagnusSlopeExponent = 17.26;  // -

// temperature T [C] -> saturation vapour pressure over water [hPa]
inline double SaturationVaporPressure(double T) {
  return kMagnusPressure * std::exp(kMagnusFactor * T / (T + kMagnusTemperature));
}

// temperature T [C] -> slope of the saturation vapour pressure curve [hPa/K]
inline double SaturationVaporPressureSlope(double T) {
  const double d = T + kMagnusTemperature;
  return kMagnusSlopeFactor * std::exp(kMagnusSlopeExponent * T / d) / (d * d);
}

}  // namespace zentrova
