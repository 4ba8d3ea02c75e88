// The real evapotranspiration step, the lake settings of open water and the
// housekeeping of the evapotranspiration submodel (flush, release).
#include <algorithm>

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "core/lake_cells.h"
#include "core/zonalstatistic.h"
#include "landsurface/layer_names.h"
#include "landsurface/verdunstungsmodellklasse.h"

namespace zentrova {
namespace {

// Relative soil moisture from which transpiration is not reduced.
constexpr double kUnreducedSoilMoisture = 0.6;
// Water standing on a lake cell (mm) above which lakes supply the demand.
constexpr double kPondedLakeDepth = 1.0;

}  // namespace

// ------------------------------------------------------------------- step

void verdunstungsmodellklasse::CalcRealEvapotranspiration(const ModelDate& date) {
  if (Off()) return;
  BeginRealStep(date);
  // This pass draws down the soil and lake stores, so it has to finish for the cells before the
  // zone pass below, which only reads the resulting grids.
  ForEachCell([this](int row, int col) { RealCell(row, col); });
  ForEachCellOfZones([this](int row, int col, int zone) {
    // A cell without meteorological input has no result and is not counted.
    if (potentialEvaporation[row][col] != nodata_value) AddRealStatistics(row, col, zone, 0.0);
  });
  EndRealStep(date);
}

// Opens the step's statistics without computing a cell. CollectRealEvapotranspiration ends a step
// but does not begin one, so this method supplies the BeginStep calls for that path.
void verdunstungsmodellklasse::ResetRealEvapotranspiration(const ModelDate& date) {
  if (!Off()) BeginRealStep(date);
}

void verdunstungsmodellklasse::BeginRealStep(const ModelDate& date) {
  stepDate = date;
  actualDate = date;
  LogProgressLine("real evapotranspir.", date);
  EnsureDomain();
  // The interception grid is looked up only while the pointer is null. If no grid is found, the
  // pointer stays null, the search is repeated next step, and RealCell counts interception as 0.
  if (interceptionEvaporation == nullptr) {
    if (const int index = FindGridIndex(LayerGridName("interception_evaporation", 0)); index > 0) {
      interceptionEvaporation = (*gridMemory)[index].grid;
    }
  }
  ForEachStatistics(etrStatistics, [](zonalstatistic& s) { s.BeginStep(); });
  realEvaporationStatistics->BeginStep();
}

// Without a glacier grid a cell is ice-free. The clamp keeps the statistics weights g and 1 - g
// within 0..1 whatever the grid holds.
double verdunstungsmodellklasse::GlacierFraction(int row, int col) const {
  return glacier == nullptr ? 0.0 : std::clamp((*glacier)[row][col], 0.0, 1.0);
}

// The control parameter is tested first, so the lake grids are not touched unless it is 1.
// Transpire lowers the ponding, so the answer can change within one cell: with 3 mm standing and a
// first layer taking 2.5 mm, the 0.5 mm left no longer count as ponded and the next layer draws on
// the soil.
bool verdunstungsmodellklasse::IsPondedLake(int row, int col) const {
  return lakeModel.flowControlParameter == 1 && IsLakeCell((*lakeModel.lakeCodes)[row][col], nodata_value) &&
         (*lakeModel.ponding)[row][col] > kPondedLakeDepth;
}

void verdunstungsmodellklasse::RealCell(int row, int col) {
  if (potentialEvaporation[row][col] == nodata_value) {
    for (Matrix2D& g : etr) g[row][col] = nodata_value;
    return;
  }
  // A fully glaciated cell keeps whatever its result grids held; AddRealStatistics does not read
  // them at g = 1.
  if (GlacierFraction(row, col) >= 1.0) return;
  const double nfk = (*availableSoilMoisture)[row][col];
  // The moisture is read once, before the layer loop, so the layers share the same reduction
  // although each one lowers the storage.
  const double sb = nfk > 0.0 ? (*soilStorage)[row][col] : 1.0;
  double total = 0.0;
  bool anyLayer = false;
  for (int k = 1; k <= layerCount; ++k) {
    const std::size_t i = static_cast<std::size_t>(k);
    etr[i][row][col] = 0.0;
    if (LayerPresent(k, row, col)) {
      anyLayer = true;
      etr[i][row][col] += Transpire(k, row, col, sb);
    }
    total += etr[i][row][col];
  }
  // Soil evaporation comes after the layers and gets only the water they left. It is added to the
  // value already in the grid, which stays unchanged in a cell without any layer.
  if (anyLayer) {
    realEvaporation[row][col] =
        IsPondedLake(row, col) ? 0.0 : realEvaporation[row][col] + TakeFromSoil(row, col, potentialEvaporation[row][col]);
  }
  const double intercepted = interceptionEvaporation != nullptr ? std::max(0.0, (*interceptionEvaporation)[row][col]) : 0.0;
  etr[0][row][col] = total + intercepted + snowEvaporation[row][col] + realEvaporation[row][col];
}

// The ice-free share 1 - g of a cell counts with its values (a layer
// without land use with 0), the glacier share g once with 0, the total of
// the glacier share being glacierTotal.
void verdunstungsmodellklasse::AddRealStatistics(int row, int col, int zone, double glacierTotal) {
  const double g = GlacierFraction(row, col);
  const double w = 1.0 - g;
  if (g < 1.0) {
    for (int k = 1; k <= layerCount; ++k) {
      const std::size_t i = static_cast<std::size_t>(k);
      etrStatistics[i]->AddCellValue(row, col, zone, LayerPresent(k, row, col) ? etr[i][row][col] : 0.0, w);
    }
    realEvaporationStatistics->AddCellValue(row, col, zone, realEvaporation[row][col], w);
    etrStatistics[0]->AddCellValue(row, col, zone, etr[0][row][col], w);
  }
  if (g > 0.0) {
    for (int k = 1; k <= layerCount; ++k) {
      etrStatistics[static_cast<std::size_t>(k)]->AddCellValue(row, col, zone, 0.0, g);
    }
    etrStatistics[0]->AddCellValue(row, col, zone, glacierTotal, g);
    realEvaporationStatistics->AddCellValue(row, col, zone, 0.0, g);
  }
}

// Meets one layer's demand from the pond or from the soil, counting a negative demand as 0. On a
// ponded lake the unmet rest is written back to etp; on the soil path etp stays as it was.
double verdunstungsmodellklasse::Transpire(int k, int row, int col, double sb) {
  double& demand = etp[static_cast<std::size_t>(k)][row][col];
  const double potential = std::max(0.0, demand);
  if (IsPondedLake(row, col)) {
    double& pond = (*lakeModel.ponding)[row][col];
    const double taken = std::min(potential, pond);
    pond -= taken;
    demand = potential - taken;
    return taken;
  }
  // The reduction is linear below the threshold and continuous at it: a demand of 3 mm at sb 0.3
  // gives 3 * 0.3 / 0.6 = 1.5 mm.
  const double wanted = sb < kUnreducedSoilMoisture ? potential * sb / kUnreducedSoilMoisture : potential;
  return TakeFromSoil(row, col, wanted);
}

// Returns the water actually taken in mm, while the storage is relative to nfk; hence the division
// on the way in and the multiplication on the way back.
double verdunstungsmodellklasse::TakeFromSoil(int row, int col, double demand) {
  const double nfk = (*availableSoilMoisture)[row][col];
  // Without usable field capacity the root zone holds no water to give.
  if (!(nfk > 0.0) || demand <= 0.0) return 0.0;
  double& storage = (*soilStorage)[row][col];
  storage -= demand / nfk;
  if (storage >= 0.0) return demand;
  // The storage is negative here and measures the shortfall. With nfk 100, storage 0.02 and demand
  // 5, it falls to -0.03, so 5 - 3 = 2 mm are taken and the storage is set to 0.
  const double taken = demand + storage * nfk;
  storage = 0.0;
  return taken;
}

void verdunstungsmodellklasse::EndRealStep(const ModelDate& date) {
  for (int k = 0; k <= layerCount; ++k) {
    const std::size_t i = static_cast<std::size_t>(k);
    etrStatistics[i]->EndStep(date.year, date.month, date.day, date.hour);
    UpdateGridOutput(etrIndex[i], 1);
  }
  realEvaporationStatistics->EndStep(date.year, date.month, date.day, date.hour);
  UpdateGridOutput(realEvaporationIndex, 1);
}

// Builds the totals from layer values already in etr, without drawing on any store.
void verdunstungsmodellklasse::CollectRealEvapotranspiration(const ModelDate& date) {
  if (Off()) return;
  stepDate = date;
  actualDate = date;
  EnsureDomain();
  ForEachCell([this](int row, int col) {
    if (GlacierFraction(row, col) >= 1.0) return;
    double layersSum = 0.0;
    for (int k = 1; k <= layerCount; ++k) layersSum += etr[static_cast<std::size_t>(k)][row][col];
    const double snow = snowEvaporation[row][col];
    // Without an interception grid the snow is added to the existing total, so a second call in
    // the same step would count it twice. With the grid the total is built anew.
    etr[0][row][col] = interceptionEvaporation == nullptr
                           ? etr[0][row][col] + snow
                           : (*interceptionEvaporation)[row][col] + snow + realEvaporation[row][col] + layersSum;
  });
  ForEachCellOfZones([this](int row, int col, int zone) {
    // Here the glacier share enters the total with the cell's snow evaporation, where
    // CalcRealEvapotranspiration passes 0.
    AddRealStatistics(row, col, zone, snowEvaporation[row][col]);
  });
  EndRealStep(date);
}

// ------------------------------------------------------------ lake settings

// ------------------------------------------------------------- housekeeping

void verdunstungsmodellklasse::FlushStatistics() {
  if (Off()) return;
  for (int k = 0; k <= layerCount; ++k) {
    for (auto* list : {&etpStatistics, &eipStatistics, &etrStatistics}) {
      if (const auto& s = (*list)[static_cast<std::size_t>(k)]) s->FlushBuffer();
    }
  }
  for (auto* s : {&rgexStatistics, &cloudinessStatistics, &realEvaporationStatistics, &evaporationStatistics,
                  &snowEvaporationStatistics}) {
    if (*s) (*s)->FlushBuffer();
  }
}

void verdunstungsmodellklasse::ReleaseModule() {
  if (flowControlParameter > 0) {
    for (auto* s : {&rgexStatistics, &cloudinessStatistics, &evaporationStatistics, &realEvaporationStatistics,
                    &snowEvaporationStatistics}) {
      // Finish must run before the reset destroys the statistics object.
      if (*s) (*s)->Finish();
      s->reset();
    }
    // The emptiness test keeps the loop from indexing lists that were never filled. The lists keep
    // their length afterwards, so a repeated call meets null entries and skips them.
    for (int k = 0; k <= layerCount && !etpStatistics.empty(); ++k) {
      for (auto* list : {&etpStatistics, &eipStatistics, &etrStatistics}) {
        auto& s = (*list)[static_cast<std::size_t>(k)];
        if (s) s->Finish();
        s.reset();
      }
    }
    for (std::vector<int>* indexes : {&etpIndex, &eipIndex, &etrIndex}) {
      for (int index : *indexes) {
        if (index > 0) ReleaseGrid(index);
      }
      indexes->clear();
    }
    for (int* index : {&potentialEvaporationIndex, &realEvaporationIndex, &snowEvaporationIndex, &rgexIndex,
                       &ssdTempIndex, &cloudinessIndex}) {
      // Only a positive index refers to a registered grid; setting it to 0 prevents a second
      // release.
      if (*index > 0) ReleaseGrid(*index);
      *index = 0;
    }
    etp.clear();
    eip.clear();
    etr.clear();
    for (Matrix2D* g : {&potentialEvaporation, &realEvaporation, &snowEvaporation, &rgex, &cloudiness, &ssdTemp}) {
      g->reset();
    }
    step.sineElevation.clear();
    vegetationTerms.clear();
  }
  // The base class is released even when the submodel is switched off.
  teilmodellklasse::ReleaseModule();
}

}  // namespace zentrova
