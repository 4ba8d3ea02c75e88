// Start-up steps 10 to 12 and 18: cell sizes and relative cell areas, cell
// coordinates, the highest elevation, and slope and aspect of the elevation
// model on analytic surfaces and on the elevation model of Luxembourg.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "settings_world.h"

namespace zentrova {
namespace {

using test::Basin;
using test::ControlText;
using test::GridText;
using test::MinimalControl;
using test::SettingsRun;

constexpr double kNodata = -9999.0;

// A grid of the given rows with its lower-left corner at (1000, 2000).
GridText Grid(const std::vector<std::vector<double>>& rows, double cellsize) {
  GridText g;
  g.nrows = static_cast<int>(rows.size());
  g.ncols = static_cast<int>(rows[0].size());
  g.xll = 1000.0;
  g.yll = 2000.0;
  g.cellsize = cellsize;
  g.rows = rows;
  return g;
}

// nrows x ncols cells of value(row, column).
GridText Surface(int nrows, int ncols, double cellsize, const std::function<double(int, int)>& value) {
  std::vector<std::vector<double>> rows(static_cast<std::size_t>(nrows), std::vector<double>(ncols));
  for (int r = 1; r <= nrows; ++r) {
    for (int c = 1; c <= ncols; ++c) rows[r - 1][c - 1] = value(r, c);
  }
  return Grid(rows, cellsize);
}

// The zone grid of an elevation model: zone 1 wherever it has a value.
GridText ZonesOf(const GridText& dem) {
  GridText zones = dem;
  for (auto& row : zones.rows) {
    for (double& v : row) v = v == dem.nodata ? kNodata : 1.0;
  }
  return zones;
}

class DerivedGrids : public testing::Test {
 protected:
  ControlText Control() const {
    ControlText control = MinimalControl(basin.zones(), basin.dem());
    control.Set("[output_interval]", "1\n0\n0\n60\nDefaultOutputDirectory = " + basin.dir.path() + "/\n\n");
    return control;
  }
  int Run(const ControlText& control) { return run.Run(basin.Write(control)); }
  // Start-up with the elevation model given, its zone grid made from it and
  // the radiation correction on.
  int RunTerrain(const GridText& dem) {
    test::WriteFile(basin.dem(), dem.str());
    test::WriteFile(basin.zones(), ZonesOf(dem).str());
    ControlText control = Control();
    control.Set("[radiation_correction]", "1\n");
    return Run(control);
  }
  bool Logged(const std::string& text) { return run.console().find(text) != std::string::npos; }

