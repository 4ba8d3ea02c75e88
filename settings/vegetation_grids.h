// The vegetation parameter grids of every land-use layer and the state grids
// of the dynamic phenology, as the settings object keeps them. The grids are
// entries of the grid pool; the settings object owns the grids and stacks it
// made and frees them with its release.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "core/matrix.h"
#include "core/zones.h"
#include "landparams/landuse_class.h"

namespace zentrova {

class DiagLog;

// Calls f(r, first, last) for every grid row r with the span first..last of
// its row range (within the grid).
template <class F>
void ForEachRowSpan(const std::vector<RowRange>& rowRange, int nrows, int ncols, F f) {
  const int lastRow = std::min(nrows, static_cast<int>(rowRange.size()) - 1);
  for (int r = 1; r <= lastRow; ++r) {
    const RowRange span = rowRange[static_cast<std::size_t>(r)];
    f(r, std::max(span.first, 1), std::min(span.last, ncols));
  }
}

// Calls f(r, c) for every cell of the row ranges whose zone grid value is
// above nodata.
template <class F>
void ForEachActiveCell(const std::vector<RowRange>& rowRange, const Matrix2D& zoneGrid, int nrows, int ncols,
                       double nodata, F f) {
  ForEachRowSpan(rowRange, nrows, ncols, [&](int r, int first, int last) {
    const double* zone = zoneGrid[r];
    for (int c = first; c <= last; ++c) {
      if (zone[c] > nodata) f(r, c);
    }
  });
}

// The root depth of a cell before and after a day end: the largest of its
// layers before, and the new one of that layer (m).
struct RootDepthChange {
  double oldDepth = 0.0;
  double newDepth = 0.0;
};

// One grid per land-use layer k = 1..n (element 0 unused) with its pool index.
struct LayerGrids {
  std::vector<Matrix2D*> grids;
  std::vector<int> indexes;

  void Resize(int layerCount) {
    grids.assign(static_cast<std::size_t>(layerCount) + 1, nullptr);
    indexes.assign(static_cast<std::size_t>(layerCount) + 1, 0);
  }
  Matrix2D& operator[](int k) const { return *grids[static_cast<std::size_t>(k)]; }
};

// The soil model's grids of the exchange between the root zone and the soil
// below it (all none while the soil model is off).
struct SoilModelGrids {
  Matrix2D* soilStorageOld = nullptr;          // "soil_storage_old"
  Matrix2D* saturatedSoilPartition = nullptr;  // "saturated_soil_partition"
  Matrix2D* inactiveFieldCapacity = nullptr;   // "inaktive_field_capacity"
  Matrix2D* inactiveSoilMoisture = nullptr;    // "inaktive_soil_moisture"
  // Where a growing root zone that the soil below cannot fill takes water
  // from the saturated zone, the water taken (mm), for the soil step.
  Matrix2D* saturatedZoneToRootZone = nullptr;

  bool Present() const {
    return soilStorageOld != nullptr && saturatedSoilPartition != nullptr && inactiveFieldCapacity != nullptr &&
           inactiveSoilMoisture != nullptr && saturatedZoneToRootZone != nullptr;
  }
};

struct VegetationGrids {
  bool made = false;  // the grids exist (a run with "[multilayer_landuse]" and a "landuse" grid)

  // Per land-use layer.
  LayerGrids rootDepth;           // "root_depth"k (m)
  LayerGrids vegetationCoverage;  // "vegetation_coverage_degree"k (0..1)
  LayerGrids leafAreaIndex;       // "leaf_area_index"k
  LayerGrids canopyResistance;    // "SurfaceCanopyResistance"k (s/m)
  LayerGrids intercepResistance;  // "SurfaceIntercepResistance"k (s/m)
  LayerGrids roughnessLength;     // "RoughnessLength"k (m)
  LayerGrids vegetationStart;     // "VegetationStart"k: day of year, -1 outside the period, 0 none defined
  LayerGrids vegetationStop;      // "VegetationStop"k: day of year, -1 before the period's end
  LayerGrids vegetationDuration;  // "VegetationDuration"k: steps inside the vegetation period

