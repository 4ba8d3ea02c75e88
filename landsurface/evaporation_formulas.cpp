/*
 * Evaluates closed formulas whose results depend only on their arguments and fixed constants.
 * SunshineLowerLimit uses SolveQuadratic to find the ratio x0 of a sunshine relation;
 * SunshineFromRadiation takes such an x0 and cuts the cubic off there. The HAMON and HAUDE methods
 * build on saturation vapour pressure functions, while WENDLING works from global radiation.
 */
#include "landsurface/evaporation_formulas.h"

#include <algorithm>
#include <cmath>

#include "core/air_pressure.h"
#include "core/units.h"
#include "core/vapour_pressure.h"

namespace zentrova::evaporation {
namespace {

// HAMON: 0.1651 x PEC x (2 D) x 216.7 e_s / (T + 273.3), the saturated
// absolute humidity in g/m3 (216.7 e_s / T_K) times the day length in units
// of 12 hours.
constexpr double kHamonFactor = 0.1651;
constexpr double kHamonHumidity = 216.7;
constexpr double kHamonZeroCelsius = 273.3;
constexpr double kHaudeLimit = 7.0;  // mm per day
// WENDLING: (0.36 RG (1.1 - albedo) + 93 fk) (T + 22) / (150 (T + 123)), RG in Wh/m2.
constexpr double kWendlingRadiation = 0.36, kWendlingAlbedo = 1.1, kWendlingCoast = 93.0;
constexpr double kWendlingT1 = 22.0, kWendlingT2 = 123.0, kWendlingDivisor = 150.0;
// Cloudiness 0.997 + 0.4473 r - 1.4059 r^2.
constexpr double kCloud0 = 0.997, kCloud1 = 0.4473, kCloud2 = 1.4059;

bool InUnitRange(double x) { return x >= 0.0 && x <= 1.0; }

}  // namespace

double LatentHeat(double T) { return kLatentHeatAt0C - kLatentHeatSlope * T; }

double PsychrometricConstant(double p, double T) {
  return kPsychrometricFactor * p / (kPsychrometricLatent - kPsychrometricLatentSlope * T);
}

// Nested form without powers: for c = {1, 2, 3, 4} and x = 2 it gives 3 + 2 * 4 = 11, then 24,
// then 49.
double EvaluateCubic(const Cubic& c, double x) { return c[0] + x * (c[1] + x * (c[2] + x * c[3])); }

double SunshineFromRadiation(const Cubic& cs, double x0, double r) {
  if (r <= x0) return 0.0;
  const double s = EvaluateCubic(cs, r);
  if (s < 0.0) return 0.0;
  return std::min(s, 1.0);
}

int SolveQuadratic(double a, double b, double& x1, double& x2) {
  // A quarter of the usual discriminant: a = -3, b = 2 gives d = 0.25 and the roots 1.5 - 0.5 = 1
  // and 1.5 + 0.5 = 2.
  const double d = a * a / 4.0 - b;
  if (d > 0.0) {
    x1 = -a / 2.0 - std::sqrt(d);
    x2 = -a / 2.0 + std::sqrt(d);
    return 2;
  }
  if (d == 0.0) {
    x1 = x2 = -a / 2.0;
    return 1;
  }
  x1 = x2 = 0.0;
  return 0;
}

SunshineLimit SunshineLowerLimit(const Cubic& cs) {
  // Of the roots found, the larger one in [0, 1], else the smaller one.
  const auto pick = [](int count, double smaller, double larger) -> SunshineLimit {
    if (count >= 1 && InUnitRange(larger)) return {larger, SunshineLimitFault::None};
    // A double root has both values equal, so only a count of 2 leaves another candidate.
    if (count == 2 && InUnitRange(smaller)) return {smaller, SunshineLimitFault::None};
    return {0.0, SunshineLimitFault::NoRootInRange};
  };
  double x1 = 0.0, x2 = 0.0;
  if (cs[3] != 0.0) {
    // The turning point: a root of 3 CS3 x^2 + 2 CS2 x + CS1.
    const int count = SolveQuadratic(2.0 * cs[2] / (3.0 * cs[3]), cs[1] / (3.0 * cs[3]), x1, x2);
    return pick(count, x1, x2);
  }
  if (cs[2] != 0.0) {
    const int count = SolveQuadratic(cs[1] / cs[2], cs[0] / cs[2], x1, x2);
    return pick(count, x1, x2);
  }
  if (cs[1] != 0.0) {
    const double x = -cs[0] / cs[1];
    return pick(1, x, x);
  }
  return {0.0, SunshineLimitFault::NotEvenLinear};
}

double Cloudiness(double r) {
  if (r > 1.0) return 0.0;
  // At r = 0.1 the parabola gives 1.028, cut to 1; at r = 1 it is still 0.0384, so between 0 and 1
  // no lower bound is needed.
  return std::min(1.0, kCloud0 + kCloud1 * r - kCloud2 * r * r);
}

double ClearSkyRadiation(double s, double logTau, double p, double h) {
  // The sine s divides the exponent, so it must be above 0. At standard pressure s = 0.5 doubles
  // the path and squares the transmissivity.
  return kSolarConstant * h * s * std::exp(logTau * (p / kStandardAirPressure) / s);
}

double HamonEvaporation(double T, double pec, double dayFraction) {
  return kHamonFactor * pec * 2.0 * dayFraction * kHamonHumidity * SaturationVaporPressure(T) /
         (T + kHamonZeroCelsius);
}

double HaudeEvaporation(double T, double fh, double dryness) {
  return std::min(kHaudeLimit, HaudeSaturationVaporPressure(T) * fh * dryness);
}

double WendlingEvaporation(double rg, double albedo, double fk, double T) {
  // With RG = 5000, albedo 0.1, fk = 1 and T = 20: (1800 + 93) * 42 / (150 * 143) = 3.7 mm.
  return (kWendlingRadiation * rg * (kWendlingAlbedo - albedo) + kWendlingCoast * fk) * (T + kWendlingT1) /
         (kWendlingDivisor * (T + kWendlingT2));
}

}  // namespace zentrova::evaporation
