// The Penman-Monteith combination equation for one vegetation layer of a
// cell and one part (day or night) of a time step, in the form divided by
// the psychrometric constant (Monteith 1965; Allen et al. 1998, FAO-56 eq. 3):
//
//   E = (W Delta/gamma + A) / (Delta/gamma + 1 + rs/ra)
//
// with W the absorbed net radiation (mm of water) and A the air term
// t dt 60 s 0.216876 VPD / (T + 273.15) / ra (mm), 0.216876 being
// 100 x 0.622 / 287.05 (hPa -> Pa, ratio of the gas constants of dry air
// and vapour, gas constant of dry air in J/kg/K).
//
// Net radiation enters the first layer of the cell that has a land use (the
// top layer) and every layer absorbs the share (1 - exp(-k LAI)) VCF of what
// is left; the lowest layer leaves the rest to the soil. The aerodynamic
// resistance of the top layer comes from the wind speed and the roughness
// length and grows by LAI_scale per unit of leaf area above a lower layer.
//
// Units: temperatures in degrees C, pressures in hPa, resistances in s/m,
// radiation in Wh/m2 per step, evaporation in mm per step part, wind speed
// in m/s, roughness length in m.
#pragma once

namespace zentrova::penman_monteith {

// Net longwave emissivity 0.48 - 0.065 sqrt(e), e in hPa (Brunt form).
inline constexpr double kLongwave0 = 0.48;
inline constexpr double kLongwave1 = 0.065;
// Share of the daytime net radiation left after the soil heat flux.
inline constexpr double kSoilHeatShare = 0.9;
// Canopy factor of the daytime surface resistance rsc / (1 - 0.6^(LAI VCF)).
inline constexpr double kCanopyFactor = 0.6;
// Night conductance per unit of leaf area (m/s): rs = 1 / (0.0004 LAI VCF).
inline constexpr double kNightConductance = 0.0004;
// Surface resistance of a layer without leaves (s/m).
inline constexpr double kBareResistance = 2500.0;
// Air term factor 100 x 0.622 / 287.05 (kg/m3 per hPa and K).
inline constexpr double kAirTermFactor = 0.216876;
// Aerodynamic resistance 4.72 (ln(20/z0))^2 / (1 + 0.54 u) for z0 <= 2 m,
// 25 / (1 + 0.54 u) above (s/m).
inline constexpr double kResistanceLog = 4.72;
inline constexpr double kReferenceHeight = 20.0;  // m
inline constexpr double kRoughLimit = 2.0;        // m
inline constexpr double kRoughResistance = 25.0;  // s/m
inline constexpr double kWindFactor = 0.54;       // s/m
// A roughness length of 0 or below is taken as this one (m).
inline constexpr double kMinRoughnessLength = 1e-4;

// Per-step constants.
struct Step {
  double intervalMinutes = 60.0;  // dt
  double diffuseFraction = 0.2;   // a0
  bool netRadiationInput = false; // the radiation grid holds net radiation
};

// The air of one cell in one part of the step, the same for all its layers.
struct Air {
  double T = 0.0;              // C
  double vapourPressure = 0.0; // e, hPa
  double deficit = 0.0;        // max(0, es - e), hPa
  double deltaOverGamma = 0.0; // slope of the saturation curve / psychrometric constant
  double latentHeat = 0.0;     // Wh/m2 per mm
};
// temperature T [C], air pressure p [hPa], vapour pressure e [hPa], saturation vapour pressure
// es(T) [hPa] -> the air of a part
Air AirOf(double T, double p, double e, double es);
// the same with es computed from T
Air AirOf(double T, double p, double e);

// The radiation of one cell in one part.
struct Radiation {
  double timeShare = 1.0;   // t: D for the day part, N for the night part
  bool day = true;
  double net = 0.0;         // net radiation of the whole step (net radiation input), Wh/m2
  double shortwave = 0.0;   // Rs, net shortwave radiation of the step, Wh/m2
  double sunshine = 0.0;    // S, relative sunshine duration
};

// The terms of a layer that follow from its vegetation alone, which
// changes once a day: the caller computes them with TermsOf and may keep
// them through the day.
struct VegetationTerms {
  double share = 0.0;                  // (1 - exp(-k LAI)) VCF, of the net radiation still available
  double daySurfaceResistance = 0.0;   // rs by day (and for open water), s/m
  double roughness = 0.0;              // aerodynamic resistance times (1 + 0.54 u), s/m
};

// One vegetation layer of a cell.
struct Layer {
  double lai = 0.0;
  double coverage = 0.0;             // VCF, 0..1
  double canopyResistance = 0.0;     // rsc, s/m
  double interceptionResistance = 0.0;  // rsi, s/m
  double roughness = 0.1;            // z0, m
  double extinction = 0.3;           // k
  double laiScale = 10.0;            // s/m per unit of leaf area above
  bool top = false;     // the first layer of the cell with a land use
  bool lowest = false;  // no layer below it has a land use
  bool openWater = false;
  double soilResistance = 0.0;       // rss of the cell, s/m (lowest layer)
};

// What the layers of one cell hand down; zero for each cell.
struct Canopy {
  double topResistance = 0.0;  // ra1, s/m
  double leafAbove = 0.0;      // sum of LAI of the layers above that have a land use
  double available[2] = {0.0, 0.0};  // net radiation not yet absorbed, night and day part, mm

  double& Available(bool day) { return available[day ? 1 : 0]; }
};

struct Fluxes {
  double transpiration = 0.0;  // E_T, mm
  double soil = 0.0;           // E_S, mm
  double interception = 0.0;   // E_I, mm
};

// z0 [m] -> 4.72 (ln(20/z0))^2, or 25 for z0 > 2 m [s/m]
double RoughnessTerm(double z0);
// z0 [m], wind speed u [m/s] -> aerodynamic resistance above the canopy [s/m]
double AerodynamicResistance(double z0, double u);
// layer, day flag -> surface resistance of the transpiring layer [s/m]
double SurfaceResistance(const Layer& layer, bool day);
// temperature T [C], vapour pressure e [hPa], relative sunshine S [-], a0 [-], time share t [-],
// interval [min] -> net longwave radiation of the part [Wh/m2]
double NetLongwave(double T, double e, double S, double a0, double t, double intervalMinutes);
// time share t [-], interval [min], deficit [hPa], T [C], ra [s/m] -> air term A [mm]
double AirTerm(double t, double intervalMinutes, double deficit, double T, double ra);

// layer (its vegetation and roughness) -> its vegetation terms
VegetationTerms TermsOf(const Layer& layer);

// The layer's potential transpiration, interception evaporation and (lowest
// layer) soil evaporation in one part, with the layer's vegetation terms
// (TermsOf(layer)); wind speed [m/s]. The top layer sets
// canopy.topResistance, every layer lowers the part's available net
// radiation; the caller adds the layer's LAI to leafAbove afterwards.
Fluxes LayerEvaporation(const Step& step, const Air& air, const Radiation& radiation, const Layer& layer,
                        const VegetationTerms& terms, double wind, Canopy& canopy);

}  // namespace zentrova::penman_monteith
