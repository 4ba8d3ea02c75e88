// Grids derived at start-up from the zone grid and the elevation model: cell
// sizes and relative cell areas, cell coordinates, the highest elevation,
// slope and aspect, and the reference to the glacier grid.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "settings/defaultini.h"
#include "settings/grid_names.h"
#include "settings/terrain.h"

namespace zentrova {
namespace {

constexpr const char* kPoolFull = "FATAL: no free grid found in memory (at position 1000)";
// Largest difference between a given relative cell area and the one of the
// given cell sizes.
constexpr double kCellAreaTolerance = 1e-5;

// One of the grids of the cell sizes: given as a standard or variable grid,
// or created here.
struct CellSizeGrid {
  int index = 0;
  bool given = false;
  Matrix2D* grid = nullptr;
  std::string file;
};

}  // namespace

// Every active cell gets its cell sizes in x and y and its relative cell
// area (cell area / cellsize^2); what is not given is derived from what is,
// a relative area that is not given being 1. Created grids are written next
// to the zone grid.
void defaultini::CheckCellSizes() {
  const std::string zoneFile = (*gridMemory)[1].fileName;
  const auto givenOrNew = [&](const char* internalName, const char* suffix) {
    CellSizeGrid g;
    g.index = FindGridIndex(internalName);
    g.given = g.index > 0;
    if (!g.given) {
      g.index = FreeSettingsEntry(kPoolFull);
      NewSettingsGrid(g.index, DerivedGridName(zoneFile, suffix), internalName);
    }
    g.grid = (*gridMemory)[g.index].grid;
    g.file = (*gridMemory)[g.index].fileName;
    return g;
  };
  const CellSizeGrid x = givenOrNew("CellSizeX", ".$csx");
  const CellSizeGrid y = givenOrNew("CellSizeY", ".$csy");
  const CellSizeGrid area = givenOrNew("RelCellArea", ".$rca");
  relCellArea = area.grid;
  CellAreaGrid = relCellArea;

  // A given size or area that is used must be above 0; a cell size of 0
  // has a message of its own.
  const auto requirePositive = [&](double value, const CellSizeGrid& g, const char* what, const char* zeroEnd, int r,
                                   int c) {
    if (value > 0.0) return;
    *log << "FATAL: " << what;
    if (value == 0.0 && zeroEnd != nullptr) {
      *log << " is zero at row " << r << ", column " << c << ",\nread from file " << g.file << zeroEnd;
    } else {
      *log << " is not above 0 (" << value << ") at row " << r << ", column " << c << ",\nread from file " << g.file
           << "\n";
    }
    *log << "[end-entry]";
    throw exit_code::kCellSize;
  };
  const double cellArea = cellsize * cellsize;
  *log << "Checking cell sizes for variable Cells..."
       << "[end-entry]";
  for (int r = 1; r <= nrows; ++r) {
    for (int c = 1; c <= ncols; ++c) {
      double& sizeX = (*x.grid)[r][c];
      double& sizeY = (*y.grid)[r][c];
      double& relative = (*area.grid)[r][c];
      if ((*zoneGrid)[r][c] == nodata_value) {
        sizeX = sizeY = relative = nodata_value;
        continue;
      }
      if (!area.given) relative = 1.0;
      if (x.given) requirePositive(sizeX, x, "cell size in x direction", "\n", r, c);
      if (y.given) requirePositive(sizeY, y, "cell size in y direction", "", r, c);
      if (x.given && y.given) {
        const double derived = sizeX * sizeY / cellArea;
        if (!area.given) {
          relative = derived;
        } else if (std::fabs(relative - derived) > kCellAreaTolerance) {
          *log << "FATAL: Cell size Y (" << sizeY << ", from " << y.file << ") times\ncell size X (" << sizeX
               << ", from " << x.file << ") \ndivided by the mean cell area is " << derived
               << " and differs from \nthe relative grid cell size " << relative << " (from " << area.file
               << ") by more than 0.001%%\n"
               << "[end-entry]";
          throw exit_code::kCellSize;
        }
        continue;
      }
      if (area.given) requirePositive(relative, area, "relative cell area", nullptr, r, c);
      if (x.given) {
        sizeY = relative * cellArea / sizeX;
      } else if (y.given) {
        sizeX = relative * cellArea / sizeY;
      } else {
        sizeX = cellsize * std::sqrt(relative);
        sizeY = sizeX;
      }
    }
  }
  for (const CellSizeGrid* g : {&area, &x, &y}) {
    if (!g->given) WriteGridOnce(g->index);
  }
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
      if ((*zoneGrid)[r][c] != nodata_value && grid[r][c] > maximum) maximum = grid[r][c];
    }
  }
  elevationMaximum = maximum;
  return maximum;
}

