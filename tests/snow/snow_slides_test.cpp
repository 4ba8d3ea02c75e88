/*
 * Tests RunSnowSlides on small hand-made grids. SlideWorld owns the grids and lays out a hillside
 * that falls southwards; a test changes the cells it needs, calls Slide and checks the grids,
 * which are updated in place. Slide returns the mass that left the domain, so the total before a
 * call equals the total afterwards plus that value. Cells are numbered from 1, and the shares
 * stand in the order north, west, south, east.
 */
#include "snow/snow_slides.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace zentrova::snow {
namespace {

constexpr double kNodata = -9999.0;

// A grid of slide cells: elevation, slope, shares and storages per cell.
class SlideWorld {
 public:
  SlideWorld(int nrows, int ncols)
      : rows(nrows), cols(ncols), reference(Fill(1.0)), elevation(Fill(0.0)), slope(Fill(40.0)),
        maxDeposition(Fill(1000.0)), total(Fill(0.0)), solid(Fill(0.0)), liquid(Fill(0.0)), input(Fill(0.0)),
        mobile(Fill(0.0)), deposition(Fill(0.0)), spans(static_cast<std::size_t>(nrows) + 1) {
    for (auto& s : share) s = Fill(0.25);
    for (int i = 1; i <= nrows; ++i) {
      spans[static_cast<std::size_t>(i)] = RowRange{1, ncols};
      // With these heights northern rows slide before southern ones and, within a row, the eastern
      // cell before the western one: in a 2 x 2 grid the order is 102, 101, 2, 1.
      for (int j = 1; j <= ncols; ++j) elevation[i][j] = 100.0 * (nrows - i) + j;
    }
  }

  Matrix2D Fill(double value) const {
    Matrix2D g(rows, cols);
    for (int i = 1; i <= rows; ++i) {
      for (int j = 1; j <= cols; ++j) g[i][j] = value;
    }
    return g;
  }

  void Snow(int i, int j, double s, double l) {
    solid[i][j] = s;
    liquid[i][j] = l;
    total[i][j] = s + l;
  }

  // Points to members of this world, so the result must not outlive it.
  ActiveDomain Domain() const {
    ActiveDomain d;
    d.rowRange = &spans;
    d.reference = &reference;
    d.nodata = kNodata;
    d.nrows = rows;
    return d;
  }

  // Works on the member grids themselves, so a second call continues from the storages the first
  // one left. The elevation order is made anew each time, which lets a test change elevation or
  // reference beforehand.
  double Slide(double fraction = 0.5, double minSlope = 30.0) {
    SlideGrids g;
    g.total = &total;
    g.solid = &solid;
    g.liquid = &liquid;
    g.slope = &slope;
    for (std::size_t k = 0; k < 4; ++k) g.share[k] = &share[k];
    g.maxDeposition = &maxDeposition;
    g.inputMass = &input;
    g.mobileMass = &mobile;
    g.deposition = &deposition;
    const ActiveDomain d = Domain();
    return RunSnowSlides(g, SlideSettings{minSlope, fraction, kNodata}, MakeElevationOrder(elevation, d, cols), d,
                         cols);
  }

  double Total() const {
    double sum = 0.0;
    for (int i = 1; i <= rows; ++i) {
      for (int j = 1; j <= cols; ++j) {
        if (reference[i][j] != kNodata) sum += total[i][j];
      }
    }
    return sum;
  }

