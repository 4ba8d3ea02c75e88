#include "snow/glacier_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "glacier_world.h"

namespace zentrova {
namespace {

using test::GlacierWorld;

std::vector<int> CodesInListOrder(const GlacierList& list) {
  std::vector<int> codes;
  for (const auto& g : list.Glaciers()) codes.push_back(g.GetCode());
  return codes;
}

TEST(GlacierListTest, GlaciersInTheOrderTheirCodesAreFirstMet) {
  GlacierWorld w(3, 4);
  w.Glacier(7, 1, 1, 3, 4, 0.5);
  w.Glacier(3, 2, 2, 1, 2);
  w.Glacier(9, 3, 3, 1, 4, 0.25);
  w.codes[1][1] = 3.0;  // a code without fraction is not a glacier cell
  GlacierList list(w.log.log(), w.Grids(), GlacierScaling{});
  list.BuildGlacierList();
  EXPECT_EQ(CodesInListOrder(list), (std::vector<int>{7, 3, 9}));
  EXPECT_EQ(list.PositionOf(3), 1);
  EXPECT_EQ(list.PositionOf(4), -1);
  // 100 m cells: 0.01 km2 each.
  EXPECT_DOUBLE_EQ(list.Glaciers()[0].GetArea(), 0.01);
  EXPECT_EQ(list.Glaciers()[1].GetCellCount(), 2);
  EXPECT_DOUBLE_EQ(list.Glaciers()[2].GetArea(), 0.01);
}

TEST(GlacierListTest, OnlyFirnFreeCellsWidenTheElevationRange) {
  GlacierWorld w(3, 1);
  w.Glacier(5, 1, 3, 1, 1);
  w.elevation[1][1] = 2500.0;
  w.firnTotal[1][1] = 10.0;
  w.elevation[2][1] = 2400.0;
  w.elevation[3][1] = 2600.0;
  w.firnTotal[3][1] = 10.0;
  GlacierList list(w.log.log(), w.Grids(), GlacierScaling{});
  list.BuildGlacierList();
  EXPECT_DOUBLE_EQ(list.Glaciers()[0].GetLowest(), 2400.0);
  EXPECT_DOUBLE_EQ(list.Glaciers()[0].GetHighest(), 2500.0);
}

TEST(GlacierListTest, AGlacierInTwoSubbasinsEndsTheRun) {
  GlacierWorld w(2, 2);
  w.Glacier(5, 1, 2, 1, 1);
  w.subbasins[2][1] = 2.0;
  GlacierList list(w.log.log(), w.Grids(), GlacierScaling{});
  EXPECT_EQ(test::ThrownCode([&] { list.BuildGlacierList(); }), 84);
  EXPECT_NE(w.log.console().find("glacier 5 is located in more than one subbasin:\nFirst cell was found in "
                                 "subbasin 1,\nwhereas the cell in row 2 and col 1 belongs to subbasin 2."),
            std::string::npos)
      << w.log.console();
}

TEST(GlacierListTest, ScalingFactorOrExponentOfZeroOrBelowEndsTheRun) {
  for (const GlacierScaling& s : {GlacierScaling{0.0, 1.36, 1, 0}, GlacierScaling{28.5, -1.0, 1, 0}}) {
    GlacierWorld w(1, 1);
    EXPECT_EQ(test::ThrownCode([&] { GlacierList list(w.log.log(), w.Grids(), s); }), 80);
    EXPECT_NE(w.log.console().find("must be above 0"), std::string::npos);
  }
}

TEST(GlacierListTest, InitialStateFollowsTheScalingWithItsLowerBounds) {
  GlacierWorld w(4, 4);
  w.Glacier(1, 1, 2, 1, 2);           // 0.04 km2
  w.Glacier(2, 4, 4, 4, 4, 0.3);      // 0.003 km2: raised to 0.01
  GlacierList list(w.log.log(), w.Grids(), GlacierScaling{});
  list.BuildGlacierList();
  list.SetInitialGeometry();
  const glacier_class& big = list.Glaciers()[0];
  EXPECT_NEAR(big.GetVolume(), 28.5 * std::pow(0.04, 1.36), 1e-12);
  EXPECT_NEAR(big.GetPreviousArea(), 0.04, 1e-12);
  const glacier_class& small = list.Glaciers()[1];
  EXPECT_DOUBLE_EQ(small.GetArea(), 0.01);
  EXPECT_NEAR(small.GetPreviousVolume(), 0.0543, 1e-4);
  EXPECT_NEAR(small.GetPreviousArea(), 0.01, 1e-5);
}

// Band cells of a 3 x 3 glacier of code 5 in a 5 x 5 world: its edge cells
// and, in its middle, the cell of the fraction or neighbour given.
struct BandCellCase {
  const char* name;
  double middleFraction;
  int middleNeighbourCode;  // code of the cell north of the middle
  long bandCells;
  bool middleInBand;
};

class BandCellTest : public testing::TestWithParam<BandCellCase> {};

TEST_P(BandCellTest, EdgeCellsAndCellsNotFullyCoveredAreChangeable) {
  const BandCellCase& c = GetParam();
  GlacierWorld w(5, 5);
  w.Glacier(5, 2, 4, 2, 4);
  w.fraction[3][3] = c.middleFraction;
  w.codes[2][3] = c.middleNeighbourCode;
  GlacierList list(w.log.log(), w.Grids(), GlacierScaling{});
  list.BuildGlacierList();
  list.SetInitialGeometry();
  const glacier_class& g = list.Glaciers()[static_cast<std::size_t>(list.PositionOf(5))];
  EXPECT_EQ(g.GetBandCellCount(), c.bandCells);
  bool middle = false;
  for (const auto& band : g.Bands()) {
    for (const GlacierCell& cell : band.Cells()) middle = middle || (cell.row == 3 && cell.col == 3);
  }
  EXPECT_EQ(middle, c.middleInBand);
}

INSTANTIATE_TEST_SUITE_P(
    Middle, BandCellTest,
    testing::Values(BandCellCase{"full_interior_cell_not_changeable", 1.0, 5, 8, false},
                    BandCellCase{"half_covered_interior_cell", 0.5, 5, 9, true},
                    BandCellCase{"next_to_another_glacier", 1.0, 6, 8, true}),
    [](const testing::TestParamInfo<BandCellCase>& i) { return std::string(i.param.name); });

TEST(GlacierListTest, AGlacierAllFirnTakesItsEdgeCells) {
  GlacierWorld w(4, 4);
  w.Glacier(5, 2, 3, 2, 3);
  for (int i = 2; i <= 3; ++i) {
    for (int j = 2; j <= 3; ++j) w.firnTotal[i][j] = 100.0;
  }
  GlacierList list(w.log.log(), w.Grids(), GlacierScaling{});
  list.BuildGlacierList();
  list.SetInitialGeometry();
  EXPECT_EQ(list.Glaciers()[0].GetBandCellCount(), 4);
}

// Growth of glacier 5 from its two full cells with firn, (1,2) with 30 mm
// and (2,1) with 60 mm, in a 3 x 3 world: no neighbour is firn free, so the
// second pass takes every empty neighbour and copies the firn of the first
// full neighbour in the order north, east, south, west.
class GrowthTest : public testing::TestWithParam<int> {};

TEST_P(GrowthTest, SecondPassCopiesTheFirnOfTheNorthernNeighbour) {
  const int levels = GetParam();
  GlacierWorld w(3, 3, 100.0, levels);
  w.Glacier(5, 1, 1, 2, 2);
  w.Glacier(5, 2, 2, 1, 1);
  w.firnTotal[1][2] = 30.0;
  w.firnTotal[2][1] = 60.0;
  GlacierList list(w.log.log(), w.Grids(), GlacierScaling{});
  list.BuildGlacierList();
  list.SetInitialGeometry();
  list.CollectGrowthCells(5);
  EXPECT_EQ(list.Glaciers()[0].GetBandCellCount(), 4);  // (1,1), (1,3), (2,2), (3,1)
  EXPECT_EQ(w.codes[2][2], 5.0);
  EXPECT_EQ(w.fraction[2][2], 0.0);
  EXPECT_EQ(w.firnTotal[2][2], 30.0);  // north, not west
  EXPECT_EQ(w.firnTotal[3][1], 60.0);
  EXPECT_EQ(w.codes[3][3], -9999.0);
  // The stack: level 0 holds the total, levels 1..L share it.
  EXPECT_EQ(w.firnStack[2][2][0], 30.0);
  for (int l = 1; l <= levels; ++l) EXPECT_DOUBLE_EQ(w.firnStack[2][2][l], 30.0 / levels);
}

INSTANTIATE_TEST_SUITE_P(FirnLevels, GrowthTest, testing::Values(0, 1, 3));

TEST(GlacierListTest, FirstGrowthPassTakesFreeCellsNextToFirnFreeFullCells) {
  GlacierWorld w(3, 3);
  w.Glacier(5, 2, 2, 2, 2);
  w.Glacier(8, 1, 1, 1, 1, 0.5);  // another glacier's cell is no candidate in the first pass
  w.fraction[1][1] = 0.0;
  w.firnTotal[1][2] = 40.0;  // a candidate's own firn is replaced
  GlacierList list(w.log.log(), w.Grids(), GlacierScaling{});
  list.BuildGlacierList();
  list.SetInitialGeometry();
  list.CollectGrowthCells(5);
  EXPECT_EQ(list.Glaciers()[static_cast<std::size_t>(list.PositionOf(5))].GetBandCellCount(), 4);
  EXPECT_EQ(w.codes[1][2], 5.0);
  EXPECT_EQ(w.firnTotal[1][2], 0.0);
  EXPECT_EQ(w.codes[1][1], 8.0);  // diagonal only
  EXPECT_EQ(w.codes[3][2], 5.0);
}

// The yearly update of one glacier in the middle of a 15 x 15 world of
// 100 m cells under a uniform mass balance: every year the volume changes
// by the balance / 0.85 / 1000 x the area of the grid (10^6 m3 for mm and
// km2), and the grid ends the year with the area of the scaling relation,
// so the area does not drift from year to year.
struct YearlyCase {
  const char* name;
  int halfWidth;   // the glacier covers rows and columns 8 - h .. 8 + h
  double balance;  // mm per year
};

class YearlyUpdateTest : public testing::TestWithParam<YearlyCase> {};

TEST_P(YearlyUpdateTest, AreaFollowsTheVolumeWithoutDrift) {
  const YearlyCase& c = GetParam();
  GlacierWorld w(15, 15);
  w.Glacier(1, 8 - c.halfWidth, 8 + c.halfWidth, 8 - c.halfWidth, 8 + c.halfWidth);
  GlacierList list(w.log.log(), w.Grids(), GlacierScaling{28.5, 1.36, 2, 1});
  list.BuildGlacierList();
  list.SetInitialGeometry();
  for (int year = 1; year <= 3; ++year) {
    const double areaBefore = w.GridArea(1);
    const double volumeBefore = list.Glaciers()[0].GetPreviousVolume();
    w.AddMassBalance(c.balance);
    list.UpdateGlacierGeometry();
    w.CloseYear();
    const glacier_class& g = list.Glaciers()[0];
    EXPECT_NEAR(g.GetVolume() - volumeBefore, c.balance / 0.85 / 1000.0 * areaBefore, 1e-12) << "year " << year;
    const double scalingArea = std::pow(g.GetVolume() / 28.5, 1.0 / 1.36);
    EXPECT_NEAR(w.GridArea(1), scalingArea, 1e-6) << "year " << year;
    EXPECT_NEAR(g.GetPreviousArea(), w.GridArea(1), 1e-6) << "year " << year;
  }
  EXPECT_EQ(w.log.console().find("WARNING"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Balances, YearlyUpdateTest,
    testing::Values(YearlyCase{"growing_beyond_its_full_cells", 1, 5000.0},
                    YearlyCase{"shrinking", 2, -3000.0}),
    [](const testing::TestParamInfo<YearlyCase>& i) { return std::string(i.param.name); });

TEST(GlacierUpdateTest, AnUnchangedBalanceChangesNothing) {
  GlacierWorld w(6, 6);
  w.Glacier(1, 2, 4, 2, 4, 0.8);
  w.AddMassBalance(250.0);
  w.CloseYear();
  GlacierList list(w.log.log(), w.Grids(), GlacierScaling{});
  list.BuildGlacierList();
  list.SetInitialGeometry();
  const Matrix2D before = w.fraction;
  const double volume = list.Glaciers()[0].GetVolume();
  list.UpdateGlacierGeometry();
  EXPECT_DOUBLE_EQ(list.Glaciers()[0].GetVolume(), volume);
  for (int i = 1; i <= 6; ++i) {
    for (int j = 1; j <= 6; ++j) EXPECT_EQ(w.fraction[i][j], before[i][j]);
  }
  EXPECT_EQ(w.log.console().find("growing the glacier"), std::string::npos);
  EXPECT_EQ(w.log.console().find("shrinking the glacier"), std::string::npos);
}

TEST(GlacierUpdateTest, AGlacierThatCannotGrowWarnsAfterItsIterations) {
  // Glacier 2 (position 1) sits alone in subbasin 1; every neighbour lies
  // in subbasin 2, so it finds no cell to grow into.
  GlacierWorld w(5, 5);
  w.subbasins = w.Fill(2.0);
  w.Glacier(1, 1, 1, 1, 1);
  w.Glacier(2, 3, 3, 3, 3);
  w.subbasins[3][3] = 1.0;
  w.AddMassBalance(5000.0);
  GlacierList list(w.log.log(), w.Grids(), GlacierScaling{});
  list.BuildGlacierList();
  list.SetInitialGeometry();
  list.UpdateGlacierGeometry();
  const std::string console = w.log.console();
  EXPECT_NE(console.find("too many iterations when trying to remove or add glacier areas for glacier1\n"),
            std::string::npos)
      << console;
  EXPECT_EQ(w.fraction[3][3], 1.0);
}

TEST(GlacierUpdateTest, AWeightingWithoutPassesKeepsTheChangeToPlace) {
  // One band weighted 1 + (-1): no spreading round at all. The change is
  // not dropped: the glacier keeps trying and warns.
  GlacierWorld w(5, 5);
  w.Glacier(1, 2, 4, 2, 4, 0.5);
  w.AddMassBalance(-2000.0);
  GlacierList list(w.log.log(), w.Grids(), GlacierScaling{28.5, 1.36, 1, -1});
  list.BuildGlacierList();
  list.SetInitialGeometry();
  list.UpdateGlacierGeometry();
  EXPECT_NE(w.log.console().find("too many iterations"), std::string::npos);
  EXPECT_NEAR(w.GridArea(1), 0.045, 1e-12);
}

TEST(GlacierUpdateTest, WithoutBandsAGlacierKeepsItsExtent) {
  GlacierWorld w(5, 5);
  w.Glacier(1, 2, 4, 2, 4, 0.5);
  w.AddMassBalance(-2000.0);
  GlacierList list(w.log.log(), w.Grids(), GlacierScaling{28.5, 1.36, 0, 0});
  list.BuildGlacierList();
  list.SetInitialGeometry();
  list.UpdateGlacierGeometry();
  EXPECT_NEAR(w.GridArea(1), 0.045, 1e-12);
  EXPECT_LT(list.Glaciers()[0].GetVolume(), 28.5 * std::pow(0.045, 1.36));
  EXPECT_EQ(w.log.console().find("WARNING"), std::string::npos);
}

}  // namespace
}  // namespace zentrova
