#include "settings/region_weights.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zentrova {
namespace {

constexpr int kNoRegion = 0;
constexpr double kMaxRegionCode = 32767.0;
constexpr double kQuarterTurn = 1.5707963;  // pi/2 to eight digits, in the taper of three regions

// Distance of a cell dk rows and dl columns away, truncated to whole cells.
int CellDistance(long long dk, long long dl) {
  return static_cast<int>(std::trunc(std::sqrt(static_cast<double>(dk * dk + dl * dl))));
}

// The largest r with r * r <= n, for n >= 0.
long long IntegerSqrt(long long n) {
  auto r = static_cast<long long>(std::sqrt(static_cast<double>(n)));
  while (r * r > n) --r;
  while ((r + 1) * (r + 1) <= n) ++r;
  return r;
}

// Code of a cell: its truncated region value on a domain cell whose value
// is a region code, else none.
int CodeOf(const RegionWeightInput& in, int r, int c) {
  const double value = (*in.regions)[r][c];
  if (!((*in.zones)[r][c] > in.nodata) || !(value > in.nodata)) return kNoRegion;
  const double code = std::trunc(value);
  return code >= 1.0 && code <= kMaxRegionCode ? static_cast<int>(code) : kNoRegion;
}

// Columns first..last of one row that share a region code.
struct Run {
  int first = 0;
  int last = 0;
  int code = kNoRegion;
};

// The region codes of the grid as runs of equal codes along every row, so
// that the search passes over the own region and the cells outside the
// domain run by run instead of cell by cell.
class RegionRuns {
 public:
  explicit RegionRuns(const RegionWeightInput& in)
      : stride_(static_cast<std::size_t>(in.ncols) + 1),
        codes_((static_cast<std::size_t>(in.nrows) + 1) * stride_, kNoRegion),
        runOf_(codes_.size(), 0),
        rowEnd_(static_cast<std::size_t>(in.nrows) + 1, 0) {
    for (int r = 1; r <= in.nrows; ++r) {
      for (int c = 1; c <= in.ncols; ++c) {
        const int code = CodeOf(in, r, c);
        codes_[Offset(r, c)] = code;
        if (c == 1 || runs_.back().code != code) {
          runs_.push_back({c, c, code});
        } else {
          runs_.back().last = c;
        }
        runOf_[Offset(r, c)] = static_cast<int>(runs_.size()) - 1;
      }
      rowEnd_[static_cast<std::size_t>(r)] = static_cast<int>(runs_.size());
    }
  }

  int Code(int r, int c) const { return codes_[Offset(r, c)]; }
  // Index of the run that holds cell (r, c).
  int RunOf(int r, int c) const { return runOf_[Offset(r, c)]; }
  // One past the index of the last run of row r.
  int RowEnd(int r) const { return rowEnd_[static_cast<std::size_t>(r)]; }
  const Run& operator[](int index) const { return runs_[static_cast<std::size_t>(index)]; }

 private:
  std::size_t Offset(int r, int c) const { return static_cast<std::size_t>(r) * stride_ + static_cast<std::size_t>(c); }

  std::size_t stride_;
  std::vector<int> codes_;
  std::vector<int> runOf_;
  std::vector<int> rowEnd_;
  std::vector<Run> runs_;
};

// What the search of one cell found: the codes of the second and third
// region, their nearest cells and the whole-cell distances w2 and w3 to
// them (h while none is found). w1, the distance that weighs the own
// region, follows only the cells of the second region's code as it was
// when they were visited: a region that displaces the second leaves it.
struct Neighbours {
  int own = kNoRegion;
  double w1 = 0.0;
  double w2 = 0.0;
  double w3 = 0.0;
  int r2 = kNoRegion;
  int r3 = kNoRegion;
  int k2 = 0, l2 = 0;
  int k3 = 0, l3 = 0;
};

// The nearest cell of columns a..b of a row dk rows away from column j, and
// its distance; of several at that distance the last.
struct NearestCell {
  int d = 0;
  int l = 0;
};

// The search of every cell over the disc of the transition distance. It
// visits the cells of other regions in the order of the cell-by-cell search
// (rows from north to south, columns from west to east) and gives the same
// result, but takes a run of one code at once: along a row the distance
// falls toward the cell's column and rises beyond it, so the cell a run
// contributes is found from the run's ends.
class RegionSearch {
 public:
  RegionSearch(const RegionWeightInput& in, const RegionRuns& runs)
      : runs_(runs),
        nrows_(in.nrows),
        ncols_(in.ncols),
        h_(in.h),
        reach_(static_cast<int>(std::min(std::trunc(in.h), static_cast<double>(in.nrows)))) {
    halfWidth_.resize(static_cast<std::size_t>(reach_) + 1);
    for (int dk = 0; dk <= reach_; ++dk) {
      const double w = std::trunc(std::sqrt(h_ * h_ - static_cast<double>(dk) * dk));
      halfWidth_[static_cast<std::size_t>(dk)] = static_cast<int>(std::min(w, static_cast<double>(ncols_)));
    }
  }

