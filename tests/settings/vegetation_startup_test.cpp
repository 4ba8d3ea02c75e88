// Start-up steps 13 and 14 with a multilayer land use: the land-use layer
// grids and the vegetation parameter grids of every layer.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "settings/landuse_layers.h"
#include "vegetation_world.h"

namespace zentrova {
namespace {

using test::ControlText;
using test::kForestAlone;
using test::kForestOverGrass;
using test::kNodata;
using test::kRow;
using test::LanduseRow;
using test::ReadFile;

class VegetationStartup : public ::testing::Test, public test::VegetationBasin {};

TEST_F(VegetationStartup, LayerGridsHoldTheLandUseOfEveryLayer) {
  ASSERT_EQ(StartUp(Control()), 0) << run.console();
  EXPECT_EQ(settings().landuseLayerCount, 2);
  const GridMemoryEntry& layer1 = run.entry("landuse1");
  const GridMemoryEntry& layer2 = run.entry("landuse2");
  EXPECT_EQ(layer1.fileName, "landuse1");
  EXPECT_EQ(&layer2, &layer1 + 1);  // consecutive entries
  EXPECT_EQ(settings().landuseLayers, (std::vector<Matrix2D*>{run.entry("landuse").grid, layer1.grid, layer2.grid}));
  // Multilayer positions in "landuse", land-use positions in the layers.
  EXPECT_EQ(at("landuse"), 1.0);
  EXPECT_EQ(at("landuse1"), 1.0);
  EXPECT_EQ(at("landuse2"), 2.0);
  EXPECT_EQ(at("landuse", kRow, kForestAlone), 2.0);
  EXPECT_EQ(at("landuse1", kRow, kForestAlone), 1.0);
  EXPECT_EQ(at("landuse2", kRow, kForestAlone), kNodata);  // forest alone has no second layer
  EXPECT_EQ(at("landuse1", 1, 1), kNodata);                // outside the domain
  EXPECT_TRUE(Logged("generateMultiLayerParameterGrids...\n1\n")) << run.console();

  // Every grid the settings object made at start-up is one of its grids:
  // entries 3 to count + 2; the region partition follows them.
  const int count = run.handOver.standardGridCount;
  for (int i = 1; i <= count + 2; ++i) EXPECT_FALSE(run.pool()[i].IsFree()) << "entry " << i;
  EXPECT_EQ(run.pool()[count + 3].internalName, "MPIRegions");
}

TEST(LayerCodeOfCell, NamesTheLandUseOfALayerOrNone) {
  multilayer_landuse_class row(1);
  row.LayerCount = 2;
  row.LayerCodes = {2, 7, 3};
  const std::vector<multilayer_landuse_class> table{multilayer_landuse_class(1), row};
  EXPECT_EQ(LayerCodeOfCell(table, 1.0, 1), 7.0);
  EXPECT_EQ(LayerCodeOfCell(table, 1.7, 2), 3.0);  // the value truncated
  EXPECT_EQ(LayerCodeOfCell(table, 1.0, 3), kNodata);
  EXPECT_EQ(LayerCodeOfCell(table, 2.0, 1), kNodata);
  EXPECT_EQ(LayerCodeOfCell(table, kNodata, 1), kNodata);
}

TEST_F(VegetationStartup, EveryLayerHoldsTheValuesOfTheStartDate) {
  ASSERT_EQ(StartUp(Control()), 0) << run.console();
  const struct {
    const char* grid;
    int column;
    double value;
  } cases[] = {
      // Forest in layer 1, grass in layer 2, on sample day 2.
      {"root_depth1", kForestOverGrass, 0.3},
      {"vegetation_coverage_degree1", kForestOverGrass, 0.6},
      {"leaf_area_index1", kForestOverGrass, 2.0},
      {"SurfaceCanopyResistance1", kForestOverGrass, 60.0},
      {"SurfaceIntercepResistance1", kForestOverGrass, 12.0},
      {"RoughnessLength1", kForestOverGrass, 0.2},
      {"root_depth2", kForestOverGrass, 0.8},
      {"vegetation_coverage_degree2", kForestOverGrass, 0.9},
      {"leaf_area_index2", kForestOverGrass, 3.0},
      {"SurfaceCanopyResistance2", kForestOverGrass, 100.0},
      {"SurfaceIntercepResistance2", kForestOverGrass, 30.0},
      {"RoughnessLength2", kForestOverGrass, 0.05},
      {"SurfaceEvaporationResistance", kForestOverGrass, 220.0},
      {"albedo", kForestOverGrass, 0.2},
      {"VegetationStart1", kForestOverGrass, 0.0},  // no vegetation period defined
      {"VegetationStop1", kForestOverGrass, -1.0},
      {"VegetationDuration1", kForestOverGrass, 0.0},
      // A layer without land use holds nodata.
      {"root_depth2", kForestAlone, kNodata},
      {"leaf_area_index2", kForestAlone, kNodata},
      {"SurfaceCanopyResistance2", kForestAlone, kNodata},
      {"RoughnessLength2", kForestAlone, kNodata},
      {"VegetationStart2", kForestAlone, kNodata},
      {"VegetationDuration2", kForestAlone, kNodata},
      {"root_depth1", kForestAlone, 0.3},
  };
  for (const auto& c : cases) EXPECT_NEAR(at(c.grid, kRow, c.column), c.value, 1e-12) << c.grid << " " << c.column;
  EXPECT_EQ(at("root_depth1", 1, 1), kNodata);
  EXPECT_EQ(at("SurfaceEvaporationResistance", 1, 1), kNodata);

  // Written at start-up: the parameters, not the vegetation period.
  for (const char* written : {"root_depth1", "leaf_area_index2", "SurfaceEvaporationResistance", "RoughnessLength2"}) {
    EXPECT_EQ(ReadFile(basin.dir.file(written)).rfind("ncols", 0), 0u) << written;
  }
  EXPECT_FALSE(test::FileExists(basin.dir.file("VegetationStart1")));
  EXPECT_FALSE(test::FileExists(basin.dir.file("albedo")));
  // No dynamic phenology: none of its grids.
  EXPECT_EQ(settings().FindGridIndex("TemperatureAVG"), 0);
  EXPECT_EQ(settings().FindGridIndex("Pheno_start1"), 0);
}

TEST_F(VegetationStartup, SampleDaysMoveWithTheAltitudeOfEachCell) {
  ControlText control = Control();
  // Sample day 2 (day 100) moves 0.1 day per metre above 400 m: to day 109 at
  // 496.7 m (forest over grass), to day 111 at 513.3 m (forest alone).
  const std::string forest =
      "JulDays = 1 100 200 366; Albedo = 0.1 0.2 0.3 0.4; rsc = 50 60 70 80; LAI = 1 2 3 4; Z0 = 0.1 0.2 0.3 0.4; "
      "VCF = 0.5 0.6 0.7 0.8; RootDepth = 0.3 0.3 0.4 0.4; AltDep = 0 0.1 0 0;";
  control.Set("[landuse_table]", "2\n" + LanduseRow(10, "forest", "VariableDayCount", forest) +
                                     LanduseRow(20, "grass", "VariableDayCount", test::kGrass));
  ASSERT_EQ(StartUp(control), 0) << run.console();
  ASSERT_EQ(test::BasinDem().at(kRow, kForestOverGrass), 496.7);
  ASSERT_EQ(test::BasinDem().at(kRow, kForestAlone), 513.3);
  EXPECT_NEAR(at("leaf_area_index1"), 1.0 + 91.0 / 108.0, 1e-12);
  EXPECT_NEAR(at("leaf_area_index1", kRow, kForestAlone), 1.0 + 91.0 / 110.0, 1e-12);
  EXPECT_NEAR(at("albedo", kRow, kForestAlone), 0.1 + 0.1 * 91.0 / 110.0, 1e-12);
}

TEST_F(VegetationStartup, GridsGivenFromFilesKeepTheirValuesWhereTheMaskSaysSo) {
  // The forest computes everything but its root depth (2nd character 0).
  const std::string forest = test::kForest + " useInternalParameters = 10111111;";
  const struct {
    double given;
    double kept;
  } cases[] = {{0.7, 0.7}, {0.005, 0.01}};  // the limit still applies
  for (const auto& c : cases) {
    ControlText control = Control(
        "", 0, "rd.asc root_depth1 fillcode = 0 readcode = 0 defaultValue = " + std::to_string(c.given) + "\n", 1);
    control.Set("[landuse_table]", "2\n" + LanduseRow(10, "forest", "VariableDayCount", forest) +
                                       LanduseRow(20, "grass", "VariableDayCount", test::kGrass));
    ASSERT_EQ(StartUp(control), 0) << run.console();
    EXPECT_NEAR(at("root_depth1"), c.kept, 1e-12);
    EXPECT_NEAR(at("leaf_area_index1"), 2.0, 1e-12);
    // A day end keeps them too.
    Step(ModelDate{0, 2, 4, 2000});
    EXPECT_NEAR(at("root_depth1"), c.kept, 1e-12);
    EXPECT_NEAR(at("leaf_area_index1"), 3.0, 1e-12);
  }
}

TEST_F(VegetationStartup, StartTimesOfTheStagesAreWrittenAtStartAndEnd) {
  // A third land use of DynamicPhenology_3 in layer 1 of zone 3.
  const std::string stages =
      "JulDays = 1 50 250 366; ForcingThreshold = -1 -1 200 -1; DP1_t1_dorm = 10; DP1_T_Bf = 5; "
      "JDReset_TStart = 300; maxStartJDforDP1 = 150; Albedo = 0.1 0.2 0.3 0.4; rsc = 50 60 70 80; LAI = 1 2 3 4; "
      "Z0 = 0.1 0.2 0.3 0.4; VCF = 0.5 0.6 0.7 0.8; RootDepth = 0.3 0.3 0.4 0.4; AltDep = 0 0.01 0 0;";
  ControlText control = Control(LanduseRow(30, "meadow", "DynamicPhenology_3", stages), 1,
                                "t.asc temperature fillcode = 0 readcode = 0 defaultValue = 15\n", 1);
  control.Set("[multilayer_landuse]",
              "2\n100 forest_over_grass { Landuse_Layers = 10, 20; }\n200 meadow { Landuse_Layers = 30, -9999; }\n");
  ASSERT_EQ(StartUp(control), 0) << run.console();
  const GridMemoryEntry& entry = run.entry("MultipleStartTimes1");
  ASSERT_NE(entry.stack, nullptr);
  EXPECT_EQ(entry.stack->levelHigh(), 4);
  EXPECT_EQ(entry.d1, 3);
  // Day 1 and 366 as configured, day 50 moved by 1 day at 513.3 m, day 250
  // waiting for its forcing threshold; level 0 keeps 0 (no threshold passed).
  const double* meadow = (*entry.stack)[kRow][kForestAlone];
  EXPECT_EQ(std::vector<double>(meadow, meadow + 5), (std::vector<double>{0, 1, 51, -1, 366}));
  const double* forest = (*entry.stack)[kRow][kForestOverGrass];
  EXPECT_EQ(std::vector<double>(forest, forest + 5), (std::vector<double>{0, 1, 92, 93, 366}));
  EXPECT_EQ((*entry.stack)[1][1][2], kNodata);

  // The stack file: twelve header values, then the five levels of every cell.
  const auto cellOf = [&](const std::string& file, int r, int c) {
    std::istringstream in(ReadFile(basin.dir.file(file)));
    std::string line;
    for (int i = 0; i < 12; ++i) std::getline(in, line);
    std::vector<double> values;
    double v = 0.0;
    while (in >> v) values.push_back(v);
    const std::size_t first = (static_cast<std::size_t>(r - 1) * 8 + static_cast<std::size_t>(c - 1)) * 5;
    return std::vector<double>(values.begin() + static_cast<long>(first),
                               values.begin() + static_cast<long>(first) + 5);
  };
  EXPECT_EQ(cellOf("MultipleStartTimes1_Start", kRow, kForestAlone), (std::vector<double>{0, 1, 51, -1, 366}));

  // Twenty days of 10 degree days reach the threshold 200 on the 20th day end
  // (the first one works with day 0, the others with days 93..111).
  for (int day = 2; day <= 21; ++day) Step(ModelDate{0, day, 4, 2000});
  EXPECT_EQ(std::vector<double>(meadow, meadow + 5), (std::vector<double>{200, 1, 51, 111, 366}));
  run.Release();
  EXPECT_EQ(cellOf("MultipleStartTimes1_End", kRow, kForestAlone), (std::vector<double>{200, 1, 51, 111, 366}));
}

TEST_F(VegetationStartup, MissingAlbedoEndsWith12) {
  ControlText control = Control();
  control.Set("[standard_grids]", "1\n" + basin.dir.file("land.asc") + " landuse fillcode = 0\n");
  EXPECT_EQ(StartUp(control), 12);
  EXPECT_TRUE(
      Logged("Albedo Grid not found for use within Landuse-Table.\n This grid must be read in as standard or "
             "variable grid (there, it can be created automatically)"))
      << run.console();
}

TEST_F(VegetationStartup, PhenologyStateGivenWithoutItsStackEndsWith33) {
  const std::string meadow =
      "JulDays = 1 50 250 366; ForcingThreshold = -1 -1 200 -1; DP1_t1_dorm = 10; DP1_T_Bf = 5; "
      "JDReset_TStart = 300; maxStartJDforDP1 = 150; Albedo = 0.1 0.2 0.3 0.4; rsc = 50 60 70 80; LAI = 1 2 3 4; "
      "Z0 = 0.1 0.2 0.3 0.4; VCF = 0.5 0.6 0.7 0.8; RootDepth = 0.3 0.3 0.4 0.4; AltDep = 0 0 0 0;";
  for (const char* identifier : {"TemperatureMOVAVG7", "MultipleStartTimes1"}) {
    ControlText control = Control(LanduseRow(30, "meadow", "DynamicPhenology_3", meadow), 1,
                                  "m.asc " + std::string(identifier) + " fillcode = 0 readcode = 0\n", 1);
    EXPECT_EQ(StartUp(control), 33) << identifier;
    EXPECT_TRUE(Logged("the grid \"" + std::string(identifier) + "\" (" + identifier +
                       ") is in memory without a stack of the levels 0.."))
        << run.console();
  }
}

}  // namespace
}  // namespace zentrova
