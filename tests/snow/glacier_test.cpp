/*
 * Checks the arithmetic of a single glacier from the inside out: the volume-area scaling, the
 * glacier record with its lower bounds and elevation range, one elevation band, and the bands
 * working together. A band changes the fraction and code grids of a small world through pointers,
 * so the tests read the outcome from the world as well as from return values. Before a change is
 * spread, the changeable cells are counted for its sign, either directly or through
 * FractionPerPassFor. What could not be placed comes back as the remainder.
 */
#include "snow/glacier.h"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "glacier_world.h"

namespace zentrova {
namespace {

// Volume-area scaling V = c A^gamma, Bahr, Meier and Peckham (1997):
// 34 x 10^1.375 = 806.3 and 28.5 x 10^1.36 = 652.9 (10^6 m3 for 10 km2).
struct ScalingCase {
  double area, c, gamma, volume;
};

class ScalingTest : public testing::TestWithParam<ScalingCase> {};

TEST_P(ScalingTest, VolumeOfAnAreaAndBack) {
  const ScalingCase& s = GetParam();
  const double v = glacier::ScalingVolume(s.area, s.c, s.gamma);
  EXPECT_NEAR(v, s.volume, 0.05);
  // The way back starts from the computed volume, not from the rounded one in the table, so it can
  // be held to a relative error of 1e-12.
  EXPECT_NEAR(glacier::ScalingArea(v, s.c, s.gamma), s.area, 1e-12 * s.area);
}

INSTANTIATE_TEST_SUITE_P(PublishedAndDefaults, ScalingTest,
                         testing::Values(ScalingCase{10.0, 34.0, 1.375, 806.3}, ScalingCase{10.0, 28.5, 1.36, 652.9},
                                         ScalingCase{0.01, 28.5, 1.36, 0.0543}));

// The inverse relation A = (V / c)^(1 / gamma) divides by both parameters. Values of zero or below
// must therefore give 0 instead of an infinite or undefined result.
TEST(ScalingTest, FactorOrExponentOfZeroOrBelowGivesNoArea) {
  for (const auto& [c, gamma] : std::vector<std::pair<double, double>>{{0.0, 1.36}, {28.5, 0.0}, {-1.0, 1.36}}) {
    EXPECT_EQ(glacier::ScalingArea(1.0, c, gamma), 0.0);
    EXPECT_EQ(glacier::ScalingVolume(1.0, c, gamma), 0.0);
  }
}

// Each conversion first raises its own input to the lower bound, so that value is compared
// exactly. The value computed from it only comes close to the other bound and is compared with a
// tolerance.
TEST(GlacierRecordTest, AreaAndVolumeKeepTheirLowerBounds) {
  glacier_class g;
  g.SetVolume(0.001);
  g.AreaFromVolume();
  EXPECT_DOUBLE_EQ(g.GetVolume(), glacier::kMinVolume);
  EXPECT_NEAR(g.GetArea(), glacier::kMinArea, 1e-5);
  g.SetArea(0.002);
  g.VolumeFromArea();
  EXPECT_DOUBLE_EQ(g.GetArea(), glacier::kMinArea);
  EXPECT_NEAR(g.GetVolume(), glacier::kMinVolume, 1e-4);
}

// Grid values are cut to whole numbers, and 0 is a valid code. Negative values and values too
// large for an int both give -1, because converting an out-of-range double to int is undefined in
// C++.
TEST(GlacierRecordTest, CodeOfAGridValue) {
  EXPECT_EQ(glacier::CodeOf(7.9), 7);
  EXPECT_EQ(glacier::CodeOf(0.0), 0);
  EXPECT_EQ(glacier::CodeOf(-9999.0), -1);
  EXPECT_EQ(glacier::CodeOf(1e12), -1);
}

// One band over the cells of a one-row world; fractions in column order.
class BandTest : public testing::Test {
 protected:
  // The band points into the world's grids, so the world is kept in the fixture and outlives this
  // call. A second call replaces the world and leaves an earlier band with dangling pointers. Grid
  // columns count from 1, hence the shift from j.
  glacierband_class Band(const std::vector<double>& fractions) {
    world = std::make_unique<test::GlacierWorld>(1, static_cast<int>(fractions.size()));
    glacierband_class band(0.0, 1.0, GlacierFields{&world->fraction, &world->codes});
    for (std::size_t j = 0; j < fractions.size(); ++j) {
      const int col = static_cast<int>(j) + 1;
      world->fraction[1][col] = fractions[j];
      world->codes[1][col] = 4.0;
      band.AddCell(GlacierCell{1, col});
    }
    return band;
  }
  double Fraction(int col) const { return world->fraction[1][col]; }

