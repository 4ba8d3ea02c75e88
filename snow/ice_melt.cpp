/*
 * Computes the potential melt of snow, firn and ice on one glacier cell and draws firn melt from
 * the yearly firn layers. The snow melt of GlacierSnowMelt is meant as the snowMelt that
 * GlacierIceFirnMelt subtracts, and the firn melt of dynamic glaciers as the input of
 * TakeFromFirnLayers. No state is kept between calls; only the caller's layer array is changed.
 */
#include "snow/ice_melt.h"

#include "snow/degree_day.h"

namespace zentrova::snow {
namespace {

constexpr double kIceValue = 1.0;   // "ice_firn": ice
constexpr double kFirnValue = 2.0;  // "ice_firn": firn

// mm/(degree C step) of the radiation-corrected index with coefficient A.
double RadiationIndexFactor(const GlacierParameters& p, double A, double radiation) {
  return p.MF / p.stepsPerDay + A * radiation;
}

}  // namespace

double GlacierSnowMelt(const GlacierParameters& p, double T, double oldSnow, double radiation, double Asnow) {
  if (!(T > p.T0) || !(oldSnow > 0.0)) return 0.0;
  if (MeltsByDegreeDay(p.method)) return DegreeDayMelt(p.DDFsnow, T, p.T0, p.stepsPerDay);
  return RadiationIndexFactor(p, Asnow, radiation) * (T - p.T0);
}

bool IsFirnCell(const GlacierParameters& p, const GlacierCellInput& c) {
  return c.glacier == kFirnValue || (IsDynamicGlacier(p.method) && c.firnTotal > 0.0);
}

IceFirnMelt GlacierIceFirnMelt(const GlacierParameters& p, const GlacierCellInput& c, double snowMelt) {
  IceFirnMelt m;
  const double excess = c.T - p.T0;
  const bool degreeDay = MeltsByDegreeDay(p.method);
  // A dynamic cell is either ice or firn, decided by its firn total alone. A static cell with a
  // value other than 1 or 2 is neither, and both melts stay 0.
  const bool ice = IsDynamicGlacier(p.method) ? !(c.firnTotal > 0.0) : c.glacier == kIceValue;
  const bool firn = IsDynamicGlacier(p.method) ? c.firnTotal > 0.0 : c.glacier == kFirnValue;
  if (ice) {
    const double melt = degreeDay ? DegreeDayMelt(c.debris * p.DDFice, c.T, p.T0, p.stepsPerDay)
                                  : c.debris * RadiationIndexFactor(p, c.Aice, c.radiation) * excess;
    m.ice = melt - snowMelt;
  }
  if (firn) {
    const double melt = degreeDay ? DegreeDayMelt(p.DDFfirn, c.T, p.T0, p.stepsPerDay)
                                  : RadiationIndexFactor(p, c.Asnow, c.radiation) * excess;
    m.firn = melt - snowMelt;
  }
  return m;
}

double TakeFromFirnLayers(double* levels, int L, double melt, double nodata) {
  double rest = melt;
  // With layers of 3 and 5 mm and a melt of 4, layer 1 empties and passes on 1, layer 2 keeps 4
  // and the rest is 0. A negative melt raises layer 1 and ends the loop there.
  for (int l = 1; l <= L && rest != 0.0; ++l) {
    double& level = levels[l];
    if (level == nodata) level = 0.0;
    const double v = level - rest;
    if (v >= 0.0) {
      level = v;
      rest = 0.0;
    } else {
      level = 0.0;
      rest = -v;
    }
  }
  double sum = 0.0;
  // The loop above stops once the melt is used up, so deeper nodata levels must be cleared here
  // before they enter the sum.
  for (int l = 1; l <= L; ++l) {
    if (levels[l] == nodata) levels[l] = 0.0;
    sum += levels[l];
  }
  levels[0] = sum;
  return rest > 0.0 ? rest : 0.0;
}

}  // namespace zentrova::snow
