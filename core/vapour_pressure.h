// Saturation vapour pressure: the Magnus form e0 exp(a T / (T + b)) with
// every coefficient set the methods of the model use, each under its own
// name, and the slope of the evapotranspiration's curve.
//
// Units: temperature in degrees C, pressures in hPa, the slope in hPa/K.
// The sets differ on purpose: each method keeps the coefficients it was
// calibrated with. Near 0 to 20 C over water and -20 to 0 C over ice they
// agree within 0.5 % with the reference values of Murphy and Koop (2005,
// Q. J. R. Meteorol. Soc. 131, 1539-1565).
#pragma once

#include <cmath>

namespace zentrova {

// The coefficients of one Magnus form.
struct MagnusCoefficients {
  double e0 = 0.0;  // hPa, the pressure at 0 C
  double a = 0.0;   // -
  double b = 0.0;   // C
};

// Over water, Tetens (1930) with the coefficients of Murray (1967): the
// evapotranspiration (Penman-Monteith, HAMON, vapour pressure from the
// humidity). FAO-56 (Allen et al. 1998, eq. 11) rounds it to 0.6108 kPa
// and 17.27.
inline constexpr MagnusCoefficients kTetensOverWater{6.1078, 17.269, 237.3};
// Over ice, Murray (1967) with a rounded to 21.874: the rain-on-snow melt of
// the snow model's combination method.
inline constexpr MagnusCoefficients kMurrayOverIce{6.1078, 21.874, 265.5};
// Over water and over ice in the snow model's energy-balance methods.
inline constexpr MagnusCoefficients kEnergyBalanceOverWater{6.1078, 17.08085, 234.175};
inline constexpr MagnusCoefficients kEnergyBalanceOverIce{6.1071, 22.4429, 272.44};
// Over ice with the a and b of Sonntag (1990) and 6.1115 hPa at 0 C: the
// psychrometer equation of the wet-bulb temperature in the energy balance.
inline constexpr MagnusCoefficients kWetBulbOverIce{6.1115, 22.46, 272.62};
// HAUDE's method: over water the coefficients of Sonntag (1990) with 6.11 hPa
// at 0 C, over ice 22.46 and 272.46.
inline constexpr MagnusCoefficients kHaudeOverWater{6.11, 17.62, 243.12};
inline constexpr MagnusCoefficients kHaudeOverIce{6.11, 22.46, 272.46};

// The slope of the evapotranspiration's curve, 25029 exp(17.26 T / (T +
// 237.3)) / (T + 237.3)^2: the derivative of the form over water with 6.108
// x 17.27 x 237.3 = 25029.
inline constexpr double kMagnusSlopeFactor = 25029.0;  // hPa K
inline constexpr double kMagnusSlopeExponent = 17.26;  // -

// coefficients, temperature T [C] -> e0 exp(a T / (T + b)) [hPa]
inline double MagnusVaporPressure(const MagnusCoefficients& c, double T) {
  return c.e0 * std::exp(c.a * T / (T + c.b));
}

// temperature T [C] -> saturation vapour pressure over water of the evapotranspiration [hPa]
inline double SaturationVaporPressure(double T) { return MagnusVaporPressure(kTetensOverWater, T); }

// temperature T [C] -> slope of the evapotranspiration's saturation vapour pressure curve [hPa/K]
inline double SaturationVaporPressureSlope(double T) {
  const double d = T + kTetensOverWater.b;
  return kMagnusSlopeFactor * std::exp(kMagnusSlopeExponent * T / d) / (d * d);
}

// temperature T [C] -> saturation vapour pressure over ice after Murray (1967) [hPa]
inline double SatVapPressIce(double T) { return MagnusVaporPressure(kMurrayOverIce, T); }

// temperature T [C] -> saturation vapour pressure over ice of the energy balance [hPa]
inline double EnergyBalanceVaporPressureOverIce(double T) { return MagnusVaporPressure(kEnergyBalanceOverIce, T); }

// air temperature T [C] -> saturation vapour pressure of the energy balance [hPa]: over ice at or
// below 0 C, over water above
inline double EnergyBalanceSaturationVaporPressure(double T) {
  if (T <= 0.0) return EnergyBalanceVaporPressureOverIce(T);
  return MagnusVaporPressure(kEnergyBalanceOverWater, T);
}

// temperature T [C] -> saturation vapour pressure over ice of the wet-bulb search [hPa]
inline double WetBulbVaporPressureOverIce(double T) { return MagnusVaporPressure(kWetBulbOverIce, T); }

// temperature T [C] -> saturation vapour pressure of HAUDE's method [hPa]: over water at or above
// 0 C, over ice below
inline double HaudeSaturationVaporPressure(double T) {
  if (T >= 0.0) return MagnusVaporPressure(kHaudeOverWater, T);
  return MagnusVaporPressure(kHaudeOverIce, T);
}

}  // namespace zentrova