void defaultini::make_Slope_and_Aspect() {
  if (radiationCorrection != 0) CalcSlopeAndAspect();
}

// Slope and aspect of every inner cell from its four direct neighbours; a
// cell at the edge of the grid or next to an elevation hole takes the mean
// of its neighbours.
void defaultini::CalcSlopeAndAspect() {
  const int elevationIndex = FindGridIndex("[elevation_model]");
  if (elevationIndex == 0) return;
  const bool slopeGiven = FindGridIndex("slope_angle") > 0;
  const bool aspectGiven = FindGridIndex("slope_aspect") > 0;
  if (slopeGiven && aspectGiven) return;
  const std::string elevationFile = (*gridMemory)[elevationIndex].fileName;
  int slopeIndex = 0;
  int aspectIndex = 0;
  Matrix2D* slope = nullptr;
  Matrix2D* aspect = nullptr;
  if (!slopeGiven) {
    slopeIndex = FreeSettingsEntry("FATAL: no free grid found in memeory (at position 1000)");
    slope = &NewSettingsGrid(slopeIndex, DerivedGridName(elevationFile, ".$sl"), "slope_angle");
  }
  if (!aspectGiven) {
    aspectIndex = FreeSettingsEntry("FATAL: no free grid left (at position 1000)\n");
    aspect = &NewSettingsGrid(aspectIndex, DerivedGridName(elevationFile, ".$ex"), "slope_aspect");
  }
  *log << "calculating the lokal topography (aspect, slope ...).. "
       << "[end-entry]";

  const Matrix2D& z = *(*gridMemory)[elevationIndex].grid;
  for (int r = 1; r <= nrows; ++r) {
    for (int c = 1; c <= ncols; ++c) {
      double slopeValue = nodata_value;
      double aspectValue = nodata_value;
      const bool inner = r > 1 && r < nrows && c > 1 && c < ncols;
      if (inner && z[r - 1][c] != nodata_value && z[r][c - 1] != nodata_value && z[r][c + 1] != nodata_value &&
          z[r + 1][c] != nodata_value) {
        const TerrainGradient g = CentredGradient(z[r][c - 1], z[r][c + 1], z[r - 1][c], z[r + 1][c], cellsize);
        slopeValue = SlopeDegrees(g);
        aspectValue = AspectDegrees(g);
      }
      if (slope != nullptr) (*slope)[r][c] = slopeValue;
      if (aspect != nullptr) (*aspect)[r][c] = aspectValue;
    }
  }
  if (aspect != nullptr) FillHolesByNeighbourMean(*aspect, z, NeighbourMean::Circular);
  if (slope != nullptr) FillHolesByNeighbourMean(*slope, z, NeighbourMean::Arithmetic);
  if (aspect != nullptr) WriteGridOnce(aspectIndex);
  if (slope != nullptr) WriteGridOnce(slopeIndex);
}

void defaultini::FillHolesByNeighbourMean(Matrix2D& grid, const Matrix2D& z, NeighbourMean mean) {
  std::vector<std::pair<int, int>> holes;
  for (int r = 1; r <= nrows; ++r) {
    for (int c = 1; c <= ncols; ++c) {
      if (z[r][c] != nodata_value && grid[r][c] == nodata_value) holes.emplace_back(r, c);
    }
  }
  // A pass visits the holes left in row order; a hole filled in a pass
  // counts for the holes after it.
  for (std::size_t before = holes.size() + 1; !holes.empty() && holes.size() < before;) {
    before = holes.size();
    std::size_t left = 0;
    for (const auto& [r, c] : holes) {
      FillCellByNeighbourMean(r, c, grid, mean);
      if (grid[r][c] == nodata_value) holes[left++] = {r, c};
    }
    holes.resize(left);
  }
}

void defaultini::FillCellByNeighbourMean(int row, int column, Matrix2D& grid, NeighbourMean mean) {
  double sum = 0.0;
  double sumSin = 0.0;
  double sumCos = 0.0;
  int count = 0;
  for (int r = std::max(row - 1, 1); r <= std::min(row + 1, nrows); ++r) {
    for (int c = std::max(column - 1, 1); c <= std::min(column + 1, ncols); ++c) {
      const double v = grid[r][c];
      if ((r == row && c == column) || v == nodata_value) continue;
      ++count;
      if (mean == NeighbourMean::Circular) {
        sumSin += std::sin(v / kDegreesPerRadian);
        sumCos += std::cos(v / kDegreesPerRadian);
      } else {
        sum += v;
      }
    }
  }
  if (count == 0) return;
  grid[row][column] = mean == NeighbourMean::Circular ? CircularMeanDegrees(sumSin, sumCos, count) : sum / count;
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
