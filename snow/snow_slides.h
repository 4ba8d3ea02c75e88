// Snow slides and deposition: once per step a share of the snow of every
// steep cell slides to its four neighbours, from the highest cell to the
// lowest, is deposited there up to a maximum deposition, and what exceeds
// the maximum moves on with the neighbour's own slide.
//
// Water is kept inside the domain: snow passed to a neighbour outside the
// grid or outside the domain leaves the snow cover (the only loss); the
// part of a slide that the four shares do not pass on stays in the cell,
// and snow that reaches a cell visited before it in the pass (which cannot
// move on any more) is deposited there in full.
#pragma once

#include <array>
#include <vector>

#include "core/cell_loop.h"
#include "core/matrix.h"

namespace zentrova::snow {

// The cells of the domain from the highest to the lowest: the k-th
// element is the k-th highest cell (row, column). Among equal elevations
// the cell later in row-major order comes first.
struct ElevationOrder {
  std::vector<std::array<int, 2>> cells;
  // Position of a cell in cells, by row * (ncols + 1) + column; -1 outside the domain.
  std::vector<int> rank;
  int ncols = 0;
  int RankOf(int row, int col) const { return rank[static_cast<std::size_t>(row * (ncols + 1) + col)]; }
};

// elevation grid [m], domain -> the order of the slides
ElevationOrder MakeElevationOrder(const Matrix2D& elevation, const ActiveDomain& domain, int ncols);

struct SlideGrids {
  Matrix2D* total = nullptr;   // mm, solid + liquid
  Matrix2D* solid = nullptr;   // mm
  Matrix2D* liquid = nullptr;  // mm
  const Matrix2D* slope = nullptr;  // degrees
  std::array<const Matrix2D*, 4> share{};  // north, west, south, east; -
  const Matrix2D* maxDeposition = nullptr;  // mm per step; below 0 counts as 0
  Matrix2D* inputMass = nullptr;   // mm entering the slide at a cell
  Matrix2D* mobileMass = nullptr;  // mm arriving beyond the deposition limit
  Matrix2D* deposition = nullptr;  // mm deposited at a cell
};

struct SlideSettings {
  double minSlideSlope = 30.0;  // degrees
  double slideMassFrac = 0.01;  // -
  double nodata = -9999.0;
};

// Runs one step of slides and deposition in the given order and returns the
// snow (mm, summed over the cells) that left across the edges.
double RunSnowSlides(const SlideGrids& g, const SlideSettings& s, const ElevationOrder& order,
                     const ActiveDomain& domain, int ncols);

}  // namespace zentrova::snow
