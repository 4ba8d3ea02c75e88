// Weights of the regions of "regression_regions" on every cell: the cell's
// own region and up to two other regions within the transition distance, so
// that the influence of a region fades out across its borders.
//
// For a domain cell (i, j) the search visits, row by row from north to south
// and within a row from west to east, the cells (k, l) of the disc
// |i - k| <= trunc(h), |j - l| <= trunc(sqrt(h^2 - (i - k)^2)), h being the
// transition distance in cells. Each cell of another region counts with its
// distance truncated to whole cells; the first other region found and the
// nearer ones keep their nearest cell (ties go to the later cell in the
// search order), a third region displaces the second or third found when it
// comes nearer. The own region weighs 0.5 + W/(2h), clamped to 0.5..1, W
// being the distance to the second region (h when none is in reach); with a
// third region the three weights follow the inverse distances with a cosine
// taper. The weights of a cell add up to 1.
#pragma once

#include <vector>

#include "core/matrix.h"
#include "core/zones.h"

namespace zentrova {

struct RegionWeightInput {
  // Region codes 1..32767; cells outside the domain at nodata. A cell's
  // code is its value truncated toward zero.
  const Matrix2D* regions = nullptr;
  const Matrix2D* zones = nullptr;               // cells above nodata form the domain
  const std::vector<RowRange>* spans = nullptr;  // rows 0..nrows
  int nrows = 0;
  int ncols = 0;
  double nodata = -9999.0;
  double h = 0.0;  // transition distance in cells, above 0
  int regionCount = 1;
};

// The grids that receive the results; the second-region pair exists with
// more than one region, the third-region pair with more than two.
struct RegionWeightGrids {
  Matrix2D* weights1 = nullptr;  // weight of the own region
  Matrix2D* regions2 = nullptr;  // code of the second region, 0 when none is in reach
  Matrix2D* weights2 = nullptr;
  Matrix2D* regions3 = nullptr;  // code of the third region, 0 when none is in reach
  Matrix2D* weights3 = nullptr;
};

// Fills the cells of every row's span: domain cells with their weights and
// regions, the other cells with nodata.
void CalcRegionWeightGrids(const RegionWeightInput& input, const RegionWeightGrids& grids);

}  // namespace zentrova