  // Declared before the grids because their initialisers call Fill, which reads both sizes.
  int rows, cols;
  Matrix2D reference, elevation, slope, maxDeposition, total, solid, liquid, input, mobile, deposition;
  std::array<Matrix2D, 4> share;
  std::vector<RowRange> spans;
};

TEST(SnowSlides, HalfOfASteepCellSlidesAndTheLiquidKeepsItsProportion) {
  SlideWorld w(1, 1);
  w.Snow(1, 1, 80.0, 20.0);
  EXPECT_DOUBLE_EQ(w.Slide(0.5), 50.0);  // every neighbour lies outside the grid
  EXPECT_DOUBLE_EQ(w.input[1][1], 50.0);
  EXPECT_DOUBLE_EQ(w.total[1][1], 50.0);
  EXPECT_DOUBLE_EQ(w.liquid[1][1], 10.0);
  EXPECT_DOUBLE_EQ(w.solid[1][1], 40.0);
}

TEST(SnowSlides, FlatCellKeepsItsSnowAndASlopeOfExactlyTheMinimumSlides) {
  SlideWorld w(1, 2);
  w.Snow(1, 1, 10.0, 0.0);
  w.Snow(1, 2, 10.0, 0.0);
  w.slope[1][1] = 29.9;
  w.slope[1][2] = 30.0;
  w.Slide(0.5, 30.0);
  EXPECT_DOUBLE_EQ(w.input[1][2], 5.0);
  // The flat cell passes on nothing of its own; it received the western
  // share of its neighbour.
  EXPECT_DOUBLE_EQ(w.input[1][1], 0.0);
  // The eastern cell lies higher and slides first: half of its 10 is 5, and a quarter of that,
  // 1.25, arrives here.
  EXPECT_DOUBLE_EQ(w.total[1][1], 10.0 + 0.25 * 5.0);
}

TEST(SnowSlides, NoDepositionLimitMakesAllArrivingSnowMobile) {
  // A column of three cells, the top sliding south only onto a cell that
  // takes no deposition, which passes it on to the bottom cell, where it is
  // deposited.
  SlideWorld w(3, 1);
  for (auto& s : w.share) s = w.Fill(0.0);
  w.share[2] = w.Fill(1.0);  // south
  w.Snow(1, 1, 100.0, 0.0);
  w.maxDeposition[2][1] = 0.0;
  w.slope[2][1] = 0.0;
  w.slope[3][1] = 0.0;
  const double lost = w.Slide(0.1);
  // The arriving 10 exceed the limit of 0 and move on, although the cell is too flat for its own
  // snow to slide.
  EXPECT_DOUBLE_EQ(w.mobile[2][1], 10.0);
  EXPECT_DOUBLE_EQ(w.deposition[2][1], 0.0);
  EXPECT_DOUBLE_EQ(w.input[2][1], 10.0);
  EXPECT_DOUBLE_EQ(w.deposition[3][1], 10.0);
  EXPECT_DOUBLE_EQ(w.total[3][1], 10.0);
  EXPECT_DOUBLE_EQ(lost, 0.0);
}

TEST(SnowSlides, NegativeMaximumDepositionCountsAsNone) {
  SlideWorld w(2, 1);
  for (auto& s : w.share) s = w.Fill(0.0);
  w.share[2] = w.Fill(1.0);
  w.Snow(1, 1, 100.0, 0.0);
  w.maxDeposition[2][1] = -5.0;
  w.slope[2][1] = 0.0;
  w.Slide(0.1);
  EXPECT_DOUBLE_EQ(w.deposition[2][1], 0.0);
  // A limit used as -5 would make 15 mobile and leave the storage at -5.
  EXPECT_DOUBLE_EQ(w.mobile[2][1], 10.0);
  EXPECT_GE(w.total[2][1], 0.0);
}

TEST(SnowSlides, BareCellTakesTheDepositionAsSolidSnow) {
  SlideWorld w(2, 1);
  w.Snow(1, 1, 40.0, 10.0);
  w.slope[2][1] = 0.0;
  w.Slide(0.2);
  // A fifth of 40 + 10 slides, and the south share brings 2.5 here. It all counts as solid, though
  // a fifth of the source was liquid.
  EXPECT_DOUBLE_EQ(w.deposition[2][1], 0.25 * 10.0);
  EXPECT_DOUBLE_EQ(w.solid[2][1], 2.5);
  EXPECT_DOUBLE_EQ(w.liquid[2][1], 0.0);
}

TEST(SnowSlides, SnowReachingACellThatSlidAlreadyStaysThere) {
  // Two cells of equal elevation: the later one in row-major order slides
  // first; the share it passes to the other one stays there.
  SlideWorld w(1, 2);
  w.elevation[1][1] = 50.0;
  w.elevation[1][2] = 50.0;
  for (auto& s : w.share) s = w.Fill(0.0);
  w.share[1] = w.Fill(1.0);  // west
  w.share[3] = w.Fill(0.0);
  w.Snow(1, 1, 0.0, 0.0);
  w.Snow(1, 2, 100.0, 0.0);
  w.share[3][1][1] = 1.0;  // the first cell passes east
  const double before = w.Total();
  const double lost = w.Slide(0.5);
  // The first cell's west share points out of the grid, so zero loss also shows that this cell
  // sent nothing on.
  EXPECT_DOUBLE_EQ(lost, 0.0);
  EXPECT_NEAR(w.Total(), before, 1e-12);
}

TEST(SnowSlides, SharesBelowOneKeepTheRestInTheCell) {
  SlideWorld w(3, 3);
  for (auto& s : w.share) s = w.Fill(0.1);
  w.Snow(2, 2, 100.0, 0.0);
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) w.slope[i][j] = i == 2 && j == 2 ? 40.0 : 0.0;
  }
  EXPECT_DOUBLE_EQ(w.Slide(0.5), 0.0);
  EXPECT_NEAR(w.Total(), 100.0, 1e-12);
  // Each neighbour takes 5 of the sliding 50, so 30 stay and the centre ends with 80.
  EXPECT_NEAR(w.total[2][2], 50.0 + 0.6 * 50.0, 1e-12);
}

