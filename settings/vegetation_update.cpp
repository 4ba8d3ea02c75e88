// The vegetation parameter grids follow the season: in every step the
// day's temperature is summed; at the end of a day the moving mean of the
// daily temperature and the dynamic phenology advance, every parameter of
// every cell and layer is computed for the new date, and where the root
// depth changed the soil water moves between the root zone and the soil
// below it; in every step the steps inside the vegetation period are counted.
#include <iomanip>
#include <vector>

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "core/units.h"
#include "landparams/root_zone.h"
#include "settings/defaultini.h"
#include "settings/landuse_layers.h"

namespace zentrova {

namespace {

constexpr int kMovingMeanDays = 7;

std::size_t At(int i) { return static_cast<std::size_t>(i); }

[[noreturn]] void GridNeeded(DiagLog& log, const char* gridName, const char* purpose) {
  log << "FATAL: could not find grid with label \"" << gridName << "\". \nThis grid must be present " << purpose
      << "[end-entry]";
  throw exit_code::kGridMissing;
}

}  // namespace

void defaultini::updateMultiLayerParameterGrids(const ModelDate& date, double timeIntervalMinutes,
                                                Matrix2D* soilStorageOld, Matrix2D* saturatedSoilPartition,
                                                Matrix2D* inactiveFieldCapacity, Matrix2D* inactiveSoilMoisture,
                                                Matrix2D* saturatedZoneToRootZone) {
  VegetationGrids& v = vegetation;
  const SoilModelGrids soil{soilStorageOld, saturatedSoilPartition, inactiveFieldCapacity, inactiveSoilMoisture,
                            saturatedZoneToRootZone};
  // Linked in every step: the thaw depth changes the root zone between two
  // day ends, and the root zone at the end is written for a warm start.
  if (v.made && !landuseLayers.empty() && soil.Present()) LinkRootZoneGrids();
  if (v.DynamicPhenologyUsed) SumDailyTemperature(timeIntervalMinutes);
  if (EndsDay(date.hour, min_to_int_end_hours)) {
    *log << "INFO: " << std::setw(20) << "actual parameters"
         << " " << date.day << "." << date.month << "." << date.year << " " << date.hour << ". h"
         << "[end-entry]";
    if (v.DynamicPhenologyUsed) UpdateMovingMean();
    if (v.made && !landuseLayers.empty()) {
      // The phenology works with the day that ends: the date of the step before.
      const int previousDay = static_cast<int>(DayOfYear(actualDate.day, actualDate.month, actualDate.year));
      actualDate = date;
      if (v.DynamicPhenologyUsed) UpdateDynamicPhenology(previousDay, landuseLayerCount);
      UpdateParametersAtDayEnd(date, soil);
    }
    if (v.DynamicPhenologyUsed) {
      Matrix2D& average = *v.temperatureAVG;
      ForEachActiveCell(rowRange, *zoneGrid, nrows, ncols, nodata_value, [&](int r, int c) { average[r][c] = 0.0; });
    }
  }
  if (v.made) CountVegetationPeriod();
}

void defaultini::SumDailyTemperature(double timeIntervalMinutes) {
  VegetationGrids& v = vegetation;
  if (v.temperature == nullptr) {
    const int index = FindGridIndex("temperature");
    if (index < 1 || index > GridMemory::kLastUsable) {
      GridNeeded(*log, "temperature",
                 "(either by interpolating or by reading or as standard grid) for using dynamic phenology");
    }
    v.temperature = (*gridMemory)[index].grid;
  }
  const Matrix2D& temperature = *v.temperature;
  Matrix2D& average = *v.temperatureAVG;
  // Over the steps of a day (1440 minutes) the sum becomes the daily mean.
  ForEachActiveCell(rowRange, *zoneGrid, nrows, ncols, nodata_value,
                    [&](int r, int c) { average[r][c] += timeIntervalMinutes * temperature[r][c] / kMinutesPerDay; });
}

void defaultini::UpdateMovingMean() {
  VegetationGrids& v = vegetation;
  v.MovingAverageDayCount = std::min(v.MovingAverageDayCount + 1, kMovingMeanDays);
  const double days = v.MovingAverageDayCount;
  const Matrix2D& average = *v.temperatureAVG;
  Matrix2D& mean = *v.temperatureMOVAVG7;
  const Matrix3D& stack = *v.temperatureMOVAVG7Stack;
  ForEachActiveCell(rowRange, *zoneGrid, nrows, ncols, nodata_value, [&](int r, int c) {
    double* means = stack[r][c];  // level 0 is the phenology's count of cold days
    for (int level = kMovingMeanDays; level >= 2; --level) means[level] = means[level - 1];
    means[1] = average[r][c];
    double sum = 0.0;
    for (int level = 1; level <= kMovingMeanDays; ++level) sum += means[level];
    mean[r][c] = sum / days;
  });
  UpdateGridOutput(v.temperatureMOVAVG7Index, 1);
}

// The parameters of every active cell for the new date and, with the soil
// model, the exchange of soil water where the root depth changed. A grid row
// is worked through one layer after the other, each cell's layers in their
// order.
void defaultini::UpdateParametersAtDayEnd(const ModelDate& date, const SoilModelGrids& soil) {
  VegetationGrids& v = vegetation;
  const bool exchange = soil.Present();
  const int julianDay =
      landuseTable.size() > 1 ? landuseTable[1].DateToJulianDay(*log, date.day, date.month, date.year) : 0;
  std::vector<RootDepthChange> depths(At(ncols) + 1);
  CellDay cellDay(v.MaxSampleDayCount);
  ForEachRowSpan(rowRange, nrows, ncols, [&](int r, int first, int last) {
    const double* zone = (*zoneGrid)[r];
    for (int k = 1; k <= landuseLayerCount; ++k) {
      const VegetationGrids::LayerRow layer = v.RowOfLayer(k, r, *landuseLayers[At(k)]);
      for (int c = first; c <= last; ++c) {
        if (zone[c] > nodata_value) UpdateLayerAtDayEnd(layer, k, r, c, cellDay, date, julianDay, depths[At(c)]);
      }
    }
    if (!exchange) return;
    double* capacity = (*v.availableSoilMoisture)[r];
    double* filling = (*soilStorage)[r];
    double* capacityBelow = (*soil.inactiveFieldCapacity)[r];
    double* fillingBelow = (*soil.inactiveSoilMoisture)[r];
    double* saturated = (*soil.saturatedSoilPartition)[r];
    double* fillingOld = (*soil.soilStorageOld)[r];
    double* fromSaturatedZone = (*soil.saturatedZoneToRootZone)[r];
    for (int c = first; c <= last; ++c) {
      if (!(zone[c] > nodata_value)) continue;
      RootZoneCell cell{capacity[c], filling[c], capacityBelow[c], fillingBelow[c], saturated[c]};
      fromSaturatedZone[c] += ExchangeRootZone(depths[At(c)].oldDepth, depths[At(c)].newDepth, cell);
      capacity[c] = cell.capacity;
      filling[c] = cell.filling;
      capacityBelow[c] = cell.capacityBelow;
      fillingBelow[c] = cell.fillingBelow;
      saturated[c] = cell.saturatedPartition;
      fillingOld[c] = cell.filling;
    }
  });
}

// Every parameter of layer k of the cell for the new date, from its land use
// where the row computes it (InternalParameterMask) and within the same
// limits as at start-up; layer 1 also gives the albedo and the evaporation
// resistance of the cell.
void defaultini::UpdateLayerAtDayEnd(const VegetationGrids::LayerRow& layer, int k, int r, int c, CellDay& cellDay,
                                     const ModelDate& date, int julianDay, RootDepthChange& depth) {
  const VegetationGrids& v = vegetation;
  const double altitude = (*elevationGrid)[r][c];
  const int rowIndex = LanduseRowOf(landuseTable, layer.landuse[c]);
  if (k == 1) depth = RootDepthChange{layer.rootDepth[c], 0.0};
  if (rowIndex == 0) {
    if (k == 1) {
      (*v.albedo)[r][c] = nodata_value;
      (*v.evaporationResistance)[r][c] = nodata_value;
    }
    for (double* grid : {layer.rootDepth, layer.leafAreaIndex, layer.vegetationCoverage, layer.intercepResistance,
                         layer.roughnessLength, layer.vegetationStart, layer.vegetationStop}) {
      grid[c] = nodata_value;
    }
    if (k == 1) depth.newDepth = layer.rootDepth[c];
    return;
  }
  const landuse_class& row = landuseTable[At(rowIndex)];
  if (k == 1) {
    cellDay.Set(date, julianDay, 1, r, c, altitude);
    if (row.TestInternalParameter(landuse_class::kAlbedoBit)) (*v.albedo)[r][c] = row.GetAlbedoJD(*log, cellDay);
    if (row.TestInternalParameter(landuse_class::kEvaporationResistanceBit)) {
      (*v.evaporationResistance)[r][c] = row.GetSurfaceEvaporationResistance(*log, cellDay);
    }
    v.LimitLayer1(r, c);
  }
  // The layer whose roots reached deepest before decides the new depth.
  const bool deepest = k == 1 || layer.rootDepth[c] > depth.oldDepth;
  if (deepest) depth.oldDepth = layer.rootDepth[c];
  if (k > 1) cellDay.Set(date, julianDay, k, r, c, altitude);  // layer 1 reuses the interval of its albedo
  VegetationGrids::SetMaskedLayerParameters(*log, row, cellDay, layer, c);
  if (julianDay == row.GetJDVegetationResetForBalance()) {
    layer.vegetationStart[c] = -1.0;
    layer.vegetationStop[c] = -1.0;
    layer.vegetationDuration[c] = 0.0;
  }
  if (layer.vegetationStart[c] < 0.0) layer.vegetationStart[c] = row.GetVegetationStartJD(*log, cellDay);
  if (layer.vegetationStop[c] < 0.0) layer.vegetationStop[c] = row.GetVegetationStopJD(*log, cellDay);
  VegetationGrids::LimitLayer(layer, c);
  if (deepest) depth.newDepth = layer.rootDepth[c];
}

void defaultini::CountVegetationPeriod() {
  const VegetationGrids& v = vegetation;
  ForEachRowSpan(rowRange, nrows, ncols, [&](int r, int first, int last) {
    const double* zone = (*zoneGrid)[r];
    for (int k = 1; k <= landuseLayerCount; ++k) {
      const double* start = v.vegetationStart[k][r];
      const double* stop = v.vegetationStop[k][r];
      double* duration = v.vegetationDuration[k][r];
      for (int c = first; c <= last; ++c) {
        if (!(zone[c] > nodata_value)) {
          duration[c] = nodata_value;
        } else if (start[c] >= 0.0 && stop[c] <= 0.0) {
          duration[c] += 1.0;
        }
      }
    }
  });
}

void defaultini::LinkRootZoneGrids() {
  VegetationGrids& v = vegetation;
  if (v.availableSoilMoisture == nullptr) {
    const int index = FindGridIndex("available_soil_moisture");
    if (index < 1) {
      GridNeeded(*log, "available_soil_moisture",
                 "(as standard grid or derived from \"soil_types\") for moving soil water between the root zone "
                 "and the soil below it when the root depth changes");
    }
    v.availableSoilMoisture = (*gridMemory)[index].grid;
    v.availableSoilMoistureIndex = index;
  }
  if (soilStorage == nullptr) {
    GridNeeded(*log, "soil_storage",
               "(as variable grid) for moving soil water between the root zone and the soil below it when the "
               "root depth changes");
  }
}

}  // namespace zentrova
