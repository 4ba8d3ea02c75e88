// Regions of the grid "regression_regions" and the region weight grids.
// Without a region grid the whole domain is region 1.
#include <algorithm>
#include <cmath>

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "settings/defaultini.h"
#include "settings/grid_names.h"
#include "settings/region_weights.h"

namespace zentrova {
namespace {

// Sets up the regions of the domain and the grids that weigh them on each cell.
// MakeRegionWeightGrids takes the loaded region grid or creates one, and RankRegions numbers the
// codes found there and measures each region. The resulting regionCount decides how many weight
// grids are created, so the ranking has to come first. CalcRegionWeights then masks the region
// grid and passes it, with the grids made, to CalcRegionWeightGrids. The steps share their results
// through members of defaultini.
constexpr int kMaxRegionCode = 32767;
// Limits how many different codes may occur, however large the single codes are.
constexpr int kMaxRegions = 30;

}  // namespace

void defaultini::MakeRegionWeightGrids() {
  regionInfo.clear();
  regionMap.clear();
  regionCount = 0;
  highestRegionCode = 0;
  regionsIndex = FindGridIndex("regression_regions");
  // With index 0 there is no region grid yet. A grid of ones lets the steps below run unchanged:
  // the ranking finds the single code 1, and only the first weight grid is made.
  if (regionsIndex == 0) {
    regionsIndex = FreeSettingsEntry("FATAL: no free grid found in memory (at position " +
                                     std::to_string(GridMemory::kLastUsable) + ")\n");
    Matrix2D& regions =
        NewSettingsGrid(regionsIndex, DerivedGridName((*gridMemory)[1].fileName, ".$r1"), "regression_regions");
    for (int r = 1; r <= nrows; ++r) {
      for (int c = 1; c <= ncols; ++c) regions[r][c] = (*zoneGrid)[r][c] == nodata_value ? nodata_value : 1.0;
    }
  }

  OpenControlFile("FATAL: error opening ", exit_code::kOpenControlFile);
  FindSection("[region_transition_distance]", true);
  ReadControlValue(controlFile, transitionDistance, "transition distance (if or if not using a region grid) ");
  CloseControlFile();

  RankRegions(regionsIndex);
  const std::string regionsFile = (*gridMemory)[regionsIndex].fileName;
  const auto regionGrid = [&](int index, const char* suffix, const char* internalName) {
    NewSettingsGrid(index, DerivedGridName(regionsFile, suffix), internalName);
    return index;
  };
  // Only this entry is searched for. The further grids take fixed offsets from it, so with the
  // first at 40 they lie at 41 to 44.
  regionWeightsIndex = regionGrid(FreeSettingsEntry("FATAL: no free grid found in memory (at position 1000)"),
                                  HasExtension(regionsFile) ? ".$w1" : ".$rw1", "regression_weights1");
  // Index 0 marks a grid that is not made; the write loop below and gridAt in CalcRegionWeights
  // both test for it.
  regions2Index = weights2Index = regions3Index = weights3Index = 0;
  if (regionCount > 1) {
    regions2Index = regionGrid(regionWeightsIndex + 1, ".$r2", "regression_regions2");
    weights2Index = regionGrid(regionWeightsIndex + 2, ".$w2", "regression_weights2");
  }
  if (regionCount > 2) {
    regions3Index = regionGrid(regionWeightsIndex + 3, ".$r3", "regression_regions3");
    weights3Index = regionGrid(regionWeightsIndex + 4, ".$w3", "regression_weights3");
  }
  CalcRegionWeights();
  for (const int index : {regionWeightsIndex, regions2Index, weights2Index, regions3Index, weights3Index}) {
    if (index > 0) WriteGridOnce(index);
  }
}

// Works in two passes over the domain: the first collects the distinct codes, the second sums
// rows, columns and cells per rank. Ranks follow ascending codes, so they do not depend on where a
// region lies in the grid.
void defaultini::RankRegions(int index) {
  const GridMemoryEntry& entry = (*gridMemory)[index];
  const Matrix2D& regions = *entry.grid;
  *log << "ranking regions from " << entry.fileName << " for " << name << "[end-entry]";

  std::vector<int> map(kMaxRegionCode + 1, 0);
  std::vector<int> codes;
  // Truncation comes before the range test: 3.9 counts as code 3, while 0.5 becomes 0 and ends the
  // run. The negated condition also refuses NaN.
  const auto codeOf = [&](int r, int c) {
    const double value = regions[r][c];
    const double code = std::trunc(value);
    if (!(code >= 1.0 && code <= kMaxRegionCode)) {
      *log << "FATAL: invalid region code in " << entry.fileName << "!\n (codes has to be between 1 and "
           << kMaxRegionCode << ")!\n"
           << "[end-entry]";
      throw exit_code::kZoneCode;
    }
    return static_cast<int>(code);
  };
  for (int r = 1; r <= nrows; ++r) {
    for (int c = 1; c <= ncols; ++c) {
      if ((*zoneGrid)[r][c] == nodata_value) continue;
      const int code = codeOf(r, c);
      // Here the map only tells whether a code was seen; its order of discovery is dropped when
      // the codes are sorted.
      if (map[static_cast<std::size_t>(code)] != 0) continue;
      if (static_cast<int>(codes.size()) == kMaxRegions) {
        *log << "FATAL: too much zones in " << entry.fileName << ", (max. " << kMaxRegions << ")!\n"
             << "[end-entry]";
        throw exit_code::kTooManyZones;
      }
      codes.push_back(code);
      map[static_cast<std::size_t>(code)] = static_cast<int>(codes.size());
    }
  }
  std::sort(codes.begin(), codes.end());
  regionCount = static_cast<int>(codes.size());
  highestRegionCode = codes.empty() ? 0 : codes.back();
  // Indexed by code, with 0 for codes that do not occur. Codes found as 7, 3, 12 are sorted to 3,
  // 7, 12, giving regionMap[3] = 1, [7] = 2 and [12] = 3 in a table of 13 entries.
  regionMap.assign(static_cast<std::size_t>(highestRegionCode) + 1, 0);
  for (int k = 1; k <= regionCount; ++k)
    regionMap[static_cast<std::size_t>(codes[static_cast<std::size_t>(k - 1)])] = k;

  std::vector<double> rowSums(static_cast<std::size_t>(regionCount) + 1, 0.0);
  std::vector<double> columnSums(rowSums);
  regionInfo.assign(static_cast<std::size_t>(regionCount) + 1, RegionInfo());
  for (int r = 1; r <= nrows; ++r) {
    for (int c = 1; c <= ncols; ++c) {
      if ((*zoneGrid)[r][c] == nodata_value || regions[r][c] == nodata_value) continue;
      const auto k = static_cast<std::size_t>(regionMap[static_cast<std::size_t>(codeOf(r, c))]);
      rowSums[k] += r;
      columnSums[k] += c;
      regionInfo[k].cellCount += 1.0;
    }
  }
  for (std::size_t k = 1; k < regionInfo.size(); ++k) {
    RegionInfo& region = regionInfo[k];
    // Each ranked code came from a domain cell, which keeps the divisor above 0.
    region.meanRow = rowSums[k] / region.cellCount;
    region.meanColumn = columnSums[k] / region.cellCount;
    // The centre is the mean cut to whole cells: rows 3, 4 and 4 give a mean of 3.67 and centre
    // row 3.
    region.centreRow = static_cast<int>(region.meanRow);
    region.centreColumn = static_cast<int>(region.meanColumn);
  }
}

void defaultini::CalcRegionWeights() {
  *log << "generating region weight grids"
       << "[end-entry]";
  // The weights divide by this distance, so zero, negative values and NaN are replaced. When 0.01
  // is less than one cell, the search reaches no neighbour and the own region weighs 0.5 + h/(2h)
  // = 1.
  if (!(transitionDistance > 0.0)) transitionDistance = 0.01;
  Matrix2D& regions = *(*gridMemory)[regionsIndex].grid;
  for (int r = 1; r <= nrows; ++r) {
    for (int c = 1; c <= ncols; ++c) {
      // This changes the region grid in memory, so its later readers also find nodata outside the
      // domain.
      if (!((*zoneGrid)[r][c] > nodata_value)) regions[r][c] = nodata_value;
    }
  }
  const auto gridAt = [this](int index) { return index > 0 ? (*gridMemory)[index].grid : nullptr; };
  RegionWeightInput input;
  input.regions = &regions;
  input.zones = zoneGrid;
  input.spans = &rowRange;
  input.nrows = nrows;
  input.ncols = ncols;
  input.nodata = nodata_value;
  // The search counts in cells: a distance of 5000 with a cell size of 1000 gives h = 5.
  input.h = transitionDistance / cellsize;
  input.regionCount = regionCount;
  CalcRegionWeightGrids(input, {gridAt(regionWeightsIndex), gridAt(regions2Index), gridAt(weights2Index),
                                gridAt(regions3Index), gridAt(weights3Index)});
  // The dots, one per row, follow the finished calculation and do not show its progress.
  for (int r = 1; r <= nrows; ++r) *log << ".";
  *log << "[end-entry]";
}

}  // namespace zentrova
