#include "meteo/idw.h"

#include <algorithm>
#include <cmath>

namespace zentrova {
namespace {

// Weights up to this many halves are computed as whole powers of sqrt(d).
constexpr double kLargestWholePower = 16.0;

// Two cells at once: the vector extension of GCC and Clang, which the
// compiler maps onto the vector registers of the machine (SSE2 on x86-64).
// Every lane gets exactly the operations of one cell alone. (The compiler
// does not turn the scalar loop into vector operations by itself: it moves
// each weight's division under the distance test, and a division that may
// raise a floating-point exception under a condition keeps a loop scalar.)
typedef double Pair __attribute__((vector_size(2 * sizeof(double))));
typedef long long PairMask __attribute__((vector_size(2 * sizeof(double))));  // a comparison of pairs

// a where the mask is set, else b, lane by lane.
inline Pair Select(PairMask mask, Pair a, Pair b) {
  return reinterpret_cast<Pair>((mask & reinterpret_cast<PairMask>(a)) | (~mask & reinterpret_cast<PairMask>(b)));
}
inline double Sqrt(double x) { return std::sqrt(x); }
inline Pair Sqrt(Pair x) { return Pair{std::sqrt(x[0]), std::sqrt(x[1])}; }
inline double Pow(double x, double e) { return std::pow(x, e); }
inline Pair Pow(Pair x, double e) { return Pair{std::pow(x[0], e), std::pow(x[1], e)}; }

// The weight of a station by the squared distance q (1 when the station
// lies at the point): value(m) for the measure m = measure(q) of its
// distance when m is within the maximum distance, else 0. The measure is q
// itself for code 2000 (whose maximum distance is stored squared), the
// distance d for the other codes. Measure and value take a double or a
// Pair.
template <class Measure, class Value>
struct Weighting {
  Measure measure;
  Value value;
  double maxDistance;

  double operator()(double q) const {
    const double m = measure(q);
    return m <= maxDistance ? value(m) : 0.0;
  }
  // The weights of two cells, 0 for a weight that is not above 0.
  Pair operator()(Pair q) const {
    const Pair zero{0.0, 0.0};
    const Pair m = measure(q);
    const Pair w = Select(m <= maxDistance, value(m), zero);
    return Select(w > 0.0, w, zero);
  }
};
template <class Measure, class Value>
Weighting(Measure, Value, double) -> Weighting<Measure, Value>;

// Sums weight(q) and weight(q) x value over the valid stations; q is the
// squared distance, 1 when the station lies at the point.
template <class Weight>
double WeightedMean(const StationFile& file, const IdwSettings& s, double x, double y, const Weight& weight) {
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

// Pairs of cells of a block of InverseDistanceWeightingOfCells.
constexpr int kBlockPairs = 32;

// WeightedMean for a run of cells and up to kIdwFilesAtOnce files, two
// cells at once; per cell the sums take the stations in the same order,
// and a weight of 0 adds nothing, as a skipped station does.
template <class Weight>
void WeightedMeansOfCells(const StationFile* const* files, int fileCount, const IdwSettings& s, const double* x,
                          const double* y, int count, double* const* out, const Weight& weight) {
  const StationFile& first = *files[0];
  const int n = first.Count();
  const double* xs = s.rotated ? first.RotatedXs().data() : first.Xs().data();
  const double* ys = s.rotated ? first.RotatedYs().data() : first.Ys().data();
  const double* values[kIdwFilesAtOnce];
  for (int f = 0; f < fileCount; ++f) values[f] = files[f]->Values().data();
  const double lowestValid = -first.Nodata();
  const double ratio = s.ratio;
  const Pair zero{0.0, 0.0};
  const Pair one{1.0, 1.0};
  constexpr int kBlockCells = 2 * kBlockPairs;
  for (int c0 = 0; c0 < count; c0 += kBlockCells) {
    const int cells = std::min(kBlockCells, count - c0);
    const int pairs = (cells + 1) / 2;
    // The cells of the block; the second lane of an odd last pair repeats
    // the last cell.
    Pair bx[kBlockPairs], by[kBlockPairs];
    for (int c = 0; c < 2 * pairs; ++c) {
      bx[c / 2][c % 2] = x[c0 + std::min(c, cells - 1)];
      by[c / 2][c % 2] = y[c0 + std::min(c, cells - 1)];
    }
    Pair weightSum[kBlockPairs];
    Pair valueSum[kIdwFilesAtOnce][kBlockPairs];
    std::fill(weightSum, weightSum + pairs, zero);
    for (int f = 0; f < fileCount; ++f) std::fill(valueSum[f], valueSum[f] + pairs, zero);
    for (int i = 1; i <= n; ++i) {
      if (values[0][i] < lowestValid) continue;
      const double xi = xs[i];
      const double yi = ys[i];
      for (int c = 0; c < pairs; ++c) {
        const Pair dx = (xi - bx[c]) * ratio;
        const Pair dy = yi - by[c];
        const Pair q = dx * dx + dy * dy;
        const Pair w = weight(Select(q == 0.0, one, q));
        weightSum[c] += w;
        // w v where the weight counts, 0 x 0 = 0 where it does not.
        for (int f = 0; f < fileCount; ++f) valueSum[f][c] += w * Select(w > 0.0, values[f][i] + zero, zero);
      }
    }
    for (int f = 0; f < fileCount; ++f) {
      const double missing = files[f]->Missing();
      double* o = out[f] + c0;
      for (int c = 0; c < cells; ++c) {
        const double ws = weightSum[c / 2][c % 2];
        o[c] = ws == 0.0 ? missing : valueSum[f][c / 2][c % 2] / ws;
      }
    }
  }
}

// Calls use(weight) with the weighting that the settings select.
template <class Use>
auto WithWeight(const IdwSettings& s, Use use) {
  const double maxDistance = s.maxDistance;
  const auto distance = [](auto q) { return Sqrt(q); };
  switch (s.weightCode) {
    case kIdwCodeInverseSquare:
      return use(Weighting{[](auto q) { return q; }, [](auto q) { return 1.0 / q; }, maxDistance});
    case kIdwCodeInverse:
      return use(Weighting{distance, [](auto d) { return 1.0 / d; }, maxDistance});
    default: {
      // A weight of whole halves (1.5, 2.5, 3, ...) is a whole power of d,
      // which costs a few multiplications instead of a pow.
      const double halves = 2.0 * s.weight;
      if (halves >= 1.0 && halves <= kLargestWholePower && halves == std::floor(halves)) {
        const int power = static_cast<int>(halves);
        return use(Weighting{distance,
                             [power](auto d) {
                               const auto root = Sqrt(d);  // d^(1/2)
                               auto p = root;
                               for (int k = 1; k < power; ++k) p *= root;
                               return 1.0 / p;
                             },
                             maxDistance});
      }
      const double exponent = -s.weight;
      return use(Weighting{distance, [exponent](auto d) { return Pow(d, exponent); }, maxDistance});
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
