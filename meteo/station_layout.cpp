/*
 * Estimates how a station network is laid out from its coordinates alone. For the mesh axis, lines
 * from stations to a near neighbour are sorted into direction classes and the directions in the
 * fullest class are averaged. The spacing is measured on the rotated coordinates, so the wanted
 * rotation has to be set in the StationFile before that call; the axis uses the map coordinates.
 */
#include "meteo/station_layout.h"

#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "meteo/rotation.h"

namespace zentrova {
namespace {

constexpr double kPi = 3.14159265359;
constexpr double kRadiansToDegrees = 180.0 / kPi;
constexpr int kDirectionClasses = 36;  // only 0..17 are filled (directions modulo 180 degrees)
constexpr int kFilledClasses = 18;
constexpr double kClassWidth = 10.0;   // degrees
constexpr double kHalfClass = 5.0;     // degrees
constexpr double kMutualTolerance = 1.01;
constexpr double kTurnedRatio = 0.995;
constexpr double kLeastSlope = 0.001;  // degrees
constexpr double kLargestSlope = 45.0;  // degrees; a larger mean is the other axis

double SquaredDistance(const StationFile& f, int i, int j) {
  const double dx = f.X(j) - f.X(i);
  const double dy = f.Y(j) - f.Y(i);
  return dx * dx + dy * dy;
}

// Per station its chosen neighbour (0: none).
std::vector<int> ChooseNeighbours(const StationFile& f) {
  const int n = f.Count();
  std::vector<int> neighbour(static_cast<std::size_t>(n) + 1, 0);
  for (int i = 1; i <= n; ++i) {
    std::optional<double> best;
    int accepted = 0;
    int candidate = 0;
    double candidateDistance = 0.0;
    for (int j = 1; j <= n; ++j) {
      if (j == i) continue;
      const double q = SquaredDistance(f, i, j);
      if (best && q >= *best) continue;
      candidate = j;
      candidateDistance = q;
      // If j already chose i, the line between them is counted, so j stays a candidate but is not
      // accepted. With two stations, station 1 takes 2 and station 2 gets 0.
      if (neighbour[static_cast<std::size_t>(j)] != i) {
        best = q;
        accepted = j;
      }
    }
    // A choice at squared distance 102 gives way to a mutual candidate at 100, since 102 exceeds
    // 101; one at 100.5 is kept.
    if (accepted != 0 && *best > kMutualTolerance * candidateDistance) accepted = candidate;
    neighbour[static_cast<std::size_t>(i)] = accepted;
  }
  return neighbour;
}

// The direction from station i to j in degrees, folded into -90..90.
double FoldedDirection(const StationFile& f, int i, int j) {
  // A mesh line has no sense of direction, so 170 degrees becomes -10 and -100 becomes 80.
  double a = std::atan2(f.Y(j) - f.Y(i), f.X(j) - f.X(i));
  if (a > kHalfPi) a -= kPi;
  if (a < -kHalfPi) a += kPi;
  return a * kRadiansToDegrees;
}

// 365 is a full turn, which keeps the argument of fmod positive, plus half a class, which centres
// class k on 10k degrees: -3 gives 362, then 2, so class 0; 88 and -88 both give class 9.
int DirectionClass(double degrees) {
  return static_cast<int>(std::fmod(degrees + 365.0, 360.0) / kClassWidth) % kFilledClasses;
}

}  // namespace

MeshAxis EstimateStationMeshAxis(const StationFile& f) {
  const std::vector<int> neighbour = ChooseNeighbours(f);
  std::vector<double> direction(neighbour.size(), 0.0);
  std::array<int, kDirectionClasses> histogram{};
  for (int i = 1; i <= f.Count(); ++i) {
    const int j = neighbour[static_cast<std::size_t>(i)];
    if (j == 0) continue;
    direction[static_cast<std::size_t>(i)] = FoldedDirection(f, i, j);
    ++histogram[static_cast<std::size_t>(DirectionClass(direction[static_cast<std::size_t>(i)]))];
  }
  int main = 0;
  for (int k = 1; k < kDirectionClasses; ++k) {
    if (histogram[static_cast<std::size_t>(k)] > histogram[static_cast<std::size_t>(main)]) main = k;
  }
  const double centre = kClassWidth * main;
  double sum = 0.0;
  int counted = 0;
  for (int i = 1; i <= f.Count(); ++i) {
    if (neighbour[static_cast<std::size_t>(i)] == 0) continue;
    double m = std::fmod(direction[static_cast<std::size_t>(i)] + 360.0, 180.0);
    // Class 0 lies across the fold at 180, so 177 must become -3 before averaging; 20 goes to
    // -160, back to 20, and is left out below.
    if (main == 0 && m > kHalfClass) m -= 180.0;
    if (main == 0 && m < -kHalfClass) m += 180.0;
    if (m < centre - kHalfClass || m > centre + kHalfClass) continue;
    sum += m;
    ++counted;
  }
  double mean = counted > 0 ? sum / counted : 0.0;
  if (mean > kLargestSlope) mean -= 90.0;
  if (counted > 0 && std::fabs(mean) > kLeastSlope) return MeshAxis{mean, kTurnedRatio};
  return MeshAxis{0.0, 1.0};
}

StationSpacing AverageStationSpacing(const StationFile& f) {
  const int n = f.Count();
  double eastSum = 0.0, northSum = 0.0;
  int eastCount = 0, northCount = 0;
  for (int i = 1; i <= n; ++i) {
    // Stays empty for a station with no other on that side, which then adds nothing to that mean.
    std::optional<double> east, north;
    for (int j = 1; j <= n; ++j) {
      if (j == i) continue;
      const double dx = f.RotatedX(j) - f.RotatedX(i);
      const double dy = f.RotatedY(j) - f.RotatedY(i);
      const double d = std::sqrt(dx * dx + dy * dy);
      if (std::fabs(dy) <= std::fabs(dx) && dx > 0.0) {
        if (!east || d < *east) east = d;
      } else if (dy > 0.0) {
        if (!north || d < *north) north = d;
      }
    }
    if (east) {
      eastSum += *east;
      ++eastCount;
    }
    if (north) {
      northSum += *north;
      ++northCount;
    }
  }
  StationSpacing s;
  if (eastCount > 0) s.horizontal = eastSum / eastCount;
  if (northCount > 0) s.vertical = northSum / northCount;
  return s;
}

}  // namespace zentrova
