#include "meteo/idw.h"

#include <algorithm>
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

// Cells of a block of InverseDistanceWeightingOfCells.
constexpr int kBlockCells = 64;

// WeightedMean for a run of cells and up to kIdwFilesAtOnce files; per cell
// the sums take the stations in the same order, and a weight of 0 adds
// nothing, as a skipped station does.
template <class Weight>
void WeightedMeansOfCells(const StationFile* const* files, int fileCount, const IdwSettings& s, const double* x,
                          const double* y, int count, double* const* out, Weight weight) {
  const StationFile& first = *files[0];
  const int n = first.Count();
  const double* xs = s.rotated ? first.RotatedXs().data() : first.Xs().data();
  const double* ys = s.rotated ? first.RotatedYs().data() : first.Ys().data();
  const double* values[kIdwFilesAtOnce];
  for (int f = 0; f < fileCount; ++f) values[f] = files[f]->Values().data();
  const double lowestValid = -first.Nodata();
  const double ratio = s.ratio;
  for (int c0 = 0; c0 < count; c0 += kBlockCells) {
    const int cells = std::min(kBlockCells, count - c0);
    const double* bx = x + c0;
    const double* by = y + c0;
    double weightSum[kBlockCells] = {};
    double valueSum[kIdwFilesAtOnce][kBlockCells] = {};
    double w[kBlockCells];
    for (int i = 1; i <= n; ++i) {
      if (values[0][i] < lowestValid) continue;
      const double xi = xs[i];
      const double yi = ys[i];
      // Products are formed before the selections, so that the loops have
      // no branch (a condition may then pick one of two values only).
      for (int c = 0; c < cells; ++c) {
        const double dx = (xi - bx[c]) * ratio;
        const double dy = yi - by[c];
        const double q = dx * dx + dy * dy;
        const double wc = weight(q == 0.0 ? 1.0 : q);
        w[c] = wc > 0.0 ? wc : 0.0;
        weightSum[c] += w[c];
      }
      for (int f = 0; f < fileCount; ++f) {
        const double v = values[f][i];
        double* sum = valueSum[f];
        for (int c = 0; c < cells; ++c) {
          const double wv = w[c] * v;
          sum[c] += w[c] > 0.0 ? wv : 0.0;
        }
      }
    }
    for (int f = 0; f < fileCount; ++f) {
      const double missing = files[f]->Missing();
      double* o = out[f] + c0;
      for (int c = 0; c < cells; ++c) {
        const double mean = valueSum[f][c] / weightSum[c];
        o[c] = weightSum[c] == 0.0 ? missing : mean;
      }
    }
  }
}

// Calls use(weight) with the weight of a squared distance that the settings select.
template <class Use>
auto WithWeight(const IdwSettings& s, Use use) {
  const double maxDistance = s.maxDistance;
  switch (s.weightCode) {
    // Every weight is computed before the distance test, so that the loops
    // over cells need no branch.
    case kIdwCodeInverseSquare:
      return use([maxDistance](double q) {
        const double w = 1.0 / q;
        return q <= maxDistance ? w : 0.0;
      });
    case kIdwCodeInverse:
      return use([maxDistance](double q) {
        const double d = std::sqrt(q);
        const double w = 1.0 / d;
        return d <= maxDistance ? w : 0.0;
      });
    default: {
      // A weight of whole halves (1.5, 2.5, 3, ...) is a whole power of d,
      // which costs a few multiplications instead of a pow.
      const double halves = 2.0 * s.weight;
      if (halves >= 1.0 && halves <= kLargestWholePower && halves == std::floor(halves)) {
        const int power = static_cast<int>(halves);
        return use([maxDistance, power](double q) {
          const double d = std::sqrt(q);
          const double root = std::sqrt(d);  // d^(1/2)
          double p = 1.0;
          for (int k = 0; k < power; ++k) p *= root;
          return d > maxDistance ? 0.0 : 1.0 / p;
        });
      }
      const double exponent = -s.weight;
      return use([maxDistance, exponent](double q) {
        const double d = std::sqrt(q);
        return d <= maxDistance ? std::pow(d, exponent) : 0.0;
      });
    }
  }
}

}  // namespace

int IdwWeightCode(double weight) { return static_cast<int>(std::floor(1000.0 * weight)); }

double InverseDistanceWeighting(const StationFile& file, const IdwSettings& s, double x, double y) {
  return WithWeight(s, [&](auto weight) { return WeightedMean(file, s, x, y, weight); });
}

void InverseDistanceWeightingOfCells(const StationFile* const* files, int fileCount, const IdwSettings& s,
                                     const double* x, const double* y, int count, double* const* out) {
  WithWeight(s, [&](auto weight) { WeightedMeansOfCells(files, fileCount, s, x, y, count, out, weight); });
}

bool SameStations(const StationFile& a, const StationFile& b, bool rotated) {
  return a.Count() == b.Count() && (rotated ? a.RotatedXs() == b.RotatedXs() && a.RotatedYs() == b.RotatedYs()
                                            : a.Xs() == b.Xs() && a.Ys() == b.Ys());
}

bool SameValidValues(const StationFile& a, const StationFile& b) {
  if (a.Count() != b.Count()) return false;
  for (int i = 1; i <= a.Count(); ++i) {
    if ((a.Value(i) < -a.Nodata()) != (b.Value(i) < -b.Nodata())) return false;
  }
  return true;
}

}  // namespace zentrova