  std::unique_ptr<test::GlacierWorld> world;
};

// The argument is the change per changeable cell. Adding 0.2 to each gives 0.5 and 1.1; the second
// is held at 1.0, and its excess of 0.1 goes to the first, which ends at 0.6 with nothing left
// over.
TEST_F(BandTest, ClampedGrowthGoesToTheOtherCellsInALaterPass) {
  glacierband_class band = Band({0.3, 0.9});
  ASSERT_EQ(band.CountChangeableCells(0.2), 2);
  EXPECT_NEAR(band.SpreadChange(0.2), 0.0, 1e-12);
  EXPECT_NEAR(Fraction(1), 0.6, 1e-12);
  EXPECT_EQ(Fraction(2), 1.0);
}

// 0.3 - 0.5 leaves -0.2 with no other cell to take it. The remainder keeps the sign of the change,
// and the emptied cell loses its glacier code.
TEST_F(BandTest, AnEmptiedCellLeavesTheGlacierWithTheRestLeft) {
  glacierband_class band = Band({0.3});
  ASSERT_EQ(band.CountChangeableCells(-0.5), 1);
  EXPECT_NEAR(band.SpreadChange(-0.5), -0.2, 1e-12);
  EXPECT_EQ(Fraction(1), 0.0);
  EXPECT_EQ(world->codes[1][1], glacier::kNoCode);
}

// A flag of 1 marks a cell that cannot change: full cells when growing, empty cells when
// shrinking, all cells for a change of zero. Every count sets the flags anew.
TEST_F(BandTest, ChangeableCellsDependOnTheSignOfTheChange) {
  glacierband_class band = Band({0.0, 0.5, 1.0});
  EXPECT_EQ(band.CountChangeableCells(0.1), 2);
  EXPECT_EQ(band.Flags(), (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(band.CountChangeableCells(-0.1), 2);
  EXPECT_EQ(band.Flags(), (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(band.CountChangeableCells(0.0), 0);
  EXPECT_EQ(band.Flags(), (std::vector<int>{1, 1, 1}));
}

// Five passes: the error line goes to the standard error stream only when
// something is really left after the fifth.
struct FifthPassCase {
  const char* name;
  std::vector<double> fractions;
  double x;
  double remainder;
  bool errorLine;
};

class FifthPassTest : public BandTest, public testing::WithParamInterface<FifthPassCase> {};

TEST_P(FifthPassTest, ErrorLineOnlyWhenARemainderIsLeft) {
  const FifthPassCase& c = GetParam();
  glacierband_class band = Band(c.fractions);
  band.CountChangeableCells(c.x);
  std::ostringstream err;
  // The stream buffer must be put back before err is destroyed, or std::cerr would keep a dangling
  // pointer. No check that can leave the test may stand between the two swaps.
  std::streambuf* saved = std::cerr.rdbuf(err.rdbuf());
  const double left = band.SpreadChange(c.x);
  std::cerr.rdbuf(saved);
  EXPECT_NEAR(left, c.remainder, 1e-9);
  EXPECT_EQ(err.str().find("error: could not remove or add the required number of cells for the glacier") !=
                std::string::npos,
            c.errorLine)
      << err.str();
}

// The first case asks for 5 x 0.4 = 2.0 and its cells have room for 2.16, so all of it fits. The
// second asks for 4 x 0.44 = 1.76, but the room is 0.58 + 0.10 + 0.62 + 0.45 = 1.75, so 0.01 must
// be left.
INSTANTIATE_TEST_SUITE_P(
    Passes, FifthPassTest,
    testing::Values(FifthPassCase{"placed_in_the_fifth_pass", {0.51, 0.32, 0.49, 0.93, 0.59}, 0.4, 0.0, false},
                    FifthPassCase{"left_after_the_fifth_pass", {0.42, 0.9, 0.38, 0.55}, 0.44, 0.01, true}),
    [](const testing::TestParamInfo<FifthPassCase>& i) { return std::string(i.param.name); });

// A glacier between 2000 and 2300 m (three bands) on a one-row world.
class GlacierBandsTest : public testing::Test {
 protected:
  glacier_class Glacier(int bands, double low, double high, int extraWeight = 0) {
    glacier_class g(5, bands, extraWeight, 1, 28.5, 1.36, 0.0, 0.0, 100.0,
                    GlacierFields{&world.fraction, &world.codes});
    // These two cells only set the elevation range and must come before BuildBands, which divides
    // that range. They are not put into a band, so the band counts of the tests start at zero.
    g.AddCell(true, 1e4, low, 1.0);
    g.AddCell(true, 1e4, high, 1.0);
    g.BuildBands();
    return g;
  }
  static std::vector<long> Counts(const glacier_class& g) {
    std::vector<long> counts;
    for (const auto& b : g.Bands()) counts.push_back(b.GetCellCount());
    return counts;
  }

  test::GlacierWorld world{1, 6};
};

TEST_F(GlacierBandsTest, CellsGoToTheBandOfTheirElevation) {
  // 300 m over three bands makes each 100 m wide. A cell exactly on a limit belongs to the band
  // above it, as 2100 does, except at the very top, where no higher band exists.
  glacier_class g = Glacier(3, 2000.0, 2300.0);
  ASSERT_EQ(g.Bands().size(), 3u);
  EXPECT_DOUBLE_EQ(g.Bands()[1].GetLower(), 2100.0);
  EXPECT_DOUBLE_EQ(g.Bands()[1].GetUpper(), 2200.0);
  g.AddCellByElevation(GlacierCell{1, 1}, 2300.0);  // the top: last band
  g.AddCellByElevation(GlacierCell{1, 2}, 1990.0);  // below the range: band 0
  g.AddCellByElevation(GlacierCell{1, 3}, 2100.0);
  g.AddCellByElevation(GlacierCell{1, 4}, 2199.0);
  EXPECT_EQ(Counts(g), (std::vector<long>{1, 2, 1}));
  EXPECT_EQ(g.GetBandCellCount(), 4);
}

// With a range of zero the position cannot be worked out from the band width. Cells at or below
// the lowest elevation go to the first band and cells above the highest to the last.
TEST_F(GlacierBandsTest, BandsOfWidthZeroTakeCellsByLowestAndHighest) {
  glacier_class g = Glacier(3, 2000.0, 2000.0);
  g.AddCellByElevation(GlacierCell{1, 1}, 2000.0);
  g.AddCellByElevation(GlacierCell{1, 2}, 1900.0);
  g.AddCellByElevation(GlacierCell{1, 3}, 2100.0);
  EXPECT_EQ(Counts(g), (std::vector<long>{2, 0, 1}));
}

// Without bands a cell is dropped silently, and the change per pass and the remainder are both 0.
TEST_F(GlacierBandsTest, ABandCountBelowOneMeansNoBands) {
  glacier_class g = Glacier(0, 2000.0, 2300.0);
  EXPECT_TRUE(g.Bands().empty());
  g.AddCellByElevation(GlacierCell{1, 1}, 2100.0);
  EXPECT_EQ(g.GetBandCellCount(), 0);
  EXPECT_EQ(g.FractionPerPassFor(3.0), 0.0);
  EXPECT_EQ(g.SpreadChange(2, 0.5), 0.0);
}

TEST_F(GlacierBandsTest, FractionPerPassWeighsTheLowerBandsMore) {
  // Two bands: 2 changeable cells in band 0, 1 in band 1; one extra pass of
  // band 0: 1 x 2 x 2 + 2 x 2 + 1 x 1 = 9 cell passes.
  glacier_class g = Glacier(2, 2000.0, 2200.0, 1);
  for (int col = 1; col <= 3; ++col) {
    world.fraction[1][col] = 0.5;
    world.codes[1][col] = 5.0;
  }
  g.AddCellByElevation(GlacierCell{1, 1}, 2000.0);
  g.AddCellByElevation(GlacierCell{1, 2}, 2050.0);
  g.AddCellByElevation(GlacierCell{1, 3}, 2150.0);
  // The change of 0.9 is shared among the 9 cell passes, which gives 0.1 each. Spreading then adds
  // 4 x 0.1 to both cells of band 0 and 0.1 to the one in band 1, together 0.9 again.
  EXPECT_DOUBLE_EQ(g.FractionPerPassFor(0.9), 0.1);
  // Band 0 takes part in rounds l = 0 and 1 and once more in each: four
  // times 0.1; band 1 once.
  double left = 0.0;
  for (int l = 0; l < 2; ++l) left += g.SpreadChange(l, 0.1);
  EXPECT_NEAR(left, 0.0, 1e-12);
  EXPECT_NEAR(world.fraction[1][1], 0.9, 1e-12);
  EXPECT_NEAR(world.fraction[1][3], 0.6, 1e-12);
  // Nothing changeable: no division by zero.
  for (int col = 1; col <= 3; ++col) world.fraction[1][col] = 1.0;
  EXPECT_EQ(g.FractionPerPassFor(0.9), 0.0);
}

// The flag only governs the elevation range. Every cell counts towards the number and the area:
// 10000 m2 x (1 + 0.5 + 1) = 0.025 km2.
TEST(GlacierRecordTest, CellsWithFirnWidenTheRangeOnlyWhenAsked) {
  glacier_class g;
  g.AddCell(false, 1e4, 2500.0, 1.0);  // the first sets the range
  g.AddCell(true, 1e4, 2400.0, 0.5);
  g.AddCell(false, 1e4, 2600.0, 1.0);
  EXPECT_DOUBLE_EQ(g.GetLowest(), 2400.0);
  EXPECT_DOUBLE_EQ(g.GetHighest(), 2500.0);
  EXPECT_EQ(g.GetCellCount(), 3);
  EXPECT_DOUBLE_EQ(g.GetArea(), 0.025);
}

}  // namespace
}  // namespace zentrova
