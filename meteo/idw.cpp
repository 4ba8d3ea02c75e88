#include "meteo/idw.h"

#include <cmath>

namespace zentrova {
namespace {

// Weights up to this many halves are computed as whole powers of sqrt(d).
constexpr double kLargestWholePower = 16.0;

// Sums weight(q) and weight(q) x value over the valid stations; q is the
// squared distance, 1 when the station lies at the point.
template <class Weight>
double WeightedMean(const StationFile& file, const IdwSettings& s, double x, double y, Weight weight) {
  const int n = file.Count();
  const double* xs = s.rotated ? file.RotatedXs().data() : file.Xs().data();
  const double* ys = s.rotated ? file.RotatedYs().data() : file.Ys().data();
  const double* values = file.Values().data();
  const double lowestValid = -file.Nodata();
  double weightSum = 0.0;
  double valueSum = 0.0;
  for (int i = 1; i <= n; ++i) {
    const double v = values[i];
    if (v < lowestValid) continue;
    const double dx = (xs[i] - x) * s.ratio;
    const double dy = ys[i] - y;
    double q = dx * dx + dy * dy;
    if (q == 0.0) q = 1.0;
    const double w = weight(q);
    if (w > 0.0) {
      weightSum += w;
      valueSum += w * v;
    }
  }
  return weightSum == 0.0 ? file.Missing() : valueSum / weightSum;
}

}  // namespace

int IdwWeightCode(double weight) { return static_cast<int>(std::floor(1000.0 * weight)); }

double InverseDistanceWeighting(const StationFile& file, const IdwSettings& s, double x, double y) {
  const double maxDistance = s.maxDistance;
  switch (s.weightCode) {
    case kIdwCodeInverseSquare:
      return WeightedMean(file, s, x, y, [maxDistance](double q) { return q <= maxDistance ? 1.0 / q : 0.0; });
    case kIdwCodeInverse:
      return WeightedMean(file, s, x, y, [maxDistance](double q) {
        const double d = std::sqrt(q);
        return d <= maxDistance ? 1.0 / d : 0.0;
      });
    default: {
      // A weight of whole halves (1.5, 2.5, 3, ...) is a whole power of d,
      // which costs a few multiplications instead of a pow.
      const double halves = 2.0 * s.weight;
      if (halves >= 1.0 && halves <= kLargestWholePower && halves == std::floor(halves)) {
        const int power = static_cast<int>(halves);
        return WeightedMean(file, s, x, y, [maxDistance, power](double q) {
          const double d = std::sqrt(q);
          if (d > maxDistance) return 0.0;
          const double root = std::sqrt(d);  // d^(1/2)
          double p = 1.0;
          for (int k = 0; k < power; ++k) p *= root;
          return 1.0 / p;
        });
      }
      const double exponent = -s.weight;
      return WeightedMean(file, s, x, y, [maxDistance, exponent](double q) {
        const double d = std::sqrt(q);
        return d <= maxDistance ? std::pow(d, exponent) : 0.0;
      });
    }
  }
}

}  // namespace zentrova