TEST(SnowSlides, BasinTotalIsKeptExceptWhatLeavesAcrossTheEdges) {
  SlideWorld w(9, 11);
  w.reference[4][5] = kNodata;  // a hole in the domain
  w.reference[9][1] = kNodata;
  for (int i = 1; i <= w.rows; ++i) {
    for (int j = 1; j <= w.cols; ++j) {
      w.elevation[i][j] = 500.0 + 40.0 * std::sin(0.7 * i) * std::cos(0.5 * j) + 3.0 * ((i * j) % 4);
      w.slope[i][j] = 25.0 + (i * 5 + j * 3) % 20;
      w.maxDeposition[i][j] = (i + j) % 3 == 0 ? 0.0 : 2.0 + (i % 4);
      // No share turns negative, as a reaches at most 0.2 and b at most 0.25. The four add up to
      // 0.95, so a twentieth of the sliding snow stays in its cell.
      const double a = 0.05 * ((i + 2 * j) % 5), b = 0.05 * ((3 * i + j) % 6);
      w.share[0][i][j] = a;
      w.share[1][i][j] = b;
      w.share[2][i][j] = 0.4 - a;
      w.share[3][i][j] = 0.55 - b;
      if (w.reference[i][j] != kNodata) w.Snow(i, j, 20.0 + i + 0.5 * j, 0.1 * j);
    }
  }
  double total = w.Total();
  for (int step = 0; step < 5; ++step) {
    const double lost = w.Slide(0.3);
    const double now = w.Total();
    EXPECT_GT(lost, 0.0);
    // Total leaves out nodata cells, so snow sliding into a hole must count as lost, like snow
    // crossing the outer edge.
    EXPECT_NEAR(total - now, lost, 1e-9 * total);
    total = now;
  }
  for (int i = 1; i <= w.rows; ++i) {
    for (int j = 1; j <= w.cols; ++j) {
      if (w.reference[i][j] == kNodata) {
        EXPECT_EQ(w.deposition[i][j], kNodata);
      } else {
        EXPECT_GE(w.solid[i][j], 0.0);
        EXPECT_NEAR(w.solid[i][j] + w.liquid[i][j], w.total[i][j], 1e-12);
      }
    }
  }
}

TEST(SnowSlides, FirstRowLosesTheNorthernShare) {
  SlideWorld w(2, 1);
  for (auto& s : w.share) s = w.Fill(0.0);
  w.share[0] = w.Fill(1.0);
  w.Snow(1, 1, 10.0, 0.0);
  w.Snow(2, 1, 10.0, 0.0);
  // The lower cell passes north onto the upper cell, which slid already.
  EXPECT_DOUBLE_EQ(w.Slide(0.5), 5.0);
  // The upper cell loses 5 and then receives 5 from below, ending with 10; the lower one keeps 5.
  EXPECT_NEAR(w.Total(), 15.0, 1e-12);
}

}  // namespace
}  // namespace zentrova::snow
