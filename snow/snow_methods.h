// The snow pack of one cell: the split of precipitation into rain and snow,
// accumulation, melt by one of 14 methods (degree-day, temperature-wind
// index, a combination method with rain-on-snow melt and refreezing, and an
// energy balance with pack and surface temperatures), liquid water holding
// and the outflow from the snow cover.
//
// Units: water in mm (1 mm = 1 kg/m2) per time step, air temperatures in
// degrees C, pack and surface temperatures in K, energy fluxes in W/m2,
// vapour pressures in hPa. Signs: melt, outflow and evaporation are
// positive when water leaves the pack; "evaporation" is the sublimation
// less the condensation.
//
// With steps longer than half a day the model calls the pack twice, for
// the night part and for the day part, each with its share w of the step:
// every flux of a call (snowfall, rain, sublimation, heat, refreezing,
// melt) covers w of the step, and the precipitation of the step is read
// once and raised by the deposition index once.
#pragma once

#include "core/units.h"

namespace zentrova::snow {

inline constexpr double kLatentSublimation = 2835500.0;  // J/kg
inline constexpr double kLatentFusion = 337500.0;        // J/kg
inline constexpr double kHeatCapacityIce = 2100.0;       // J/(kg K), ice and snow
inline constexpr double kHeatCapacityWater = 4180.0;     // J/(kg K)
inline constexpr double kGroundHeatFlux = 2.0;           // W/m2 into the pack
// Steps longer than this (minutes) are split into a night and a day call.
inline constexpr double kSingleCallInterval = 720.0;
// Seasonal factors: a sine of the day of the year with the period of one
// year (2 pi / 365 per day) that crosses its mean at day 80.
inline constexpr double kSeasonAngularFrequency = 0.017214206;  // rad per day
inline constexpr double kSeasonPhaseDays = 80.0;
// Humidity of the energy balance: a fraction, used within these bounds.
inline constexpr double kMinHumidity = 0.01;
inline constexpr double kMaxHumidity = 1.0;
// A pack this thin (mm) that is this much colder than the air (K) takes
// the temperature of its surface.
inline constexpr double kThinPack = 3.0;
inline constexpr double kThinPackColdness = 5.0;

enum class MeltKind {
  DegreeDay,        // methods 1, 8, 9, 10
  TemperatureWind,  // methods 2, 12, 13, 14
  Combination,      // methods 3 and 4 (4: vapour pressure from its grid)
  EnergyBalance,    // methods 5, 6, 7, 11
};

struct MethodTraits {
  MeltKind melt = MeltKind::DegreeDay;
  bool slides = false;            // snow slides down steep cells
  bool deposition = false;        // snowfall x (1 + deposition index)
  bool measuredVapour = false;    // method 4
  bool temperatureGrids = false;  // methods 5 to 14 keep pack and surface temperatures
};

constexpr bool IsSnowMethod(int method) { return method >= 1 && method <= 14; }
// The traits of a method 1..14.
MethodTraits TraitsOf(int method);

struct SnowParameters {
  MethodTraits traits;
  double transzone = 0.0;   // K, half width of the rain/snow transition
  double T0R = 0.0;         // degrees C, rain/snow threshold
  double T0 = 0.0;          // degrees C, melt threshold
  double CWH = 0.0;         // -, liquid water holding capacity per mm of solid storage
  double CRFR = 0.0;        // -, refreezing coefficient
  double C0 = 0.0;          // mm/(degree C day), degree-day factor
  double C1 = 0.0;          // mm/(degree C day), temperature-wind base factor
  double C2 = 0.0;          // mm/(degree C day m/s), temperature-wind wind factor
  double LWINcorr = 1.0;    // -, incoming long-wave correction
  double LWOUTcorr = 1.0;   // -, outgoing long-wave correction
  double stepsPerDay = 1.0;     // n_d = 1440 / interval
  double stepSeconds = 86400.0;  // the interval in seconds
  double nodata = -9999.0;
};

// The inputs of a cell in one step.
struct SnowForcing {
  double precipitation = 0.0;        // mm per step, as read at the start of the step
  double depositionIndex = 0.0;      // -, deposition methods only
  bool rainOnly = false;             // a lake cell: all precipitation falls as rain
  double windSpeed = 0.0;            // m/s
  double vapourPressure = 0.0;       // hPa, method 4
  double radiationCorrection = 1.0;  // -, k_r of the radiation correction (1 without it)
  double humidity = 1.0;             // -, fraction (energy balance); nodata: the balance is skipped
  double cloudiness = 0.0;           // -, 0..1
  double globalRadiation = 0.0;      // W/m2
  double albedo = 0.0;               // -
  double elevation = 0.0;            // m above sea level
};

// The state of a cell carried from step to step.
struct SnowState {
  double solid = 0.0;     // mm
  double liquid = 0.0;    // mm
  double snowTemp = 0.0;  // K, pack; nodata or 0: unknown
  double surfTemp = 0.0;  // K, surface; nodata or 0: unknown
};

struct SnowCallResult {
  double melt = 0.0;         // mm, melt of the call (its share of the step included), >= 0
  double snowShare = 0.0;    // -, the snow fraction s of the precipitation
  double snowfall = 0.0;     // mm added to the solid storage
  double rain = 0.0;         // mm added to the liquid storage
  double evaporation = 0.0;  // mm, sublimation less condensation of the call
};

// The seasonal rain/snow split and the seasonal factors.
// T [degrees C], T0R, transzone [K] -> snow fraction s of the precipitation [-]
double SnowShare(double T, double T0R, double transzone);
// mean, amplitude [any], day of the year D of a year of 365 days [days] -> mean + amplitude sin((D - 80) 2 pi / 365)
double SeasonalFactor(double mean, double amplitude, long dayOfYear);
// surface temperature [K] -> saturation vapour pressure over ice of the energy balance [hPa]
double IceSaturationAtSurface(double Ts);
// air temperature [degrees C], vapour pressure [hPa], elevation [m] -> wet-bulb temperature [degrees C]
// (iterative psychrometer equation at the standard-atmosphere pressure of the elevation)
double WetBulbTemperature(double T, double ea, double elevation);
// albedo bounds [-], snow age [days], T [degrees C] -> snow albedo, decaying with age faster below 0 C [-]
double SnowAlbedo(double albedoMin, double albedoMax, double age, double T);

// One call of the pack for the share w (0..1) of the step at temperature T
// (degrees C): adds snowfall and rain, computes melt, refreezing and, for
// the energy balance, sublimation and the pack temperatures. The melt is
// not yet taken from the solid storage. rmf: the seasonal radiation melt
// factor of the step.
SnowCallResult CalcSnowCall(const SnowParameters& p, double rmf, const SnowForcing& f, double T, double w,
                            SnowState& s);

struct SnowStepResult {
  double outflow = 0.0;        // mm, water leaving the snow cover
  double meltOutflow = 0.0;    // mm, the outflow when the step melted snow, else 0
  double precipitation = 0.0;  // mm, the precipitation raised by the deposition index (once)
  double snowfall = 0.0;       // mm, to the solid storage, both calls
  double rain = 0.0;           // mm, to the liquid storage, both calls
  double evaporation = 0.0;    // mm, sublimation less condensation, both calls
  double snowShare = 0.0;      // -, s of the last call
  double melt = 0.0;           // mm, taken from the solid storage
};

struct MeltRelease {
  double melt = 0.0;         // mm, taken from the solid storage
  double outflow = 0.0;      // mm, water leaving the snow cover
  double meltOutflow = 0.0;  // mm, the outflow when snow melted, else 0
};

// Takes the potential melt [mm], at most the solid storage, from the solid
// into the liquid storage; the liquid water above CWH x solid leaves the
// snow cover.
MeltRelease ReleaseMelt(double CWH, double potentialMelt, SnowState& s);

// One step of a cell without glacier: one call with the day temperature T,
// or (two calls) a night call with Tnight and the night share followed by a
// day call with T and the day share; then melt, liquid water holding and
// outflow. Mass balance: the change of solid + liquid equals snowfall +
// rain - outflow - evaporation.
SnowStepResult StepSnowCell(const SnowParameters& p, double rmf, const SnowForcing& f, double T, double Tnight,
                            bool twoCalls, double nightShare, double dayShare, SnowState& s);

}  // namespace zentrova::snow
