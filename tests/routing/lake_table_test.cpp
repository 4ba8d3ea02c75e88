// The waterlevel-volume table of a lake, checked against volumes worked out
// by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "routing/lake_table.h"

namespace zentrova {
namespace {

// A lake of one cell: bottom at 100 m, top at `top`.
LevelVolumeTable OneCellLake(double top) { return BuildLevelVolumeTable({{100.0, (top - 100.0) * 1000.0}}, 1.0); }

struct RowCase {
  double top;
  int rows;
  double levelAtRow400;  // the first row below the 0.01 m band; 0: none
};

class LakeTableRows : public testing::TestWithParam<RowCase> {};

TEST_P(LakeTableRows, BandsOfOneTwoAndFiveCentimetres) {
  const LevelVolumeTable t = OneCellLake(GetParam().top);
  ASSERT_EQ(t.Rows(), GetParam().rows);
  EXPECT_DOUBLE_EQ(t.level.front(), GetParam().top);
  EXPECT_EQ(t.level.back(), 100.0);
  EXPECT_EQ(t.volume.back(), 0.0);
  if (t.Rows() > 2) {
    EXPECT_NEAR(t.level[1], GetParam().top - 0.01, 1e-9);
  }
  if (GetParam().levelAtRow400 > 0.0) {
    EXPECT_NEAR(t.level[400], GetParam().levelAtRow400, 1e-9);
  }
  EXPECT_EQ(LevelVolumeRows(ExtentOf({{100.0, (GetParam().top - 100.0) * 1000.0}})), t.Rows());
  for (int i = 1; i < t.Rows(); ++i) {
    EXPECT_LT(t.level[static_cast<std::size_t>(i)], t.level[static_cast<std::size_t>(i) - 1]) << i;
  }
}

// 2.5 m: 250 rows of 0.01 m and the bottom; 20 m: 400 + 500 + 120 + 1;
// 10 m: 400 + 300 + 0 + 1.
INSTANTIATE_TEST_SUITE_P(Depths, LakeTableRows,
                         testing::Values(RowCase{102.5, 251, 0.0}, RowCase{120.0, 1021, 116.0},
                                         RowCase{110.0, 701, 106.0}, RowCase{100.015, 2, 0.0},
                                         RowCase{100.02, 3, 0.0}));

// 400 rows over 4 m, 500 over 10 m and 99099 of 0.05 m over 4954.95 m, with
// the bottom row: 100000 rows, the most a table keeps, 4968.95 m deep.
TEST(LakeTable, DeepestLakeThatFitsTheTable) {
  const LakeExtent deepest = ExtentOf({{100.0, (14.0 + 99099 * 0.05) * 1000.0}});
  EXPECT_EQ(LevelVolumeRows(deepest), kMaxLevelVolumeRows);
  const LakeExtent deeper = ExtentOf({{100.0, (14.0 + 99099 * 0.05 + 0.01) * 1000.0}});
  EXPECT_EQ(LevelVolumeRows(deeper), kMaxLevelVolumeRows + 1.0);
  // 1e7 m: the rows are counted, not allocated.
  EXPECT_EQ(LevelVolumeRows(ExtentOf({{100.0, 1e10}})), 400.0 + 500.0 + 199999720.0 + 1.0);
}

// Levels and volumes between and beyond the rows of a sloping lake: the
// pair of rows that brackets the value, the top pair above the table and
// the bottom pair below it.
TEST(LakeTable, ConversionsFindTheirPairOfRows) {
  const LevelVolumeTable t = BuildLevelVolumeTable({{100.0, 20000.0}, {110.0, 10000.0}}, 1.0);
  for (std::size_t i = 0; i + 1 < t.level.size(); i += 97) {
    const double between = 0.5 * (t.level[i] + t.level[i + 1]);
    EXPECT_NEAR(VolumeFromLevel(t, between), 0.5 * (t.volume[i] + t.volume[i + 1]), 1e-9) << i;
    EXPECT_NEAR(LevelFromVolume(t, 0.5 * (t.volume[i] + t.volume[i + 1])), between, 1e-9) << i;
  }
  EXPECT_NEAR(VolumeFromLevel(t, 121.0), t.volume[0] + (t.volume[0] - t.volume[1]) / 0.01 * 1.0, 1e-6);
  EXPECT_NEAR(LevelFromVolume(t, -1.0), 100.0 - 1.0 / (t.volume[t.volume.size() - 2] / (t.level[t.level.size() - 2] - 100.0)), 1e-9);
}

TEST(LakeTable, TwentyMetresDeepEndsInTheFiveCentimetreBand) {
  const LevelVolumeTable t = OneCellLake(120.0);
  EXPECT_NEAR(t.level[900], 106.0, 1e-9);   // 4 m + 10 m below the top
  EXPECT_NEAR(t.level[1019], 100.05, 1e-9);  // 119 rows of 0.05 m further
}

// n flat cells of area a at elevation E hold V(L) = n a (L - E).
TEST(LakeTable, FlatLakeHoldsCellsTimesAreaTimesDepth) {
  const double a = 100.0 * 100.0;
  const LevelVolumeTable t = BuildLevelVolumeTable({{250.0, 2000.0}, {250.0, 2000.0}, {250.0, 2000.0}}, a);
  for (double level : {250.0, 250.005, 250.5, 251.37, 252.0}) {
    const double v = 3.0 * a * (level - 250.0);
    EXPECT_NEAR(VolumeFromLevel(t, level), v, 1e-6) << level;
    EXPECT_NEAR(LevelFromVolume(t, v), level, 1e-9) << level;
  }
  // Above the top the table is extended from its first two rows.
  EXPECT_NEAR(LevelFromVolume(t, 3.0 * a * 3.0), 253.0, 1e-9);
  EXPECT_NEAR(VolumeFromLevel(t, 253.0), 3.0 * a * 3.0, 1e-6);
}

// Three cells of 100 m2 at 100, 100.5 and 101 m, all with their top at 102 m:
// below 100.5 only the lowest cell holds water, up to 101 two, then three.
TEST(LakeTable, SlopingLakeAgainstHandValues) {
  const LevelVolumeTable t = BuildLevelVolumeTable({{100.5, 1500.0}, {100.0, 2000.0}, {101.0, 1000.0}}, 100.0);
  ASSERT_EQ(t.Rows(), 201);
  struct Point {
    double level, volume;
  };
  for (const Point& p : {Point{102.0, 450.0}, Point{101.5, 300.0}, Point{101.0, 150.0}, Point{100.75, 100.0},
                         Point{100.5, 50.0}, Point{100.25, 25.0}, Point{100.0, 0.0}}) {
    EXPECT_NEAR(VolumeFromLevel(t, p.level), p.volume, 1e-6) << p.level;
    EXPECT_NEAR(LevelFromVolume(t, p.volume), p.level, 1e-9) << p.volume;
  }
  EXPECT_NEAR(t.volume[0], 450.0, 1e-9);
}

// A lake whose maximum ponding storage is 0 everywhere has no depth: its two
// rows hold the same level and volume, and no conversion divides by 0.
TEST(LakeTable, LakeWithoutDepthGivesFiniteConversions) {
  const LevelVolumeTable t = BuildLevelVolumeTable({{100.0, 0.0}, {100.0, 0.0}}, 25.0);
  ASSERT_EQ(t.Rows(), 2);
  EXPECT_EQ(t.volume[0], 0.0);
  EXPECT_EQ(LevelFromVolume(t, 500.0), 100.0);
  EXPECT_EQ(LevelFromVolume(t, 0.0), 100.0);
  EXPECT_EQ(VolumeFromLevel(t, 101.0), 0.0);
}

// A lake below sea level: the top and bottom come from its cells.
TEST(LakeTable, LakeBelowSeaLevel) {
  const LevelVolumeTable t = BuildLevelVolumeTable({{-430.0, 1000.0}, {-429.5, 500.0}}, 1.0);
  EXPECT_DOUBLE_EQ(t.level.front(), -429.0);
  EXPECT_EQ(t.level.back(), -430.0);
  EXPECT_NEAR(t.volume.front(), 1.5, 1e-9);
}

TEST(LakeTable, FileNameAndText) {
  EXPECT_EQ(LevelVolumeFileName(3), "W_V_Table_03.dat");
  EXPECT_EQ(LevelVolumeFileName(123), "W_V_Table_123.dat");
  const LevelVolumeTable t = BuildLevelVolumeTable({{100.0, 20.0}}, 1234567.0);
  EXPECT_EQ(LevelVolumeFileText(t, 3),
            "waterlevel-volume-table lake 3\nLevel[m a.s.l.]\tVolume[m^3]\n100.02\t24691.3\n100.01\t12345.7\n100\t0\n");
}

}  // namespace
}  // namespace zentrova
