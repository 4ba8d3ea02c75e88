// Terrain shadows of the elevation model for one position of the sun: rays
// are marched away from the sun over the grid, each starting on the
// sun-facing edge with the height of its start cell and sinking by the
// sun's elevation per cell; a cell below its ray lies in the shadow, a cell
// above it lifts the ray. Rows and columns are 1-based, row 1 the northern
// edge; heights and the cell size in metres, angles in radians.
#pragma once

#include "core/matrix.h"

namespace zentrova {

class DiagLog;

struct ShadingTerrain {
  const Matrix2D* elevation = nullptr;
  const Matrix2D* reference = nullptr;  // cells at nodata are never marked
  double nodata = -9999.0;
  int nrows = 0;
  int ncols = 0;
  double cellsize = 0.0;
};

// Sets shadow to 1 on every cell in the terrain's shadow and to 0 on every
// other cell a ray reaches (the last ray in the order of the march wins;
// rays reach every cell of the grid); cells at nodata keep their value.
// azimuth clockwise from north [rad], sunElevation [rad]. The rays run in
// parallel; the result does not depend on the number of threads.
void CastTerrainShadows(DiagLog& log, const ShadingTerrain& terrain, double azimuth, double sunElevation,
                        Matrix2D& shadow);

}  // namespace zentrova
