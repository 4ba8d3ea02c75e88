// The dynamic glaciers of the snow model: the list of glaciers in the order
// in which their codes are first met (row by row), the map from code to
// position, the counting of their cells, their elevation bands and the
// yearly change of their extent by volume-area scaling.
//
// A cell takes part when its subbasin-grid value is not nodata; rows run
// 1..nrows and, within a row, over its RowRange. Every glacier keeps the
// bounding box of the cells that carry its code, so the work on one glacier
// (recounts, growth, band cells) looks only at that box and its border.
// Everything runs serially on the main thread.
#pragma once

#include <unordered_map>
#include <vector>

#include "core/DiagLog.h"
#include "core/matrix.h"
#include "core/zones.h"
#include "snow/glacier.h"

namespace zentrova {

// The grids the glaciers live on (owned elsewhere) and their geometry.
struct GlacierGrids {
  Matrix2D* fraction = nullptr;             // "GlacierizedCells", 0..1
  Matrix2D* codes = nullptr;                // "GlacierCodes"; negative or nodata: no glacier
  Matrix2D* firnTotal = nullptr;            // level-0 grid of "firn_WE_stack", mm
  Matrix3D* firnStack = nullptr;            // "firn_WE_stack", levels 0..firn_levels, mm; may be none
  const Matrix2D* elevation = nullptr;      // m
  const Matrix2D* subbasins = nullptr;      // "zonegrid_soilmodel"
  const Matrix2D* massBalance = nullptr;    // "GlacierMassBalance", mm
  const Matrix2D* oldMassBalance = nullptr;  // "OldGlacierMassBalance", mm
  const std::vector<RowRange>* rowRange = nullptr;  // rows 0..nrows; none: whole rows
  int nrows = 0;
  int ncols = 0;
  double cellSize = 0.0;  // m
  double nodata = -9999.0;
};

// Line 27 of "[ice_firn]".
struct GlacierScaling {
  double VAscaling = glacier::kDefaultVAscaling;
  double VAexponent = glacier::kDefaultVAexponent;
  int numElevBands = 1;
  int extraWeightFactorBand0 = 0;
};

class GlacierList {
 public:
  // A scaling factor or exponent of 0 or below ends the run (code 80).
  GlacierList(DiagLog& log, const GlacierGrids& grids, const GlacierScaling& scaling);

  // The list and the map from the cells with a fraction and a code above 0;
  // a glacier in two subbasins ends the run (code 84).
  void BuildGlacierList();
  // Initial volume and previous state of every glacier, its bands and
  // their cells.
  void SetInitialGeometry();
  // Adds the cells of the glacier of that code (all glaciers for a code
  // below 0) to their counts; the caller resets the counts first.
  void CountGlacierCells(int code);
  // Fills the bands of that glacier (all for a code below 0) with its
  // changeable cells.
  void AssignBandCells(int code);
  // Gives the glacier of that code new cells next to its full cells.
  void CollectGrowthCells(int code);
  // The yearly update: mass balance change -> volume -> area -> fractions.
  void UpdateGlacierGeometry();

  const std::vector<glacier_class>& Glaciers() const { return glaciers; }
  // Position of the glacier of that code in the list, -1 for none.
  int PositionOf(int code) const;

 private:
  // Rows and columns of the cells that carry one glacier's code.
  struct Box {
    int firstRow = 1, lastRow = 0, firstCol = 1, lastCol = 0;
    void Add(int row, int col);
  };
  // How one pass of CollectGrowthCells picks and fills its cells.
  struct GrowthPass {
    bool onlyWithoutCode;    // candidate code below 0
    bool exactlyEmpty;       // fraction exactly 0, else 0 or below
    bool firnFreeNeighbour;  // neighbour firn below 0.0001; else its firn is copied
  };

  Box WholeGrid() const { return Box{1, grids.nrows, 1, grids.ncols}; }
  Box Border(const Box& box) const;
  // Calls body(row, col) for the taking-part cells of the box, row by row.
  template <class Body>
  void ForEachCell(const Box& box, Body&& body) const;
  bool IsEdge(int row, int col, int code) const;
  double CellArea() const { return grids.cellSize * grids.cellSize; }
  void AddToBands(glacier_class& g, int row, int col);
  long RunGrowthPass(int position, const Box& search, const GrowthPass& pass);
  bool TakeCell(int position, int row, int col, const GrowthPass& pass);
  void SetFirn(int row, int col, double total);
  void AddMassBalanceChange();
  void UpdateGlacier(int position);
  // Spreads e cells over the glacier's changeable band cells; returns what
  // is left.
  double SpreadOverBands(glacier_class& g, double e, long changeable);
  void Reshape(int position, double e);

  DiagLog& log;
  GlacierGrids grids;
  GlacierScaling scaling;
  GlacierFields fields;
  std::vector<glacier_class> glaciers;
  std::vector<Box> boxes;  // per glacier
  std::unordered_map<int, int> positions;
};

}  // namespace zentrova
