/*
 * Evaluates the Penman-Monteith equation for one vegetation layer and one day or night part, from
 * air, radiation and vegetation terms that the caller has put together. LayerEvaporation passes
 * its state down through the Canopy: the top layer fills the part's available net radiation and
 * the top resistance, and the lower layers draw on both. The layers of a cell must therefore be
 * run from the top downwards with a Canopy that starts at zero.
 */
#include "landsurface/penman_monteith.h"

#include <algorithm>
#include <cmath>

#include "core/vapour_pressure.h"
#include "core/units.h"
#include "landsurface/evaporation_formulas.h"

namespace zentrova::penman_monteith {


Air AirOf(double T, double p, double e) { return AirOf(T, p, e, SaturationVaporPressure(T)); }

Air AirOf(double T, double p, double e, double es) {
  Air air;
  air.T = T;
  air.vapourPressure = e;
  // A vapour pressure above saturation gives a deficit of 0, so the air term never turns negative.
  air.deficit = std::max(0.0, es - e);
  air.deltaOverGamma = SaturationVaporPressureSlope(T) / evaporation::PsychrometricConstant(p, T);
  air.latentHeat = evaporation::LatentHeat(T);
  return air;
}

double RoughnessTerm(double z0) {
  if (z0 > kRoughLimit) return kRoughResistance;
  // The lower bound keeps the logarithm finite for a roughness length of 0. Example: z0 = 0.1 m
  // gives ln(200) = 5.30 and a term of about 132.5 s/m.
  const double logTerm = std::log(kReferenceHeight / std::max(z0, kMinRoughnessLength));
  return kResistanceLog * logTerm * logTerm;
}

double AerodynamicResistance(double z0, double u) { return RoughnessTerm(z0) / (kWindFactor * u + 1.0); }

VegetationTerms TermsOf(const Layer& layer) {
  VegetationTerms t;
  t.share = (1.0 - std::exp(-layer.extinction * layer.lai)) * layer.coverage;
  t.daySurfaceResistance = SurfaceResistance(layer, true);
  t.roughness = RoughnessTerm(layer.roughness);
  return t;
}

double SurfaceResistance(const Layer& layer, bool day) {
  const double leaves = layer.lai * layer.coverage;
  if (layer.lai > 0.0 && layer.coverage > 0.0) {
    if (layer.canopyResistance <= 0.0) return 0.0;
    // 0.6^(LAI VCF) as an exponential.
    static const double kLogCanopyFactor = std::log(kCanopyFactor);
    // Example: LAI 2, full cover and rsc 80 s/m give 80 / (1 - 0.36) = 125 s/m by day, against 1 /
    // (2 x 0.0004) = 1250 s/m at night.
    if (day || layer.openWater) return layer.canopyResistance / (1.0 - std::exp(kLogCanopyFactor * leaves));
    return 1.0 / (leaves * kNightConductance);
  }
  return layer.canopyResistance > 0.0 && !layer.openWater ? kBareResistance : 0.0;
}

double NetLongwave(double T, double e, double S, double a0, double t, double intervalMinutes) {
  const double tk = T + kZeroCelsius;
  const double tk2 = tk * tk;
  return (kLongwave0 - kLongwave1 * std::sqrt(std::max(0.0, e))) * ((1.0 - a0) * S + a0) * t *
         (intervalMinutes / kMinutesPerHour * kStefanBoltzmann) * tk2 * tk2;
}

double AirTerm(double t, double intervalMinutes, double deficit, double T, double ra) {
  return t * intervalMinutes * kSecondsPerMinute * kAirTermFactor * deficit / (T + kZeroCelsius) / ra;
}

namespace {

// Net radiation reaching the top layer in this part (mm): the part's time
// share of a net radiation input, else the shortwave balance by day less the
// net longwave radiation.
double TopNetRadiation(const Step& step, const Air& air, const Radiation& r) {
  if (step.netRadiationInput) return r.timeShare * r.net / air.latentHeat;
  const double longwave =
      NetLongwave(air.T, air.vapourPressure, r.sunshine, step.diffuseFraction, r.timeShare, step.intervalMinutes);
  if (r.day) return kSoilHeatShare * (r.shortwave - longwave) / air.latentHeat;
  return -longwave / air.latentHeat;
}

}  // namespace

Fluxes LayerEvaporation(const Step& step, const Air& air, const Radiation& radiation, const Layer& layer,
                        const VegetationTerms& terms, double wind, Canopy& canopy) {
  double& available = canopy.Available(radiation.day);
  if (layer.top) available = TopNetRadiation(step, air, radiation);
  const double absorbed = terms.share * available;
  // A night part usually starts with negative net radiation. The first layer takes its share of
  // that loss, and the rest is cut to 0, so lower layers and the soil inherit no negative
  // radiation.
  available = std::max(0.0, available - absorbed);

  double ra = 0.0;
  if (layer.top) {
    ra = terms.roughness / (kWindFactor * wind + 1.0);
    canopy.topResistance = ra;
  } else {
    ra = layer.laiScale * canopy.leafAbove + canopy.topResistance;
  }
  const double rs = radiation.day || layer.openWater ? terms.daySurfaceResistance
                                                     : SurfaceResistance(layer, false);
  const double airTerm = AirTerm(radiation.timeShare, step.intervalMinutes, air.deficit, air.T, ra);
  const double dg = air.deltaOverGamma;

  Fluxes f;
  if (layer.openWater) {
    // Open water has no leaves and absorbs a share of 0, so the remaining radiation is added back
    // here. Soil and interception stay 0, which keeps the water surface from being counted twice
    // in the cell total.
    f.transpiration = ((absorbed + available) * dg + airTerm) / (dg + 1.0 + rs / ra);
    available = 0.0;
    return f;
  }
  const double x = absorbed * dg + airTerm;
  f.transpiration = x / (dg + 1.0 + rs / ra);
  f.interception = x / (1.0 + dg + layer.interceptionResistance / ra);
  if (layer.lowest) f.soil = (available * dg + airTerm) / (1.0 + dg + layer.soilResistance / ra);
  return f;
}

}  // namespace zentrova::penman_monteith
