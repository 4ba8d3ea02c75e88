// One day of the dynamic phenology of every active cell and land-use layer.
#include "landparams/dynamic_phenology.h"
#include "settings/defaultini.h"
#include "settings/landuse_layers.h"

namespace zentrova {

void defaultini::UpdateDynamicPhenology(int julianDay, int layerCount) {
  // A row of DynamicPhenology_2 or _4 leaves its first season on the day its
  // own chilling begins.
  for (std::size_t i = 1; i < landuseTable.size(); ++i) {
    landuse_class& row = landuseTable[i];
    const auto method = static_cast<LanduseMethod>(row.GetMethod());
    if ((method == LanduseMethod::DynamicPhenology_2 && julianDay == row.GetDP2_t0_dorm()) ||
        (method == LanduseMethod::DynamicPhenology_4 && julianDay == row.GetDP4_t0_dorm())) {
      row.SetPhenoStartLimited(false);
    }
  }
  // A grid row one layer after the other: each cell meets its layers in
  // their order (they share the leaf-fall state of the cell).
  const VegetationGrids& v = vegetation;
  const Matrix3D& movingMeans = *v.temperatureMOVAVG7Stack;
  ForEachRowSpan(rowRange, nrows, ncols, [&](int r, int first, int last) {
    const double* zone = (*zoneGrid)[r];
    const double* temperature = (*v.temperatureAVG)[r];
    const double* movingMean = (*v.temperatureMOVAVG7)[r];
    double* leafFallStart = (*v.startDayOfLeaveFall)[r];
    for (int k = 1; k <= layerCount; ++k) {
      const double* landuse = (*landuseLayers[static_cast<std::size_t>(k)])[r];
      double* forcingSum = v.sumOfForcingUnits[k][r];
      double* start = v.phenoStart[k][r];
      double* chillingSum = v.sumOfChillingUnits[k][r];
      double* forcingThreshold = v.forcingThreshold[k][r];
      const Matrix3D* stageDays =
          v.MultipleStartTimesUsed ? v.multipleStartTimes[static_cast<std::size_t>(k)] : nullptr;
      for (int c = first; c <= last; ++c) {
        if (!(zone[c] > nodata_value)) continue;
        const int rowIndex = LanduseRowOf(landuseTable, landuse[c]);
        if (rowIndex == 0) continue;
        PhenologyCell cell;
        cell.forcingSum = &forcingSum[c];
        cell.start = &start[c];
        cell.chillingSum = &chillingSum[c];
        cell.forcingThreshold = &forcingThreshold[c];
        cell.stageDays = stageDays != nullptr ? (*stageDays)[r][c] : nullptr;
        cell.leafFallStart = &leafFallStart[c];
        cell.coldDays = &movingMeans[r][c][0];
        cell.temperature = temperature[c];
        cell.movingMean = movingMean[c];
        AdvancePhenology(landuseTable[static_cast<std::size_t>(rowIndex)], julianDay, cell, nodata_value);
      }
    }
  });
}

}  // namespace zentrova
