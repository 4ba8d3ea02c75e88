// The evaporation of the snow cover in the evapotranspiration model: after
// the snow step the demand of a cell's layers and of its soil is met from
// the snow first.
#include "core/snow_evaporation.h"

#include "core/zonalstatistic.h"
#include "landsurface/verdunstungsmodellklasse.h"

namespace zentrova {
namespace {

// Snow methods whose energy balance computes the sublimation itself.
bool ComputesOwnSublimation(int snowMethod) {
  return snowMethod == 5 || snowMethod == 6 || snowMethod == 7 || snowMethod == 11;
}

// The layers 1..n that pass present(k), as the references demand(k): the
// demands of one cell's layers with a land use, in layer order, without an
// allocation per cell. (The filter view of <ranges> does the same, but the
// clang 14 of the fuzz build cannot compile the ranges of libstdc++ 12.)
template <class Present, class Demand>
class LayersWithLandUse {
 public:
  LayersWithLandUse(int n, Present present, Demand demand) : n_(n), present_(present), demand_(demand) {}

  class Iterator {
   public:
    Iterator(const LayersWithLandUse& layers, int k) : layers_(layers), k_(k) { SkipAbsent(); }
    double& operator*() const { return layers_.demand_(k_); }
    Iterator& operator++() {
      ++k_;
      SkipAbsent();
      return *this;
    }
    bool operator!=(const Iterator& other) const { return k_ != other.k_; }

   private:
    void SkipAbsent() {
      while (k_ <= layers_.n_ && !layers_.present_(k_)) ++k_;
    }
    const LayersWithLandUse& layers_;
    int k_;
  };

  Iterator begin() const { return Iterator(*this, 1); }
  Iterator end() const { return Iterator(*this, n_ + 1); }

 private:
  int n_;
  Present present_;
  Demand demand_;
};

}  // namespace

void verdunstungsmodellklasse::CalcSnowEvaporation(const ModelDate& date) {
  if (Off() || snowStorage == nullptr) return;
  stepDate = date;
  actualDate = date;
  LogProgressLine("snow_evaporation", date);
  EnsureDomain();
  snowEvaporationStatistics->BeginStep();
  ForEachCell([this](int row, int col) {
    if (potentialEvaporation[row][col] != nodata_value) SnowCell(row, col);
  });
  if (!snowEvaporationStatistics->IsOff()) {
    ForEachCellOfZones([this](int row, int col, int zone) {
      snowEvaporationStatistics->AddCellValue(row, col, zone, snowEvaporation[row][col], 1.0);
    });
  }
  snowEvaporationStatistics->EndStep(date.year, date.month, date.day, date.hour);
  UpdateGridOutput(snowEvaporationIndex, 1);
}

void verdunstungsmodellklasse::SnowCell(int row, int col) {
  double& snow = (*snowStorage)[row][col];
  // The demands of the layers with a land use, in layer order.
  LayersWithLandUse layerDemand(
      layerCount, [&](int k) { return LayerPresent(k, row, col); },
      [&](int k) -> double& { return etp[static_cast<std::size_t>(k)][row][col]; });
  double& soil = potentialEvaporation[row][col];
  if (ComputesOwnSublimation(snowMethod)) {
    CancelDemandUnderSnow(snow, layerDemand, soil);
  } else {
    snowEvaporation[row][col] = EvaporateFromSnow(snow, layerDemand, soil);
  }
}

}  // namespace zentrova
