// Rotation of a point about the lower-left corner of the grid: the frame of
// anisotropic inverse distance weighting, whose main axis has the slope
// (radians, counter-clockwise from east).
#pragma once

#include <cmath>

namespace zentrova {

inline constexpr double kHalfPi = 1.570796326795;

struct RotatedPoint {
  double x = 0.0;
  double y = 0.0;
  double distance = 0.0;  // from the lower-left corner (m)
};

// (x, y) and (xll, yll) in m, slope in radians; the point turned by -slope
// about (xll, yll).
inline RotatedPoint RotatePoint(double x, double y, double xll, double yll, double slope) {
  const double dx = x - xll;
  const double dy = y - yll;
  const double d = std::sqrt(dx * dx + dy * dy);
  const double a = dx == 0.0 ? (dy > 0.0 ? kHalfPi : -kHalfPi) : std::atan2(dy, dx);
  return RotatedPoint{xll + d * std::cos(a - slope), yll + d * std::sin(a - slope), d};
}

}  // namespace zentrova
