/*
 * Tests the snow equations of a single cell without a model or grids, against values worked out by
 * hand. CalcSnowCall evaluates one call that covers a given share of the time step, and
 * StepSnowCell makes a full step of one or two such calls and releases the outflow. Both change
 * the SnowState passed to them, so a pack used twice carries its state on. Water is in mm, air
 * temperature in degrees C, pack and surface temperature in kelvin. The last tests run the
 * fourteen methods through a season and check their traits.
 */
#include "snow/snow_methods.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/vapour_pressure.h"

namespace zentrova::snow {
namespace {

constexpr double kNodata = -9999.0;

// Round parameters that keep the expected values easy to work out. The method enters through its
// traits, which select the melt formula and the extra processes.
SnowParameters Parameters(int method, double intervalMinutes) {
  SnowParameters p;
  p.traits = TraitsOf(method);
  p.transzone = 1.0;
  p.T0R = 1.0;
  p.T0 = 0.0;
  p.CWH = 0.1;
  p.CRFR = 0.5;
  p.C0 = 4.0;
  p.C1 = 2.0;
  p.C2 = 0.5;
  // Both step measures come from the one interval so that they agree: 60 minutes give 24 steps per
  // day and 3600 s, and 1440 minutes give 1 step and 86400 s.
  p.stepsPerDay = kMinutesPerDay / intervalMinutes;
  p.stepSeconds = intervalMinutes * kSecondsPerMinute;
  p.nodata = kNodata;
  return p;
}

// Ordinary weather in which only the precipitation is chosen by the caller. Humidity and albedo
// are fractions. Some expected values below repeat these numbers as literals and must change with
// them.
SnowForcing Forcing(double precipitation) {
  SnowForcing f;
  f.precipitation = precipitation;
  f.windSpeed = 2.0;
  f.vapourPressure = 5.0;
  f.humidity = 0.7;
  f.cloudiness = 0.5;
  f.globalRadiation = 150.0;
  f.albedo = 0.7;
  f.elevation = 500.0;
  return f;
}

// Gives pack and surface the same temperature. The nodata default is a pack without a temperature,
// which is enough for the index methods.
SnowState Pack(double solid, double liquid = 0.0, double temperature = kNodata) {
  return SnowState{solid, liquid, temperature, temperature};
}

// ------------------------------------------------------------ constants

TEST(SnowVapourPressure, SurfaceTemperatureInKelvinTakesTheMeltingPointAsZero) {
  // Saturation over ice at -10 C: 2.5990 hPa; at the melting point 6.1071 hPa.
  EXPECT_NEAR(IceSaturationAtSurface(kEnergyBalanceMeltingPoint - 10.0), 2.599, 0.005);
  // This holds only if the function subtracts the same melting point constant. A zero of 273.15
  // instead of 273.16 would miss the value.
  EXPECT_DOUBLE_EQ(IceSaturationAtSurface(kEnergyBalanceMeltingPoint), 6.1071);
}

// The arguments are mean, amplitude and day, so the factor swings between 3 - 1 = 2 and 3 + 1 = 4.
// The extremes are compared with a tolerance because no whole day falls exactly on the peak of the
// curve.
TEST(SnowSeason, SeasonalFactorHasItsMeanAtDay80AndItsMaximumAtDay171) {
  EXPECT_DOUBLE_EQ(SeasonalFactor(3.0, 1.0, 80), 3.0);
  EXPECT_NEAR(SeasonalFactor(3.0, 1.0, 171), 4.0, 1e-4);
  for (int d = 1; d <= 365; ++d) EXPECT_LE(SeasonalFactor(3.0, 1.0, d), SeasonalFactor(3.0, 1.0, 171));
  EXPECT_NEAR(SeasonalFactor(3.0, 1.0, 353), 2.0, 1e-3);
}

// ------------------------------------------------------ rain and snow split

TEST(SnowShareOfPrecipitation, TransitionBand) {
  // With a band of width 0 the split is a plain step, and the threshold itself still counts as
  // snow.
  EXPECT_DOUBLE_EQ(SnowShare(1.0, 1.0, 0.0), 1.0);
  EXPECT_DOUBLE_EQ(SnowShare(1.0001, 1.0, 0.0), 0.0);
  EXPECT_DOUBLE_EQ(SnowShare(0.0, 1.0, 1.0), 1.0);
  // The band reaches from T0R - transzone to T0R + transzone, here 0 to 2 degrees, and the share
  // falls linearly: (2 - 1.5) / 2 = 0.25.
  EXPECT_DOUBLE_EQ(SnowShare(1.5, 1.0, 1.0), 0.25);
  EXPECT_DOUBLE_EQ(SnowShare(2.0, 1.0, 1.0), 0.0);
}

TEST(SnowShareOfPrecipitation, LakeCellTakesAllAsRain) {
  const SnowParameters p = Parameters(1, 1440);
  SnowForcing f = Forcing(10.0);
  // At -15 degrees the 10 mm would fall wholly as snow, so only this flag can send them to the
  // liquid storage.
  f.rainOnly = true;
  SnowState s = Pack(0.0);
  const SnowCallResult r = CalcSnowCall(p, 1.0, f, -15.0, 1.0, s);
  EXPECT_EQ(r.snowShare, 0.0);
  EXPECT_DOUBLE_EQ(s.liquid, 10.0);
  EXPECT_DOUBLE_EQ(s.solid, 0.0);
}

// -------------------------------------------------------- index methods

TEST(SnowDegreeDay, OneDegreeAboveThresholdMeltsC0PerDay) {
  const SnowParameters p = Parameters(1, 1440);
  SnowState s = Pack(100.0);
  EXPECT_DOUBLE_EQ(CalcSnowCall(p, 1.0, Forcing(0.0), 1.0, 1.0, s).melt, 4.0);
  // At the threshold the excess temperature is 0, so the bound between melt and no melt leaves no
  // jump.
  EXPECT_DOUBLE_EQ(CalcSnowCall(p, 1.0, Forcing(0.0), 0.0, 1.0, s).melt, 0.0);
}

TEST(SnowDegreeDay, HourlyStepsAddUpToTheDailyMelt) {
  // M = DDF (T - T0) / n_d (Hock 2003): 24 hourly steps at 3 C with
  // DDF 4 mm/(C day) melt 12 mm; with no holding capacity it all leaves.
  SnowParameters p = Parameters(1, 60);
  // With no holding capacity the melt leaves in the step in which it forms, so the summed outflow
  // can be compared with the melt directly.
  p.CWH = 0.0;
  SnowState s = Pack(100.0);
  double outflow = 0.0;
  // One hour melts 4 x 3 / 24 = 0.5 mm, and 24 of them make 12 mm.
  for (int h = 0; h < 24; ++h) outflow += StepSnowCell(p, 1.0, Forcing(0.0), 3.0, 3.0, false, 0, 1, s).outflow;
  EXPECT_NEAR(outflow, 12.0, 1e-12);
  EXPECT_NEAR(s.solid, 88.0, 1e-12);
}

TEST(SnowDegreeDay, MeltIsLimitedByTheSolidStorage) {
  SnowParameters p = Parameters(1, 1440);
  p.CWH = 0.0;
  // The degree-day formula asks for 4 x 5 = 20 mm, but only 1.5 mm of snow are there. Without the
  // limit the solid storage would go negative.
  SnowState s = Pack(1.5);
  const SnowStepResult r = StepSnowCell(p, 1.0, Forcing(0.0), 5.0, 5.0, false, 0, 1, s);
  EXPECT_DOUBLE_EQ(r.melt, 1.5);
  EXPECT_DOUBLE_EQ(r.outflow, 1.5);
  EXPECT_DOUBLE_EQ(s.solid, 0.0);
}

TEST(SnowTemperatureWind, MeltGrowsWithWind) {
  const SnowParameters p = Parameters(2, 1440);
  SnowForcing f = Forcing(0.0);
  f.windSpeed = 4.0;
  SnowState s = Pack(100.0);
  // The factor is C1 + C2 x wind = 2 + 0.5 x 4 = 4 mm per degree and day, which gives 8 mm at 2
  // degrees.
  EXPECT_DOUBLE_EQ(CalcSnowCall(p, 1.0, f, 2.0, 1.0, s).melt, (2.0 + 0.5 * 4.0) * 2.0);
}

TEST(SnowCombination, RadiationIndexUpToTheRainThresholdAndRainOnSnowAbove) {
  const SnowParameters p = Parameters(3, 1440);
  SnowState s = Pack(100.0);
  const double T = 2.0;
  // P = 2.4 / n_d: radiation index, RMF 2, no correction grid.
  EXPECT_DOUBLE_EQ(CalcSnowCall(p, 2.0, Forcing(2.4), T, 1.0, s).melt, 2.0 * 1.0 * T);
  // Just above the limit of 2.4 mm a day, so the rain-on-snow formula takes over from the
  // radiation index. Exactly 2.4 mm, as in the call above, still belongs to the index.
  const double P = 2.5;
  // The wind factor C1 + C2 x wind, 2 + 0.5 x 2 = 3, which scales both the sensible heat and the
  // vapour term.
  const double cw = 2.0 + 0.5 * 2.0;
  const double expected = 0.6 * T + cw * T + (SatVapPressIce(T) - 6.11) * cw / 0.662 + 0.006 * P * T;
  EXPECT_NEAR(CalcSnowCall(p, 2.0, Forcing(P), T, 1.0, s).melt, expected, 1e-12);
}

TEST(SnowCombination, RainOnSnowMeltIsNeverNegative) {
  // Method 4 with dry air: the vapour term is negative and larger than the
  // others; without the bound the liquid storage would go below 0.
  SnowParameters p = Parameters(4, 1440);
  p.CWH = 0.0;
  SnowForcing f = Forcing(3.0);
  // The vapour term becomes (0 - 6.11) x 3 / 0.662, about -27.7 mm, against less than 2 mm from
  // the other terms.
  f.vapourPressure = 0.0;
  SnowState s = Pack(50.0);
  const SnowStepResult r = StepSnowCell(p, 1.0, f, 0.5, 0.5, false, 0, 1, s);
  EXPECT_EQ(r.melt, 0.0);
  EXPECT_GE(s.liquid, 0.0);
  EXPECT_NEAR(r.outflow, 3.0 * 0.25, 1e-12);  // the rain share of the transition band
}

TEST(SnowCombination, RefreezingTakesAtMostTheLiquidWater) {
  // T = T0 - 2, CRFR 0.5, RMF 2, daily steps: R = 2 mm > 1 mm liquid.
  const SnowParameters p = Parameters(3, 1440);
  SnowState s = Pack(10.0, 1.0);
  // Only the 1 mm present can freeze. It moves from liquid to solid, so the sum stays at 11 mm.
  CalcSnowCall(p, 2.0, Forcing(0.0), -2.0, 1.0, s);
  EXPECT_DOUBLE_EQ(s.liquid, 0.0);
  EXPECT_DOUBLE_EQ(s.solid, 11.0);
}

// ------------------------------------------------------------ deposition

TEST(SnowDeposition, SnowfallRaisedByTheIndexOncePerStep) {
  for (int method : {7, 9}) {
    for (bool twoCalls : {false, true}) {
      SCOPED_TRACE("method " + std::to_string(method) + (twoCalls ? ", two calls" : ", one call"));
      // The interval goes with the number of calls: a daily step is split into two, a half-day
      // step is not.
      const SnowParameters p = Parameters(method, twoCalls ? 1440 : 720);
      SnowForcing f = Forcing(10.0);
      // The index raises 10 mm to 10 x (1 + 0.5) = 15 mm. Applied twice it would give 22.5 mm.
      f.depositionIndex = 0.5;
      SnowState s = Pack(0.0, 0.0, kNodata);
      const SnowStepResult r = StepSnowCell(p, 1.0, f, -15.0, -15.0, twoCalls, 0.6, 0.4, s);
      EXPECT_NEAR(r.precipitation, 15.0, 1e-12);
      EXPECT_NEAR(r.snowfall, 15.0, 1e-12);
      // Evaporation has to be counted because these methods can lose snow to the air in the same
      // step. At -15 degrees no outflow is expected, so it is left out of the sum.
      EXPECT_NEAR(s.solid + s.liquid + r.evaporation, 15.0, 1e-12);
    }
  }
}

// --------------------------------------------------------- energy balance

TEST(SnowEnergyBalance, MeltOfADryPackAtZeroEqualsTheEnergySupplied) {
  // One call, pack at 0 C, no precipitation: the surface is at 273.16 K and
  // all energy Q dt melts snow, M Lf = Q dt.
  const SnowParameters p = Parameters(5, 60);
  // With the pack already at the melting point and no liquid water in it, no energy goes into
  // warming, and the melt alone must account for the whole balance.
  SnowForcing f = Forcing(0.0);
  const double T = 5.0;
  SnowState s = Pack(100.0, 0.0, kEnergyBalanceMeltingPoint);
  const SnowCallResult r = CalcSnowCall(p, 1.0, f, T, 1.0, s);

  const double Tk = T + kEnergyBalanceMeltingPoint;
  const double ea = 0.7 * 6.1078 * std::exp(17.08085 * T / (T + 234.175));
  const double fu = 0.18 + 0.098 * f.windSpeed;
  // The expected balance is written out from the inputs rather than taken from the code under
  // test: absorbed radiation, incoming and outgoing longwave radiation, sensible heat, latent heat
  // and a constant. The literals 0.7 and 150 repeat Forcing.
  const double Q = (1.0 - 0.7) * 150.0 +
                   kStefanBoltzmann * std::pow(Tk, 4) * (0.61 + 0.05 * std::sqrt(ea)) * (1.0 + 0.17 * 0.25) -
                   kStefanBoltzmann * std::pow(kEnergyBalanceMeltingPoint, 4) + fu * 18.85 * (Tk - kEnergyBalanceMeltingPoint) +
                   fu * 32.82 * (ea - 6.1071) + 2.0;
  // A negative balance would cool the pack instead of melting it, and the equality below would not
  // apply.
  ASSERT_GT(Q, 0.0);
  EXPECT_NEAR(r.melt * kLatentFusion, Q * 3600.0, 1e-6 * Q * 3600.0);
  // The air holds about 6.110 hPa, slightly more than the 6.1071 hPa at the surface, so the
  // expected evaporation is a tiny negative number: vapour settles on the pack.
  EXPECT_NEAR(r.evaporation, -fu * 32.82 * (ea - 6.1071) * 3600.0 / kLatentSublimation, 1e-12);
  EXPECT_DOUBLE_EQ(s.snowTemp, kEnergyBalanceMeltingPoint);
  EXPECT_DOUBLE_EQ(s.surfTemp, kEnergyBalanceMeltingPoint);
}

TEST(SnowEnergyBalance, TwoCallsWeightEveryFluxByTheirShare) {
  // With the pack at 0 C every flux is linear in the duration of a call:
  // night and day calls at one temperature give the single call's melt and
  // sublimation (not twice the sublimation, and melt weighted once).
  const SnowParameters p = Parameters(5, 1440);
  const SnowForcing f = Forcing(0.0);
  SnowState one = Pack(500.0, 0.0, kEnergyBalanceMeltingPoint);
  // A copy, so that the single call and the pair of calls start from the same pack.
  SnowState two = one;
  const SnowCallResult single = CalcSnowCall(p, 1.0, f, 4.0, 1.0, one);
  const SnowCallResult night = CalcSnowCall(p, 1.0, f, 4.0, 0.3, two);
  const SnowCallResult day = CalcSnowCall(p, 1.0, f, 4.0, 0.7, two);
  // Without melt the sums below would agree as 0 = 0 and prove nothing.
  ASSERT_GT(single.melt, 0.0);
  EXPECT_NEAR(night.melt + day.melt, single.melt, 1e-9);
  EXPECT_NEAR(night.evaporation + day.evaporation, single.evaporation, 1e-9);
  EXPECT_NEAR(night.melt, 0.3 * single.melt, 1e-9);
}

TEST(SnowEnergyBalance, MixedPackHeatCapacityIsContinuousInTheLiquidWater) {
  // A cold pack warmed below the melting point: a trace of liquid water
  // must not change its new temperature.
  const SnowParameters p = Parameters(5, 60);
  SnowForcing f = Forcing(0.0);
  f.globalRadiation = 500.0;
  f.albedo = 0.3;
  SnowState dry = Pack(200.0, 0.0, 263.16);
  SnowState wet = Pack(200.0, 1e-9, 263.16);
  CalcSnowCall(p, 1.0, f, 3.0, 1.0, dry);
  CalcSnowCall(p, 1.0, f, 3.0, 1.0, wet);
  // Both bounds are needed: a pack that reached the melting point, or did not warm at all, would
  // hide a jump in the heat capacity.
  ASSERT_LT(dry.snowTemp, kEnergyBalanceMeltingPoint);
  ASSERT_GT(dry.snowTemp, 263.16);
  EXPECT_NEAR(wet.snowTemp, dry.snowTemp, 1e-6);
}

TEST(SnowEnergyBalance, SublimationTakesAtMostTheSnowPresent) {
  const SnowParameters p = Parameters(5, 1440);
  SnowForcing f = Forcing(0.0);
  f.humidity = 0.0;
  f.windSpeed = 30.0;
  // A day of dry air and strong wind could take far more than this 0.001 mm, so the result is set
  // by the snow present and not by the flux.
  SnowState s = Pack(0.001, 0.0, 270.0);
  const SnowCallResult r = CalcSnowCall(p, 1.0, f, -5.0, 1.0, s);
  EXPECT_GE(s.solid, 0.0);
  EXPECT_LE(r.evaporation, 0.001 + 1e-15);
  EXPECT_GT(r.evaporation, 0.0);
}

TEST(SnowEnergyBalance, HumidityIsAClampedFractionAndNodataKeepsTheTemperatures) {
  const SnowParameters p = Parameters(5, 60);
  // Values below 0 count as 0 and values above 1 as 1. A humidity given in percent, such as 70,
  // would otherwise mean 70 times saturation and a huge vapour flux.
  for (double humidity : {0.0, -3.0, 1e-6, 70.0}) {
    SCOPED_TRACE(humidity);
    SnowForcing f = Forcing(0.0);
    f.humidity = humidity;
    SnowState s = Pack(20.0, 0.0, 265.0);
    const SnowCallResult r = CalcSnowCall(p, 1.0, f, -8.0, 1.0, s);
    EXPECT_TRUE(std::isfinite(s.snowTemp));
    EXPECT_TRUE(std::isfinite(s.surfTemp));
    EXPECT_LT(std::fabs(r.evaporation), 1.0);
  }
  SnowForcing f = Forcing(0.0);
  // Nodata is not clamped like the other negative values: the call leaves both temperatures alone
  // and reports no melt and no evaporation.
  f.humidity = kNodata;
  SnowState s = Pack(20.0, 0.0, 265.0);
  const SnowCallResult r = CalcSnowCall(p, 1.0, f, 3.0, 1.0, s);
  EXPECT_EQ(s.snowTemp, 265.0);
  EXPECT_EQ(s.surfTemp, 265.0);
  EXPECT_EQ(r.melt, 0.0);
  EXPECT_EQ(r.evaporation, 0.0);
}

TEST(SnowEnergyBalance, DryPackSurfaceNeverAboveTheMeltingPoint) {
  const SnowParameters p = Parameters(5, 60);
  SnowForcing f = Forcing(0.0);
  // 80 percent of 900 W/m2 is absorbed, enough to push an unlimited surface temperature above the
  // melting point although the air is below 0 degrees.
  f.globalRadiation = 900.0;
  f.albedo = 0.2;
  SnowState s = Pack(30.0, 0.0, 270.0);
  CalcSnowCall(p, 1.0, f, -0.5, 1.0, s);
  EXPECT_LE(s.surfTemp, kEnergyBalanceMeltingPoint);
  EXPECT_LE(s.snowTemp, kEnergyBalanceMeltingPoint);
  EXPECT_GE(s.snowTemp, s.surfTemp - 1e-9);
}

TEST(SnowEnergyBalance, DryPackConductionStaysBetweenPackAndSurface) {
  // Thin pack, long step: the explicit conduction step would carry the
  // pack far below its surface.
  const SnowParameters p = Parameters(5, 1440);
  SnowForcing f = Forcing(0.0);
  f.globalRadiation = 0.0;
  // Only 6 mm of snow have little heat to give, so a day-long step would overshoot. The new
  // temperature must lie between the surface temperature and the 272 K it started from.
  SnowState s = Pack(6.0, 0.0, 272.0);
  CalcSnowCall(p, 1.0, f, -15.0, 1.0, s);
  EXPECT_GE(s.snowTemp, s.surfTemp - 1e-9);
  EXPECT_LE(s.snowTemp, 272.0 + 1e-9);
}

TEST(SnowEnergyBalance, WetBulbAtOrBelowZeroSublimatesInsteadOfMelting) {
  // Very dry air at 1 C: the wet-bulb temperature is below 0 C.
  ASSERT_LT(WetBulbTemperature(1.0, 0.1 * EnergyBalanceSaturationVaporPressure(1.0), 500.0), 0.0);
  // The counter-example in humid air shows that the wet-bulb function does not simply stay below
  // 0.
  ASSERT_GT(WetBulbTemperature(5.0, 0.9 * EnergyBalanceSaturationVaporPressure(5.0), 500.0), 0.0);
  const SnowParameters p = Parameters(5, 60);
  SnowForcing f = Forcing(0.0);
  f.humidity = 0.1;
  // The strong radiation leaves plenty of energy for melt, so a melt of 0 must come from the
  // wet-bulb rule and not from a lack of energy.
  f.globalRadiation = 800.0;
  f.albedo = 0.3;
  SnowState s = Pack(100.0, 0.0, kEnergyBalanceMeltingPoint);
  const SnowCallResult r = CalcSnowCall(p, 1.0, f, 1.0, 1.0, s);
  EXPECT_EQ(r.melt, 0.0);
  EXPECT_GT(r.evaporation, 0.0);
  EXPECT_DOUBLE_EQ(s.snowTemp, kEnergyBalanceMeltingPoint);
}

// No snow lies and none falls at 2 degrees, so the old 270 K must not remain for a later pack to
// inherit.
TEST(SnowEnergyBalance, NoSnowAboveThresholdClearsTheTemperatures) {
  const SnowParameters p = Parameters(8, 60);
  SnowState s = Pack(0.0, 0.0, 270.0);
  CalcSnowCall(p, 1.0, Forcing(0.0), 2.0, 1.0, s);
  EXPECT_EQ(s.snowTemp, kNodata);
  EXPECT_EQ(s.surfTemp, kNodata);
}

// ------------------------------------------------------------ mass balance

struct SeasonCase {
  int method;
  double interval;  // minutes
};

class SnowMassBalance : public ::testing::TestWithParam<SeasonCase> {};

// Over a season of cold and warm spells, rain and snow: the storage change
// equals snowfall (raised by deposition) + rain - outflow - evaporation, the
// raised precipitation of every step equals its snowfall + rain, and the
// storages never go below 0.
TEST_P(SnowMassBalance, StorageChangeEqualsInputLessOutput) {
  const SeasonCase c = GetParam();
  const SnowParameters p = Parameters(c.method, c.interval);
  const bool twoCalls = c.interval > kSingleCallInterval;
  // Daily steps cover 120 days in 120 steps. Hourly steps are cut to a quarter, 720 steps or 30
  // days, which shortens the run.
  const int steps = static_cast<int>(120 * p.stepsPerDay / (c.interval < 100 ? 4 : 1));
  SnowState s = Pack(0.0);
  double input = 0.0, output = 0.0, melted = 0.0;
  for (int k = 0; k < steps; ++k) {
    const double day = k / p.stepsPerDay;
    // A slow wave of about 57 days carries the cell through frost and thaw, and a daily wave adds
    // changes within the day. At daily steps the second wave is close to 0.
    const double T = -2.0 + 10.0 * std::sin(day / 9.0) + 3.0 * std::sin(day * 6.2832);
    // The amounts are 8.2 mm for a daily step and about 0.53 mm for an hourly one. Both exceed the
    // rain-on-snow limit of 2.4 mm a day, so that branch is reached too.
    SnowForcing f = Forcing((k % 7 == 0 || k % 11 == 0) ? 8.0 / p.stepsPerDay + 0.2 : 0.0);
    f.depositionIndex = 0.3;
    f.humidity = 0.5 + 0.4 * std::cos(day);
    f.globalRadiation = 150.0 + 200.0 * std::max(0.0, std::sin(day * 6.2832));
    const SnowStepResult r = StepSnowCell(p, 1.5, f, T, T - 4.0, twoCalls, 0.55, 0.45, s);
    // The added 1.0 keeps the tolerance above 0 in steps without precipitation.
    ASSERT_NEAR(r.precipitation, r.snowfall + r.rain, 1e-12 * (1.0 + r.precipitation));
    ASSERT_GE(s.solid, 0.0);
    ASSERT_GE(s.liquid, 0.0);
    // The input is taken from the result and not from the forcing, because the deposition index
    // adds snow that the forcing does not contain.
    input += r.snowfall + r.rain;
    output += r.outflow + r.evaporation;
    melted += r.melt;
  }
  // These two bounds make sure that the season brought precipitation and melt, since an empty run
  // would balance trivially.
  EXPECT_GT(input, 10.0);
  EXPECT_GT(melted, 1.0);
  // The pack began empty, so its final content is the whole storage change.
  EXPECT_NEAR(s.solid + s.liquid, input - output, 1e-9 * input);
}

// The two intervals lead to one and two calls per step, which gives 28 cases for the 14 methods.
std::vector<SeasonCase> SeasonCases() {
  std::vector<SeasonCase> cases;
  for (int m = 1; m <= 14; ++m) {
    cases.push_back({m, 60.0});
    cases.push_back({m, 1440.0});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryMethod, SnowMassBalance, ::testing::ValuesIn(SeasonCases()),
                         [](const ::testing::TestParamInfo<SeasonCase>& c) {
                           // The interval is cast to int because a decimal point is not allowed in
                           // a test name; the result reads like method7_dt60.
                           return "method" + std::to_string(c.param.method) + "_dt" +
                                  std::to_string(static_cast<int>(c.param.interval));
                         });

TEST(SnowMethodTraits, TableOfTheFourteenMethods) {
  // Character m - 1 belongs to method m. Slides are on for methods 6 to 9, 12 and 14, and
  // deposition for 7, 9 to 11, 13 and 14.
  const std::string slides = "00000111100101";  // methods 1..14
  const std::string deposition = "00000010111011";
  for (int m = 1; m <= 14; ++m) {
    SCOPED_TRACE(m);
    EXPECT_EQ(TraitsOf(m).slides, slides[static_cast<std::size_t>(m - 1)] == '1');
    EXPECT_EQ(TraitsOf(m).deposition, deposition[static_cast<std::size_t>(m - 1)] == '1');
    // The temperature grids depend on the method number alone: method 10 has them although it
    // melts by degree-days.
    EXPECT_EQ(TraitsOf(m).temperatureGrids, m >= 5);
  }
  EXPECT_EQ(TraitsOf(11).melt, MeltKind::EnergyBalance);
  EXPECT_EQ(TraitsOf(10).melt, MeltKind::DegreeDay);
  EXPECT_EQ(TraitsOf(13).melt, MeltKind::TemperatureWind);
  EXPECT_TRUE(TraitsOf(4).measuredVapour);
  EXPECT_FALSE(IsSnowMethod(0));
  EXPECT_FALSE(IsSnowMethod(15));
}

}  // namespace
}  // namespace zentrova::snow
