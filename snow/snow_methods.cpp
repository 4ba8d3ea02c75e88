#include "snow/snow_methods.h"

#include <algorithm>
#include <cmath>

#include "core/air_pressure.h"
#include "core/vapour_pressure.h"
#include "snow/degree_day.h"

namespace zentrova::snow {
namespace {

// Combination method (Braun 1985 type): rain-on-snow melt above this daily
// precipitation (mm per day), with its coefficients.
constexpr double kRainOnSnowDaily = 2.4;        // mm/day
constexpr double kRainOnSnowRadiation = 0.6;    // mm/(degree C day)
constexpr double kRainOnSnowVapourBase = 6.11;  // hPa
constexpr double kPsychrometric = 0.662;        // hPa/K (Braun's scaling of the vapour term)
constexpr double kRainHeatMelt = 0.006;         // 1/degree C, melt per mm of rain

// Energy balance.
constexpr double kLongWaveBase = 0.61;         // -, clear-sky emissivity (Brunt form)
constexpr double kLongWaveVapour = 0.05;       // 1/sqrt(hPa)
constexpr double kCloudFactorPrecipitation = 0.24;
constexpr double kCloudFactorLow = 0.08;       // cloudiness up to 0.2
constexpr double kCloudFactorMedium = 0.17;    // cloudiness below 0.6
constexpr double kCloudFactorHigh = 0.2;
constexpr double kWindFunctionBase = 0.18;     // -
constexpr double kWindFunctionSlope = 0.098;   // s/m
constexpr double kSensibleFactor = 18.85;      // W/(m2 K) per unit of the wind function
constexpr double kLatentFactor = 32.82;        // W/(m2 hPa) per unit of the wind function
constexpr double kSurfaceBalanceTolerance = 0.25;  // W/m2
constexpr int kSurfaceSearchEvaluations = 151;
constexpr double kSurfaceSearchStart = 2.0;    // K above the air
constexpr double kSurfaceSearchStep = -10.0;   // K
constexpr double kMaxSurfaceBelowAir = 3.0;    // K
// Heat conduction into a dry pack: 0.3 x (2 x 0.3 x 1000 dt) / (c_ice SWE^2).
constexpr double kConductionRelaxation = 0.3;
constexpr double kConductionScale = 2.0 * 0.3 * 1000.0;  // kg/(m s K) x 1000 mm/m
constexpr double kSurfaceUnknownBelowAir = 2.0;  // K

// Wet-bulb search: the start inverts the Magnus form over ice of the search
// with 6.112 hPa at 0 C.
constexpr double kWetBulbRefE0 = 6.112;
constexpr double kPsychrometerCoefficient = 0.00066;  // 1/K
constexpr double kPsychrometerCorrection = 0.00115;   // 1/degree C
constexpr double kWaterVapourRatio = 0.622;           // -
constexpr int kWetBulbIterations = 15;
constexpr double kWetBulbTolerance = 0.025;  // K
// Albedo decay per day of snow age.
constexpr double kAlbedoDecayCold = 0.12;
constexpr double kAlbedoDecayWarm = 0.05;

bool Unknown(double temperature, double nodata) { return temperature == nodata || temperature == 0.0; }

// The flux balance of the snow surface at a surface temperature.
struct SurfaceBalance {
  double Tk = 0.0;        // K, air
  double ea = 0.0;        // hPa, air vapour pressure
  double windFunction = 0.0;
  double fixedFluxes = 0.0;  // W/m2: short wave, incoming long wave, precipitation and ground heat
  double lwOut = 0.0;        // W/(m2 K4)

