#include "meteo/shading.h"

#include <cmath>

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

void MarchRay(const ShadingTerrain& t, const RayMarch& m, int row, int col, Matrix2D& shadow) {
  const Matrix2D& z = *t.elevation;
  const Matrix2D& reference = *t.reference;
  double height = z[row][col];
  long long error = -(m.denominator / 2);
  while (row >= 1 && row <= t.nrows && col >= 1 && col <= t.ncols) {
    if (reference[row][col] != t.nodata) {
      if (height > z[row][col]) {
        shadow[row][col] = 1.0;
      } else {
        shadow[row][col] = 0.0;
        height = z[row][col];
      }
    }
    if (m.columnWise) {
      if (height > t.nodata) height -= m.drop;
      col += m.colStep;
    } else {
      height -= m.drop;
      row += m.rowStep;
    }
    error += m.increment;
    if (error >= 0) {
      if (m.columnWise) {
        row += m.rowStep;
      } else {
        col += m.colStep;
      }
      error -= m.denominator;
    }
  }
}

}  // namespace

void CastTerrainShadows(const ShadingTerrain& t, double azimuth, double sunElevation, Matrix2D& shadow) {
  const RayMarch m = MarchOf(t, azimuth, sunElevation);
  const int edgeRow = m.rowStep > 0 ? 1 : t.nrows;
  const int farRow = m.rowStep > 0 ? t.nrows : 1;
  const int edgeCol = m.colStep < 0 ? t.ncols : 1;
  const int farCol = m.colStep < 0 ? 1 : t.ncols;
  // The rows from the far edge towards the sun-facing edge row start on the
  // sun-facing column; the edge row comes last, from the far side on.
  for (int row = farRow; row != edgeRow; row -= m.rowStep) MarchRay(t, m, row, edgeCol, shadow);
  for (int col = farCol;; col -= m.colStep) {
    MarchRay(t, m, edgeRow, col, shadow);
    if (col == edgeCol) break;
  }
}

}  // namespace zentrova
