// The per-cell physics of the soil water balance: a TOPMODEL-type
// saturation deficit model (Beven and Kirkby 1979) with a root-zone store,
// a drainage store of the unsaturated zone, an interflow store, capillary
// rise from the saturated zone and a Green-Ampt type infiltration excess.
//
// Units: water in mm per time step (fluxes) or mm (stores); the root-zone
// moisture SB is relative (0..1) to the available soil moisture nFK (mm).
// Every function is pure: state and parameters in, new state or fluxes out.
// Fluxes are positive in the direction their name gives.
#pragma once

#include <algorithm>
#include <cmath>

#include "core/units.h"

namespace zentrova::soil {

// Deficit below which a cell in capillary reach is taken as saturated (mm).
inline constexpr double kSaturatedDeficit = 0.1;
// Interflow capacity up to which no interflow reinfiltrates (mm).
inline constexpr double kNoReinfiltrationCapacity = 0.001;
// Solid snow storage above which the water input counts as snowmelt (mm).
inline constexpr double kSnowmeltStorage = 10.0;
// Recession constants below this many hours are replaced by one hour.
inline constexpr double kShortestRecessionHours = 0.001;
// Exponent of the time-step scaling of the macropore threshold Pgrenz.
inline constexpr double kMacroporeThresholdExponent = 0.6;
// Q0 = exp(ln(kTransmissivityScale dt Tkorr) - mean index): mm per step per
// minute of time step at a transmissivity scaling of 1.
inline constexpr double kTransmissivityScale = 6.0e7;
// m/s times this and the interval in minutes gives mm per step.
inline constexpr double kMetresPerSecondToMmPerStepMinute = 60000.0;
// Slope stability: gravity (m/s2), water density (kg/m3) and pi as used.
inline constexpr double kGravity = 9.81;
inline constexpr double kWaterDensity = 999.7;
inline constexpr double kPi = 3.14159265359;
inline constexpr double kRightAngle = 1.570796326795;

// A recession constant read in hours, in minutes: hours x 60, or 60 when
// below 0.001 h. hours: h; result: min.
inline double RecessionMinutes(double hours) {
  return hours < kShortestRecessionHours ? kMinutesPerHour : hours * kMinutesPerHour;
}

// Base-flow constant Q0 of a subbasin (Beven and Kirkby 1979):
// exp(ln(6e7 dt Tkorr) - mean index). dt: min; tkorr: -; meanIndex: ln(m);
// result: mm/step.
inline double BaseFlowConstant(double dtMinutes, double tkorr, double meanIndex) {
  return std::exp(std::log(kTransmissivityScale * dtMinutes * tkorr) - meanIndex);
}

// Base flow of a subbasin (TOPMODEL): Q0 exp(-SDmean/m). q0: mm/step;
// sdMean, m: mm; result: mm/step.
inline double BaseFlow(double q0, double sdMean, double m) { return q0 * std::exp(-sdMean / m); }

// A flux that decays exponentially with the saturation deficit (TOPMODEL):
// rate exp(-SD/m) for SD >= 0, rate above saturation. rate: mm/step;
// sd, m: mm; result: mm/step. Percolation and the QBB input.
inline double DeficitScaledFlux(double rate, double sd, double m) {
  return sd >= 0.0 ? rate * std::exp(-sd / m) : rate;
}

// Capillary reach of a cell: 1000 n_d R Rrueck. drainable: -; rootDepth:
// m; rrueck: -; result: mm.
inline double CapillaryReach(double drainable, double rootDepth, double rrueck) {
  return kMillimetresPerMetre * drainable * rootDepth * rrueck;
}

// Water that reinfiltrates from the interflow store into the root zone.
// sb: -; nfk, sif, shmax: mm; rrueck: -; result: mm. No store (nFK 0) and
// an interflow capacity of 0.001 mm or less take nothing.
inline double Reinfiltration(double sb, double nfk, double sif, double shmax, double rrueck) {
  if (shmax <= kNoReinfiltrationCapacity || nfk <= 0.0) return 0.0;
  const double free = (1.0 - sb) * nfk;
  if (sif > free) return sif > 0.0 ? free * (sif / shmax) * rrueck : 0.0;
  return rrueck * sif * sif / shmax;
}

// The root zone and its inactive part in contact with the saturated zone.
struct RootZone {
  double sd;     // saturation deficit (mm)
  double sb;     // relative moisture of the root zone (-)
  double ssp;    // fraction of the root zone in capillary contact (-)
  double nfkia;  // capacity of the inactive part (mm)
  double sbia;   // relative content of the inactive part (-)
};

// Capillary rise from the saturated zone into the root zone over one step.
// lcap: capillary reach (mm); sbOld: SB as the last soil step left it (-);
// nfk: mm. In reach, the water evaporated since the last step (SBold - SB)
// is replaced on the part in contact and the newly reached part is filled,
// both from the saturated zone; the inactive part joins the saturated zone
// with its water. Out of reach, the part of the inactive store that a rising
// water table reaches joins the saturated zone with its water; the part in
// contact is then 0. A cell without capillary reach (root depth 0) counts as
// in full contact but keeps its inactive store: the store is never negative.
// A cell without root-zone store (nFK 0) takes nothing up. Water moved to
// the saturated zone lowers SD, water taken from it raises SD.
inline RootZone CapillaryRise(RootZone z, double lcap, double sbOld, double nfk) {
  double kap = 0.0;
  if (lcap > z.sd && z.sd <= kSaturatedDeficit) {
    kap = (1.0 - z.sb) * nfk;
    z.ssp = 1.0;
  } else if (lcap > z.sd) {
    const double m = 1.0 - z.sd / lcap;
    if (z.ssp >= m) {
      kap = nfk * m * (sbOld - z.sb);
    } else {
      const double k0 = z.ssp * nfk * (sbOld - z.sb);
      kap = (m - z.ssp) * ((1.0 - z.sb) * nfk - k0) / (1.0 - z.ssp) + k0;
    }
    z.ssp = m;
  } else {
    const double m = lcap > 0.0 ? 1.0 - z.sd / lcap : 1.0;
    const double x = nfk > 0.0 ? 1.0 - z.nfkia / nfk : 1.0;
    if (lcap > 0.0 && m > x) {
      const double reached = z.nfkia + m * nfk;
      z.sd -= z.sbia * reached;
      z.nfkia = -m * nfk;
    }
    z.ssp = std::clamp(m, 0.0, 1.0);
    return z;
  }
  z.sd += kap;
  if (nfk > 0.0) z.sb += kap / nfk;
  z.sd -= z.sbia * z.nfkia;
  z.nfkia = 0.0;
  z.sbia = 1.0;
  return z;
}

// The water input split at the macropore threshold: up to Pgrenz enters the
// root zone, the rest the drainage store. A cell without root-zone store
// sends all of it to the drainage store. p, pgrenz, nfk: mm; sb: -.
struct InputSplit {
  double sb;         // new relative root-zone moisture (-)
  double toDrainage;  // mm
};
inline InputSplit SplitWaterInput(double p, double pgrenz, double sb, double nfk) {
  if (nfk <= 0.0) return {sb, p};
  if (p > pgrenz) return {sb + pgrenz / nfk, p - pgrenz};
  return {sb + p / nfk, 0.0};
}

// Overflow of a root zone above saturation: into the inactive part while
// that has a capacity of 1 mm or more, beyond it into the drainage store; an
// inactive part filled up joins the saturated zone with its water.
struct Overflow {
  double sb;               // -
  double sbia;             // -
  double nfkia;            // mm
  double toDrainage;       // mm
  double toSaturatedZone;  // mm
};
inline Overflow RootZoneOverflow(double sb, double sbia, double nfkia, double nfk) {
  Overflow o{sb, sbia, nfkia, 0.0, 0.0};
  if (sb <= 1.0) return o;
  if (nfkia >= 1.0) {
    o.sbia += (sb - 1.0) * nfk / nfkia;
    o.sb = 1.0;
    if (o.sbia > 1.0) {
      o.toDrainage = (o.sbia - 1.0) * nfkia;
      o.toSaturatedZone = nfkia;
      o.sbia = 1.0;
      o.nfkia = 0.0;
    }
  } else {
    o.toDrainage = (sb - 1.0) * nfk;
    o.sb = 1.0;
  }
  return o;
}

// The drainage store above the saturated zone less the interflow capacity
// moves into the interflow store, and the interflow store above its
// capacity becomes direct flow. suz, sif, sd, shmax: mm.
struct InterflowFill {
  double suz;         // mm
  double sif;         // mm
  double directFlow;  // mm/step
};
inline InterflowFill FillInterflowStore(double suz, double sif, double sd, double shmax) {
  InterflowFill f{suz, sif, 0.0};
  if (suz > sd - shmax) {
    if (sd >= shmax) {
      f.sif += suz - (sd - shmax);
      f.suz = sd - shmax;
    } else {
      f.sif += suz;
      f.suz = 0.0;
    }
  }
  if (f.sif > shmax) {
    f.directFlow = f.sif - shmax;
    f.sif = shmax;
  }
  return f;
}

// Percolation from the drainage store to the saturated zone: K Kkorr
// exp(-SD/m), at most the store. k: mm/step; kkorr: -; sd, m, suz: mm;
// result: mm/step.
inline double Percolation(double k, double kkorr, double sd, double m, double suz) {
  return std::min(DeficitScaledFlux(k * kkorr, sd, m), suz);
}

// Factor of safety of an infinite slope with roots (root and soil cohesion
// in kPa-like units of the grids, as given): ((cr + cs)/(g z rho) + (1 -
// Hw/z rho_w/rho) cos(theta) tan(phi)) / sin(theta), Hw the saturated
// height of the soil column; -1 where it is not defined. sd: mm; z: m;
// rho: kg/m3; slope: degrees; phi: as given (radians); drainable: -.
inline double SlopeStabilityIndex(double rootCohesion, double soilCohesion, double z, double rho, double slope,
                                  double phi, double sd, double drainable) {
  const double hw =
      (sd < 0.0 || drainable <= 0.0) ? 0.0 : std::min(z, std::max(0.0, z - sd / kMillimetresPerMetre / drainable));
  const double theta = slope * kPi / 180.0;
  if (!(z > 0.0 && rho > 0.0 && theta > 0.0 && theta < kRightAngle)) return -1.0;
  return ((rootCohesion + soilCohesion) / (kGravity * z * rho) +
          (1.0 - (hw / z) * kWaterDensity / rho) * std::cos(theta) * std::tan(phi)) /
         std::sin(theta);
}

// Fillable porosity of a cell: the free part of the drainage zone plus the
// free part of the root zone over the root depth. sd, suz, nfk: mm;
// drainable, sb: -; rootDepth: m; result: -.
inline double FillablePorosity(double sd, double suz, double drainable, double rootDepth, double sb, double nfk) {
  double w = sd > 0.0 ? (1.0 - suz / sd) * drainable : 0.0;
  if (rootDepth > 0.0) w += (1.0 - sb) * nfk * 0.001 / rootDepth;
  return w;
}

// Infiltration excess of one step, Green-Ampt with the time to saturation
// of Mein and Larson (1973): input p and conductivity k in mm/step, fillable porosity
// w (-), suction psi (mm), saturated: the cell was saturated in the last
// step; macroporeFraction: the part of the excess that infiltrates through
// macropores. Returns the excess (mm/step), the new water input and the
// new saturation marker.
struct InfiltrationExcess {
  double excess;  // mm/step
  double input;   // mm/step
  bool saturated;
};
inline InfiltrationExcess GreenAmptExcess(double p, double k, double w, double psi, bool saturated,
                                          double macroporeFraction) {
  if (!(p > k && k > 0.0 && w > 0.0)) return {0.0, p, false};
  const double s = w * psi;
  double i = 0.0;
  double j = 1.0;
  if (!saturated) {
    i = s / p / (p / k - 1.0);
    if (i > 1.0) return {0.0, p, false};
    j = 1.0 - i;
  }
  const double kj = k * j;
  const double pi = p * i;
  const double f = std::min(p, 0.5 * kj + std::sqrt(kj * kj / 4.0 + (2.0 * s + pi) * kj + pi * pi));
  return {(p - f) * (1.0 - macroporeFraction), (p - f) * macroporeFraction + f, true};
}

}  // namespace zentrova::soil
