#include "landsurface/penman_monteith.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/air_pressure.h"
#include "core/vapour_pressure.h"
#include "landsurface/evaporation_formulas.h"

namespace zentrova::penman_monteith {
namespace {

constexpr double kMJ = 1e6 / 3600.0;  // Wh/m2 per MJ/m2

// The roughness length whose aerodynamic resistance at wind speed u is the
// FAO-56 reference crop's 208/u (eq. 4 with h = 0.12 m).
double RoughnessForReferenceCrop(double u) {
  return kReferenceHeight / std::exp(std::sqrt(208.0 / u * (1.0 + kWindFactor * u) / kResistanceLog));
}

// A single dense layer whose surface resistance is the reference crop's
// 70 s/m by day (rsc) and by night (LAI x VCF = 1 / (0.0004 x 70)).
Layer ReferenceCrop(double u) {
  Layer l;
  l.lai = 1.0 / (kNightConductance * 70.0);
  l.coverage = 1.0;
  l.canopyResistance = 70.0;
  l.interceptionResistance = 0.0;
  l.roughness = RoughnessForReferenceCrop(u);
  l.top = l.lowest = true;
  l.soilResistance = 1e9;
  return l;
}

// Transpiration of a step of net radiation rn (Wh/m2) split into a night part
// N and a day part 1 - N, both at temperature T.
double DayAndNight(const Step& step, double T, double p, double e, double rn, double nightShare, double u) {
  const Layer layer = ReferenceCrop(u);
  const Air air = AirOf(T, p, e);
  Canopy canopy;
  double total = 0.0;
  for (bool day : {false, true}) {
    Radiation r;
    r.day = day;
    r.timeShare = day ? 1.0 - nightShare : nightShare;
    r.net = rn;
    if (r.timeShare >= 0.01) total += LayerEvaporation(step, air, r, layer, TermsOf(layer), u, canopy).transpiration;
  }
  return total;
}

TEST(ReferenceCrop, ChosenParametersGiveTheReferenceResistances) {
  const Layer l = ReferenceCrop(2.078);
  EXPECT_NEAR(AerodynamicResistance(l.roughness, 2.078), 208.0 / 2.078, 1e-9);
  EXPECT_NEAR(SurfaceResistance(l, true), 70.0, 1e-3);
  EXPECT_NEAR(SurfaceResistance(l, false), 70.0, 1e-9);
}

// FAO-56 Example 18: Brussels, 6 July, daily step, ETo 3.9 mm/day, with
// Rn = 13.28 MJ/m2/day, T = 16.9 C, ea = 1.409 kPa, u2 = 2.078 m/s, 100 m.
// e_s of the mean temperature (1.925 kPa, FAO-56 takes the mean of e_s at
// Tmax and Tmin, 1.997 kPa) gives 3.755 by hand. A step whose day and night
// part each took the whole net radiation would give about 6.6.
TEST(PenmanMonteith, Fao56Example18DailyWithinFivePercent) {
  Step step;
  step.intervalMinutes = 1440.0;
  step.netRadiationInput = true;
  const double p = BarometricAirPressure(100.0, 16.9);
  const double et = DayAndNight(step, 16.9, p, 14.09, 13.28 * kMJ, 0.32, 2.078);
  EXPECT_NEAR(et, 3.9, 0.05 * 3.9);
  EXPECT_NEAR(et, 3.755, 0.01);
  // The parts share the net radiation: the split does not change the sum.
  EXPECT_NEAR(DayAndNight(step, 16.9, p, 14.09, 13.28 * kMJ, 0.0, 2.078), et, 1e-3);
}

// FAO-56 Example 19: N'Diaye, 2 October 14-15 h, ETo 0.63 mm/h, with
// Rn - G = 1.749 - 0.175 MJ/m2/h, T = 38 C, ea = 3.445 kPa, u2 = 3.3 m/s,
// 8 m: 0.638 mm by hand.
TEST(PenmanMonteith, Fao56Example19HourlyWithinFivePercent) {
  Step step;
  step.intervalMinutes = 60.0;
  step.netRadiationInput = true;
  const double p = BarometricAirPressure(8.0, 38.0);
  const double et = DayAndNight(step, 38.0, p, 34.45, (1.749 - 0.175) * kMJ, 0.0, 3.3);
  EXPECT_NEAR(et, 0.63, 0.05 * 0.63);
  EXPECT_NEAR(et, 0.638, 0.005);
}

TEST(AerodynamicResistance, LogarithmicUpToTwoMetresOfRoughness) {
  EXPECT_NEAR(AerodynamicResistance(2.0, 2.0), 4.72 * std::log(10.0) * std::log(10.0) / 2.08, 1e-12);
  EXPECT_NEAR(AerodynamicResistance(2.01, 2.0), 25.0 / 2.08, 1e-12);
  EXPECT_TRUE(std::isfinite(AerodynamicResistance(0.0, 2.0)));
  EXPECT_GT(AerodynamicResistance(0.0, 2.0), 0.0);
}

TEST(SurfaceResistance, FollowsLeavesCoverageAndCanopyResistance) {
  Layer l;
  l.lai = 0.0;
  l.coverage = 0.5;
  l.canopyResistance = 100.0;
  EXPECT_EQ(SurfaceResistance(l, true), kBareResistance);  // no leaves
  l.lai = 2.0;
  l.coverage = 0.5;
  EXPECT_NEAR(SurfaceResistance(l, true), 100.0 / 0.4, 1e-12);  // 1 - 0.6^1
  EXPECT_NEAR(SurfaceResistance(l, false), kBareResistance, 1e-9);  // night, LAI x VCF = 1
  l.canopyResistance = 0.0;
  EXPECT_EQ(SurfaceResistance(l, true), 0.0);
  l.openWater = true;
  l.lai = l.coverage = 0.0;
  EXPECT_EQ(SurfaceResistance(l, true), 0.0);
}

class LayerRules : public testing::Test {
 protected:
  LayerRules() {
    step.intervalMinutes = 60.0;
    step.netRadiationInput = true;
    air = AirOf(20.0, 1000.0, 10.0);
    radiation.net = 500.0;
    layer.lai = 3.0;
    layer.coverage = 1.0;
    layer.canopyResistance = 100.0;
    layer.interceptionResistance = 10.0;
    layer.roughness = 0.1;
    layer.top = layer.lowest = true;
    layer.soilResistance = 200.0;
  }
  Step step;
  Air air;
  Radiation radiation;
  Layer layer;
  Canopy canopy;
};

TEST_F(LayerRules, WithoutLeavesAllNetRadiationStaysForTheSoil) {
  layer.lai = 0.0;
  const Fluxes f = LayerEvaporation(step, air, radiation, layer, TermsOf(layer), 2.0, canopy);
  EXPECT_NEAR(canopy.Available(true), 500.0 / air.latentHeat, 1e-12);
  const double ra = AerodynamicResistance(0.1, 2.0);
  const double a = AirTerm(1.0, 60.0, air.deficit, 20.0, ra);
  EXPECT_NEAR(f.transpiration, a / (air.deltaOverGamma + 1.0 + kBareResistance / ra), 1e-12);
  EXPECT_NEAR(f.soil, (500.0 / air.latentHeat * air.deltaOverGamma + a) / (1.0 + air.deltaOverGamma + 200.0 / ra),
              1e-12);
}

TEST_F(LayerRules, SaturatedAirHasNoAirTerm) {
  air = AirOf(20.0, 1000.0, 30.0);  // e above e_s
  EXPECT_EQ(air.deficit, 0.0);
  radiation.net = 0.0;
  const Fluxes f = LayerEvaporation(step, air, radiation, layer, TermsOf(layer), 2.0, canopy);
  EXPECT_EQ(f.transpiration, 0.0);
  EXPECT_EQ(f.interception, 0.0);
}

TEST_F(LayerRules, NegativeNightRadiationLeavesNothingBelowTheTopLayer) {
  step.netRadiationInput = false;
  radiation.day = false;
  radiation.sunshine = 0.5;
  layer.lowest = false;
  LayerEvaporation(step, air, radiation, layer, TermsOf(layer), 2.0, canopy);
  EXPECT_EQ(canopy.Available(false), 0.0);
  EXPECT_EQ(canopy.Available(true), 0.0);
}

TEST_F(LayerRules, LowerLayerTakesItsShareOfWhatIsLeftWithMoreResistance) {
  layer.lowest = false;
  const Fluxes upper = LayerEvaporation(step, air, radiation, layer, TermsOf(layer), 2.0, canopy);
  EXPECT_EQ(upper.soil, 0.0);
  const double left = canopy.Available(true);
  EXPECT_NEAR(left, 500.0 / air.latentHeat * std::exp(-0.3 * 3.0), 1e-12);
  canopy.leafAbove = 3.0;
  Layer lower = layer;
  lower.top = false;
  lower.lowest = true;
  lower.lai = 1.0;
  LayerEvaporation(step, air, radiation, lower, TermsOf(lower), 2.0, canopy);
  EXPECT_NEAR(canopy.topResistance, AerodynamicResistance(0.1, 2.0), 1e-12);
  EXPECT_NEAR(canopy.Available(true), left * std::exp(-0.3), 1e-12);
}

TEST_F(LayerRules, OpenWaterEvaporatesWithAllNetRadiationAndNoSurfaceResistance) {
  layer.lai = layer.coverage = layer.canopyResistance = 0.0;
  layer.openWater = true;
  layer.roughness = 0.001;
  const Fluxes f = LayerEvaporation(step, air, radiation, layer, TermsOf(layer), 2.0, canopy);
  const double ra = AerodynamicResistance(0.001, 2.0);
  const double penman =
      (500.0 / air.latentHeat * air.deltaOverGamma + AirTerm(1.0, 60.0, air.deficit, 20.0, ra)) /
      (air.deltaOverGamma + 1.0);
  EXPECT_NEAR(f.transpiration, penman, 1e-12);
  EXPECT_EQ(f.soil, 0.0);
  EXPECT_EQ(f.interception, 0.0);
}

TEST(NetLongwave, FollowsTheBruntEmissivityAndTheStepShare) {
  // 0.48 - 0.065 x 3 = 0.285; a cloud factor 1; sigma T^4 over one hour.
  const double full = NetLongwave(0.0, 9.0, 1.0, 0.2, 1.0, 60.0);
  EXPECT_NEAR(full, 0.285 * 5.67e-8 * std::pow(273.15, 4), 1e-9);
  EXPECT_NEAR(NetLongwave(0.0, 9.0, 1.0, 0.2, 0.25, 60.0), full / 4.0, 1e-12);
}

}  // namespace
}  // namespace zentrova::penman_monteith
