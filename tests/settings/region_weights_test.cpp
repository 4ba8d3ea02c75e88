// The region weight grids against the plain cell-by-cell search, on
// random region grids.
#include "settings/region_weights.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace zentrova {
namespace {

constexpr double kNodata = -9999.0;

// A basin: zone grid, region grid and the spans of the zone grid.
struct RegionBasin {
  int nrows = 0;
  int ncols = 0;
  Matrix2D zones;
  Matrix2D regions;
  std::vector<RowRange> spans;
};

// The result grids of one computation.
struct Results {
  Matrix2D weights1, regions2, weights2, regions3, weights3;

  // Grids the region count has no use for stay empty; grids() turns them into null pointers and
  // ExpectSameGrids passes over them.
  Results(int nrows, int ncols, int regionCount)
      : weights1(nrows, ncols),
        regions2(regionCount > 1 ? Matrix2D(nrows, ncols) : Matrix2D()),
        weights2(regionCount > 1 ? Matrix2D(nrows, ncols) : Matrix2D()),
        regions3(regionCount > 2 ? Matrix2D(nrows, ncols) : Matrix2D()),
        weights3(regionCount > 2 ? Matrix2D(nrows, ncols) : Matrix2D()) {}
  RegionWeightGrids grids() {
    const auto p = [](Matrix2D& m) { return m.empty() ? nullptr : &m; };
    return {&weights1, p(regions2), p(weights2), p(regions3), p(weights3)};
  }
};

// The result holds the addresses of the basin's grids and spans, so the basin has to outlive it.
RegionWeightInput InputOf(const RegionBasin& b, double h, int regionCount) {
  RegionWeightInput in;
  in.regions = &b.regions;
  in.zones = &b.zones;
  in.spans = &b.spans;
  in.nrows = b.nrows;
  in.ncols = b.ncols;
  in.nodata = kNodata;
  in.h = h;
  in.regionCount = regionCount;
  return in;
}

// The plain search, written out cell by cell: every cell of the disc
// in row order, each with its own comparisons.
void PlainRegionWeights(const RegionWeightInput& in, const RegionWeightGrids& g) {
  const double h = in.h;
  // Leaving out rows farther away than trunc(h) also keeps h * h - dk * dk from going negative
  // under the root below.
  const int m = static_cast<int>(std::trunc(h));
  // A cell outside the domain reads as nodata whatever region value it holds, so it cannot count
  // as a neighbour.
  const auto value = [&](int k, int l) { return (*in.zones)[k][l] > in.nodata ? (*in.regions)[k][l] : in.nodata; };
  for (int i = 1; i <= in.nrows; ++i) {
    for (int j = (*in.spans)[i].first; j <= (*in.spans)[i].last; ++j) {
      if (!((*in.zones)[i][j] > in.nodata)) {
        for (Matrix2D* grid : {g.weights1, g.regions2, g.weights2, g.regions3, g.weights3}) {
          if (grid != nullptr) (*grid)[i][j] = in.nodata;
        }
        continue;
      }
      if (in.regionCount == 1) {
        (*g.weights1)[i][j] = 1.0;
        continue;
      }
      const double own = std::trunc(value(i, j));
      // Distances start at h, which stands for nothing found: W1 then gives 0.5 + h / (2h) = 1,
      // the full weight. A 0 in R2 or R3 means the place is still free, so real codes must not
      // truncate to 0.
      double W1 = h, W2 = h, W3 = h, R2 = 0, R3 = 0;
      int k2 = 0, l2 = 0, k3 = 0, l3 = 0;
      for (int k = std::max(i - m, 1); k <= std::min(i + m, in.nrows); ++k) {
        const int dk = i - k;
        // Half the width of the disc on this row: h = 5 and dk = 3 give 4 columns to each side.
        const int w = static_cast<int>(std::trunc(std::sqrt(h * h - dk * dk)));
        for (int l = std::max(j - w, 1); l <= std::min(j + w, in.ncols); ++l) {
          const int dl = j - l;
          const double raw = value(k, l);
          const double v = std::trunc(raw);
          // Regions compare by their whole part, so 7.25 belongs to region 7.
          if (v == own || !(raw > in.nodata)) continue;
          if (R2 == 0) R2 = v;
          const double d = std::trunc(std::sqrt(dl * dl + dk * dk));
          if (v == R2) {
            // With >= the last of equally distant cells in row order wins. This matters for three
            // regions: offsets (0, 1) and (1, 1) both truncate to 1, but the position kept here
            // later gives 1 or 1.414.
            if (W1 >= d) {
              W1 = d;
              W2 = d;
              k2 = k;
              l2 = l;
            }
          } else {
            if (R3 == 0) R3 = v;
            if (v == R3) {
              if (W3 >= d) {
                W3 = d;
                k3 = k;
                l3 = l;
              }
            } else if (W3 > W2 && W3 > d) {
              // A further region pushes out the more distant of the two held ones, and only when
              // strictly nearer: W2 = 3, W3 = 6 and d = 5 change the third place, while W2 = 6, W3
              // = 4 and d = 5 change the second.
              R3 = v;
              W3 = d;
              k3 = k;
              l3 = l;
            } else if (W2 > d) {
              R2 = v;
              W2 = d;
              k2 = k;
              l2 = l;
            }
          }
        }
      }
      // The own weight rises linearly with the distance: W1 = 4 with h = 10 gives 0.7.
      W1 = std::clamp(0.5 + W1 / (2.0 * h), 0.5, 1.0);
      (*g.weights1)[i][j] = W1;
      (*g.regions2)[i][j] = R2;
      if (in.regionCount == 2) {
        (*g.weights2)[i][j] = 1.0 - W1;
        continue;
      }
      (*g.regions3)[i][j] = R3;
      // R3 is filled only after R2, and the first cell of each passes its >= test because d does
      // not exceed h, so both stored positions are real cells here.
      if (R3 > 0) {
        const double D2 = std::sqrt(double(i - k2) * (i - k2) + double(j - l2) * (j - l2));
        const double D3 = std::sqrt(double(i - k3) * (i - k3) + double(j - l3) * (j - l3));
        double a = h - std::min(D2, D3), b = D2 + h, c = D3 + h;
        // A nearest neighbour exactly h away makes a zero, which 1 / a below could not take.
        if (!(a > 0)) a = 1;
        if (!(b > 0)) b = 1;
        if (!(c > 0)) c = 1;
        const double t = std::min({a, b, c}) / h * 1.5707963;
        // s stays at or below 0.9 / (2h), while a is at most h and 1 / a therefore at least 1 / h.
        // So pa is positive and the sum that divides the weights cannot be zero.
        const double s = (0.9 - 0.5 * std::cos(t)) / (2.0 * h);
        const double pa = std::max(1.0 / a - s, 0.0), pb = std::max(1.0 / b - s, 0.0), pc = std::max(1.0 / c - s, 0.0);
        W1 = pa / (pa + pb + pc);
        W2 = pb / (pa + pb + pc);
        // Rounding could lift the sum just above 1 and make W3 negative.
        if (W1 + W2 > 1) W2 = 1 - W1;
        W3 = 1 - W1 - W2;
        (*g.weights1)[i][j] = W1;
        (*g.weights2)[i][j] = W2;
        (*g.weights3)[i][j] = W3;
      } else {
        (*g.weights3)[i][j] = 0.0;
        (*g.weights2)[i][j] = R2 > 0 ? 1 - W1 : 0;
      }
    }
  }
}

// Regions as the cells nearest to random seeds (blobs with long borders),
// or as random codes cell by cell; zone holes and a margin outside the
// domain; some fractional region values.
RegionBasin RandomBasin(std::mt19937& random, int nrows, int ncols, int codes, bool blobs) {
  RegionBasin b;
  b.nrows = nrows;
  b.ncols = ncols;
  b.zones = Matrix2D(nrows, ncols);
  b.regions = Matrix2D(nrows, ncols);
  std::uniform_int_distribution<int> row(1, nrows), column(1, ncols), code(1, codes);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<std::pair<int, int>> seeds;
  std::vector<int> seedCodes;
  for (int s = 0; s < 3 * codes; ++s) {
    seeds.emplace_back(row(random), column(random));
    seedCodes.push_back(code(random) * 7);  // codes need not be consecutive
  }
  for (int r = 1; r <= nrows; ++r) {
    for (int c = 1; c <= ncols; ++c) {
      // The margin widens by one column every three rows: row 10 loses columns 1 to 3.
      const bool inDomain = c > r / 3 && unit(random) > 0.05;
      b.zones[r][c] = inDomain ? 1.0 : kNodata;
      int regionCode = code(random) * 7;
      if (blobs) {
        std::size_t nearest = 0;
        for (std::size_t s = 1; s < seeds.size(); ++s) {
          const auto dist = [&](std::size_t t) { return std::hypot(r - seeds[t].first, c - seeds[t].second); };
          if (dist(s) < dist(nearest)) nearest = s;
        }
        regionCode = seedCodes[nearest];
      }
      const double fraction = unit(random) < 0.1 ? 0.25 : 0.0;
      // Codes inside the domain are multiples of 7, so a region 3 in the results would show that a
      // search had ignored the zone grid.
      b.regions[r][c] = inDomain ? regionCode + fraction : (unit(random) < 0.5 ? kNodata : 3.0);
    }
  }
  b.spans.assign(static_cast<std::size_t>(nrows) + 1, RowRange());
  for (int r = 1; r <= nrows; ++r) {
    for (int c = 1; c <= ncols; ++c) {
      if (b.zones[r][c] == kNodata) continue;
      // Columns count from 1, so 0 marks a row with no domain cell so far. Holes between first and
      // last stay inside the span and reach the nodata branch of the search.
      if (b.spans[r].first == 0) b.spans[r].first = c;
      b.spans[r].last = c;
    }
  }
  return b;
}

void ExpectSameGrids(const Results& expected, const Results& actual, const RegionBasin& b, const std::string& what) {
  const std::pair<const Matrix2D*, const Matrix2D*> pairs[] = {{&expected.weights1, &actual.weights1},
                                                               {&expected.regions2, &actual.regions2},
                                                               {&expected.weights2, &actual.weights2},
                                                               {&expected.regions3, &actual.regions3},
                                                               {&expected.weights3, &actual.weights3}};
  int differences = 0;
  for (std::size_t g = 0; g < std::size(pairs); ++g) {
    if (pairs[g].first->empty()) continue;
    for (int r = 1; r <= b.nrows; ++r) {
      for (int c = 1; c <= b.ncols; ++c) {
        // The comparison is exact, so both searches have to agree to the last bit, and it covers
        // cells outside the spans too. After five messages further differences are only counted.
        if ((*pairs[g].first)[r][c] != (*pairs[g].second)[r][c] && ++differences <= 5) {
          ADD_FAILURE() << what << ": grid " << g + 1 << " differs at row " << r << ", column " << c << ": "
                        << (*pairs[g].first)[r][c] << " instead of " << (*pairs[g].second)[r][c];
        }
      }
    }
  }
  EXPECT_EQ(differences, 0) << what;
}

struct SearchCase {
  const char* name;
  int regionCount;  // 1, 2, or more (the weights of three regions)
  int codes;
  bool blobs;
  double h;
};

class RegionSearchEquality : public testing::TestWithParam<SearchCase> {};

TEST_P(RegionSearchEquality, SameGridsAsTheCellByCellSearch) {
  const SearchCase& p = GetParam();
  std::mt19937 random(20240611);
  for (int trial = 0; trial < 6; ++trial) {
    const RegionBasin b = RandomBasin(random, 31 + trial * 3, 47 - trial * 2, p.codes, p.blobs);
    // The reach grows with the trial: ShortTransitions starts at 0.3, where no neighbour is in
    // reach, and first passes one cell in its third trial, at 0.3 + 2 * 0.37 = 1.04.
    const RegionWeightInput in = InputOf(b, p.h + trial * 0.37, p.regionCount);
    Results expected(b.nrows, b.ncols, p.regionCount);
    Results actual(b.nrows, b.ncols, p.regionCount);
    PlainRegionWeights(in, expected.grids());
    CalcRegionWeightGrids(in, actual.grids());
    ExpectSameGrids(expected, actual, b, std::string(p.name) + " trial " + std::to_string(trial));
  }
}

// The grid diagonals stay below 60 cells, so at h = 80 every cell reaches the whole grid, while at
// 40 opposite corners are still out of reach.
INSTANTIATE_TEST_SUITE_P(RandomGrids, RegionSearchEquality,
                         testing::Values(SearchCase{"OneRegion", 1, 1, true, 5.0},
                                         SearchCase{"TwoBlobs", 2, 2, true, 6.5},
                                         SearchCase{"TwoCodesCellByCell", 2, 2, false, 4.0},
                                         SearchCase{"ThreeBlobs", 3, 3, true, 8.0},
                                         SearchCase{"ManyBlobsDisplacing", 6, 6, true, 9.3},
                                         SearchCase{"ManyCodesCellByCell", 5, 5, false, 3.2},
                                         SearchCase{"ManyBlobsFarReach", 6, 6, true, 40.0},
                                         SearchCase{"ReachBeyondTheGrid", 6, 6, true, 80.0},
                                         SearchCase{"ShortTransitions", 4, 4, true, 0.3}),
                         [](const testing::TestParamInfo<SearchCase>& c) { return c.param.name; });

}  // namespace
}  // namespace zentrova
