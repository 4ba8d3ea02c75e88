// The glacier part of the snow model's step: glacier cells, the glacier
// statistics, the three linear storages per subbasin with the runoff of the
// glacier subbasins, and the yearly mass-balance evaluation.
#include <algorithm>

#include "core/DiagLog.h"
#include "core/linear_storage.h"
#include "core/units.h"
#include "snow/schneemodellklasse.h"

namespace zentrova {

namespace {
// A step whose end lies this far (hours) beyond midnight is the last of its day.
constexpr double kLastStepTolerance = 0.001;
}  // namespace

double schneemodellklasse::StepGlacierCell(int row, int col, const StepFactors& k, snow::SnowState& s) {
  const double T = (*temperature)[row][col];
  snow::GlacierCellInput c;
  c.T = T;
  c.glacier = (*glacierFraction)[row][col];
  c.firnTotal = DynamicGlaciers() ? firnTotal.grid[row][col] : 0.0;
  c.radiation = glacierRadiation != nullptr ? (*glacierRadiation)[row][col] : 0.0;
  const double beta = debris != nullptr && (*debris)[row][col] > nodata_value + 1.0 ? (*debris)[row][col] : 1.0;
  c.debris = beta * debrisScaling;
  c.Asnow = k.asnow;
  c.Aice = k.aice;

  // 1. The snow on the glacier.
  double P = (*precipitation)[row][col];
  double snowShare = 0.0;
  double evaporation = 0.0;
  snow::MeltRelease released;
  if (glacierMethod == snow::kDynamicGlacierSnowModel) {
    const snow::SnowStepResult r = snow::StepSnowCell(parameters, k.rmf, ForcingOf(row, col), T,
                                                      (*temperatureNight)[row][col], k.twoCalls,
                                                      dayNight.nightFraction, dayNight.dayFraction, s);
    released = snow::MeltRelease{r.melt, r.outflow, r.meltOutflow};
    evaporation = r.evaporation;
    snowShare = r.snowShare;
    P = r.precipitation;
    if (traits.deposition) (*precipitation)[row][col] = P;
  } else {
    snowShare = snow::SnowShare(T, T0R, transzone);
    s.solid += snowShare * P;
    s.liquid += (1.0 - snowShare) * P;
    const double potential = snow::GlacierSnowMelt(glacierParameters, T, total.grid[row][col], c.radiation, c.Asnow);
    released = snow::ReleaseMelt(CWH, potential, s);
  }
  StoreState(row, col, s, evaporation);
  snowFraction.grid[row][col] = snowShare * P;
  rainFraction.grid[row][col] = (1.0 - snowShare) * P;
  outflow.grid[row][col] = released.outflow;
  meltOutflow.grid[row][col] = released.meltOutflow;

  // 2. On firn the water leaving the snow cover of the glacier share is firn
  // melt; the ice-free share of a partly glacierized cell keeps it as the
  // outflow of its snow cover.
  snowOnGlacier[row][col] = outflow.grid[row][col];
  if (snow::IsFirnCell(glacierParameters, c)) {
    meltFromFirn.grid[row][col] = outflow.grid[row][col];
    snowOnGlacier[row][col] = 0.0;
    if (c.glacier >= 1.0) {
      outflow.grid[row][col] = 0.0;
      meltOutflow.grid[row][col] = 0.0;
    }
  }

  // 3. Ice and firn melt once the snow is gone.
  if (T > T0 && s.solid <= 0.0) {
    const snow::IceFirnMelt m = snow::GlacierIceFirnMelt(glacierParameters, c, released.melt);
    meltFromIce.grid[row][col] += m.ice;
    if (DynamicGlaciers()) {
      TakeFirnMelt(row, col, m.firn);
    } else {
      meltFromFirn.grid[row][col] += m.firn;
    }
  }
  return P;
}

// The firn melt comes from the yearly layers, the youngest first; what the
// layers cannot give melts from the ice.
void schneemodellklasse::TakeFirnMelt(int row, int col, double firnMelt) {
  double* levels = firnStack[row][col];
  const double rest = snow::TakeFromFirnLayers(levels, firn_levels, firnMelt, nodata_value);
  meltFromFirn.grid[row][col] += firnMelt - rest;
  meltFromIce.grid[row][col] += rest;
  firnTotal.grid[row][col] = levels[0];
}

double schneemodellklasse::CellAreaFactor(int row, int col) const {
  if (CellAreaGrid == nullptr) return 1.0;
  const double area = (*CellAreaGrid)[row][col];
  return area > zonalstatistic::kAreaNodata ? area : 1.0;
}

// Per cell of the glacier subbasins the melt of its glacier part (weight f)
// and nothing of its ice-free part (weight 1 - f): the means over the whole
// subbasin. The dynamic glaciers add the step to the mass balance.
void schneemodellklasse::AddGlacierStatistics() {
  std::fill(glacierSums.begin(), glacierSums.end(), GlacierStepSums{});
  const auto add = [&](Statistic which, int row, int col, int b, double value, double weight) {
    if (statistics[which]) statistics[which]->AddCellValue(row, col, b, value, weight);
  };
  const bool dynamic = DynamicGlaciers();
  // Subbasins in parallel, the cells of each in cell order.
  ForEachZoneCell(*log, SubbasinCells(), [&](int i, int j, int b) {
    if (b == 0) return;
    const double f = GlacierFractionOf(i, j);
    const double a = CellAreaFactor(i, j);
    GlacierStepSums& sum = glacierSums[static_cast<std::size_t>(b)];
    sum.N += 1.0;
    sum.W += a;
    if (f <= 0.0) {
      for (Statistic s : {kFirnMeltStat, kIceMeltStat, kSnowOnGlacierStat}) add(s, i, j, b, 0.0, 1.0);
      if (dynamic) {
        add(kFirnStat, i, j, b, 0.0, 1.0);
        add(kMassBalanceStat, i, j, b, 0.0, 1.0);
      }
      return;
    }
    const double firnMelt = meltFromFirn.grid[i][j];
    const double iceMelt = meltFromIce.grid[i][j];
    const double snowMelt = snowOnGlacier[i][j];
    sum.firn += firnMelt * f * a;
    sum.ice += iceMelt * f * a;
    sum.snow += snowMelt * f * a;
    add(kFirnMeltStat, i, j, b, firnMelt, f);
    add(kIceMeltStat, i, j, b, iceMelt, f);
    add(kSnowOnGlacierStat, i, j, b, snowMelt, f);
    for (Statistic s : {kFirnMeltStat, kIceMeltStat, kSnowOnGlacierStat}) add(s, i, j, b, 0.0, 1.0 - f);
    if (!dynamic) return;
    double& balance = massBalance.grid[i][j];
    balance += (*precipitation)[i][j] - snowMelt - firnMelt - iceMelt;
    if (snowEvaporation != nullptr) balance -= (*snowEvaporation)[i][j];
    add(kFirnStat, i, j, b, firnTotal.grid[i][j], f);
    add(kMassBalanceStat, i, j, b, balance, f);
    add(kGlacierMassBalanceStat, i, j, b, balance, f);
    add(kFirnStat, i, j, b, 0.0, 1.0 - f);
    add(kMassBalanceStat, i, j, b, 0.0, 1.0 - f);
  });
}

const ZoneCells& schneemodellklasse::SubbasinCells() {
  if (subbasinCells == nullptr || subbasinCellsRegions != domain.regions) {
    subbasinCells = ZoneCells::OfDomain(domain, subbasins.zoneCount, [this](int i, int j) { return SubbasinOf(i, j); });
    subbasinCellsRegions = domain.regions;
  }
  return *subbasinCells;
}

// The melt of a glacier subbasin, per unit of its glacier area, passes
// through the ice, firn and snow storages; their outflow over the glacier
// share of the subbasin is its runoff.
void schneemodellklasse::RunGlacierStorages() {
  const int n = subbasins.zoneCount;
  std::vector<double> runoff(static_cast<std::size_t>(n) + 1, 0.0);
  for (int b = 1; b <= n; ++b) {
    const std::size_t k = static_cast<std::size_t>(b);
    const GlacierShare& share = glacierShare[k];
    const GlacierStepSums& sum = glacierSums[k];
    if (!share.glacier) continue;
    const double cells = share.glacierSum + share.nonGlacierSum;
    const double S = cells > 0.0 ? share.glacierSum / cells : 0.0;
    if (S > 0.0) {
      // The means over the subbasin, per unit of its glacier share.
      const double perGlacierArea = sum.W > 0.0 ? 1.0 / (sum.W * S) : 0.0;
      // The recession constants count steps.
      Qice_slr[k] = LinearStorageOutflow(sum.ice * perGlacierArea, Qice_slr[k], LinearStorageFactor(1.0, kice_els));
      Qfirn_slr[k] = LinearStorageOutflow(sum.firn * perGlacierArea, Qfirn_slr[k], LinearStorageFactor(1.0, kfirn_els));
      Qsnow_slr[k] = LinearStorageOutflow(sum.snow * perGlacierArea, Qsnow_slr[k], LinearStorageFactor(1.0, ksnow_els));
    } else {
      Qice_slr[k] = Qfirn_slr[k] = Qsnow_slr[k] = 0.0;
    }
    const double areaFactor = sum.W > 0.0 ? sum.N / sum.W : 1.0;
    runoff[k] = (Qice_slr[k] + Qfirn_slr[k] + Qsnow_slr[k]) * S * areaFactor;
    if (glacierRunoff != nullptr) (*glacierRunoff)[0][b] = runoff[k];
  }
  zonalstatistic& s = *statistics[kGlacierRunoffStat];
  if (s.IsOff()) return;
  ForEachZoneCell(*log, SubbasinCells(), [&](int i, int j, int b) {
    if (b != 0) s.AddCellValue(i, j, b, runoff[static_cast<std::size_t>(b)], 1.0);
  });
}

// The last step of the evaluation day.
bool schneemodellklasse::IsMassBalanceDate(const ModelDate& date) const {
  if (date.day != GMBEvalDay || date.month != GMBEvalMonth) return false;
  return static_cast<double>(date.hour) + (timeInterval + min_to_int_end) / kMinutesPerHour >
         kHoursPerDay + kLastStepTolerance;
}

// The year's snow on the glacier share of a cell turns into firn (the snow of
// its ice-free share stays snow), the glaciers change their extent, and the
// mass balance starts anew from the evaluation date.
void schneemodellklasse::EvaluateMassBalance() {
  const ActiveDomain& d = domain;
  for (int i = 1; i <= nrows; ++i) {
    const RowRange span = d.Span(i);
    for (int j = span.first; j <= span.last; ++j) {
      if (!d.IsActive(i, j) || !((*glacierFraction)[i][j] > 0.0)) continue;
      double* levels = firnStack[i][j];
      double sum = 0.0;
      for (int l = firn_levels; l >= 1; --l) {
        levels[l] = l > 1 ? levels[l - 1] : total.grid[i][j];
        if (levels[l] == nodata_value) levels[l] = 0.0;
        sum += levels[l];
      }
      levels[0] = firnTotal.grid[i][j] = sum;
      const double iceFree = 1.0 - GlacierFractionOf(i, j);
      for (OwnedGrid* g : {&total, &solid, &liquid}) g->grid[i][j] *= iceFree;
    }
  }
  if (regionNumber == 0) UpdateGlacierGeometry();
  *log << "DEBUG: glaciers changed, updating glaicerlist now..." << "[end-entry]";
  // Every subbasin is summed anew (the flags stay as they were).
  for (GlacierShare& share : glacierShare) share.glacierSum = share.nonGlacierSum = 0.0;
  for (int i = 1; i <= nrows; ++i) {
    const RowRange span = d.Span(i);
    for (int j = span.first; j <= span.last; ++j) {
      const int b = d.IsActive(i, j) ? SubbasinOf(i, j) : 0;
      if (b == 0) continue;
      const double f = GlacierFractionOf(i, j);
      glacierShare[static_cast<std::size_t>(b)].glacierSum += f;
      glacierShare[static_cast<std::size_t>(b)].nonGlacierSum += 1.0 - f;
    }
  }
  for (int i = 1; i <= nrows; ++i) {
    for (int j = 1; j <= ncols; ++j) {
      if ((*subbasinGrid)[i][j] != nodata_value && (*glacierFraction)[i][j] > 0.0) {
        oldMassBalance.grid[i][j] = massBalance.grid[i][j];
      } else {
        oldMassBalance.grid[i][j] = massBalance.grid[i][j] = 0.0;
      }
    }
  }
}

}  // namespace zentrova
