// The section "[lake_model]": lakes are reservoirs whose water stands on grid
// cells (core/lake_cells.h). The application reads the section once, after
// the settings object has registered the standard grids, and hands the
// result to every submodel with the rest of the common settings; the soil,
// evapotranspiration, snow and routing models use it.
//
// The section is read only when the pool holds a grid "lake_codes" (without
// it lakes are off and every model says so). Each value stands first on its
// line, the rest of the line is a comment:
//   1  lake flow control parameter: 0 no lakes, any other value lakes on
//   2  initialization method: 1 no change of grids, 2 the elevation model is
//      lowered by the maximum ponding storage on lake cells
//   3  Albedo_OpenWater
//   4  z0_OpenWater (m)
//   5  readgrids: not 0, every lake starts from the water in the ponding
//      grid; 0, from the "V0" of its reservoir
// With lakes off lines 2 to 4 are not read (they must still be there: line 5
// follows them).
#pragma once

#include <string>

#include "core/matrix.h"

namespace zentrova {

class DiagLog;
class GridMemory;
class modelobject;

struct LakeModelSettings {
  bool sectionRead = false;       // the pool holds "lake_codes", so the section was read
  int flowControlParameter = 0;   // 0: no lakes
  int initializationMethod = 0;   // 1 or 2 (lakes on)
  double albedoOpenWater = 0.0;   // (lakes on)
  double z0OpenWater = 0.0;       // roughness length of open water, m (lakes on)
  int readgrids = 0;              // not 0: lakes start from the ponding grid

  // The lake grids, while lakes are on (else none).
  const Matrix2D* lakeCodes = nullptr;  // "lake_codes": lake n on the cells of code n
  Matrix2D* ponding = nullptr;          // mm of water: "ponding_storage", else "ponding_storage_top"
  Matrix2D* maxPonding = nullptr;       // "max_ponding_storage": m as read, mm once the soil model is built

  bool LakesOn() const { return flowControlParameter != 0; }
};

// The pool entry of the water standing on lake cells: "ponding_storage",
// else "ponding_storage_top"; 0 when neither exists.
int PondingStorageIndex(const modelobject& object);

// Reads "[lake_model]" from the control file (the preprocessed copy) with
// every check of its values and of the lake grids. Ends the run with 28 when
// the control file cannot be opened, 17 for a missing section or value, 211
// for an initialization method other than 1 or 2, 28 without a ponding grid
// and 33 without "max_ponding_storage" while lakes are on, 11 when the file
// cannot be closed.
LakeModelSettings ReadLakeModelSection(DiagLog* log, const std::string& controlFileName, GridMemory* gridMemory);

}  // namespace zentrova