  // Of the land use of layer 1.
  Matrix2D* albedo = nullptr;                 // a standard or variable grid
  Matrix2D* evaporationResistance = nullptr;  // "SurfaceEvaporationResistance" (s/m)
  int evaporationResistanceIndex = 0;

  // Dynamic phenology: some land use has DynamicPhenology_1.._4 (methods
  // 3..6); per-cell stage days: some has DynamicPhenology_3 or _4.
  bool DynamicPhenologyUsed = false;
  bool MultipleStartTimesUsed = false;
  int MaxSampleDayCount = 0;                   // the "MultipleStartTimes" stacks hold levels 0..MaxSampleDayCount
  LayerGrids sumOfForcingUnits;                // "SumOfForcingUnits"k
  LayerGrids phenoStart;                       // "Pheno_start"k
  LayerGrids sumOfChillingUnits;               // "SumOfChillingUnits"k
  LayerGrids forcingThreshold;                 // "FStar_ForcingThreshold"k
  std::vector<Matrix3D*> multipleStartTimes;   // "MultipleStartTimes"k; empty without methods 5 and 6
  std::vector<int> multipleStartTimesIndexes;  // 0 for every layer without them
  int multipleStartTimes1Index = 0;            // made here: written as "<file>_End" at the release
  Matrix2D* temperatureAVG = nullptr;          // the day's time-weighted temperature sum (deg C)
  int temperatureAVGIndex = 0;
  Matrix2D* startDayOfLeaveFall = nullptr;
  Matrix2D* temperatureMOVAVG7 = nullptr;       // mean of the last (up to) seven daily means
  Matrix3D* temperatureMOVAVG7Stack = nullptr;  // level 0 cold days, levels 1..7 daily means (newest at 1)
  int temperatureMOVAVG7Index = 0;
  const Matrix2D* temperature = nullptr;  // linked at the first step
  int MovingAverageDayCount = 0;          // day ends so far, at most 7

  // The root zone's usable field capacity, linked in the first step with a
  // soil model; the exchange changes it, so it is written as "<file>_End" at
  // the release, with the root depth of every layer.
  Matrix2D* availableSoilMoisture = nullptr;
  int availableSoilMoistureIndex = 0;

  std::vector<std::unique_ptr<Matrix3D>> stacks;  // the stacks made here

  // The cells of one grid row of the grids of one land-use layer.
  struct LayerRow {
    const double* landuse = nullptr;  // the layer's land-use positions
    double* rootDepth = nullptr;
    double* vegetationCoverage = nullptr;
    double* leafAreaIndex = nullptr;
    double* canopyResistance = nullptr;
    double* intercepResistance = nullptr;
    double* roughnessLength = nullptr;
    double* vegetationStart = nullptr;
    double* vegetationStop = nullptr;
    double* vegetationDuration = nullptr;
  };
  // Grid row r of layer k, whose land-use layer grid is landuse.
  LayerRow RowOfLayer(int k, int r, const Matrix2D& landuse) const;
  // The limits of the parameters of a layer in cell c of its row: root depth
  // and roughness length at least 0.01 m, vegetation coverage within 0..1,
  // leaf area index and the canopy and interception resistances at least 0.
  static void LimitLayer(const LayerRow& row, int c);
  // The six per-day parameters of a layer that the land use's mask lets the
  // system compute (root depth, leaf area index, vegetation coverage, canopy
  // and interception resistance, roughness length) for the cell's day.
  static void SetMaskedLayerParameters(DiagLog& log, const landuse_class& landuse, CellDay& cellDay,
                                       const LayerRow& row, int c);
  // The limits of the grids of layer 1's land use: evaporation resistance at
  // least 0, albedo within 0..1.
  void LimitLayer1(int r, int c) const;
};

}  // namespace zentrova
