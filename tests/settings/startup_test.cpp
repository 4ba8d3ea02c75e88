// The whole start-up of the settings object on a minimal and on a richer
// control file, the hand-over and the release.
#include <gtest/gtest.h>

#include <filesystem>

#include "settings/tracer_ini_class.h"
#include "settings_world.h"

namespace zentrova {
namespace {

using test::Basin;
using test::ControlText;
using test::GridText;
using test::MinimalControl;
using test::SettingsRun;

// Marks cells outside the zones in the test grids and in derived grids such as RelCellArea. The
// weight grid holds 0 there instead.
constexpr double kNodata = -9999.0;

// The basin of the tests (see settings_world.h): 38 active cells of 500 m,
// zone 3 with 22 cells, zone 7 with 16; rows 1 and 2 active in columns 6..8.
class MinimalStartup : public testing::Test {
 protected:
  // Each test gets its own full start-up, so a test may change or release the settings. The fatal
  // assertion keeps the test body from running on a failed start-up.
  void SetUp() override {
    ASSERT_EQ(run.Run(basin.Write(MinimalControl(basin.zones(), basin.dem()))), 0) << run.console();
  }
  Basin basin;
  SettingsRun run;
  // The elevation values as written to the file, used as reference. at() counts rows and columns
  // from 1 like the grids, while the rows member counts from 0.
  const GridText dem = test::BasinDem();
};

TEST_F(MinimalStartup, GeometryOfTheZoneGrid) {
  const DefaultParameters& p = run.handOver;
  EXPECT_EQ(p.ncols, 8);
  EXPECT_EQ(p.nrows, 6);
  // 263500 + 20000 = 283500 for x and 5479000 + 81500 = 5560500 for y, the corner that the grid
  // files carry.
  EXPECT_EQ(p.xllcorner, 263500.0 + 40 * 500.0);
  EXPECT_EQ(p.yllcorner, 5479000.0 + (173 - 10) * 500.0);
  EXPECT_EQ(p.cellsize, 500.0);
  EXPECT_EQ(p.nodata_value, kNodata);
  // Later readers get the name of the preprocessed copy and not that of the control file passed
  // in.
  EXPECT_EQ(p.controlFileName, basin.dir.file("basin.ctl_0.$$$"));
  EXPECT_EQ(p.start, (ModelDate{0, 1, 1, 2000}));
  EXPECT_EQ(p.end, (ModelDate{23, 31, 12, 2000}));
  // One past the last step, so the start-up has run to its end.
  EXPECT_EQ(run.settings().GetStartupStep(), defaultini::kLastStartupStep + 1);
  EXPECT_EQ(run.settings().GetOutputControl(), 1);
}

TEST_F(MinimalStartup, ZoneTableAndRowRange) {
  const ZoneTable& zones = *run.handOver.zoneTable;
  ASSERT_EQ(zones.zoneCount, 2);
  EXPECT_EQ(zones.highestCode, 7);
  // Indexed by zone code and therefore highestCode + 1 entries long. Code 3 leads to table entry 1
  // and code 7 to entry 2; codes that do not occur give 0, which is no zone entry.
  EXPECT_EQ(zones.zoneMap, (std::vector<int>{0, 0, 0, 1, 0, 0, 0, 2}));
  EXPECT_EQ(zones.zones[1].code, 3.0);
  EXPECT_EQ(zones.zones[1].cellCount, 22.0);
  // With cells of equal size the weighted sums equal the plain cell count.
  EXPECT_EQ(zones.zones[1].weightedCellSum, 22.0);
  EXPECT_EQ(zones.zones[1].weightedCellSum2, 22.0);
  EXPECT_DOUBLE_EQ(zones.zones[1].share, 22.0 / 38.0);
  EXPECT_EQ(zones.zones[2].code, 7.0);
  EXPECT_DOUBLE_EQ(zones.zones[2].share, 16.0 / 38.0);
  // Entry 0 holds the area of all zones instead of a share: 38 cells of 0.25 km2 make 9.5.
  EXPECT_DOUBLE_EQ(zones.zones[0].share, 38 * 0.25);  // km2
  const std::vector<RowRange>& ranges = *run.handOver.rowRange;
  // Rows count from 1, so six rows need seven entries and entry 0 belongs to no row.
  ASSERT_EQ(ranges.size(), 7u);
  for (int r : {1, 2}) EXPECT_EQ(std::pair(ranges[r].first, ranges[r].last), std::pair(6, 8));
  // First and last column are both inclusive. Two rows of 3 cells and four rows of 8 add up to the
  // 38 active cells.
  for (int r : {3, 4, 5, 6}) EXPECT_EQ(std::pair(ranges[r].first, ranges[r].last), std::pair(1, 8));
}

TEST_F(MinimalStartup, ZoneGridAndElevationModelInThePool) {
  const GridMemoryEntry& zones = run.pool()[1];
  EXPECT_EQ(zones.internalName, "[zone_grid]");
  EXPECT_EQ(zones.fileName, basin.zones());
  EXPECT_EQ((*zones.grid)[3][1], 7.0);
  EXPECT_EQ((*zones.grid)[1][1], kNodata);
  const GridMemoryEntry& elevation = run.pool()[2];
  EXPECT_EQ(elevation.internalName, "[elevation_model]");
  EXPECT_EQ(elevation.fileName, "[elevation_model]");  // the identifier names it from step 8 on
  for (int r = 1; r <= 6; ++r) {
    for (int c = 1; c <= 8; ++c) EXPECT_EQ((*elevation.grid)[r][c], dem.at(r, c));
  }
  EXPECT_EQ(run.settings().GetGridMaximum(), 546.5);  // row 1, column 8
}

TEST_F(MinimalStartup, DerivedGridsCountAmongTheSettingsGrids) {
  // Cell sizes (3), coordinates (2), region and region weight grid (2).
  EXPECT_EQ(run.handOver.standardGridCount, 7);
  const std::vector<std::string> names{"CellSizeX", "CellSizeY",          "RelCellArea",        "CoordX",
                                       "CoordY",    "regression_regions", "regression_weights1"};
  // Positions 1 and 2 are taken and the minimal file lists no other grids, so the derived ones
  // start at 3 and end at 9.
  for (std::size_t k = 0; k < names.size(); ++k) EXPECT_EQ(run.pool()[3 + static_cast<int>(k)].internalName, names[k]);
  // The region partition grids follow them and count too.
  EXPECT_EQ(run.pool()[10].internalName, "MPIRegions");
  EXPECT_EQ(run.pool()[11].internalName, "MPIHelper");
  EXPECT_EQ(run.pool()[12].internalName, "MPIHalo");
  // The three partition grids raise the count from 7 to 10 in the settings, while the handed-over
  // structure still says 7. Code that needs the final number must not take it from the hand-over.
  EXPECT_EQ(run.settings().GetDefaultParameters().standardGridCount, 10);
}

TEST_F(MinimalStartup, UniformCellSizesAndCoordinates) {
  const Matrix2D& area = run.grid("RelCellArea");
  const Matrix2D& sizeX = run.grid("CellSizeX");
  const Matrix2D& sizeY = run.grid("CellSizeY");
  const Matrix2D& x = run.grid("CoordX");
  const Matrix2D& y = run.grid("CoordY");
  // Points at the grid in the pool itself, so it is valid only as long as that entry is.
  EXPECT_EQ(run.settings().CellAreaGrid, &area);
  for (int r = 1; r <= 6; ++r) {
    for (int c = 1; c <= 8; ++c) {
      const bool active = dem.at(r, c) != kNodata;
      EXPECT_EQ(area[r][c], active ? 1.0 : kNodata);
      EXPECT_EQ(sizeX[r][c], active ? 500.0 : kNodata);
      EXPECT_EQ(sizeY[r][c], active ? 500.0 : kNodata);
      // Column 1 lies at 283500, so the coordinate is the western edge of the cell and not its
      // centre.
      EXPECT_EQ(x[r][c], active ? 283500.0 + (c - 1) * 500.0 : kNodata);
      // Row 1 is the northernmost: row 6 lies at 5560500 and row 1 at 5563000.
      EXPECT_EQ(y[r][c], active ? 5560500.0 + (6 - r) * 500.0 : kNodata);
    }
  }
  // The name comes from the zone grid file, with the extension .asc replaced by .$rca.
  EXPECT_EQ(run.entry("RelCellArea").fileName, basin.dir.file("zones.$rca"));
  for (const char* suffix : {".$rca", ".$csx", ".$csy", ".$cx", ".$cy", ".$w1"}) {
    EXPECT_TRUE(test::FileExists(basin.dir.file(std::string("zones") + suffix))) << suffix;
  }
  EXPECT_FALSE(test::FileExists(basin.dir.file("zones.$r1")));  // the created region grid is not written
  EXPECT_EQ(run.entry("CellSizeX").d1, 0);                      // written once, then write code 0
}

TEST_F(MinimalStartup, OneRegionWeighsOne) {
  const DefaultParameters& p = run.handOver;
  EXPECT_EQ(p.regionCount, 1);
  EXPECT_EQ(p.highestRegionCode, 1);
  // Without a region grid all active cells form one region with code 1. The map is indexed by
  // region code, as the zone map is by zone code.
  EXPECT_EQ(*p.regionMap, (std::vector<int>{0, 1}));
  const RegionInfo& region = (*p.regionInfo)[1];
  EXPECT_EQ(region.cellCount, 38.0);
  // Row numbers summed over the active cells: 3 * 1 + 3 * 2 + 8 * (3 + 4 + 5 + 6) = 153. Column
  // numbers: 2 * (6 + 7 + 8) + 4 * 36 = 186.
  EXPECT_DOUBLE_EQ(region.meanRow, 153.0 / 38.0);
  EXPECT_DOUBLE_EQ(region.meanColumn, 186.0 / 38.0);
  EXPECT_EQ(region.centreRow, 4);
  // The mean column is about 4.89 and the centre column 4, so the fraction is dropped and not
  // rounded.
  EXPECT_EQ(region.centreColumn, 4);
  EXPECT_EQ(run.settings().transitionDistance, 1000.0);
  const Matrix2D& regions = run.grid("regression_regions");
  const Matrix2D& weights = run.grid("regression_weights1");
  EXPECT_EQ(regions[1][1], kNodata);
  EXPECT_EQ(regions[1][6], 1.0);
  // A single region has no neighbour to blend with, so its weight is 1 throughout.
  EXPECT_EQ(weights[1][6], 1.0);
  EXPECT_EQ(weights[4][3], 1.0);
  EXPECT_EQ(weights[1][1], 0.0);  // outside the row's span: never written
  EXPECT_EQ(run.entry("regression_weights1").fileName, basin.dir.file("zones.$w1"));
}

TEST_F(MinimalStartup, SingleInstancePartition) {
  EXPECT_EQ(run.regions.cellCounts, (std::vector<long long>{38}));
  const Matrix2D& regions = run.grid("MPIRegions");
  const Matrix2D& helper = run.grid("MPIHelper");
  const Matrix2D& halo = run.grid("MPIHalo");
  EXPECT_EQ(regions[1][1], kNodata);
  EXPECT_EQ(regions[1][6], 0.0);
  // Columns 1 and 2 hold instance number and run length. Row 4 is one run of 8 cells, and the
  // columns behind the pair stay 0.
  EXPECT_EQ(helper[1][1], 0.0);
  EXPECT_EQ(helper[1][2], 3.0);  // one run of three cells of instance 0
  EXPECT_EQ(helper[4][2], 8.0);
  EXPECT_EQ(helper[4][3], 0.0);
  for (int r = 1; r <= 6; ++r) {
    // With one instance there is no border to another one, so the halo grid holds nodata
    // everywhere.
    for (int c = 1; c <= 8; ++c) EXPECT_EQ(halo[r][c], kNodata);
  }
  EXPECT_EQ(run.entry("MPIRegions").fileName, "");
  // The flag and not the text marks the entry as taken, which matters because this grid has an
  // empty file name.
  EXPECT_TRUE(run.entry("MPIRegions").hasFileName);
  const std::string console = run.console();
  EXPECT_NE(console.find("MPI regular cells: 38\nMPI river cells: 0"), std::string::npos);
  EXPECT_NE(console.find("MPI num cells: 38 for instance: 0"), std::string::npos);
}

TEST_F(MinimalStartup, StepLogAndAbsentFeatures) {
  const std::string console = run.console();
  for (const char* line :
       {"check_SOIL_Codes...\n...ok", "make_nFK_kWert_and_Na...\n...ok", "make_Slope_and_Aspect...\n...ok",
        "check_ice_firn_grid...\nice-grid not found in memory "
        "(at position 8)\n...ok",
        "MakeRegionWeightGrids...\nranking regions from ", "GetCouplingParameters...\n...ok", "ranking zones from "}) {
    EXPECT_NE(console.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(console.find("generateMultiLayerParameterGrids"), std::string::npos);
  EXPECT_EQ(run.settings().landuseLayerCount, 0);
  EXPECT_TRUE(run.settings().landuseLayers.empty());
  ASSERT_NE(run.handOver.landuseTable, nullptr);
  // The land use and soil tables exist even without records, whereas the multilayer table stays a
  // null pointer. Code that uses the latter has to check it first.
  EXPECT_EQ(run.handOver.landuseTable->size(), 1u);  // entry 0 only
  ASSERT_NE(run.handOver.soilTable, nullptr);
  EXPECT_EQ(run.handOver.soilTable->size(), 1u);
  EXPECT_EQ(run.handOver.multilayerTable, nullptr);
  EXPECT_FALSE(run.settings().IsCouplingActive());
  // These pointers stay null when no grid with the matching identifier is in the pool.
  EXPECT_EQ(run.settings().iceFirn, nullptr);
  EXPECT_EQ(run.settings().soilStorage, nullptr);
  EXPECT_TRUE(test::FileExists(basin.dir.file("basin.ctl_0.$$$")));
}

TEST_F(MinimalStartup, ReleaseFreesEveryEntryOfTheSettings) {
  run.Release();
  // Positions 1 to 12 are the zone grid, the elevation model, seven derived grids and three
  // partition grids.
  for (int i = 1; i <= 12; ++i) {
    EXPECT_TRUE(run.pool()[i].IsFree()) << i;
    EXPECT_FALSE(run.pool()[i].hasFileName) << i;
    EXPECT_EQ(run.pool()[i].grid, nullptr) << i;
  }
  EXPECT_NE(run.console().find("deleting module defaults"), std::string::npos);
  EXPECT_TRUE(test::FileExists(basin.dir.file("basin.ctl_0.$$$")));  // the copy stays
}

TEST_F(MinimalStartup, HandOverGivesTheNameOnce) {
  // The hand-over during Run() took the name out of the settings, so a later call finds it empty.
  // Whoever needs the name has to keep it from the first hand-over.
  EXPECT_EQ(run.settings().GetDefaultParameters().controlFileName, "");
}

// A richer control file: symbols, an output list, standard grids with
// options (created, read with holes, periodic), variable grids, coupling
// and substances.
class RichStartup : public testing::Test {
 protected:
  void SetUp() override {
    GridText lai = test::BasinDem();
    for (auto& row : lai.rows) {
      // Dividing by 100 gives the grid values of its own that are easy to trace back to the
      // elevation model; nodata has to stay as it is.
      for (double& v : row) v = v == kNodata ? kNodata : v / 100.0;
    }
    // Row 4, column 3 when counted from 1. All cells of rows 3 to 6 are active, so this one lacks
    // a value without leaving the domain.
    lai.rows[3][2] = kNodata;  // a hole inside the domain
    test::WriteFile(basin.dir.file("lai.asc"), lai.str());
    GridText height = test::BasinDem();
    // The same kind of hole at row 5, column 2, this time for a variable grid.
    height.rows[4][1] = kNodata;
    test::WriteFile(basin.dir.file("height.asc"), height.str());

    // The slashes right behind the symbol do not reach the result: "$dir//out/" becomes the
    // directory path followed by "/out/".
    ControlText control = MinimalControl("$dir//zones.asc", "$dir//dem.asc");
    control.Head("$set $dir = " + basin.dir.path() + "/\n$set $subbasins = 2\n")
        .Set("[output_interval]", "6\n1\n1\n60\nWriteAsciiGrids = 1\nDefaultOutputDirectory = $dir//out/\n\n")
        .Set("[output_list]", "$subbasins\n3\n7\n")
        .Set("[standard_grids]",
             "3\n"
             "albedo.asc albedo fillcode = 0 readcode = 0 defaultValue = 0.2\n"
             "$dir//lai.asc lai 2 defaultValue = 3 writecode = 0 statfile = lai.stat statcode = 2001\n"
             "ice.asc ice_firn fillcode = 0 readcode = 0 periodicity = 1 D 1 persistent = 0 5\n")
        .Set("[variable_grids]",
             "2\n"
             "soil.asc soil_storage 0 0.5   relative soil moisture\n0   write code\n2   read code\n"
             "$dir//height.asc height 2 9\n0\n1\n")
        .Set("[ExternalCoupling]", "1\nsema\n100\nH\n60\n0\n0\n0\ninform\nok\n")
        .Set("[substance_transport]",
             "1\nTritium radioactive half_time = 4500 d evaporating min_conc = 0 soilini = 0 gwini = 0 "
             "statcode = 0 gridcode = 0 path = out/ statext = .s gridext = .g max_conc = 1\n");
    ASSERT_EQ(run.Run(basin.Write(control)), 0) << run.console();
  }
  Basin basin;
  SettingsRun run;
  const GridText dem = test::BasinDem();
};

TEST_F(RichStartup, SettingsWithSymbols) {
  const DefaultParameters& p = run.handOver;
  EXPECT_EQ(p.outputControl, 6);
  EXPECT_EQ(p.interpolationWarnings, 1);
  EXPECT_EQ(p.routedDischargeUnit, 1);
  // The length of the list comes from the symbol $subbasins, which is set to 2.
  EXPECT_EQ(p.outputList, (std::vector<int>{3, 7}));
  EXPECT_TRUE(p.WriteAsciiGrids);
  EXPECT_EQ(p.DefaultOutputDirectory, basin.dir.path() + "/out/");
  EXPECT_EQ(run.pool()[1].fileName, basin.zones());
  EXPECT_TRUE(run.settings().IsCouplingActive());
  EXPECT_EQ(run.settings().GetCouplingTimeMode(), 'H');
}

TEST_F(RichStartup, StandardGridsCreatedAndRead) {
  const Matrix2D& albedo = run.grid("albedo");
  // A created standard grid goes by its identifier, while the file name from the control file
  // lives on as the output name.
  EXPECT_EQ(run.entry("albedo").fileName, "albedo");
  EXPECT_EQ(run.entry("albedo").outputName, "albedo.asc");
  const Matrix2D& lai = run.grid("lai");
  EXPECT_EQ(run.entry("lai").statFileName, "lai.stat");
  EXPECT_EQ(run.entry("lai").statCode, 2001);
  for (int r = 1; r <= 6; ++r) {
    for (int c = 1; c <= 8; ++c) {
      const bool active = dem.at(r, c) != kNodata;
      EXPECT_EQ(albedo[r][c], active ? 0.2 : kNodata);
      // The hole is active in the elevation model but has no value in the file, so it is checked
      // on its own below. The albedo cell has already been compared at this point.
      if (r == 4 && c == 3) continue;
      EXPECT_DOUBLE_EQ(lai[r][c], active ? dem.at(r, c) / 100.0 : kNodata);
    }
  }
  EXPECT_EQ(lai[4][3], 3.0);  // the hole gets the grid's default value
}

TEST_F(RichStartup, NonPersistentGridKeepsItsStartValues) {
  const GridMemoryEntry& ice = run.entry("ice_firn");
  EXPECT_FALSE(ice.persistent);
  EXPECT_EQ(ice.duration, 5);
  // A grid with "persistent = 0" needs its start values again later, so a copy is kept beside the
  // working grid.
  ASSERT_FALSE(ice.savedCopy.empty());
  // No defaultValue is given for this grid, so it is created with 0 in the active cells.
  EXPECT_EQ(ice.savedCopy[4][4], 0.0);
  EXPECT_EQ(ice.savedCopy[1][1], kNodata);
  // Compares addresses: if both shared their storage, changes to the grid would also change the
  // saved values.
  EXPECT_EQ(&ice.savedCopy[0][0] == &(*ice.grid)[0][0], false);  // a copy of its own
  EXPECT_EQ(run.settings().iceFirn, ice.grid);                   // found by check_ice_firn_grid
}

TEST_F(RichStartup, VariableGridsFollowTheStandardGrids) {
  EXPECT_EQ(run.settings().variableGridCount, 2);
  // Two fixed grids and three standard grids come first, which makes 6 the first variable
  // position.
  EXPECT_EQ(run.settings().firstVariableIndex, 6);
  EXPECT_EQ(run.settings().variableReadCodes, (std::vector<int>{2, 1}));  // 2 creates the grid
  EXPECT_EQ(run.pool()[6].internalName, "soil_storage");
  EXPECT_EQ(run.pool()[6].fileName, "soil.asc");
  EXPECT_EQ(run.pool()[7].internalName, "height");
  const Matrix2D& soil = *run.pool()[6].grid;
  const Matrix2D& height = *run.pool()[7].grid;
  EXPECT_EQ(run.settings().soilStorage, &soil);
  // Read code 2 fills the grid with its default value, so soil.asc need not exist.
  EXPECT_EQ(soil[4][4], 0.5);
  EXPECT_EQ(soil[1][1], kNodata);
  EXPECT_EQ(height[5][2], 0.0);  // fill code 2 fills with 0, not the default value 9
  EXPECT_EQ(height[5][3], dem.at(5, 3));
  // 3 standard, 2 variable and 7 derived grids.
  EXPECT_EQ(run.handOver.standardGridCount, 12);
  // The variable grids occupy 6 and 7 and push the derived ones back to 8.
  EXPECT_EQ(run.pool()[8].internalName, "CellSizeX");
}

TEST_F(RichStartup, DerivedGridsWrittenAsText) {
  const std::string text = test::ReadFile(basin.dir.file("zones.$rca"));
  // Header names and values are separated by tabs, and whole numbers are written without decimals.
  EXPECT_EQ(text.substr(0, text.find("nodata_value")),
            "ncols\t8\nnrows\t6\nxllcorner\t283500\nyllcorner\t5560500\ncellsize\t500\n");
  // The first row has five cells outside the zones, then the three active ones with relative area
  // 1.
  EXPECT_NE(text.find("-9999\t-9999\t-9999\t-9999\t-9999\t1\t1\t1\n"), std::string::npos) << text;
}

TEST_F(RichStartup, SubstancesOfThePreprocessedCopy) {
  // Start values that no successful read returns, so the checks show that the constructor has set
  // both.
  int error = -1;
  int count = 0;
  const tracer_info* table = nullptr;
  // Reads the copy left by the start-up, which ties the two readers together: the substance
  // section must survive the preprocessing.
  tracer_ini_class tracers(error, &run.log.log(), run.handOver.controlFileName, count, table);
  ASSERT_EQ(error, 0) << run.console();
  ASSERT_EQ(count, 1);
  EXPECT_EQ(table[1].name, "tri");
  EXPECT_EQ(table[1].half_time, 4500.0);
  tracers.ReleaseModule();
}

}  // namespace
}  // namespace zentrova