  double LatentFlux(double Ts) const { return windFunction * kLatentFactor * (ea - IceSaturationAtSurface(Ts)); }
  // W/m2 into the surface; latent receives the latent heat flux.
  double Flux(double Ts, double& latent) const {
    latent = LatentFlux(Ts);
    return fixedFluxes - lwOut * Ts * Ts * Ts * Ts + windFunction * kSensibleFactor * (Tk - Ts) + latent;
  }
};

double CloudFactor(double precipitation, double cloudiness) {
  if (precipitation != 0.0) return kCloudFactorPrecipitation;
  if (cloudiness <= 0.2) return kCloudFactorLow;
  return cloudiness < 0.6 ? kCloudFactorMedium : kCloudFactorHigh;
}

SurfaceBalance MakeBalance(const SnowParameters& p, const SnowForcing& f, double T, double snowfallStep,
                           double rainStep) {
  SurfaceBalance b;
  b.Tk = T + kEnergyBalanceMeltingPoint;
  const double humidity = std::clamp(f.humidity, kMinHumidity, kMaxHumidity);
  b.ea = humidity * EnergyBalanceSaturationVaporPressure(T);
  b.windFunction = kWindFunctionBase + kWindFunctionSlope * f.windSpeed;
  const double N = f.cloudiness;
  const double Tk4 = b.Tk * b.Tk * b.Tk * b.Tk;
  const double longWaveIn = p.LWINcorr * kStefanBoltzmann * Tk4 * (kLongWaveBase + kLongWaveVapour * std::sqrt(b.ea)) *
                            (1.0 + CloudFactor(f.precipitation, N) * N * N);
  const double precipitationHeat =
      T * kHeatCapacityWater * rainStep / p.stepSeconds + T * kHeatCapacityIce * snowfallStep / p.stepSeconds;
  b.fixedFluxes = (1.0 - f.albedo) * f.globalRadiation + longWaveIn + precipitationHeat + kGroundHeatFlux;
  b.lwOut = p.LWOUTcorr * kStefanBoltzmann;
  return b;
}

// Sublimation (E < 0) or condensation (E > 0) of E mm; sublimation takes
// at most the solid storage. Returns the evaporation (-E as applied).
double ApplySublimation(double E, SnowState& s) {
  E = std::max(E, -s.solid);
  s.solid += E;
  return -E;
}

void SetTemperatures(SnowState& s, double surface, double pack, double nodata) {
  if (s.solid + s.liquid <= 0.0) {
    s.surfTemp = nodata;
    s.snowTemp = nodata;
  } else {
    s.surfTemp = surface;
    s.snowTemp = pack;
  }
}

double HeatCapacity(const SnowState& s) { return kHeatCapacityIce * s.solid + kHeatCapacityWater * s.liquid; }

// Energy balance of a pack whose surface is at the melting point. Returns
// the melt (mm); the evaporation goes to evaporation.
double EnergyBalanceMelt(const SnowParameters& p, const SurfaceBalance& b, double T, double elevation, double dt,
                         double Tp0, SnowState& s, double& evaporation) {
  double latent = 0.0;
  const double Q = b.Flux(kEnergyBalanceMeltingPoint, latent);
  double E = latent * dt / kLatentSublimation;
  const double heatCapacity = HeatCapacity(s);
  double Tp = Tp0 + Q * dt / heatCapacity;
  if (s.solid + s.liquid <= kThinPack && b.Tk - Tp >= kThinPackColdness) Tp = kEnergyBalanceMeltingPoint;
  double melt = 0.0;
  if (Tp > kEnergyBalanceMeltingPoint) {
    const double surplus = (Tp - kEnergyBalanceMeltingPoint) * heatCapacity;  // J/m2
    if (WetBulbTemperature(T, b.ea, elevation) <= 0.0) {
      E -= surplus / kLatentSublimation;
    } else {
      melt = surplus / kLatentFusion;
    }
    Tp = kEnergyBalanceMeltingPoint;
  }
  evaporation = ApplySublimation(E, s);
  SetTemperatures(s, kEnergyBalanceMeltingPoint, Tp, p.nodata);
  return melt;
}

// Secant factor of the surface temperature search.
double SecantFactor(double F, double Fprev) {
  const double r = std::fabs(F / (F - Fprev));
  return r < 1.0 ? -r : -0.5;
}

// The surface temperature (K) at which the balance of a dry pack closes;
// latent receives the latent heat flux of the last evaluation.
double SearchSurfaceTemperature(const SurfaceBalance& b, double& latent) {
  double Ts = b.Tk + kSurfaceSearchStart;
  double delta = kSurfaceSearchStep;
  double Fprev = 0.0;
  bool crossed = false;
  for (int n = 1; n <= kSurfaceSearchEvaluations; ++n) {
    const double F = b.Flux(Ts, latent);
    if (std::fabs(F) <= kSurfaceBalanceTolerance) break;
    const double damped = crossed ? 0.5 : 1.0;
    double a = damped;
    if (F < 0.0 && Fprev > 0.0) {
      a = SecantFactor(F, Fprev);
      crossed = true;
    } else if (F > 0.0 && Fprev <= 0.0) {
      if (n == 1) {
        a = -damped;
      } else {
        a = SecantFactor(F, Fprev);
        crossed = true;
      }
    }
    delta *= a;
    Ts += delta;
    Fprev = F;
  }
  return Ts;
}

// Dry pack below the melt threshold: surface temperature, conduction into
// the pack and sublimation.
void EnergyBalanceDryPack(const SnowParameters& p, const SurfaceBalance& b, double T, double dt, double Tp0,
                          SnowState& s, double& evaporation) {
  double latent = 0.0;
  double Ts = SearchSurfaceTemperature(b, latent);
  double difference = b.Tk - Ts;
  if (Ts > kEnergyBalanceMeltingPoint) {
    Ts = kEnergyBalanceMeltingPoint;
    latent = b.LatentFlux(Ts);
    difference = T;
  }
  if (difference > kMaxSurfaceBelowAir) {
    Ts = b.Tk - kMaxSurfaceBelowAir;
    latent = b.LatentFlux(Ts);
  }
  const double swe = s.solid + s.liquid;
  // An explicit conduction step; it never carries the pack beyond its surface.
  const double relaxation =
      std::min(1.0, kConductionRelaxation * kConductionScale * dt / (kHeatCapacityIce * swe * swe));
  const double Tp = Tp0 + relaxation * (Ts - Tp0);
  const double pack = Ts > Tp ? Ts : std::min(Tp, kEnergyBalanceMeltingPoint);
  evaporation = ApplySublimation(latent * dt / kLatentSublimation, s);
  SetTemperatures(s, Ts, pack, p.nodata);
}

// Wet pack below the melt threshold: refreezing of the liquid water.
void EnergyBalanceWetPack(const SnowParameters& p, const SurfaceBalance& b, double dt, double Ts0, double Tp0,
                          SnowState& s, double& evaporation) {
  double latent = 0.0;
  const double R = -b.Flux(Ts0, latent) * dt / kLatentFusion;
  evaporation = ApplySublimation(latent * dt / kLatentSublimation, s);
  if (R <= 0.0) return;
  double Tp = Tp0;
  if (s.liquid < R) {
    s.solid += s.liquid;
    const double rest = R - s.liquid;
    s.liquid = 0.0;
    Tp = s.solid > 0.0 ? std::max(Tp0 - rest * kLatentFusion / (kHeatCapacityIce * s.solid), Ts0) : Ts0;
    if (s.solid <= kThinPack && b.Tk - Tp >= kThinPackColdness) Tp = Ts0;
  } else {
    s.liquid -= R;
    s.solid += R;
  }
  SetTemperatures(s, Ts0, Tp, p.nodata);
}

double CombinationMelt(const SnowParameters& p, double rmf, const SnowForcing& f, double T) {
  const double nd = p.stepsPerDay;
  double melt = 0.0;
  if (f.precipitation > kRainOnSnowDaily / nd) {
    const double cw = p.C1 + p.C2 * f.windSpeed;
    const double e = p.traits.measuredVapour ? f.vapourPressure : SatVapPressIce(T);
    melt = kRainOnSnowRadiation * T / nd + cw * T / nd + (e - kRainOnSnowVapourBase) * cw / (kPsychrometric * nd) +
           kRainHeatMelt * f.precipitation * T;
  } else {
    const double r = (1.0 + f.radiationCorrection) / 2.0;
    melt = rmf * r * (T - p.T0) / nd;
  }
  return std::max(0.0, melt);
}

void Refreeze(const SnowParameters& p, double rmf, double T, double w, SnowState& s) {
  const double R = std::fabs(p.CRFR * rmf * (T - p.T0) / p.stepsPerDay) * w;
  if (s.liquid < R) {
    s.solid += s.liquid;
    s.liquid = 0.0;
  } else {
    s.liquid -= R;
    s.solid += R;
  }
}

}  // namespace

MethodTraits TraitsOf(int method) {
  MethodTraits t;
  switch (method) {
    case 2: case 12: case 13: case 14: t.melt = MeltKind::TemperatureWind; break;
    case 3: case 4: t.melt = MeltKind::Combination; break;
    case 5: case 6: case 7: case 11: t.melt = MeltKind::EnergyBalance; break;
    default: t.melt = MeltKind::DegreeDay; break;
  }
  t.slides = method == 6 || method == 7 || method == 8 || method == 9 || method == 12 || method == 14;
  t.deposition = method == 7 || method == 9 || method == 10 || method == 11 || method == 13 || method == 14;
  t.measuredVapour = method == 4;
  t.temperatureGrids = method >= 5;
  return t;
}

double SnowShare(double T, double T0R, double transzone) {
  if (T <= T0R - transzone) return 1.0;
  if (T <= T0R + transzone) return (T0R + transzone - T) / (2.0 * transzone);
  return 0.0;
}

double SeasonalFactor(double mean, double amplitude, long dayOfYear) {
  return mean + amplitude * std::sin((dayOfYear - kSeasonPhaseDays) * kSeasonAngularFrequency);
}

double IceSaturationAtSurface(double Ts) { return EnergyBalanceVaporPressureOverIce(Ts - kEnergyBalanceMeltingPoint); }

double WetBulbTemperature(double T, double ea, double elevation) {
  const double p = StandardAtmosphereAirPressure(elevation);
  const double q = kWaterVapourRatio * ea / (p - ea);
  const double L = std::log(p * q / ((q + kWaterVapourRatio) * kWetBulbRefE0));
  double Tw = (kWetBulbOverIce.b * L / (kWetBulbOverIce.a - L) + 2.0 * T) / 3.0;
  double delta = (T + Tw) / 2.0;
  for (int i = 0; i < kWetBulbIterations; ++i) {
    const double psychrometer = WetBulbVaporPressureOverIce(Tw) -
                                kPsychrometerCoefficient * p * (T - Tw) * (1.0 + kPsychrometerCorrection * Tw);
    delta = ea < psychrometer ? -delta : std::fabs(delta) / 2.0;
    Tw += delta;
    if (std::fabs(delta) <= kWetBulbTolerance) break;
  }
  return Tw;
}

double SnowAlbedo(double albedoMin, double albedoMax, double age, double T) {
  const double k = T <= 0.0 ? kAlbedoDecayCold : kAlbedoDecayWarm;
  return albedoMin + (albedoMax - albedoMin) * std::exp(-k * age);
}

SnowCallResult CalcSnowCall(const SnowParameters& p, double rmf, const SnowForcing& f, double T, double w,
                            SnowState& s) {
  SnowCallResult r;
  r.snowShare = f.rainOnly ? 0.0 : SnowShare(T, p.T0R, p.transzone);
  const double depositionFactor = p.traits.deposition ? 1.0 + f.depositionIndex : 1.0;
  const double snowfallStep = r.snowShare * f.precipitation * depositionFactor;
  const double rainStep = (1.0 - r.snowShare) * f.precipitation;
  r.snowfall = w * snowfallStep;
  r.rain = w * rainStep;
  s.solid += r.snowfall;
  s.liquid += r.rain;

  const double Tk = T + kEnergyBalanceMeltingPoint;
  double Ts0 = kEnergyBalanceMeltingPoint, Tp0 = kEnergyBalanceMeltingPoint;
  if (p.traits.temperatureGrids) {
    if (Unknown(s.surfTemp, p.nodata)) s.surfTemp = Tk - kSurfaceUnknownBelowAir;
    Ts0 = std::min(s.surfTemp, kEnergyBalanceMeltingPoint);
    Tp0 = Unknown(s.snowTemp, p.nodata) ? std::min(Tk, kEnergyBalanceMeltingPoint) : s.snowTemp;
  }
  const bool energyBalance = p.traits.melt == MeltKind::EnergyBalance;
  // Without a humidity the balance cannot be made: the cell keeps its
  // temperatures and neither melts nor sublimates in this call.
  const bool balanceKnown = f.humidity > p.nodata + 1.0;
  const double dt = w * p.stepSeconds;

  if (T > p.T0) {
    if (s.solid <= 0.0) {
      if (p.traits.temperatureGrids) {
        s.surfTemp = p.nodata;
        s.snowTemp = p.nodata;
      }
      return r;
    }
    switch (p.traits.melt) {
      case MeltKind::DegreeDay: r.melt = DegreeDayMelt(w * p.C0, T, p.T0, p.stepsPerDay); break;
      case MeltKind::TemperatureWind:
        r.melt = DegreeDayMelt(w * (p.C1 + p.C2 * f.windSpeed), T, p.T0, p.stepsPerDay);
        break;
      case MeltKind::Combination: r.melt = w * CombinationMelt(p, rmf, f, T); break;
      case MeltKind::EnergyBalance:
        if (balanceKnown) {
          const SurfaceBalance b = MakeBalance(p, f, T, snowfallStep, rainStep);
          r.melt = EnergyBalanceMelt(p, b, T, f.elevation, dt, Tp0, s, r.evaporation);
        }
        break;
    }
    return r;
  }
  if (p.traits.melt == MeltKind::Combination) {
    Refreeze(p, rmf, T, w, s);
  } else if (energyBalance && balanceKnown) {
    if (s.solid <= 0.0) {
      s.surfTemp = p.nodata;
      s.snowTemp = p.nodata;
    } else {
      const SurfaceBalance b = MakeBalance(p, f, T, snowfallStep, rainStep);
      if (s.liquid <= 0.0) {
        EnergyBalanceDryPack(p, b, T, dt, Tp0, s, r.evaporation);
      } else {
        EnergyBalanceWetPack(p, b, dt, Ts0, Tp0, s, r.evaporation);
      }
    }
  }
  return r;
}

SnowStepResult StepSnowCell(const SnowParameters& p, double rmf, const SnowForcing& f, double T, double Tnight,
                            bool twoCalls, double nightShare, double dayShare, SnowState& s) {
  SnowStepResult out;
  double snowOfPrecipitation = 0.0;  // mm of the precipitation that fell as snow, both calls
  auto add = [&](const SnowCallResult& c, double w) {
    out.melt += c.melt;
    out.snowfall += c.snowfall;
    out.rain += c.rain;
    out.evaporation += c.evaporation;
    out.snowShare = c.snowShare;
    snowOfPrecipitation += w * c.snowShare * f.precipitation;
  };
  if (twoCalls) {
    add(CalcSnowCall(p, rmf, f, Tnight, nightShare, s), nightShare);
    add(CalcSnowCall(p, rmf, f, T, dayShare, s), dayShare);
  } else {
    add(CalcSnowCall(p, rmf, f, T, 1.0, s), 1.0);
  }
  out.precipitation =
      p.traits.deposition ? f.precipitation + f.depositionIndex * snowOfPrecipitation : f.precipitation;

  const MeltRelease released = ReleaseMelt(p.CWH, out.melt, s);
  out.melt = released.melt;
  out.outflow = released.outflow;
  out.meltOutflow = released.meltOutflow;
  return out;
}

MeltRelease ReleaseMelt(double CWH, double potentialMelt, SnowState& s) {
  MeltRelease r;
  r.melt = std::clamp(potentialMelt, 0.0, std::max(s.solid, 0.0));
  s.liquid += r.melt;
  s.solid -= r.melt;
  const double capacity = CWH * s.solid;
  if (s.liquid > capacity) {
    r.outflow = s.liquid - capacity;
    if (r.melt > 0.0) r.meltOutflow = r.outflow;
    s.liquid = capacity;
  }
  return r;
}

}  // namespace zentrova::snow
