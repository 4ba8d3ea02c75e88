// A lake: a reservoir whose water stands on grid cells.
//
// The cells of lake n carry the code n in "lake_codes" (core/lake_cells.h);
// the water on a cell is its ponding storage (mm). The soil,
// evapotranspiration and snow models change the ponding storage during a
// step; the reservoir sums it into the lake volume, releases water, and
// spreads the new volume back over the cells as one flat surface whose level
// follows from the waterlevel-volume table (routing/lake_table.h).
//
// A lake consists of the domain cells (zone-grid value not nodata) with its
// code; all of them must lie in the subbasin of the reservoir's routing
// element and share one top (elevation + maximum ponding storage) within
// 0.01 m.
#pragma once

#include <string>
#include <vector>

#include "core/matrix.h"
#include "core/zones.h"
#include "routing/lake_table.h"

namespace zentrova {

class DiagLog;

// The grids of the lakes, looked up once by the routing model. The
// concentration stacks are those of the substances 1..m.
struct LakeGrids {
  const Matrix2D* lakeCodes = nullptr;
  Matrix2D* ponding = nullptr;               // mm
  const Matrix2D* maxPonding = nullptr;      // mm (the soil model converted the metres)
  const Matrix2D* zoneGrid = nullptr;        // "zonegrid_soilmodel"
  const Matrix2D* elevation = nullptr;       // m a.s.l.
  const Matrix2D* realTranspiration = nullptr;  // layer 1, mm per step
  const Matrix3D* qDown = nullptr;           // may be missing; first level in m/s
  const Matrix2D* baseflow = nullptr;        // may be missing; m/s
  const Matrix2D* waterInput = nullptr;      // mm per step
  std::vector<Matrix3D*> concentrations;     // substances 1..m at 0..m-1
};

// Grid geometry and the zone table the lakes are checked against.
struct LakeGeometry {
  int nrows = 0;
  int ncols = 0;
  double cellSize = 0.0;  // m
  double nodata = -9999.0;
  const std::vector<RowRange>* rowRange = nullptr;  // rows 0..nrows
  const ZoneTable* zones = nullptr;
};

// The lake's fluxes of one step over its wet cells, in m3.
struct LakeFluxes {
  double evaporation = 0.0;  // ETR
  double input = 0.0;        // PREC
  double subsurface = 0.0;   // QGW
};

class Lake {
 public:
  // Finds the cells of lake `number` of the element of subbasin
  // `subbasinCode`, builds the table and writes "W_V_Table_%02d.dat" to the
  // working directory. A lake without cells or deeper than its table can
  // keep (226), cells with different tops (213) or outside the subbasin
  // (224), and a table file that cannot be written (225) are logged and
  // thrown; owner names the reservoir in the messages.
  Lake(DiagLog& log, const LakeGrids& grids, const LakeGeometry& geometry, int number, int subbasinCode,
       const std::string& owner);

  double LevelFromVolume(double v) const { return zentrova::LevelFromVolume(table, v); }
  double VolumeFromLevel(double x) const { return zentrova::VolumeFromLevel(table, x); }

  // G[0] = the water on the cells [m3], G[1..m] its volume-weighted
  // concentrations (0 without water).
  void SumStorage(std::vector<double>& G) const;
  // Spreads volume v as one flat surface over the cells: the depth above
  // each cell's elevation, 0 where the level lies lower; the wet cells take
  // the concentrations V[1..m].
  void SetLevel(double v, const std::vector<double>& V);
  // The volume of the level of the first wet cell (row by row) and its
  // concentrations; all 0 when no cell holds water. A cell whose ponding
  // storage is below 0 (and not nodata) ends the run (226).
  void InitialState(std::vector<double>& V) const;
  // ETR, PREC and QGW over the wet cells of a step of `seconds`.
  LakeFluxes StepFluxes(double seconds) const;
  // The area of the wet cells [m2].
  double WetArea() const;

  int GetNumber() const { return number; }
  int CellCount() const { return static_cast<int>(cells.size()); }
  const LevelVolumeTable& GetTable() const { return table; }

 private:
  struct Cell {
    int row = 0;
    int col = 0;
  };
  void FindCells(int subbasinCode, const std::string& owner);
  // A lake whose table would need more rows than can be kept is fatal (226).
  void CheckDepth(const LakeExtent& extent, const std::string& owner) const;
  [[noreturn]] void Fail(int code, const std::string& text) const;
  void WriteTable() const;
  double Ponding(const Cell& c) const { return (*grids.ponding)[c.row][c.col]; }

  DiagLog& log;
  LakeGrids grids;
  LakeGeometry geometry;
  int number = 0;
  double cellArea = 0.0;  // m2
  std::vector<Cell> cells;  // row by row
  LevelVolumeTable table;
};

}  // namespace zentrova
