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

// The layers first..last for which present(k) holds, as a range of the
// double& demand(k), in layer order: a cell's layer demands without a list
// built per cell.
template <class Present, class Demand>
class LayerDemands {
 public:
  LayerDemands(int first, int last, Present present, Demand demand)
      : first_(first), last_(last), present_(present), demand_(demand) {}

  class Iterator {
   public:
    Iterator(const LayerDemands& range, int k) : range_(&range), k_(range.Skip(k)) {}
    double& operator*() const { return range_->demand_(k_); }
    Iterator& operator++() {
      k_ = range_->Skip(k_ + 1);
      return *this;
    }
    bool operator!=(const Iterator& other) const { return k_ != other.k_; }

   private:
    const LayerDemands* range_;
    int k_;
  };

  Iterator begin() const { return Iterator(*this, first_); }
  Iterator end() const { return Iterator(*this, last_ + 1); }

 private:
  int Skip(int k) const {
    while (k <= last_ && !present_(k)) ++k;
    return k;
  }

  int first_;
  int last_;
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
  const LayerDemands layerDemand(
      1, layerCount, [&](int k) { return LayerPresent(k, row, col); },
      [&](int k) -> double& { return etp[static_cast<std::size_t>(k)][row][col]; });
  double& soil = potentialEvaporation[row][col];
  if (ComputesOwnSublimation(snowMethod)) {
    CancelDemandUnderSnow(snow, layerDemand, soil);
  } else {
    snowEvaporation[row][col] = EvaporateFromSnow(snow, layerDemand, soil);
  }
}

}  // namespace zentrova
