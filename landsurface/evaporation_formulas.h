// Pure formulas of the potential evapotranspiration: latent heat,
// psychrometric constant, the relations between relative sunshine
// duration and relative global radiation, cloudiness, clear-sky radiation and
// the daily methods after HAMON, WENDLING and HAUDE.
//
// Units: temperatures in degrees C, pressures in hPa, elevation in m,
// radiation sums in Wh/m2 per step, evaporation in mm per step, relative
// values (sunshine duration, humidity, radiation ratio) as fractions.
#pragma once

#include <array>
#include <optional>

namespace zentrova::evaporation {

// Latent heat of vaporisation 694.67 - 0.6589 T Wh/m2 per mm (2.501 - 0.00237
// T MJ/kg, FAO-56 Annex 3, eq. 3-1, over 3600 s/h).
inline constexpr double kLatentHeatAt0C = 694.67;   // Wh/m2 per mm
inline constexpr double kLatentHeatSlope = 0.6589;  // Wh/m2 per mm and K
// Psychrometric constant 1.6158 p / (2500.8 - 2.372 T): cp p / (0.622 lambda)
// with cp = 1.005 kJ/kg/K and lambda in kJ/kg (FAO-56 eq. 8).
inline constexpr double kPsychrometricFactor = 1.6158;
inline constexpr double kPsychrometricLatent = 2500.8;
inline constexpr double kPsychrometricLatentSlope = 2.372;
// The clear-sky limit of global radiation (W/m2).
inline constexpr double kClearSkyLimit = 1260.0;

// temperature T [C] -> latent heat of vaporisation [Wh/m2 per mm]
double LatentHeat(double T);
// air pressure p [hPa], temperature T [C] -> psychrometric constant [hPa/K]
double PsychrometricConstant(double p, double T);

// Coefficients c0..c3 of a cubic c0 + c1 x + c2 x^2 + c3 x^3.
using Cubic = std::array<double, 4>;
// coefficients, x [-] -> the cubic's value [-]
double EvaluateCubic(const Cubic& c, double x);
// a0..a3, relative sunshine duration S [-] -> relative global radiation a0 + a1 S + a2 S^2 + a3 S^3 [-]
inline double RelativeRadiation(const Cubic& a, double S) { return EvaluateCubic(a, S); }
// CS0..CS3, lower limit x0, relative radiation r [-] -> relative sunshine duration 0..1 [-]
double SunshineFromRadiation(const Cubic& cs, double x0, double r);

// Real roots of x^2 + a x + b = 0 in ascending order; returns their count (x1 = x2 = 0 for none).
int SolveQuadratic(double a, double b, double& x1, double& x2);

// Why no lower limit of the sunshine cubic exists.
enum class SunshineLimitFault { None, NotEvenLinear, NoRootInRange };
struct SunshineLimit {
  double x0 = 0.0;
  SunshineLimitFault fault = SunshineLimitFault::None;
};
// CS0..CS3 -> the radiation ratio x0 in [0, 1] below which the sunshine duration is 0:
// the turning point of a cubic, the root of a quadratic or linear relation
SunshineLimit SunshineLowerLimit(const Cubic& cs);

// relative radiation r [-] -> cloudiness 0..1 [-] (0 for r > 1)
double Cloudiness(double r);
// sun elevation sine s [-], natural logarithm of the transmissivity ln(tau) [-], air pressure p [hPa],
// sub-step h [h] -> clear-sky radiation of the sub-step 1367 h s tau^((p/1013)/s) [Wh/m2]
double ClearSkyRadiation(double s, double logTau, double p, double h);

// Daily methods (HAMON, HAUDE after DVWK-M 504 (2002); WENDLING 1995).
// temperature T [C], monthly coefficient PEC [-], day fraction D [-] -> ETP [mm per step]
double HamonEvaporation(double T, double pec, double dayFraction);
// temperature at 14 h T [C], monthly factor fh [mm/hPa], dryness 1 - RH [-] -> ETP, at most 7 [mm per day]
double HaudeEvaporation(double T, double fh, double dryness);
// global radiation RG [Wh/m2], albedo [-], coast factor fk [-], temperature T [C] -> ETP [mm per day]
double WendlingEvaporation(double rg, double albedo, double fk, double T);

}  // namespace zentrova::evaporation