  Basin basin;
  SettingsRun run;
};

// ------------------------------------------------------------- cell sizes

struct CellSizeCase {
  const char* name;
  const char* standardGrids;  // count and lines of "[standard_grids]"
  double x, y, area;          // expected on an active cell (cellsize 500)
};

class CellSizes : public DerivedGrids, public testing::WithParamInterface<CellSizeCase> {};

TEST_P(CellSizes, DerivedFromWhatIsGiven) {
  const CellSizeCase& p = GetParam();
  ControlText control = Control();
  control.Set("[standard_grids]", p.standardGrids);
  ASSERT_EQ(Run(control), 0) << run.console();
  EXPECT_DOUBLE_EQ(run.grid("CellSizeX")[4][4], p.x);
  EXPECT_DOUBLE_EQ(run.grid("CellSizeY")[4][4], p.y);
  EXPECT_DOUBLE_EQ(run.grid("RelCellArea")[4][4], p.area);
  EXPECT_EQ(run.settings().CellAreaGrid, &run.grid("RelCellArea"));
  const std::pair<const char*, const char*> grids[] = {
      {"CellSizeX", ".$csx"}, {"CellSizeY", ".$csy"}, {"RelCellArea", ".$rca"}};
  for (const auto& [grid, suffix] : grids) {
    EXPECT_EQ(run.grid(grid)[1][1], kNodata) << grid;  // inactive, given grids too
    const bool given = std::string(p.standardGrids).find(grid) != std::string::npos;
    EXPECT_EQ(test::FileExists(basin.dir.file(std::string("zones") + suffix)), !given) << grid;
  }
}

#define GRID(name, value) "g.asc " name " fillcode = 0 readcode = 0 defaultValue = " value "\n"

INSTANTIATE_TEST_SUITE_P(
    Table, CellSizes,
    testing::Values(
        CellSizeCase{"NoneGiven", "0\n", 500, 500, 1},
        CellSizeCase{"AreaOnly", "1\n" GRID("RelCellArea", "4"), 1000, 1000, 4},
        // Without a given area the area is 1: the other size follows.
        CellSizeCase{"XOnly", "1\n" GRID("CellSizeX", "250"), 250, 1000, 1},
        CellSizeCase{"YOnly", "1\n" GRID("CellSizeY", "400"), 625, 400, 1},
        CellSizeCase{"XAndY", "2\n" GRID("CellSizeX", "250") GRID("CellSizeY", "2000"), 250, 2000, 2},
        CellSizeCase{"XAndArea", "2\n" GRID("CellSizeX", "400") GRID("RelCellArea", "2"), 400, 1250, 2},
        CellSizeCase{"YAndArea", "2\n" GRID("CellSizeY", "1000") GRID("RelCellArea", "0.5"), 125, 1000, 0.5},
        CellSizeCase{"AllThreeAgreeing",
                     "3\n" GRID("CellSizeX", "500") GRID("CellSizeY", "250") GRID("RelCellArea", "0.5"), 500, 250, 0.5},
        CellSizeCase{"AllThreeWithinTolerance",
                     "3\n" GRID("CellSizeX", "500") GRID("CellSizeY", "500") GRID("RelCellArea", "1.000005"), 500, 500,
                     1.000005}),
    [](const testing::TestParamInfo<CellSizeCase>& c) { return c.param.name; });

struct BadCellSize {
  const char* name;
  const char* standardGrids;
  const char* message;
};

class BadCellSizes : public DerivedGrids, public testing::WithParamInterface<BadCellSize> {};

TEST_P(BadCellSizes, EndWith66) {
  ControlText control = Control();
  control.Set("[standard_grids]", GetParam().standardGrids);
  EXPECT_EQ(Run(control), 66);
  EXPECT_TRUE(Logged(GetParam().message)) << run.console();
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadCellSizes,
    testing::Values(
        BadCellSize{"XZero", "1\n" GRID("CellSizeX", "0"),
                    "cell size in x direction is zero at row 1, column 6,\nread from file CellSizeX\n"},
        BadCellSize{"YZeroWhereXIsDerived", "1\n" GRID("CellSizeY", "0"),
                    "cell size in y direction is zero at row 1, column 6,\nread from file CellSizeY"},
        BadCellSize{"XNegative", "1\n" GRID("CellSizeX", "-500"),
                    "cell size in x direction is not above 0 (-500) at row 1, column 6,\nread from file CellSizeX\n"},
        BadCellSize{"AreaNegative", "1\n" GRID("RelCellArea", "-1"),
                    "relative cell area is not above 0 (-1) at row 1, column 6,\nread from file RelCellArea\n"},
        BadCellSize{"AllThreeDisagreeing",
                    "3\n" GRID("CellSizeX", "500") GRID("CellSizeY", "500") GRID("RelCellArea", "1.00002"),
                    "Cell size Y (500, from CellSizeY) times\ncell size X (500, from CellSizeX) \ndivided by the mean "
                    "cell area is 1 and differs from \nthe relative grid cell size 1.00002 (from RelCellArea) by "
                    "more than 0.001%%\n"}),
    [](const testing::TestParamInfo<BadCellSize>& c) { return c.param.name; });

#undef GRID

// ------------------------------------------------------------ coordinates

// Cells 100 m high; widths 100, 200 and 300 m from west to east, so that
// the derived heights are 100, 50 and 33.3 m; the last row lies outside the
// domain. x accumulates along the rows from the west edge, y up the
// columns from the southern row (column 1 keeps its uniform value).
TEST_F(DerivedGrids, CoordinatesAccumulateTheCellSizes) {
  test::WriteFile(basin.zones(), Grid({{1, 1, 1}, {1, 1, 1}, {kNodata, kNodata, kNodata}}, 100).str());
  test::WriteFile(basin.dem(), Grid({{5, 5, 5}, {5, 5, 5}, {5, 5, 5}}, 100).str());
  test::WriteFile(basin.dir.file("sx.asc"), Grid({{100, 200, 300}, {100, 200, 300}, {100, 200, 300}}, 100).str());
  ControlText control = Control();
  control.Set("[standard_grids]", "1\n" + basin.dir.file("sx.asc") + " CellSizeX 0\n");
  ASSERT_EQ(Run(control), 0) << run.console();
  const Matrix2D& x = run.grid("CoordX");
  const Matrix2D& y = run.grid("CoordY");
  for (int r : {1, 2}) {
    EXPECT_EQ(x[r][1], 1000.0);
    EXPECT_EQ(x[r][2], 1100.0);
    EXPECT_EQ(x[r][3], 1300.0);
  }
  EXPECT_EQ(y[2][1], 2100.0);
  EXPECT_EQ(y[2][2], 2100.0);  // the row below is outside the domain: one cellsize
  EXPECT_EQ(y[1][1], 2200.0);
  EXPECT_DOUBLE_EQ(y[1][2], 2150.0);
  EXPECT_DOUBLE_EQ(y[1][3], 2100.0 + 100.0 / 3.0);
  for (int c = 1; c <= 3; ++c) {
    EXPECT_EQ(x[3][c], kNodata);
    EXPECT_EQ(y[3][c], kNodata);
  }
}

TEST_F(DerivedGrids, LastRowStartsAtItsFirstActiveColumn) {
  test::WriteFile(basin.zones(), Grid({{1, 1, 1}, {kNodata, 1, 1}}, 100).str());
  test::WriteFile(basin.dem(), Grid({{5, 5, 5}, {5, 5, 5}}, 100).str());
  test::WriteFile(basin.dir.file("sx.asc"), Grid({{100, 100, 100}, {100, 250, 100}}, 100).str());
  ControlText control = Control();
  control.Set("[standard_grids]", "1\n" + basin.dir.file("sx.asc") + " CellSizeX 0\n");
  ASSERT_EQ(Run(control), 0) << run.console();
  EXPECT_EQ(run.grid("CoordX")[2][1], kNodata);
  EXPECT_EQ(run.grid("CoordX")[2][2], 1100.0);
  EXPECT_EQ(run.grid("CoordX")[2][3], 1350.0);
  EXPECT_EQ(run.grid("CoordY")[2][3], 2000.0);
  EXPECT_EQ(run.grid("CoordY")[1][3], 2000.0 + 10000.0 / 100.0);
}

// A zone grid without extension in a directory with a dot names the
// coordinate grids after the file's own name.
TEST_F(DerivedGrids, CoordinateFilesOfAZoneGridWithoutExtension) {
  const std::string zones = basin.dir.file("v1.2/basin");
  std::filesystem::create_directory(basin.dir.file("v1.2"));
  test::WriteFile(zones, test::BasinZones().str());
  ControlText control = Control();
  control.Set("[zone_grid]", zones + "\n");
  ASSERT_EQ(Run(control), 0) << run.console();
  EXPECT_EQ(run.entry("CoordX").fileName, zones + ".$cx");
  EXPECT_TRUE(test::FileExists(zones + ".$cx"));
  EXPECT_TRUE(test::FileExists(zones + ".$cy"));
}

// ------------------------------------------------------- highest elevation

TEST_F(DerivedGrids, HighestElevationOfTheDomain) {
  // The middle cell lies inside the row's span, outside the domain.
  test::WriteFile(basin.zones(), Grid({{1, kNodata, 1}}, 100).str());
  test::WriteFile(basin.dem(), Grid({{10, 99, 20}}, 100).str());
  ASSERT_EQ(Run(Control()), 0) << run.console();
  EXPECT_EQ(run.settings().GetGridMaximum(), 20.0);
}

TEST_F(DerivedGrids, HighestElevationWithoutAnyElevation) {
  test::WriteFile(basin.zones(), Grid({{1, 1, 1}}, 100).str());
  test::WriteFile(basin.dem(), Grid({{kNodata, kNodata, kNodata}}, 100).str());
  ASSERT_EQ(Run(Control()), 0) << run.console();
  EXPECT_EQ(run.settings().GetGridMaximum(), kNodata);
}

// ------------------------------------------------------- slope and aspect

struct Plane {
  const char* name;
  double east, north;  // rise per cell (1 m cells)
  double slope, aspect;
};

class Planes : public DerivedGrids, public testing::WithParamInterface<Plane> {};

// Every cell, the edge cells filled from their neighbours too.
TEST_P(Planes, SlopeAndAspectOfEveryCell) {
  const Plane& p = GetParam();
  ASSERT_EQ(RunTerrain(Surface(5, 6, 1.0, [&](int r, int c) { return 100.0 + p.east * c + p.north * (5 - r); })), 0)
      << run.console();
  for (int r = 1; r <= 5; ++r) {
    for (int c = 1; c <= 6; ++c) {
      EXPECT_NEAR(run.grid("slope_angle")[r][c], p.slope, 1e-9) << r << "," << c;
      EXPECT_NEAR(run.grid("slope_aspect")[r][c], p.aspect, 1e-9) << r << "," << c;
    }
  }
}

const double kDiagonalSlope = std::atan(std::sqrt(2.0)) * 180.0 / std::numbers::pi;  // 54.7356 degrees

INSTANTIATE_TEST_SUITE_P(
    EightDirections, Planes,
    testing::Values(Plane{"RisingEast", 1, 0, 45, 270}, Plane{"RisingNorthEast", 1, 1, kDiagonalSlope, 225},
                    Plane{"RisingNorth", 0, 1, 45, 180}, Plane{"RisingNorthWest", -1, 1, kDiagonalSlope, 135},
                    Plane{"RisingWest", -1, 0, 45, 90}, Plane{"RisingSouthWest", -1, -1, kDiagonalSlope, 45},
                    Plane{"RisingSouth", 0, -1, 45, 0}, Plane{"RisingSouthEast", 1, -1, kDiagonalSlope, 315},
                    Plane{"Flat", 0, 0, 0, 0}, Plane{"GentleEast", 0.25, 0, 14.036243467926479, 270}),
    [](const testing::TestParamInfo<Plane>& c) { return c.param.name; });

// A cone around the centre cell, falling 1 m per metre: on its axes and
// diagonals the centred differences are exact (slope 45, aspect the
// direction away from the top); elsewhere they lie within half a degree.
TEST_F(DerivedGrids, SlopeAndAspectOfACone) {
  ASSERT_EQ(RunTerrain(Surface(21, 21, 1.0, [](int r, int c) { return 100.0 - std::hypot(r - 11.0, c - 11.0); })), 0)
      << run.console();
  const Matrix2D& slope = run.grid("slope_angle");
  const Matrix2D& aspect = run.grid("slope_aspect");
  for (int t = 1; t <= 9; ++t) {
    const struct {
      int r, c;
      double aspect;
    } exact[] = {{11 - t, 11, 0},      {11, 11 + t, 90},      {11 + t, 11, 180},     {11, 11 - t, 270},
                 {11 - t, 11 + t, 45}, {11 + t, 11 + t, 135}, {11 + t, 11 - t, 225}, {11 - t, 11 - t, 315}};
    for (const auto& e : exact) {
      EXPECT_NEAR(aspect[e.r][e.c], e.aspect, 1e-9) << e.r << "," << e.c;
      if (e.r == 11 || e.c == 11) {
        EXPECT_NEAR(slope[e.r][e.c], 45.0, 1e-9) << e.r << "," << e.c;
      }
    }
  }
  for (int r = 2; r <= 20; ++r) {
    for (int c = 2; c <= 20; ++c) {
      if (std::hypot(r - 11.0, c - 11.0) < 3.0) continue;
      const double radial = std::fmod(std::atan2(c - 11.0, 11.0 - r) * 180.0 / std::numbers::pi + 360.0, 360.0);
      const double off = std::fabs(std::remainder(aspect[r][c] - radial, 360.0));
      EXPECT_LT(off, 0.7) << r << "," << c;
      EXPECT_NEAR(slope[r][c], 45.0, 0.5) << r << "," << c;
    }
  }
}

// A strip one cell wide reaching north from the body of the basin: its
// cells have no elevation east and west, so they get slope and aspect from
// the cells below them, one cell further north with every pass.
TEST_F(DerivedGrids, HolesNextToMissingElevationsAreFilled) {
  ASSERT_EQ(RunTerrain(Surface(9, 5, 1.0, [](int r, int c) { return r >= 7 || c == 3 ? 100.0 + c : kNodata; })), 0)
      << run.console();
  for (int r = 1; r <= 9; ++r) {
    for (int c = 1; c <= 5; ++c) {
      if (r < 7 && c != 3) {
        EXPECT_EQ(run.grid("slope_angle")[r][c], kNodata);
        continue;
      }
      EXPECT_NEAR(run.grid("slope_angle")[r][c], 45.0, 1e-9) << r << "," << c;
      EXPECT_NEAR(run.grid("slope_aspect")[r][c], 270.0, 1e-9) << r << "," << c;
    }
  }
}

// A surface rising 10 m per cell to the south whose columns rise and fall
// in pairs: the cells face 350 and 10 degrees, just west and east of north.
// The four cells around an elevation hole take the circular mean of their
// neighbours, north again.
TEST_F(DerivedGrids, AspectHolesTakeTheCircularMean) {
  const double f[] = {0, 0, 3.5, 3.5};
  GridText dem = Surface(7, 8, 1.0, [&](int r, int c) { return 10.0 * r + f[(c - 1) % 4]; });
  dem.rows[3][3] = kNodata;  // row 4, column 4
  ASSERT_EQ(RunTerrain(dem), 0) << run.console();
  const Matrix2D& aspect = run.grid("slope_aspect");
  EXPECT_NEAR(aspect[3][3], 360.0 - std::atan(1.75 / 10.0) * 180.0 / std::numbers::pi, 1e-9);
  EXPECT_NEAR(aspect[3][5], std::atan(1.75 / 10.0) * 180.0 / std::numbers::pi, 1e-9);
  for (const auto& [r, c] : {std::pair(3, 4), std::pair(4, 3), std::pair(4, 5), std::pair(5, 4)}) {
    EXPECT_LT(std::fabs(std::remainder(aspect[r][c], 360.0)), 15.0) << r << "," << c << ": " << aspect[r][c];
  }
}

TEST_F(DerivedGrids, OnlyTheMissingGridIsDerived) {
  GridText dem = Surface(4, 4, 1.0, [](int, int c) { return 100.0 + c; });
  test::WriteFile(basin.dem(), dem.str());
  test::WriteFile(basin.zones(), ZonesOf(dem).str());
  ControlText control = Control();
  control.Set("[radiation_correction]", "1\n")
      .Set("[standard_grids]", "1\ns.asc slope_angle fillcode = 0 readcode = 0 defaultValue = 7\n");
  ASSERT_EQ(Run(control), 0) << run.console();
  EXPECT_EQ(run.grid("slope_angle")[2][2], 7.0);
  EXPECT_EQ(run.grid("slope_aspect")[2][2], 270.0);
  EXPECT_EQ(run.entry("slope_aspect").fileName, "[elevation_model].$ex");
  EXPECT_TRUE(test::FileExists(basin.dir.file("[elevation_model].$ex")));
  EXPECT_FALSE(test::FileExists(basin.dir.file("[elevation_model].$sl")));
  EXPECT_TRUE(Logged("calculating the lokal topography (aspect, slope ...).. "));
}

TEST_F(DerivedGrids, NoSlopeWithoutRadiationCorrection) {
  ASSERT_EQ(Run(Control()), 0) << run.console();
  EXPECT_EQ(run.settings().FindGridIndex("slope_angle"), 0);
  EXPECT_EQ(run.settings().FindGridIndex("slope_aspect"), 0);
}

// The whole elevation model of Luxembourg (500 m cells): every cell of the
// domain gets a slope and an aspect, and they are those of a hilly land.
TEST_F(DerivedGrids, SlopeAndAspectOfLuxembourg) {
  const GridText dem = test::CutDem(1, 1, 173, 122);
  ASSERT_EQ(RunTerrain(dem), 0) << run.console();
  const Matrix2D& slope = run.grid("slope_angle");
  const Matrix2D& aspect = run.grid("slope_aspect");
  double slopeSum = 0.0;
  double steepest = 0.0;
  int cells = 0;
  int facing[4] = {0, 0, 0, 0};  // north, east, south, west
  for (int r = 1; r <= dem.nrows; ++r) {
    for (int c = 1; c <= dem.ncols; ++c) {
      if (dem.at(r, c) == kNodata) continue;
      ASSERT_GE(slope[r][c], 0.0) << r << "," << c;
      ASSERT_LT(slope[r][c], 90.0) << r << "," << c;
      ASSERT_GE(aspect[r][c], 0.0) << r << "," << c;
      ASSERT_LT(aspect[r][c], 360.0) << r << "," << c;
      slopeSum += slope[r][c];
      steepest = std::max(steepest, slope[r][c]);
      ++facing[static_cast<int>(std::fmod(aspect[r][c] + 45.0, 360.0) / 90.0)];
      ++cells;
    }
  }
  EXPECT_GT(slopeSum / cells, 0.5);
  EXPECT_LT(slopeSum / cells, 10.0);
  EXPECT_LT(steepest, 30.0);
  for (int quarter : facing) EXPECT_GT(quarter, cells / 10);
}

// ------------------------------------------------ filling a cell by means

class NeighbourMeans : public DerivedGrids {
 protected:
  void SetUp() override {
    test::WriteFile(basin.zones(), Grid({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, 100).str());
    test::WriteFile(basin.dem(), Grid({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, 100).str());
    ASSERT_EQ(Run(Control()), 0) << run.console();
  }
  // The centre cell of a 3 x 3 grid filled from the other cells.
  double Centre(const std::vector<double>& others, NeighbourMean mean) {
    Matrix2D grid(3, 3);
    for (int k = 0; k < 9; ++k) grid[1 + k / 3][1 + k % 3] = kNodata;
    for (std::size_t k = 0; k < others.size(); ++k) grid[1 + (k + (k >= 4)) / 3][1 + (k + (k >= 4)) % 3] = others[k];
    run.settings().FillCellByNeighbourMean(2, 2, grid, mean);
    return grid[2][2];
  }
};

TEST_F(NeighbourMeans, AspectsByTheirCircularMean) {
  EXPECT_NEAR(Centre({350, 10}, NeighbourMean::Circular), 0.0, 1e-9);
  EXPECT_NEAR(Centre({10, 20, 30}, NeighbourMean::Circular), 20.0, 1e-9);
  EXPECT_NEAR(Centre({300, 340}, NeighbourMean::Circular), 320.0, 1e-9);
  EXPECT_EQ(Centre({90, 270}, NeighbourMean::Circular), 0.0);  // no prevailing direction
  EXPECT_NEAR(Centre({350, 10}, NeighbourMean::Arithmetic), 180.0, 1e-12);
  EXPECT_NEAR(Centre({1, 2, 3, 4, 5, 6, 7, 8}, NeighbourMean::Arithmetic), 4.5, 1e-12);
  EXPECT_EQ(Centre({}, NeighbourMean::Arithmetic), kNodata);  // no neighbour: it stays
}

TEST_F(NeighbourMeans, CornerCellsUseTheNeighboursInsideTheGrid) {
  Matrix2D grid(3, 3);
  for (int r = 1; r <= 3; ++r) {
    for (int c = 1; c <= 3; ++c) grid[r][c] = r * 10 + c;
  }
  grid[1][1] = kNodata;
  run.settings().FillCellByNeighbourMean(1, 1, grid, NeighbourMean::Arithmetic);
  EXPECT_DOUBLE_EQ(grid[1][1], (12.0 + 21.0 + 22.0) / 3.0);
}

// ------------------------------------------------------------- full pool

struct PoolFull {
  const char* name;
  int dummies;      // created standard grids besides the listed ones
  bool soilTypes;   // with "soil_types" and "root_depth1"
  bool regionGrid;  // with a "regression_regions" of two regions
  bool radiationCorrection;
  const char* message;
};

class PoolFullFor : public DerivedGrids, public testing::WithParamInterface<PoolFull> {};

// Entries 1 and 2 hold the zone grid and the elevation model, the standard
// grids follow, then 5 grids of cell sizes and coordinates.
TEST_P(PoolFullFor, EndsWith12) {
  const PoolFull& p = GetParam();
  std::string grids = std::to_string(p.dummies + (p.soilTypes ? 2 : 0) + (p.regionGrid ? 1 : 0)) + "\n";
  for (int i = 1; i <= p.dummies; ++i) grids += "g.asc grid" + std::to_string(i) + " fillcode = 0 readcode = 0\n";
  if (p.soilTypes) {
    grids +=
        "s.asc soil_types fillcode = 0 readcode = 0 defaultValue = 5\n"
        "r.asc root_depth1 fillcode = 0 readcode = 0 defaultValue = 1\n";
  }
  if (p.regionGrid) grids += basin.zones() + " regression_regions 0\n";  // zones 3 and 7
  ControlText control = Control();
  control.Set("[standard_grids]", grids)
      .Set("[soil_table]", "1\n5 loam 20 40 0.00001 300\n")
      .Set("[radiation_correction]", p.radiationCorrection ? "1\n" : "0\n");
  EXPECT_EQ(Run(control), 12);
  EXPECT_TRUE(Logged(p.message)) << run.console().substr(run.console().size() - 300);
}

INSTANTIATE_TEST_SUITE_P(
    Grids, PoolFullFor,
    testing::Values(
        PoolFull{"Slope", 992, false, false, true, "no free grid found in memeory (at position 1000)"},
        PoolFull{"Aspect", 991, false, false, true, "no free grid left (at position 1000)\n"},
        PoolFull{"SoilMoisture", 990, true, false, false, "no free grid found in memeory (at position 1000)"},
        PoolFull{"CreatedRegionGrid", 992, false, false, false, "no free grid found in memory (at position 999)\n"},
        PoolFull{"FirstRegionWeights", 991, false, false, false, "no free grid found in memory (at position 1000)"},
        PoolFull{"SecondRegionGrid", 990, false, true, false, "no free grid in memory,(max. 1000)!"}),
    [](const testing::TestParamInfo<PoolFull>& c) { return c.param.name; });

}  // namespace
}  // namespace zentrova
