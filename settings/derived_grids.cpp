// Grids derived at start-up from the zone grid and the elevation model: cell
// sizes and relative cell areas, cell coordinates, the highest elevation,
// slope and aspect, and the reference to the glacier grid.
#include <cmath>

#include "core/DiagLog.h"
#include "core/not_available.h"
#include "settings/defaultini.h"
#include "settings/grid_names.h"

namespace zentrova {
namespace {

constexpr const char* kPoolFull = "FATAL: no free grid found in memory (at position 1000)";

}  // namespace

// Without grids of the cell sizes every cell has the size of the header:
// "CellSizeX" and "CellSizeY" hold cellsize and "RelCellArea" 1 on active
// cells; the three grids are written next to the zone grid.
void defaultini::CheckCellSizes() {
  if (FindGridIndex("CellSizeX") > 0 || FindGridIndex("CellSizeY") > 0 || FindGridIndex("RelCellArea") > 0) {
    ModuleNotAvailable(*log, "cell sizes given as grids (\"CellSizeX\", \"CellSizeY\", \"RelCellArea\")",
                       "leave these grids out of [standard_grids] and [variable_grids]");
  }
  const std::string zoneFile = (*gridMemory)[1].fileName;
  const int xIndex = FreeSettingsEntry(kPoolFull);
  Matrix2D& sizeX = NewSettingsGrid(xIndex, DerivedGridName(zoneFile, ".$csx"), "CellSizeX");
  const int yIndex = FreeSettingsEntry(kPoolFull);
  Matrix2D& sizeY = NewSettingsGrid(yIndex, DerivedGridName(zoneFile, ".$csy"), "CellSizeY");
  const int areaIndex = FreeSettingsEntry(kPoolFull);
  Matrix2D& area = NewSettingsGrid(areaIndex, DerivedGridName(zoneFile, ".$rca"), "RelCellArea");
  relCellArea = &area;
  CellAreaGrid = relCellArea;

  *log << "Checking cell sizes for variable Cells..."
       << "[end-entry]";
  for (int r = 1; r <= nrows; ++r) {
    for (int c = 1; c <= ncols; ++c) {
      if ((*zoneGrid)[r][c] == nodata_value) {
        sizeX[r][c] = sizeY[r][c] = area[r][c] = nodata_value;
        continue;
      }
      area[r][c] = 1.0;
      sizeX[r][c] = cellsize * std::sqrt(area[r][c]);
      sizeY[r][c] = sizeX[r][c];
    }
  }
  WriteGridOnce(areaIndex);
  WriteGridOnce(xIndex);
  WriteGridOnce(yIndex);
}

// Coordinates of the lower-left corner of every cell, accumulated from the
// cell sizes: along each row from the west edge, up the columns from the
// southern row.
void defaultini::MakeCoordinateGrids() {
  const std::string zoneFile = (*gridMemory)[1].fileName;
  const int xIndex = FreeSettingsEntry(kPoolFull);
  Matrix2D& coordX = NewSettingsGrid(xIndex, DerivedGridName(zoneFile, ".$cx"), "CoordX");
  const int yIndex = FreeSettingsEntry(kPoolFull);
  Matrix2D& coordY = NewSettingsGrid(yIndex, DerivedGridName(zoneFile, ".$cy"), "CoordY");

  for (int r = 1; r <= nrows; ++r) {
    for (int c = 1; c <= ncols; ++c) {
      coordX[r][c] = xllcorner + (c - 1) * cellsize;
      coordY[r][c] = yllcorner + (nrows - r) * cellsize;
    }
  }
  const Matrix2D& sizeX = *(*gridMemory)[GetGridIndex("CellSizeX")].grid;
  const Matrix2D& sizeY = *(*gridMemory)[GetGridIndex("CellSizeY")].grid;
  const auto size = [this](double v) { return v > nodata_value ? v : cellsize; };
  const int firstActive = rowRange[static_cast<std::size_t>(nrows)].first;
  if (firstActive >= 1) {
    for (int c = firstActive + 1; c <= ncols; ++c) coordX[nrows][c] = coordX[nrows][c - 1] + size(sizeX[nrows][c - 1]);
  }
  for (int r = nrows - 1; r >= 1; --r) {
    coordX[r][1] = xllcorner;
    for (int c = 2; c <= ncols; ++c) {
      coordX[r][c] = coordX[r][c - 1] + size(sizeX[r][c - 1]);
      coordY[r][c] = coordY[r + 1][c] + size(sizeY[r + 1][c]);
    }
  }
  for (int r = 1; r <= nrows; ++r) {
    for (int c = 1; c <= ncols; ++c) {
      if ((*zoneGrid)[r][c] == nodata_value) coordX[r][c] = coordY[r][c] = nodata_value;
    }
  }
  WriteGridOnce(xIndex);
  WriteGridOnce(yIndex);
}

double defaultini::CalcGridMaximum(int index) {
  const Matrix2D& grid = *(*gridMemory)[index].grid;
  double maximum = -9999.0;
  for (int r = 1; r <= nrows; ++r) {
    const RowRange span = SpanOfRow(r);
    for (int c = span.first; c <= span.last; ++c) {
      if (grid[r][c] > maximum) maximum = grid[r][c];
    }
  }
  elevationMaximum = maximum;
  return maximum;
}

void defaultini::make_Slope_and_Aspect() {
  if (radiationCorrection == 0) return;
  if (FindGridIndex("slope_aspect") > 0 && FindGridIndex("slope_angle") > 0) return;
  ModuleNotAvailable(*log, "slope and aspect derived from the elevation model",
                     "give \"slope_angle\" and \"slope_aspect\" as standard or variable grids, or set the first "
                     "value of [radiation_correction] to 0");
}

void defaultini::check_ice_firn_grid() {
  int index = 1;
  for (; index <= GridMemory::kLastUsable; ++index) {
    const GridMemoryEntry& entry = (*gridMemory)[index];
    if (index >= 2 && !entry.hasFileName) break;
    if (entry.internalName == "ice_firn") {
      iceFirn = entry.grid;
      return;
    }
  }
  iceFirn = nullptr;
  *log << "INFO: ice-grid not found in memory (at position " << index << ")"
       << "[end-entry]";
}

}  // namespace zentrova
