// Checks of the land-use and soil-type grids against their tables, and the
// recoding of their cells from codes to table positions (1..n), which every
// submodel then uses to find the parameters of a cell.
//
// A cell's code is its value truncated toward zero. Every active cell (zone
// grid value above nodata) must carry the code of a table row; then every
// cell, active or not, whose code is in the table gets the row's position.
// Where several rows carry one code, the last of them whose position differs
// from the code wins (a row whose position equals its code keeps its cells
// when no other row claims them).
#pragma once

#include <string>
#include <vector>

#include "core/matrix.h"

namespace zentrova {

class DiagLog;
class landuse_class;
class multilayer_landuse_class;
class soiltype_class;

// A grid to check and recode, with what its messages name.
struct CodeGrid {
  Matrix2D& grid;
  const Matrix2D& zoneGrid;  // cells above nodata_value are active
  int nrows = 0;
  int ncols = 0;
  double nodata_value = -9999.0;
  std::string fileName;
  std::string internalName;
};

// Checks and recodes the land-use grid against the land-use table, or with a
// multilayer table against that table, whose layer codes are then checked
// against the land-use table and replaced by land-use table positions.
// Unknown codes end the run with 31 (land-use table), 311 (multilayer
// table) or 312 (layer codes).
void CheckLanduseCodes(DiagLog& log, const CodeGrid& landuse, const std::vector<landuse_class>& landuseTable,
                       std::vector<multilayer_landuse_class>* multilayerTable);

// Checks and recodes the soil-type grid against the soil table; an unknown
// code ends the run with 32.
void ReplaceSoilCodes(DiagLog& log, const CodeGrid& soilTypes, const std::vector<soiltype_class>& soilTable);

}  // namespace zentrova
