// A lake on grid cells: its cells, its table file, the conversions between
// the ponding grid and the lake volume, its fluxes and its bad inputs.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/exit_codes.h"
#include "core/model_build.h"
#include "routing/lake.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using test::EntriesOfLevel;

constexpr double kNodata = -9999.0;

// A grid of rows x cols cells of 10 m (100 m2) in subbasin 10, land
// everywhere until a test places its lake; the working directory is a
// temporary one while the world lives.
class LakeWorld {
 public:
  LakeWorld(int rows, int cols)
      : lakeCodes(rows, cols), ponding(rows, cols), maxPonding(rows, cols), zoneGrid(rows, cols),
        elevation(rows, cols), transpiration(rows, cols), baseflow(rows, cols), input(rows, cols),
        previous(std::filesystem::current_path()) {
    for (int i = 1; i <= rows; ++i) {
      for (int j = 1; j <= cols; ++j) {
        lakeCodes[i][j] = kNodata;
        zoneGrid[i][j] = 10.0;
        elevation[i][j] = 300.0;
      }
    }
    ranges.assign(static_cast<std::size_t>(rows) + 1, RowRange{1, cols});
    zones.zones.resize(3);
    zones.zoneCount = 2;
    zones.highestCode = 20;
    zones.zoneMap.assign(21, 0);
    zones.zoneMap[10] = 1;
    zones.zoneMap[20] = 2;
    grids = {&lakeCodes, &ponding, &maxPonding, &zoneGrid, &elevation, &transpiration, nullptr, nullptr, &input, {}};
    geometry = {rows, cols, 10.0, kNodata, &ranges, &zones};
    std::filesystem::current_path(dir.path());
  }
  ~LakeWorld() { std::filesystem::current_path(previous); }

  void LakeCell(int i, int j, double code, double e, double maxPondingMM) {
    lakeCodes[i][j] = code;
    elevation[i][j] = e;
    maxPonding[i][j] = maxPondingMM;
  }
  Lake Build(int number = 1, int subbasin = 10) {
    return Lake(log.log(), grids, geometry, number, subbasin, "reservoir " + std::to_string(number));
  }

  test::TempDir dir;
  test::CapturedLog log;
  Matrix2D lakeCodes, ponding, maxPonding, zoneGrid, elevation, transpiration, baseflow, input;
  std::vector<RowRange> ranges;
  ZoneTable zones;
  LakeGrids grids;
  LakeGeometry geometry;

 private:
  std::filesystem::path previous;
};

// Four flat cells at 250 m with 2 m of maximum ponding: V = 4 * 100 m2 * depth.
TEST(Lake, FlatLakeSpreadsAndSumsItsVolume) {
  LakeWorld w(2, 3);
  for (int i = 1; i <= 2; ++i) {
    for (int j = 2; j <= 3; ++j) w.LakeCell(i, j, 1.0, 250.0, 2000.0);
  }
  w.lakeCodes[1][1] = 0.0;  // land inside the lake's rows
  w.ponding[1][1] = 7.0;
  Lake lake = w.Build();
  EXPECT_EQ(lake.CellCount(), 4);
  EXPECT_NEAR(lake.VolumeFromLevel(251.0), 400.0, 1e-9);
  lake.SetLevel(300.0, {0.0});
  for (int i = 1; i <= 2; ++i) {
    for (int j = 2; j <= 3; ++j) EXPECT_NEAR(w.ponding[i][j], 750.0, 1e-9) << i << "," << j;
  }
  EXPECT_EQ(w.ponding[1][1], 7.0);
  std::vector<double> G(1);
  lake.SumStorage(G);
  EXPECT_NEAR(G[0], 300.0, 1e-9);
  EXPECT_EQ(lake.WetArea(), 400.0);
  EXPECT_TRUE(test::FileExists(w.dir.file("W_V_Table_01.dat")));
  EXPECT_EQ(test::ReadFile(w.dir.file("W_V_Table_01.dat")).substr(0, 30), "waterlevel-volume-table lake 1");
}

// Cells at 100, 100.5 and 101 m, tops at 102 m, the last one in the last
// grid column: a level of 100.75 m covers two cells with 750 and 250 mm.
TEST(Lake, SlopingLakeFloodsOnlyTheCellsBelowItsLevel) {
  LakeWorld w(1, 4);
  w.LakeCell(1, 2, 2.0, 100.0, 2000.0);
  w.LakeCell(1, 3, 2.0, 100.5, 1500.0);
  w.LakeCell(1, 4, 2.0, 101.0, 1000.0);
  w.ponding[1][4] = 3.0;
  Lake lake = w.Build(2);
  EXPECT_NEAR(lake.GetTable().volume.front(), 450.0, 1e-9);  // 2 + 1.5 + 1 m over 100 m2
  lake.SetLevel(100.0, {0.0});
  EXPECT_NEAR(w.ponding[1][2], 750.0, 1e-6);
  EXPECT_NEAR(w.ponding[1][3], 250.0, 1e-6);
  EXPECT_EQ(w.ponding[1][4], 0.0);
  std::vector<double> G(1);
  lake.SumStorage(G);
  EXPECT_NEAR(G[0], 100.0, 1e-9);
  EXPECT_EQ(lake.WetArea(), 200.0);
  // The start volume follows the level of the first wet cell: 0.5 m on the
  // 100.5 m cell is the level 101 m, which holds 1 + 0.5 m over 100 m2.
  w.ponding[1][2] = 0.0;
  w.ponding[1][3] = 500.0;
  std::vector<double> V(1, -1.0);
  lake.InitialState(V);
  EXPECT_NEAR(V[0], 150.0, 1e-9);
  w.ponding[1][3] = 0.0;
  lake.InitialState(V);
  EXPECT_EQ(V[0], 0.0);
}

