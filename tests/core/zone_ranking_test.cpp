/*
 * Builds small grids in memory, ranks their zone codes with RankZoneGrid and compares the
 * resulting table, row ranges or failure kind with values worked out by hand. GridOf turns nested
 * vectors into a matrix counted from 1, and InputFor wraps it with a nodata value and a cell size.
 * Tests of accepted grids read the returned table, while tests of refused grids go through
 * FailureOf, which turns the thrown failure into a value. The input holds pointers to the grid,
 * spans and weights, so these must live until the ranking returns.
 */
#include "core/zone_ranking.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace zentrova {
namespace {

constexpr double kNodata = -9999.0;
constexpr double N = kNodata;

// A grid with rows 1..n and columns 1..m from rows of values.
Matrix2D GridOf(const std::vector<std::vector<double>>& rows) {
  // The first row sets the width, so there must be at least one row and no later row may be
  // longer.
  Matrix2D g(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The vectors count from 0 and the matrix from 1, so rows[0][0] lands in g[1][1].
    for (std::size_t j = 0; j < rows[i].size(); ++j) g[static_cast<long>(i + 1)][j + 1] = rows[i][j];
  }
  return g;
}

// Keeps the address of g, not a copy. A temporary grid is therefore usable only when the ranking
// call stands in the same full expression, as in RankZoneGrid(InputFor(GridOf(...)), nullptr).
ZoneRankingInput InputFor(const Matrix2D& g, double cellsize = 100.0) {
  ZoneRankingInput in;
  in.grid = &g;
  in.nrows = g.rowHigh();
  in.ncols = g.colHigh();
  in.nodata = kNodata;
  in.cellsize = cellsize;
  return in;
}

// The kind of failure of ranking the grid, or none.
std::optional<ZoneRankingFailure::Kind> FailureOf(const Matrix2D& g) {
  // Only a ZoneRankingFailure becomes a return value; another exception type passes through and
  // fails the calling test.
  try {
    RankZoneGrid(InputFor(g), nullptr);
  } catch (const ZoneRankingFailure& f) {
    return f.kind;
  }
  return std::nullopt;
}

TEST(RankZoneGrid, ZonesInAscendingCodeOrderWithMapAndRowRanges) {
  const Matrix2D g = GridOf({{9, N, 2, 5, N, N, N, N},  //
                             {N, N, N, N, N, N, N, N},
                             {N, N, 5, N, N, N, 9.7, N}});
  std::vector<RowRange> ranges;
  const ZoneTable t = RankZoneGrid(InputFor(g), &ranges);
  ASSERT_EQ(t.zoneCount, 3);
  EXPECT_EQ(t.highestCode, 9);
  // The map is indexed by code and runs from 0 to the highest code, here ten entries. It gives the
  // rank of the zone, or 0 for a code that does not occur: code 5 has rank 2.
  EXPECT_EQ(t.zoneMap, (std::vector<int>{0, 0, 1, 0, 0, 2, 0, 0, 0, 3}));
  // Entry 0 stands for the whole grid, so three zones need four entries and rank k is found at
  // zones[k].
  ASSERT_EQ(t.zones.size(), 4u);
  EXPECT_EQ(t.zones[1].code, 2.0);
  EXPECT_EQ(t.zones[2].code, 5.0);
  EXPECT_EQ(t.zones[3].code, 9.0);
  EXPECT_EQ(t.zones[1].cellCount, 1.0);
  EXPECT_EQ(t.zones[2].cellCount, 2.0);
  EXPECT_EQ(t.zones[3].cellCount, 2.0);  // 9.7 truncates to 9
  // Without weights a cell counts as 1, so both weighted sums equal the cell count.
  EXPECT_EQ(t.zones[3].weightedCellSum, 2.0);
  EXPECT_EQ(t.zones[3].weightedCellSum2, 2.0);
  EXPECT_DOUBLE_EQ(t.zones[2].share, 0.4);
  // Unlike the fractions of the zones, the share of entry 0 is an area in km2: 5 active cells of
  // 10000 m2 give 0.05.
  EXPECT_DOUBLE_EQ(t.zones[0].share, 5 * 100.0 * 100.0 / 1e6);
  EXPECT_EQ(t.zones[0].weightedCellSum, 0.0);
  EXPECT_EQ(t.zones[0].cellCount, 0.0);
  ASSERT_EQ(ranges.size(), 4u);
  EXPECT_EQ(ranges[1].first, 1);
  EXPECT_EQ(ranges[1].last, 4);
  EXPECT_EQ(ranges[2].first, 0);  // no active cell
  EXPECT_EQ(ranges[2].last, -1);
  EXPECT_EQ(ranges[3].first, 3);  // the inactive columns 4..6 stay inside
  EXPECT_EQ(ranges[3].last, 7);
}

TEST(RankZoneGrid, CodeZeroIsAnOrdinaryZone) {
  const ZoneTable t = RankZoneGrid(InputFor(GridOf({{0, 0, 3}})), nullptr);
  ASSERT_EQ(t.zoneCount, 2);
  // Code 0 gets rank 1, while the zeros at codes 1 and 2 mean that these are absent.
  EXPECT_EQ(t.zoneMap, (std::vector<int>{1, 0, 0, 2}));
  EXPECT_EQ(t.zones[1].cellCount, 2.0);
}

TEST(RankZoneGrid, ValidCodesAreZeroTo32767) {
  struct Case {
    double value;
    bool valid;
  };
  const Case cases[] = {{32767, true},
                        {32767.9, true},
                        {-0.5, true},  // truncates to 0
                        {32768, false},
                        {-1, false},
                        {std::numeric_limits<double>::quiet_NaN(), false},
                        {std::numeric_limits<double>::infinity(), false},
                        {1e300, false}};
  for (const Case& c : cases) {
    // The valid 1 beside the tested value keeps the grid from being all nodata, so a failure comes
    // from the value itself.
    const auto failure = FailureOf(GridOf({{1, c.value}}));
    if (c.valid) {
      EXPECT_FALSE(failure.has_value()) << c.value;
    } else {
      EXPECT_EQ(failure, ZoneRankingFailure::Kind::InvalidCode) << c.value;
    }
  }
}

TEST(RankZoneGrid, AtMost16000Zones) {
  std::vector<double> codes;
  // The even codes 0 to 31998 are all valid, so only their number is put to the test.
  for (int c = 0; c < 16000; ++c) codes.push_back(2 * c);
  const ZoneTable t = RankZoneGrid(InputFor(GridOf({codes})), nullptr);
  EXPECT_EQ(t.zoneCount, 16000);
  EXPECT_EQ(t.highestCode, 31998);
  EXPECT_EQ(t.zoneMap[31998], 16000);
  // The odd code 1 is not among the even ones and makes the 16001st zone.
  codes.push_back(1);
  EXPECT_EQ(FailureOf(GridOf({codes})), ZoneRankingFailure::Kind::TooManyZones);
}

TEST(RankZoneGrid, AllNodataFails) {
  EXPECT_EQ(FailureOf(GridOf({{N, N}, {N, N}})), ZoneRankingFailure::Kind::AllNodata);
}

TEST(RankZoneGrid, AreaAndSharesOf40000CellsOf25Metres) {
  std::vector<std::vector<double>> rows(200, std::vector<double>(200));
  for (int i = 0; i < 200; ++i) {
    // Gives the codes 11, 12, 21 and 22, which take the ranks 1 to 4 in this order.
    for (int j = 0; j < 200; ++j) rows[i][j] = (i < 50 ? 1 : 2) + (j < 120 ? 10 : 20);
  }
  const ZoneTable t = RankZoneGrid(InputFor(GridOf(rows), 25.0), nullptr);
  ASSERT_EQ(t.zoneCount, 4);
  EXPECT_DOUBLE_EQ(t.zones[0].share, 25.0);  // 40000 * 625 m2 = 25 km2
  double sum = 0.0;
  // Starts at 1 because entry 0 holds the area, not a fraction.
  for (int k = 1; k <= 4; ++k) sum += t.zones[k].share;
  EXPECT_NEAR(sum, 1.0, 1e-12);
  EXPECT_DOUBLE_EQ(t.zones[1].share, 50.0 * 120.0 / 40000.0);  // code 11
  EXPECT_DOUBLE_EQ(t.zones[4].share, 150.0 * 80.0 / 40000.0);  // code 22
}

// The submodels' table: zones found and counted by rounding inside the
// spans, cells weighed by their relative area.
TEST(RankZoneGrid, RoundRuleWithSpansAndWeights) {
  const Matrix2D g = GridOf({{3.0, 2.6, 7.0, 1.0},  //
                             {3.0, N, 1.2, 5.0}});
  const Matrix2D w = GridOf({{0.5, 0.25, 2.0, 0.75},  //
                             {N, 9.0, 0.125, 4.0}});
  // Rows count from 1, so the first entry is an empty placeholder. Row 1 is read in columns 1 to 2
  // and row 2 in columns 1 to 3.
  const std::vector<RowRange> spans{{0, -1}, {1, 2}, {1, 3}};
  ZoneRankingInput in = InputFor(g, 1000.0);
  // Truncation would turn 2.6 into a zone 2 of its own.
  in.rule = ZoneCodeRule::Round;
  in.spans = &spans;
  in.weights = &w;
  const ZoneTable t = RankZoneGrid(in, nullptr);
  // Inside the spans 3.0, 2.6 and 3.0 round to 3 and 1.2 to 1; 7, 1 and 5
  // lie outside the spans and count nowhere.
  ASSERT_EQ(t.zoneCount, 2);
  EXPECT_EQ(t.highestCode, 3);
  EXPECT_EQ(t.zoneMap, (std::vector<int>{0, 1, 0, 2}));
  // Code 1: (2,3) with weight 0.125.
  EXPECT_EQ(t.zones[1].cellCount, 1.0);
  EXPECT_DOUBLE_EQ(t.zones[1].weightedCellSum, 0.125);
  EXPECT_DOUBLE_EQ(t.zones[1].weightedCellSum2, 0.125);
  // Code 3: (1,1) 0.5, (1,2) 0.25 and (2,1), whose weight is nodata and counts 1.
  EXPECT_EQ(t.zones[2].cellCount, 3.0);
  EXPECT_DOUBLE_EQ(t.zones[2].weightedCellSum, 1.75);
  // With weights the share comes from the weighted sums, not the cell counts: the total is 0.125 +
  // 1.75 = 1.875, where counting cells would give 1/4.
  EXPECT_DOUBLE_EQ(t.zones[1].share, 0.125 / 1.875);
  EXPECT_DOUBLE_EQ(t.zones[2].share, 1.75 / 1.875);
  EXPECT_DOUBLE_EQ(t.zones[0].share, 1.875);  // 1.875 cells of 1 km2
}

TEST(RankZoneGrid, SpansBeyondTheGridAreClipped) {
  const Matrix2D g = GridOf({{4, 4}});
  // The span -3..9 is cut to the columns 1..2, so both cells count once.
  const std::vector<RowRange> spans{{0, -1}, {-3, 9}};
  ZoneRankingInput in = InputFor(g);
  in.spans = &spans;
  const ZoneTable t = RankZoneGrid(in, nullptr);
  EXPECT_EQ(t.zoneCount, 1);
  EXPECT_EQ(t.zones[1].cellCount, 2.0);
}

}  // namespace
}  // namespace zentrova
