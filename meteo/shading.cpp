#include "meteo/shading.h"

#include <algorithm>
#include <cmath>

#include "core/cell_loop.h"
#include "core/solar_geometry.h"

namespace zentrova {
namespace {

// Azimuths (rad) of the quarter turns that split the march directions.
constexpr double kQuarterTurn = 1.570796326795;
constexpr double kThreeQuarterTurn = 4.7123889803850005;
// |cos azimuth| up to which a ray steps column by column (cos 45 degrees).
constexpr double kDiagonal = 0.707106781;

// The line stepping of every ray of one sun position.
struct RayMarch {
  int rowStep = 1;
  int colStep = 1;
  bool columnWise = false;  // the main axis: one column per step
  long long increment = 0;
  long long denominator = 1;
  double drop = 0.0;  // height lost per step (m)
};

RayMarch MarchOf(const ShadingTerrain& t, double azimuth, double sunElevation) {
  RayMarch m;
  m.colStep = azimuth <= solar::kAzimuthHalfTurn ? -1 : 1;
  m.rowStep = (azimuth <= kQuarterTurn || azimuth > kThreeQuarterTurn) ? 1 : -1;
  const double c = std::cos(azimuth);
  const double s = std::sin(azimuth);
  const double rise = std::tan(sunElevation);
  m.columnWise = std::fabs(c) <= kDiagonal;
  if (m.columnWise) {
    m.increment = static_cast<long long>(std::fabs(t.ncols * c / s));
    m.denominator = t.ncols;
    m.drop = std::fabs(t.cellsize / s) * rise;
  } else {
    m.increment = static_cast<long long>(std::fabs(t.nrows * s / c));
    m.denominator = t.nrows;
    m.drop = std::fabs(t.cellsize / c) * rise;
  }
  return m;
}

// One ray from its start cell. Rays that start on the edge along the main
// axis (but not in the sun-facing corner) are translates of each other by
// one step: the next of them in the march order, one cell nearer the
// corner, reaches a cell one step later, and reaches the same cell when the
// other coordinate does not move at that step. Such a ray writes a cell only
// when the other coordinate moves after it, so every cell is written by the
// last ray that reaches it (every other ray reaches cells no later ray
// reaches), whatever the order in which the rays run.
void MarchRay(const ShadingTerrain& t, const RayMarch& m, int row, int col, bool shared, Matrix2D& shadow) {
  const Matrix2D& z = *t.elevation;
  const Matrix2D& reference = *t.reference;
  double height = z[row][col];
  long long error = -(m.denominator / 2);
  while (row >= 1 && row <= t.nrows && col >= 1 && col <= t.ncols) {
    error += m.increment;
    const bool moves = error >= 0;  // the other coordinate, after this cell
    if (reference[row][col] != t.nodata) {
      const bool shaded = height > z[row][col];
      if (!shaded) height = z[row][col];
      if (!shared || moves) shadow[row][col] = shaded ? 1.0 : 0.0;
    }
    if (m.columnWise) {
      if (height > t.nodata) height -= m.drop;
      col += m.colStep;
    } else {
      height -= m.drop;
      row += m.rowStep;
    }
    if (moves) {
      if (m.columnWise) {
        row += m.rowStep;
      } else {
        col += m.colStep;
      }
      error -= m.denominator;
    }
  }
}

// Rays marched by one thread together: neighbouring rays write
// neighbouring cells.
constexpr int kRaysPerTask = 8;

}  // namespace

void CastTerrainShadows(DiagLog& log, const ShadingTerrain& t, double azimuth, double sunElevation,
                        Matrix2D& shadow) {
  const RayMarch m = MarchOf(t, azimuth, sunElevation);
  const int edgeRow = m.rowStep > 0 ? 1 : t.nrows;
  const int farRow = m.rowStep > 0 ? t.nrows : 1;
  const int edgeCol = m.colStep < 0 ? t.ncols : 1;
  const int farCol = m.colStep < 0 ? 1 : t.ncols;
  // In the order of the march: the rows from the far edge towards the
  // sun-facing edge row start on the sun-facing column; then the edge row,
  // from the far side on, its last ray starting in the corner.
  const int columnRays = t.nrows - 1;
  const int rays = columnRays + t.ncols;
  const auto march = [&](int ray) {
    const bool onEdgeRow = ray >= columnRays;
    const int row = onEdgeRow ? edgeRow : farRow - m.rowStep * ray;
    const int col = onEdgeRow ? farCol - m.colStep * (ray - columnRays) : edgeCol;
    const bool corner = row == edgeRow && col == edgeCol;
    const bool alongMainAxis = m.columnWise ? row == edgeRow : col == edgeCol;
    MarchRay(t, m, row, col, alongMainAxis && !corner, shadow);
  };
  ForEachIndex(log, 0, (rays - 1) / kRaysPerTask, [&](int task) {
    for (int ray = task * kRaysPerTask; ray < std::min(rays, (task + 1) * kRaysPerTask); ++ray) march(ray);
  });
}

}  // namespace zentrova