// ETR and PREC over the wet cells only; QGW from q_down, or minus the base
// flow where q_down is 0; none without both grids.
TEST(Lake, StepFluxesOverTheWetCells) {
  LakeWorld w(1, 3);
  for (int j = 1; j <= 3; ++j) w.LakeCell(1, j, 1.0, 250.0, 2000.0);
  Matrix3D qDown(1, 3, 1);
  w.ponding[1][1] = 10.0;
  w.ponding[1][2] = 10.0;  // cell 3 is dry
  for (int j = 1; j <= 3; ++j) {
    w.transpiration[1][j] = 2.0;
    w.input[1][j] = 5.0;
    w.baseflow[1][j] = 1e-6;
  }
  qDown[1][1][0] = 2e-6;
  Lake plain = w.Build();
  LakeFluxes f = plain.StepFluxes(3600.0);
  EXPECT_NEAR(f.evaporation, 2 * 2.0 * 100.0 / 1000.0, 1e-12);
  EXPECT_NEAR(f.input, 2 * 5.0 * 100.0 / 1000.0, 1e-12);
  EXPECT_EQ(f.subsurface, 0.0);
  w.grids.qDown = &qDown;
  w.grids.baseflow = &w.baseflow;
  f = w.Build().StepFluxes(3600.0);
  EXPECT_NEAR(f.subsurface, (2e-6 - 1e-6) * 100.0 * 3600.0, 1e-12);
}

// Bad lakes: one FATAL entry naming the lake, and its code.
struct BadLake {
  const char* name;
  std::function<void(LakeWorld&)> place;
  int code;
  const char* text;
};

class LakeBadInput : public testing::TestWithParam<BadLake> {};

TEST_P(LakeBadInput, EndsTheRunWithOneEntry) {
  LakeWorld w(2, 2);
  w.LakeCell(1, 1, 1.0, 200.0, 1000.0);
  GetParam().place(w);
  EXPECT_EQ(test::ThrownCode([&] { w.Build(); }), GetParam().code);
  const std::vector<std::string> fatal = EntriesOfLevel(w.log, 0);
  ASSERT_EQ(fatal.size(), 1u);
  EXPECT_NE(fatal[0].find(GetParam().text), std::string::npos) << fatal[0];
}

INSTANTIATE_TEST_SUITE_P(
    Lakes, LakeBadInput,
    testing::Values(
        BadLake{"NoCellCarriesTheCode", [](LakeWorld& w) { w.lakeCodes[1][1] = 2.0; }, exit_code::kLakeCells,
                "reservoir 1 has no lake cell: no cell of the subbasins carries the lake code 1"},
        BadLake{"CellOutsideTheDomainDoesNotCount",
                [](LakeWorld& w) { w.zoneGrid[1][1] = kNodata; }, exit_code::kLakeCells,
                "reservoir 1 has no lake cell: no cell of the subbasins carries the lake code 1"},
        BadLake{"TopsDiffer", [](LakeWorld& w) { w.LakeCell(2, 2, 1.0, 200.0, 1020.0); }, exit_code::kLakeTop,
                "Error in initialization for lake 1.All Cells for a lake must have the same Altitude value"},
        BadLake{"CellInAnotherSubbasin",
                [](LakeWorld& w) {
                  w.LakeCell(1, 2, 1.0, 200.5, 500.0);
                  w.zoneGrid[1][2] = 20.0;
                },
                exit_code::kLakeSubbasin, "Lake 1 must be located completely within subbasin 10."},
        BadLake{"NegativeMaximumPonding", [](LakeWorld& w) { w.LakeCell(2, 1, 1.0, 201.0, -1.0); },
                exit_code::kLakeCells, "waterlevel-volume-table of lake 1 of reservoir 1 cannot be built: the lake cell at row 2"},
        BadLake{"ElevationIsNodata", [](LakeWorld& w) { w.elevation[1][1] = kNodata; }, exit_code::kLakeCells,
                "waterlevel-volume-table of lake 1 of reservoir 1 cannot be built: the lake cell at row 1, col 1"},
        // 1e7 m of maximum ponding storage: 2e8 rows of 0.05 m, counted but
        // never allocated.
        BadLake{"DeeperThanTheTableCanKeep",
                [](LakeWorld& w) {
                  w.LakeCell(1, 1, 1.0, 200.0, 1e10);
                  w.LakeCell(2, 2, 1.0, 210.0, 1e10 - 1e4);
                },
                exit_code::kLakeCells,
                "of lake 1 of reservoir 1 cannot be built: the lake is 1e+07 m deep, from its top 1.00002e+07 m a.s.l. "
                "(elevation + maximum ponding storage 1e+10 mm at row 1, col 1) to its bottom 200 m a.s.l. (row 1, col 1)"},
        BadLake{"TableFileCannotBeCreated",
                [](LakeWorld& w) { std::filesystem::create_directory(w.dir.file("W_V_Table_01.dat")); },
                exit_code::kLakeTableFile,
                "error opening W_V_Table_01.dat for writing the waterlevel-volume-relation to disk."}),
    [](const testing::TestParamInfo<BadLake>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zentrova
