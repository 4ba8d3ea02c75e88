// The vegetation parameter grids of every land-use layer, made at start-up,
// filled for the start date and written; with dynamic phenology also its
// state grids and stacks. At the end of the run the per-cell stage days of
// layer 1 are written once more.
#include "settings/vegetation_grids.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "core/grid_output_names.h"
#include "landparams/root_zone.h"
#include "settings/defaultini.h"
#include "settings/landuse_layers.h"

namespace zentrova {

namespace {

constexpr const char* kPoolFull = "FATAL: no free grid found in memory (at position 1000)\n";
constexpr double kMinimumRoughnessLength = 0.01;  // m
constexpr int kStartTimesWriteCode = 3;
// Level 0 exists as well, so a stack with this highest level holds eight values per cell.
constexpr int kMovingMeanLevels = 7;  // levels 1..7 of "TemperatureMOVAVG7": the daily means

std::size_t At(int i) { return static_cast<std::size_t>(i); }

// One table row with such a method is enough to have the phenology state grids made for every
// layer.
bool IsPhenologyMethod(LanduseMethod m) {
  return m == LanduseMethod::DynamicPhenology_1 || m == LanduseMethod::DynamicPhenology_2 ||
         m == LanduseMethod::DynamicPhenology_3 || m == LanduseMethod::DynamicPhenology_4;
}
// These methods need the stack with one day per sample day and cell, which MakeStartTimes
// provides.
bool HasCellStageDays(LanduseMethod m) {
  return m == LanduseMethod::DynamicPhenology_3 || m == LanduseMethod::DynamicPhenology_4;
}
// DynamicPhenology_3 is left out, so FillLayerAtStart does not initialise the forcing, start,
// chilling and threshold values of its cells.
bool HasPhenologyStart(LanduseMethod m) {
  return m == LanduseMethod::DynamicPhenology_1 || m == LanduseMethod::DynamicPhenology_2 ||
         m == LanduseMethod::DynamicPhenology_4;
}
LanduseMethod MethodOf(const landuse_class& row) { return static_cast<LanduseMethod>(row.GetMethod()); }

double AtLeast(double value, double lowest) { return value < lowest ? lowest : value; }
double Within(double value, double lowest, double highest) { return std::clamp(value, lowest, highest); }

}  // namespace

// Collects the row pointers of one layer once per grid row, so that the cell loop needs the column
// alone. The result is a view: writing through it changes the grids themselves, even where the
// LayerRow is passed as const.
VegetationGrids::LayerRow VegetationGrids::RowOfLayer(int k, int r, const Matrix2D& landuse) const {
  LayerRow row;
  row.landuse = landuse[r];
  row.rootDepth = rootDepth[k][r];
  row.vegetationCoverage = vegetationCoverage[k][r];
  row.leafAreaIndex = leafAreaIndex[k][r];
  row.canopyResistance = canopyResistance[k][r];
  row.intercepResistance = intercepResistance[k][r];
  row.roughnessLength = roughnessLength[k][r];
  row.vegetationStart = vegetationStart[k][r];
  row.vegetationStop = vegetationStop[k][r];
  row.vegetationDuration = vegetationDuration[k][r];
  return row;
}

// Call this for cells with a land use only. A nodata value below a limit would be lifted to that
// limit and could then no longer be told from a real value.
void VegetationGrids::LimitLayer(const LayerRow& row, int c) {
  row.rootDepth[c] = AtLeast(row.rootDepth[c], kSmallestRootDepth);
  row.vegetationCoverage[c] = Within(row.vegetationCoverage[c], 0.0, 1.0);
  row.leafAreaIndex[c] = AtLeast(row.leafAreaIndex[c], 0.0);
  row.canopyResistance[c] = AtLeast(row.canopyResistance[c], 0.0);
  row.intercepResistance[c] = AtLeast(row.intercepResistance[c], 0.0);
  row.roughnessLength[c] = AtLeast(row.roughnessLength[c], kMinimumRoughnessLength);
}

// Computes a parameter from the land-use row only where its bit is set. Where the bit is clear the
// cell keeps what the grid already holds, for instance values read in as a standard or variable
// grid.
void VegetationGrids::SetMaskedLayerParameters(DiagLog& log, const landuse_class& landuse, CellDay& cellDay,
                                               const LayerRow& row, int c) {
  if (landuse.TestInternalParameter(landuse_class::kRootDepthBit)) row.rootDepth[c] = landuse.GetRootDepthJD(log, cellDay);
  if (landuse.TestInternalParameter(landuse_class::kLeafAreaIndexBit)) {
    row.leafAreaIndex[c] = landuse.GetLeafAreaIndexJD(log, cellDay);
  }
  if (landuse.TestInternalParameter(landuse_class::kVegetationCoverageBit)) {
    row.vegetationCoverage[c] = landuse.GetVegetationCoverageJD(log, cellDay);
  }
  if (landuse.TestInternalParameter(landuse_class::kCanopyResistanceBit)) {
    row.canopyResistance[c] = landuse.GetSurfaceCanopyResistance(log, cellDay);
  }
  if (landuse.TestInternalParameter(landuse_class::kIntercepResistanceBit)) {
    row.intercepResistance[c] = landuse.GetSurfaceIntercepResistance(log, cellDay);
  }
  if (landuse.TestInternalParameter(landuse_class::kRoughnessLengthBit)) {
    row.roughnessLength[c] = landuse.GetRoughnessLengthJD(log, cellDay);
  }
}

// Evaporation resistance and albedo exist once and not per layer, so they are limited apart from
// the layer grids and for layer 1 alone.
void VegetationGrids::LimitLayer1(int r, int c) const {
  double& resistance = (*evaporationResistance)[r][c];
  resistance = AtLeast(resistance, 0.0);
  double& fraction = (*albedo)[r][c];
  fraction = Within(fraction, 0.0, 1.0);
}

// Sets up all vegetation grids in an order that matters: the table is scanned first, because it
// decides which grids are needed and how many levels the stacks have; then the grids are made or
// found, the rows are linked to them, and each layer is filled and written.
void defaultini::generateMultiLayerParameterGrids(int layerCount) {
  *log << "1"
       << "[end-entry]";
  // Without land-use layers nothing is made, and the made flag is not set.
  if (landuseLayers.empty()) return;
  VegetationGrids& v = vegetation;
  for (LayerGrids* list :
       {&v.rootDepth, &v.vegetationCoverage, &v.leafAreaIndex, &v.canopyResistance, &v.intercepResistance,
        &v.roughnessLength, &v.vegetationStart, &v.vegetationStop, &v.vegetationDuration}) {
    // The lists are sized before any grid is entered, since CreateOrFindLayerGrid writes to index
    // k directly.
    list->Resize(layerCount);
  }
  ScanLanduseMethods(layerCount);

  // Albedo is the one grid used here that is not created when it is absent, so its lack ends the
  // run.
  const int albedoIndex = FindGridIndex("albedo");
  if (albedoIndex < 1) {
    *log << "FATAL: Albedo Grid not found for use within Landuse-Table.\n This grid must be read in as standard or "
            "variable grid (there, it can be created automatically)"
         << "[end-entry]";
    throw exit_code::kNoFreeGrid;
  }
  v.albedo = (*gridMemory)[albedoIndex].grid;

  // p is the next free pool entry and runs through all calls below by reference. It moves on only
  // when a grid is really created: if it is 20 and root_depth1 is given, it stays 20; otherwise
  // root_depth1 takes 20 and p becomes 21.
  int p = FreeSettingsEntry(kPoolFull);
  const PoolGrid evaporation = CreateOrFindGrid("SurfaceEvaporationResistance", p);
  v.evaporationResistance = evaporation.grid;
  v.evaporationResistanceIndex = evaporation.index;
  if (v.DynamicPhenologyUsed) MakePhenologyGrids(p);

  // The first table row serves only for its date conversion. Row 0 is no land use, so a size of 1
  // means an empty table.
  const int startJulianDay = landuseTable.size() > 1
                                 ? landuseTable[1].DateToJulianDay(*log, startDate.day, startDate.month, startDate.year)
                                 : 0;
  for (int k = 1; k <= layerCount; ++k) {
    CreateOrFindLayerGrid(v.rootDepth, "root_depth", k, p);
    CreateOrFindLayerGrid(v.vegetationCoverage, "vegetation_coverage_degree", k, p);
    CreateOrFindLayerGrid(v.leafAreaIndex, "leaf_area_index", k, p);
    CreateOrFindLayerGrid(v.canopyResistance, "SurfaceCanopyResistance", k, p);
    CreateOrFindLayerGrid(v.intercepResistance, "SurfaceIntercepResistance", k, p);
    CreateOrFindLayerGrid(v.roughnessLength, "RoughnessLength", k, p);
    CreateOrFindLayerGrid(v.vegetationStart, "VegetationStart", k, p);
    CreateOrFindLayerGrid(v.vegetationStop, "VegetationStop", k, p);
    CreateOrFindLayerGrid(v.vegetationDuration, "VegetationDuration", k, p);
    if (v.DynamicPhenologyUsed) {
      CreateOrFindLayerGrid(v.sumOfForcingUnits, "SumOfForcingUnits", k, p);
      CreateOrFindLayerGrid(v.phenoStart, "Pheno_start", k, p);
      CreateOrFindLayerGrid(v.sumOfChillingUnits, "SumOfChillingUnits", k, p);
      CreateOrFindLayerGrid(v.forcingThreshold, "FStar_ForcingThreshold", k, p);
    }
    // The && keeps MakeStartTimes from being called when no method needs stage days. The result is
    // true only for a stack made in this call, and WriteLayerGrids writes the stack only then.
    const bool startTimesMadeHere = v.MultipleStartTimesUsed && MakeStartTimes(k, p, startJulianDay);
    if (k == 1) {
      // The rows of dynamic phenology read the cell's start and stage days.
      for (std::size_t i = 1; i < landuseTable.size(); ++i) {
        landuse_class& row = landuseTable[i];
        if (!IsPhenologyMethod(MethodOf(row))) continue;
        // The rows receive the addresses of the whole lists and not of single grids, so linking
        // them once in the first pass is enough: grids of later layers are entered in the same
        // lists. It must happen before FillLayerAtStart asks the rows for values.
        row.SetPhenoStartGrids(&v.phenoStart.grids);
        row.SetFStarGrids(&v.forcingThreshold.grids);
        row.SetSumOfForcingUnitsGrids(&v.sumOfForcingUnits.grids);
        // The rows get a null pointer when no method uses stage days, as the list is not sized in
        // that case.
        row.SetMultipleStartTimes(v.MultipleStartTimesUsed ? &v.multipleStartTimes : nullptr, v.MaxSampleDayCount);
      }
    }
    FillLayerAtStart(k, startJulianDay);
    WriteLayerGrids(k, startTimesMadeHere);
  }
  v.made = true;
}

// Derives from the table what must be allocated. The largest sample day count over all rows
// becomes the height of the stacks, so that one stack fits every land use of a layer.
void defaultini::ScanLanduseMethods(int layerCount) {
  VegetationGrids& v = vegetation;
  v.MaxSampleDayCount = 0;
  v.DynamicPhenologyUsed = v.MultipleStartTimesUsed = false;
  for (std::size_t i = 1; i < landuseTable.size(); ++i) {
    const landuse_class& row = landuseTable[i];
    v.MaxSampleDayCount = std::max(v.MaxSampleDayCount, row.GetSampleDayCount());
    v.DynamicPhenologyUsed = v.DynamicPhenologyUsed || IsPhenologyMethod(MethodOf(row));
    v.MultipleStartTimesUsed = v.MultipleStartTimesUsed || HasCellStageDays(MethodOf(row));
  }
  // The first season of a phenological start is limited (rows of other
  // methods are left as they are).
  for (std::size_t i = 1; i < landuseTable.size(); ++i) {
    landuseTable[i].LimitPhenoStart(*log, startDate.day, startDate.month, startDate.year);
  }
  // Without dynamic phenology the state lists stay unsized here, so code that uses them must test
  // DynamicPhenologyUsed first.
  if (!v.DynamicPhenologyUsed) return;
  for (LayerGrids* list : {&v.sumOfForcingUnits, &v.phenoStart, &v.sumOfChillingUnits, &v.forcingThreshold}) {
    list->Resize(layerCount);
  }
  // One entry more than there are layers, so that a layer number is the index. The index list is
  // sized even when no stack is needed, the stack list only when one is.
  v.multipleStartTimesIndexes.assign(At(layerCount) + 1, 0);
  if (v.MultipleStartTimesUsed) v.multipleStartTimes.assign(At(layerCount) + 1, nullptr);
}

// Gives the grid of that name and its pool index. A new grid takes entry p, and p then points to
// the next one; a grid already in the pool leaves p alone.
defaultini::PoolGrid defaultini::CreateOrFindGrid(const std::string& gridName, int& p) {
  if (FindGridIndex(gridName) == 0) {
    Matrix2D& grid = NewSettingsGrid(p, gridName, gridName);
    return PoolGrid{&grid, p++};
  }
  // Given as a standard or variable grid: it keeps its values.
  const int index = GetGridIndex(gridName);
  return PoolGrid{(*gridMemory)[index].grid, index};
}

void defaultini::CreateOrFindLayerGrid(LayerGrids& list, const char* stem, int k, int& p) {
  // The layer number is appended to the stem: "root_depth" and layer 2 give "root_depth2". A
  // user's grid must carry exactly this name to be found.
  const PoolGrid found = CreateOrFindGrid(stem + std::to_string(k), p);
  list.grids[At(k)] = found.grid;
  list.indexes[At(k)] = found.index;
}

// Puts a flat grid and a stack under one pool entry and one name. Unlike CreateOrFindGrid this
// does not move the index on, so callers must advance p themselves.
Matrix3D& defaultini::NewSettingsStack(int index, const std::string& gridName, int levelHigh, int writeCode) {
  Matrix2D& grid = OwnedGrid(index);
  grid = matrix(1, nrows, 1, ncols);
  // Each stack is held by its own unique_ptr, so the references and pointers given out stay valid
  // when the list grows.
  vegetation.stacks.push_back(std::make_unique<Matrix3D>(matrix_3d(1, nrows, 1, ncols, levelHigh)));
  Matrix3D& stack = *vegetation.stacks.back();
  RegisterGrid(index, gridName, &grid, &stack, levelHigh, gridName, writeCode);
  ++standardGridCount;
  return stack;
}

Matrix3D* defaultini::GivenStack(int index, int levelHigh) {
  const GridMemoryEntry& entry = (*gridMemory)[index];
  const Matrix3D* stack = entry.stack;
  // A stack larger than needed is accepted. A smaller one is refused because the loops over cells
  // and levels would run past its end.
  if (stack == nullptr || stack->levelHigh() < levelHigh || stack->rowHigh() < nrows || stack->colHigh() < ncols) {
    *log << "FATAL: the grid \"" << entry.internalName << "\" (" << entry.fileName
         << ") is in memory without a stack of the levels 0.." << levelHigh
         << " per cell, which dynamic phenology needs;\nleave it out of the standard and variable grids"
         << "[end-entry]";
    throw exit_code::kGridMissing;
  }
  return entry.stack;
}

void defaultini::MakePhenologyGrids(int& p) {
  VegetationGrids& v = vegetation;
  // The mean temperature grid comes first, because the moving mean below takes over its write
  // code.
  const PoolGrid average = CreateOrFindGrid("TemperatureAVG", p);
  v.temperatureAVG = average.grid;
  v.temperatureAVGIndex = average.index;
  v.startDayOfLeaveFall = CreateOrFindGrid("StartDayOfLeaveFall", p).grid;

  const std::string movingMean = "TemperatureMOVAVG7";
  if (FindGridIndex(movingMean) > 0) {
    v.temperatureMOVAVG7Index = GetGridIndex(movingMean);
    v.temperatureMOVAVG7 = (*gridMemory)[v.temperatureMOVAVG7Index].grid;
    v.temperatureMOVAVG7Stack = GivenStack(v.temperatureMOVAVG7Index, kMovingMeanLevels);
    // A given moving mean keeps its values; the initial fill below is for a new one.
    return;
  }
  // Written as the day's mean temperature is.
  const int writeCode = (*gridMemory)[v.temperatureAVGIndex].d1;
  v.temperatureMOVAVG7Stack = &NewSettingsStack(p, movingMean, kMovingMeanLevels, writeCode);
  // p still names the entry just registered; it is advanced in the next line, after its last use
  // here.
  v.temperatureMOVAVG7 = (*gridMemory)[p].grid;
  v.temperatureMOVAVG7Index = p++;
  Matrix2D& grid = *v.temperatureMOVAVG7;
  const Matrix3D& stack = *v.temperatureMOVAVG7Stack;
  for (int r = 1; r <= nrows; ++r) {
    for (int c = 1; c <= ncols; ++c) {
      const double value = (*zoneGrid)[r][c] > nodata_value ? 0.0 : nodata_value;
      grid[r][c] = value;
      // The end pointer lies one past level 7, so levels 0 to 7 are all filled: with 0 inside the
      // domain and nodata outside.
      std::fill(stack[r][c], stack[r][c] + kMovingMeanLevels + 1, value);
    }
  }
}

// Provides the stage-day stack of layer k. A stack that is given keeps its days and yields false,
// while a new one is filled for the start date and yields true.
bool defaultini::MakeStartTimes(int k, int& p, int startJulianDay) {
  VegetationGrids& v = vegetation;
  const std::string stackName = "MultipleStartTimes" + std::to_string(k);
  if (FindGridIndex(stackName) > 0) {
    const int index = GetGridIndex(stackName);
    v.multipleStartTimes[At(k)] = GivenStack(index, v.MaxSampleDayCount);
    v.multipleStartTimesIndexes[At(k)] = index;
    return false;
  }
  v.multipleStartTimes[At(k)] = &NewSettingsStack(p, stackName, v.MaxSampleDayCount, kStartTimesWriteCode);
  v.multipleStartTimesIndexes[At(k)] = p;
  // The index is entered only for a stack made here. WriteEndStartTimes depends on it and writes
  // nothing while it is not positive.
  if (k == 1) v.multipleStartTimes1Index = p;
  ++p;
  FillStartTimes(k, startJulianDay);
  return true;
}

// A missing elevation matters only where a land use would shift its sample days by it. Cells are
// therefore refused only when a row reports a day moved out of the year, and the run stops at the
// first such cell.
void defaultini::CheckAltitudesOfLanduseCells() {
  if (elevationGrid == nullptr) return;
  for (int r = 1; r <= nrows; ++r) {
    for (int c = 1; c <= ncols; ++c) {
      // Passes over cells outside the zone grid and cells with a known elevation, so the layers
      // are looked up for the remaining ones alone.
      if (!((*zoneGrid)[r][c] > nodata_value) || (*elevationGrid)[r][c] != nodata_value) continue;
      for (int k = 1; k <= landuseLayerCount; ++k) {
        const int rowIndex = LanduseRowOf(landuseTable, (*landuseLayers[At(k)])[r][c]);
        if (rowIndex == 0) continue;
        const landuse_class& row = landuseTable[At(rowIndex)];
        double day = 0.0;
        const int i = row.FirstDayMovedOutOfTheYear(nodata_value, day);
        if (i == 0) continue;
        *log << "FATAL: the elevation model " << elevationFile << " has its nodata value "
             << nodata_value << " in row " << r << ", col " << c << " inside the zone grid: the altitude correction "
             << "of land use " << row.GetCode() << " moves its sample day " << i << " to day " << day
             << " (it must lie between -1 and 366)" << "[end-entry]";
        throw exit_code::kSampleDay;
      }
    }
  }
}

// Level i of a cell is the day of its sample day i, moved by the altitude;
// with DynamicPhenology_3 a sample day after the start date that a forcing
// threshold reaches waits (-1) for the forcing sum, and level 0 holds the
// threshold of the last sample day already passed.
void defaultini::FillStartTimes(int k, int startJulianDay) {
  const VegetationGrids& v = vegetation;
  const Matrix2D& layer = *landuseLayers[At(k)];
  const Matrix3D& stack = *v.multipleStartTimes[At(k)];
  const int levels = v.MaxSampleDayCount;
  for (int r = 1; r <= nrows; ++r) {
    for (int c = 1; c <= ncols; ++c) {
      double* days = stack[r][c];
      const int rowIndex = LanduseRowOf(landuseTable, layer[r][c]);
      if (!((*zoneGrid)[r][c] > nodata_value) || rowIndex == 0) {
        // Cells without a land use get nodata in all sample day levels; the fill starts at level
        // 1.
        std::fill(days + 1, days + levels + 1, nodata_value);
        continue;
      }
      const landuse_class& row = landuseTable[At(rowIndex)];
      const int m = row.GetSampleDayCount();
      const bool byForcing = MethodOf(row) == LanduseMethod::DynamicPhenology_3;
      const double altitude = (*elevationGrid)[r][c];
      days[0] = 0.0;
      for (int i = 1; i <= levels; ++i) {
        // The stack is as high as the longest row needs. A row with 5 sample days in a stack of 8
        // levels gets nodata in levels 6 to 8.
        if (i > m) {
          days[i] = nodata_value;
          continue;
        }
        const int day = row.GetJulDay(i);
        const double threshold = row.GetForcingThresholdInRange(i);
        if (byForcing && threshold >= 0.0 && day > startJulianDay) {
          days[i] = -1.0;
        } else {
          // The shift is cut toward zero to whole days. With 0.025 days per metre, a cell 250 m
          // above the reference altitude shifts by 6.25, so day 100 becomes 106; 250 m below it
          // becomes 94.
          days[i] = day + std::trunc((altitude - landuse_class::kReferenceAltitude) * row.GetAltDep(i));
        }
        // Later sample days overwrite earlier ones. With thresholds 50 on day 90 and 120 on day
        // 110 and a start on day 130, level 0 ends as 120. The test uses the table's day, not the
        // one moved by altitude.
        if (byForcing && day <= startJulianDay && threshold > 0.0) days[0] = threshold;
      }
    }
  }
}

void defaultini::FillLayerAtStart(int k, int julianDay) {
  VegetationGrids& v = vegetation;
  const bool phenology = v.DynamicPhenologyUsed;
  // One object sized for the longest row is reused for all cells, and Set gives it the current
  // cell before any row reads it.
  CellDay cellDay(v.MaxSampleDayCount);
  for (int r = 1; r <= nrows; ++r) {
    const VegetationGrids::LayerRow layer = v.RowOfLayer(k, r, *landuseLayers[At(k)]);
    for (int c = 1; c <= ncols; ++c) {
      const bool active = (*zoneGrid)[r][c] > nodata_value;
      const int rowIndex = LanduseRowOf(landuseTable, layer.landuse[c]);
      // Cells outside the domain or without a table row get nodata throughout and skip the rest,
      // so no limit is applied to them.
      if (!active || rowIndex == 0) {
        for (double* grid : {layer.rootDepth, layer.vegetationCoverage, layer.leafAreaIndex, layer.canopyResistance,
                             layer.intercepResistance, layer.roughnessLength, layer.vegetationStart,
                             layer.vegetationStop, layer.vegetationDuration}) {
          grid[c] = nodata_value;
        }
        if (k == 1) {
          (*v.evaporationResistance)[r][c] = nodata_value;
          if (active) (*v.albedo)[r][c] = nodata_value;  // outside the domain it keeps its value
        }
        if (phenology) {
          for (const LayerGrids* list :
               {&v.sumOfForcingUnits, &v.phenoStart, &v.sumOfChillingUnits, &v.forcingThreshold}) {
            (*list)[k][r][c] = nodata_value;
          }
        }
        continue;
      }
      landuse_class& row = landuseTable[At(rowIndex)];
      // The state values must be in place before the parameters are computed below, because rows
      // of dynamic phenology read them through the linked grids. States that are not negative, as
      // in grids read for a warm start, are kept.
      if (HasPhenologyStart(MethodOf(row))) {
        // Negative (unknown) states take their start values; a chilling sum
        // that is known ends the first season of the row.
        double& forcingSum = v.sumOfForcingUnits[k][r][c];
        if (forcingSum < 0.0) forcingSum = 0.0;
        double& start = v.phenoStart[k][r][c];
        if (start < 0.0) start = row.GetPhenoStartLimit();
        double& chillingSum = v.sumOfChillingUnits[k][r][c];
        if (chillingSum < 0.0) {
          chillingSum = 0.0;
        } else {
          // This flag belongs to the table row and not to the cell, so one cell with a known
          // chilling sum switches it for the whole land use.
          row.SetPhenoStartLimited(false);
        }
        double& threshold = v.forcingThreshold[k][r][c];
        if (threshold < 0.0) threshold = row.GetFStar();
      }
      cellDay.Set(startDate, julianDay, k, r, c, (*elevationGrid)[r][c]);
      VegetationGrids::SetMaskedLayerParameters(*log, row, cellDay, layer, c);
      // A positive start day already in the grid is kept. The negated comparison also treats a NaN
      // as missing, so that it is computed anew.
      if (!(layer.vegetationStart[c] > 0.0)) layer.vegetationStart[c] = row.GetVegetationStartJD(*log, cellDay);
      // Duration and stop are reset even in grids that were given, unlike the start day above.
      layer.vegetationDuration[c] = 0.0;
      layer.vegetationStop[c] = -1.0;
      if (k == 1) {
        if (row.TestInternalParameter(landuse_class::kEvaporationResistanceBit)) {
          (*v.evaporationResistance)[r][c] = row.GetSurfaceEvaporationResistance(*log, cellDay);
        }
        if (row.TestInternalParameter(landuse_class::kAlbedoBit)) (*v.albedo)[r][c] = row.GetAlbedoJD(*log, cellDay);
        v.LimitLayer1(r, c);
      }
      // Limiting comes last, so that it covers computed values as well as those a given grid
      // brought along.
      VegetationGrids::LimitLayer(layer, c);
    }
  }
}

// Writes the start state of one layer under the file names of the pool entries. It must follow
// FillLayerAtStart, as the grids have no start values before. The start, stop and duration grids
// of the vegetation are not written here.
void defaultini::WriteLayerGrids(int k, bool startTimesMadeHere) {
  const VegetationGrids& v = vegetation;
  const auto write = [this](int index) {
    GridMemoryEntry& entry = (*gridMemory)[index];
    WriteGrid(entry.fileName, *entry.grid, WriteAsciiGrids, WriteDoubleGrids);
  };
  for (const LayerGrids* list :
       {&v.rootDepth, &v.vegetationCoverage, &v.leafAreaIndex, &v.canopyResistance, &v.intercepResistance}) {
    write(list->indexes[At(k)]);
  }
  if (startTimesMadeHere) {
    // The suffix "_Start" keeps this output apart from the end state, which WriteEndStartTimes
    // writes under another name built from the same file name.
    const std::string& fileName = (*gridMemory)[v.multipleStartTimesIndexes[At(k)]].fileName;
    WriteStack(fileName + "_Start", *v.multipleStartTimes[At(k)], v.MaxSampleDayCount, WriteAsciiGrids,
               WriteDoubleGrids);
  }
  // There is one evaporation resistance grid for all layers, so it is written with the first layer
  // alone.
  if (k == 1) write(v.evaporationResistanceIndex);
  write(v.roughnessLength.indexes[At(k)]);
}

// The root zone as the run leaves it, which a warm start reads back: the
// usable field capacity of the root zone as the root-zone exchange and the
// thaw depth left it (with the relative soil moisture at the end it gives
// the water of the root zone) and the root depth of every layer, from which
// the next day end's exchange starts.
void defaultini::WriteEndRootZone() {
  const VegetationGrids& v = vegetation;
  // An index that is not positive means there is no such grid; then the root depths are not
  // written either.
  if (v.availableSoilMoistureIndex <= 0) return;
  const auto writeAtEnd = [this](int index) {
    const GridMemoryEntry& entry = (*gridMemory)[index];
    WriteGrid(EndStateName(entry.fileName), *entry.grid, WriteAsciiGrids, WriteDoubleGrids);
  };
  writeAtEnd(v.availableSoilMoistureIndex);
  // Index 0 is no layer. If the lists were never sized, the loop does not run.
  for (std::size_t k = 1; k < v.rootDepth.indexes.size(); ++k) writeAtEnd(v.rootDepth.indexes[k]);
}

void defaultini::WriteEndStartTimes() {
  const VegetationGrids& v = vegetation;
  // A positive index proves that the stack of layer 1 exists, since MakeStartTimes enters both
  // together; the access to multipleStartTimes[1] below rests on this.
  if (v.multipleStartTimes1Index <= 0) return;
  const std::string& fileName = (*gridMemory)[v.multipleStartTimes1Index].fileName;
  WriteStack(EndStateName(fileName), *v.multipleStartTimes[1], v.MaxSampleDayCount, WriteAsciiGrids, WriteDoubleGrids);
}

}  // namespace zentrova
