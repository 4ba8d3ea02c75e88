#include "settings/terrain.h"

#include <cmath>

namespace zentrova {
namespace {

// The angle brought into [0, 360); rounding may leave an angle just at 360.
double FullCircle(double degrees) {
  if (degrees < 0.0) degrees += 360.0;
  return degrees >= 360.0 ? degrees - 360.0 : degrees;
}

}  // namespace

TerrainGradient CentredGradient(double west, double east, double north, double south, double cellsize) {
  const double d = 2.0 * cellsize;
  return {(east - west) / d, (north - south) / d};
}

double SlopeDegrees(const TerrainGradient& g) {
  if (g.gx == 0.0 && g.gy == 0.0) return 0.0;
  return std::atan(std::sqrt(g.gx * g.gx + g.gy * g.gy)) * kDegreesPerRadian;
}

double AspectDegrees(const TerrainGradient& g) {
  if (g.gx == 0.0) return g.gy > 0.0 ? 180.0 : 0.0;
  return FullCircle(180.0 - std::atan(g.gy / g.gx) * kDegreesPerRadian + (g.gx > 0.0 ? 90.0 : -90.0));
}

double CircularMeanDegrees(double sumSin, double sumCos, int count) {
  // Relative length of the mean vector below which the directions cancel.
  constexpr double kNoDirection = 1e-9;
  if (std::hypot(sumSin, sumCos) <= kNoDirection * count) return 0.0;
  return FullCircle(std::atan2(sumSin, sumCos) * kDegreesPerRadian);
}

}  // namespace zentrova