  Neighbours Search(int i, int j) const {
    Neighbours s;
    s.own = runs_.Code(i, j);
    s.w1 = s.w2 = s.w3 = h_;
    for (int k = std::max(i - reach_, 1); k <= std::min(i + reach_, nrows_); ++k) {
      const int dk = i - k;
      const int w = halfWidth_[static_cast<std::size_t>(std::abs(dk))];
      const int lo = std::max(j - w, 1);
      const int hi = std::min(j + w, ncols_);
      if (lo > hi) continue;
      for (int r = runs_.RunOf(k, lo); r < runs_.RowEnd(k) && runs_[r].first <= hi; ++r) {
        const Run& run = runs_[r];
        if (run.code == kNoRegion || run.code == s.own) continue;
        VisitRun(s, run.code, j, dk, k, std::max(lo, run.first), std::min(hi, run.last));
      }
    }
    return s;
  }

 private:
  // Columns a..b of row k (dk = i - k), all of region code v.
  void VisitRun(Neighbours& s, int v, int j, int dk, int k, int a, int b) const {
    while (a <= b) {
      if (s.r2 == kNoRegion) s.r2 = v;
      if (v == s.r2) {
        const NearestCell n = Nearest(j, dk, a, b);
        if (s.w1 >= n.d) {
          s.w1 = s.w2 = n.d;
          s.k2 = k;
          s.l2 = n.l;
        }
        return;
      }
      if (s.r3 == kNoRegion) s.r3 = v;
      if (v == s.r3) {
        const NearestCell n = Nearest(j, dk, a, b);
        if (s.w3 >= n.d) {
          s.w3 = n.d;
          s.k3 = k;
          s.l3 = n.l;
        }
        return;
      }
      // A further region takes the place of the third region when that is
      // farther than the second, else of the second, at its first cell
      // nearer than the region it displaces; the rest of the run then
      // belongs to that region. A whole distance is below w when it is
      // below ceil(w); w is the distance of a cell found (or h, when a
      // rounding put the first cell of the second region just beyond h).
      const bool third = s.w3 > s.w2;
      int l = 0;
      if (!FirstCellNearer(static_cast<int>(std::ceil(third ? s.w3 : s.w2)), j, dk, a, b, l)) return;
      const int d = CellDistance(dk, j - l);
      if (third) {
        s.r3 = v;
        s.w3 = d;
        s.k3 = k;
        s.l3 = l;
      } else {
        s.r2 = v;
        s.w2 = d;
        s.k2 = k;
        s.l2 = l;
      }
      a = l + 1;
    }
  }

  // The smallest distance of columns a..b lies at the column nearest to j;
  // the same distance holds up to the farthest offset e from j with
  // dk^2 + e^2 < (d + 1)^2.
  static NearestCell Nearest(int j, int dk, int a, int b) {
    const int closest = std::clamp(j, a, b);
    const int d = CellDistance(dk, j - closest);
    const long long reach = IntegerSqrt((d + 1LL) * (d + 1LL) - 1 - static_cast<long long>(dk) * dk);
    return {d, static_cast<int>(std::min<long long>(b, j + reach))};
  }

  // The first column l of a..b whose whole distance is below the whole
  // number limit, that is where dk^2 + dl^2 < limit^2.
  static bool FirstCellNearer(int limit, int j, int dk, int a, int b, int& l) {
    const long long q = static_cast<long long>(limit) * limit - 1 - static_cast<long long>(dk) * dk;
    if (q < 0) return false;
    const long long reach = IntegerSqrt(q);
    const long long first = std::max<long long>(a, j - reach);
    if (first > std::min<long long>(b, j + reach)) return false;
    l = static_cast<int>(first);
    return true;
  }

