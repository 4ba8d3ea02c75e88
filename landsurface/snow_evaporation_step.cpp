// The evaporation of the snow cover in the evapotranspiration model: after
// the snow step the demand of a cell's layers and of its soil is met from
// the snow first.
#include "core/snow_evaporation.h"

#include <ranges>

#include "core/zonalstatistic.h"
#include "landsurface/verdunstungsmodellklasse.h"

namespace zentrova {
namespace {

// Snow methods whose energy balance computes the sublimation itself.
bool ComputesOwnSublimation(int snowMethod) {
  return snowMethod == 5 || snowMethod == 6 || snowMethod == 7 || snowMethod == 11;
}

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
  auto layerDemand = std::views::iota(1, layerCount + 1) |
                     std::views::filter([&](int k) { return LayerPresent(k, row, col); }) |
                     std::views::transform([&](int k) -> double& { return etp[static_cast<std::size_t>(k)][row][col]; });
  double& soil = potentialEvaporation[row][col];
  if (ComputesOwnSublimation(snowMethod)) {
    CancelDemandUnderSnow(snow, layerDemand, soil);
  } else {
    snowEvaporation[row][col] = EvaporateFromSnow(snow, layerDemand, soil);
  }
}

}  // namespace zentrova