  const RegionRuns& runs_;
  int nrows_;
  int ncols_;
  double h_;
  int reach_;                   // rows of the disc on either side, trunc(h)
  std::vector<int> halfWidth_;  // by row offset dk: trunc(sqrt(h^2 - dk^2))
};

// Weights of the own, second and third region from the distances to the
// nearest cells of the second (d2) and third (d3) region, in cells.
struct ThreeWeights {
  double w1 = 0.0;
  double w2 = 0.0;
  double w3 = 0.0;
};
ThreeWeights TaperedWeights(double h, double d2, double d3) {
  double a = h - std::min(d2, d3);
  double b = d2 + h;
  double c = d3 + h;
  for (double* v : {&a, &b, &c}) {
    if (!(*v > 0.0)) *v = 1.0;
  }
  const double t = std::min({a, b, c}) / h * kQuarterTurn;
  const double s = (0.9 - 0.5 * std::cos(t)) / (2.0 * h);
  const double pa = std::max(1.0 / a - s, 0.0);
  const double pb = std::max(1.0 / b - s, 0.0);
  const double pc = std::max(1.0 / c - s, 0.0);
  ThreeWeights w;
  w.w1 = pa / (pa + pb + pc);
  w.w2 = pb / (pa + pb + pc);
  if (w.w1 + w.w2 > 1.0) w.w2 = 1.0 - w.w1;
  w.w3 = 1.0 - w.w1 - w.w2;
  return w;
}

double Distance(int i, int j, int k, int l) {
  return std::sqrt(static_cast<double>(i - k) * (i - k) + static_cast<double>(j - l) * (j - l));
}

void StoreWeights(const Neighbours& s, const RegionWeightInput& in, const RegionWeightGrids& g, int i, int j) {
  const double w1 = std::clamp(0.5 + s.w1 / (2.0 * in.h), 0.5, 1.0);
  (*g.weights1)[i][j] = w1;
  (*g.regions2)[i][j] = s.r2;
  if (in.regionCount == 2) {
    (*g.weights2)[i][j] = 1.0 - w1;
    return;
  }
  (*g.regions3)[i][j] = s.r3;
  if (s.r3 != kNoRegion) {
    const ThreeWeights w = TaperedWeights(in.h, Distance(i, j, s.k2, s.l2), Distance(i, j, s.k3, s.l3));
    (*g.weights1)[i][j] = w.w1;
    (*g.weights2)[i][j] = w.w2;
    (*g.weights3)[i][j] = w.w3;
  } else {
    (*g.weights2)[i][j] = s.r2 != kNoRegion ? 1.0 - w1 : 0.0;
    (*g.weights3)[i][j] = 0.0;
  }
}

void StoreNodata(const RegionWeightGrids& g, int i, int j, double nodata) {
  for (Matrix2D* grid : {g.weights1, g.regions2, g.weights2, g.regions3, g.weights3}) {
    if (grid != nullptr) (*grid)[i][j] = nodata;
  }
}

// Calls domainCell(i, j) on every domain cell of every row's span and gives
// the other cells of the spans nodata. Start-up runs on the main thread
// alone; the run-wise search keeps this at seconds for a million cells.
template <class DomainCell>
void ForEachSpanCell(const RegionWeightInput& in, const RegionWeightGrids& g, const DomainCell& domainCell) {
  for (int i = 1; i <= in.nrows; ++i) {
    const RowRange span = (*in.spans)[static_cast<std::size_t>(i)];
    for (int j = span.first; j <= span.last; ++j) {
      if ((*in.zones)[i][j] > in.nodata) {
        domainCell(i, j);
      } else {
        StoreNodata(g, i, j, in.nodata);
      }
    }
  }
}

}  // namespace

void CalcRegionWeightGrids(const RegionWeightInput& input, const RegionWeightGrids& grids) {
  if (input.regionCount <= 1) {
    ForEachSpanCell(input, grids, [&](int i, int j) { (*grids.weights1)[i][j] = 1.0; });
    return;
  }
  const RegionRuns runs(input);
  const RegionSearch search(input, runs);
  ForEachSpanCell(input, grids, [&](int i, int j) { StoreWeights(search.Search(i, j), input, grids, i, j); });
}

}  // namespace zentrova
