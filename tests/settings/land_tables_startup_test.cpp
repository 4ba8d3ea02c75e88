// Start-up steps 3, 4, 13, 16 and 17 with the land-use, soil and multilayer
// tables and the grids of their codes.
#include <gtest/gtest.h>

#include "settings_world.h"

namespace zentrova {
namespace {

using test::Basin;
using test::ControlText;
using test::MinimalControl;
using test::SettingsRun;

constexpr double kNodata = -9999.0;

// Two one-line land-use rows (codes 10 and 20) and one soil row (code 5).
constexpr const char* kLanduseTable =
    "2\n"
    "10 grass 0.2 80 80 80 80 80 80 80 80 80 80 80 80 110 140 270 330 1 2 3 1 0.1 0.1 0.1 0.1 0.5 0.6 0.7 0.5 "
    "0.2 0.3 0.4 0.2\n"
    "20 forest 0.1 60 60 60 60 60 60 60 60 60 60 60 60 110 140 270 330 4 5 6 4 1 1 1 1 0.9 0.9 0.9 0.9 1 1 1 1\n";
// After code and name come FCap 20, mSB 40 and ksat_topmodel 0.00001, the numbers from which the
// soil parameter grids are computed.
constexpr const char* kSoilTable = "1\n5 loam 20 40 0.00001 300\n";

// gtest builds a new fixture for each test, so basin and run start fresh every time. A test
// changes sections of the text from Control(), passes it to Run, and then looks at the exit code,
// the console text, the settings and the grids.
class LandTables : public testing::Test {
 protected:
  // Returns a text of its own on each call, so a test can start again from two valid tables after
  // it has spoilt one.
  ControlText Control() const {
    ControlText control = MinimalControl(basin.zones(), basin.dem());
    control.Set("[landuse_table]", kLanduseTable).Set("[soil_table]", kSoilTable);
    return control;
  }
  int Run(const ControlText& control) { return run.Run(basin.Write(control)); }
  bool Logged(const std::string& text) { return run.console().find(text) != std::string::npos; }

  // Members are destroyed in reverse order, so run goes before the basin whose files it was
  // started with.
  Basin basin;
  SettingsRun run;
};

TEST_F(LandTables, TablesAreHandedOver) {
  ASSERT_EQ(Run(Control()), 0) << run.console();
  // Two rows give size 3, and the first row sits at position 1. These positions are the values the
  // grids hold once their codes are recoded.
  ASSERT_EQ(run.handOver.landuseTable->size(), 3u);
  EXPECT_EQ((*run.handOver.landuseTable)[0].GetCode(), 2);  // entry 0 holds the count
  EXPECT_EQ((*run.handOver.landuseTable)[2].GetCode(), 20);
  ASSERT_EQ(run.handOver.soilTable->size(), 2u);
  EXPECT_EQ((*run.handOver.soilTable)[1].Code, 5);
  EXPECT_EQ(run.handOver.multilayerTable, nullptr);
}

TEST_F(LandTables, LanduseGridBecomesTheOnlyLayer) {
  ControlText control = Control();
  // The cells get code 20 from defaultValue; the recoding then turns it into the table position 2.
  control.Set("[standard_grids]", "1\nland.asc landuse fillcode = 0 readcode = 0 defaultValue = 20\n");
  ASSERT_EQ(Run(control), 0) << run.console();
  // Index 3 depends on which entries enter the pool earlier. The name check that follows fails
  // first if that order changes.
  const GridMemoryEntry& land = run.pool()[3];
  EXPECT_EQ(land.internalName, "landuse1");
  EXPECT_EQ(land.fileName, "landuse");
  EXPECT_EQ((*land.grid)[4][4], 2.0);  // code 20 is row 2 of the table
  EXPECT_EQ((*land.grid)[1][1], kNodata);
  EXPECT_EQ(run.settings().landuseLayerCount, 1);
  // One layer still gives a list of two pointers, both to the same grid. The number of layers must
  // therefore be taken from landuseLayerCount, not from the size of the list.
  EXPECT_EQ(run.settings().landuseLayers, (std::vector<Matrix2D*>{land.grid, land.grid}));
  EXPECT_TRUE(Logged("20 replaced by 2 ..."));
  EXPECT_FALSE(Logged("generateMultiLayerParameterGrids"));
}

TEST_F(LandTables, UnknownLanduseCodeEndsWith31) {
  ControlText control = Control();
  // The table knows the codes 10 and 20, so 30 has no row position it could be recoded to and the
  // run stops at the first cell reported.
  control.Set("[standard_grids]", "1\nland.asc landuse fillcode = 0 readcode = 0 defaultValue = 30\n");
  EXPECT_EQ(Run(control), 31);
  EXPECT_TRUE(Logged("land use 30 in grid landuse (landuse) at row 1, column 6\nis not present in the land use table"))
      << run.console();
}

TEST_F(LandTables, SoilTypesWithTheirParameterGrids) {
  ControlText control = Control();
  // All three parameter grids are given next to soil_types, so none has to be derived and the
  // control needs no root_depth1.
  control.Set("[standard_grids]",
              "4\nsoil.asc soil_types fillcode = 0 readcode = 0 defaultValue = 5\n"
              "a.asc available_soil_moisture fillcode = 0 readcode = 0 defaultValue = 80\n"
              "k.asc hydraulic_conductivity fillcode = 0 readcode = 0 defaultValue = 0.001\n"
              "n.asc fillable_porosity fillcode = 0 readcode = 0 defaultValue = 0.2\n");
  ASSERT_EQ(Run(control), 0) << run.console();
  EXPECT_EQ(run.grid("soil_types")[4][4], 1.0);  // code 5 is row 1
  EXPECT_TRUE(Logged("check_SOIL_Codes...\n1.: checking soil type codes"));
}

// Soil types 5 (loam) and 8 (sand): usable field capacity = root depth *
// FCap * 10, conductivity = ksat_topmodel, fillable porosity = mSB / 100.
TEST_F(LandTables, SoilParameterGridsDerivedFromTheSoilTypes) {
  test::GridText soils = test::BasinZones();
  for (auto& row : soils.rows) {
    for (std::size_t j = 0; j < row.size(); ++j) {
      // Cells outside the basin keep nodata. Inside, the columns with index below 4 become sand
      // and the others loam, so that one run covers two rows of the table: [4][2] is read as sand
      // and [4][6] as loam.
      if (row[j] != kNodata) row[j] = j < 4 ? 8.0 : 5.0;
    }
  }
  test::WriteFile(basin.dir.file("soils.asc"), soils.str());
  ControlText control = Control();
  // The derived grids are written to files during start-up. The output directory is set to the
  // basin's own directory because the file checks at the end look there.
  control.Set("[output_interval]", "1\n0\n0\n60\nDefaultOutputDirectory = " + basin.dir.path() + "/\n\n")
      .Set("[soil_table]", "2\n5 loam 20 40 0.00001 300\n8 sand 10 30 0.0004 100\n")
      .Set("[standard_grids]", "2\n" + basin.dir.file("soils.asc") +
                                   " soil_types 0\nr.asc root_depth1 fillcode = 0 readcode = 0 defaultValue = 0.5\n");
  ASSERT_EQ(Run(control), 0) << run.console();
  const Matrix2D& fk = run.grid("available_soil_moisture");
  const Matrix2D& k = run.grid("hydraulic_conductivity");
  const Matrix2D& na = run.grid("fillable_porosity");
  // Loam: 0.5 * 20 * 10 = 100, and the fillable porosity is 40 / 100 = 0.4.
  EXPECT_DOUBLE_EQ(fk[4][6], 0.5 * 20 * 10);
  EXPECT_DOUBLE_EQ(k[4][6], 0.00001);
  EXPECT_DOUBLE_EQ(na[4][6], 0.4);
  // Sand: 0.5 * 10 * 10 = 50, and the fillable porosity is 30 / 100 = 0.3.
  EXPECT_DOUBLE_EQ(fk[4][2], 0.5 * 10 * 10);
  EXPECT_DOUBLE_EQ(k[4][2], 0.0004);
  EXPECT_DOUBLE_EQ(na[4][2], 0.3);
  EXPECT_EQ(fk[1][1], 0.0);  // outside the row's span: never written
  // Written once, named after the soil-type grid's entry, whose file name
  // is its identifier.
  for (const char* file : {"soil_types.$fk", "soil_types.$k", "soil_types.$na"}) {
    EXPECT_TRUE(test::FileExists(basin.dir.file(file))) << file;
  }
  EXPECT_EQ(run.entry("fillable_porosity").d1, 0);
}

// Of the three derived grids only the soil moisture needs root depths; conductivity and porosity
// come from the soil table alone. Without root_depth1 the run ends rather than going on with a
// guessed depth.
TEST_F(LandTables, SoilMoistureWithoutRootDepthsEndsWith33) {
  ControlText control = Control();
  control.Set("[standard_grids]", "1\nsoil.asc soil_types fillcode = 0 readcode = 0 defaultValue = 5\n");
  EXPECT_EQ(Run(control), 33);
  EXPECT_TRUE(
      Logged("the grid available_soil_moisture is neither given nor derivable from soil_types: it needs "
             "the root depths of the grid root_depth1"))
      << run.console();
}

// A given grid takes precedence over derivation: the cells keep 80, where the table would need a
// root depth. The conductivity is not given and is still derived from soil type 5.
TEST_F(LandTables, GivenSoilMoistureNeedsNoRootDepths) {
  ControlText control = Control();
  control.Set("[output_interval]", "1\n0\n0\n60\nDefaultOutputDirectory = " + basin.dir.path() + "/\n\n")
      .Set("[standard_grids]",
           "2\nsoil.asc soil_types fillcode = 0 readcode = 0 defaultValue = 5\n"
           "a.asc available_soil_moisture fillcode = 0 readcode = 0 defaultValue = 80\n");
  ASSERT_EQ(Run(control), 0) << run.console();
  EXPECT_EQ(run.grid("available_soil_moisture")[4][4], 80.0);
  EXPECT_DOUBLE_EQ(run.grid("hydraulic_conductivity")[4][4], 0.00001);
  // Only derived grids are written under the soil-type name, so a given soil moisture leaves no
  // .$fk file.
  EXPECT_FALSE(test::FileExists(basin.dir.file("soil_types.$fk")));
}

TEST_F(LandTables, UnknownSoilCodeEndsWith32) {
  ControlText control = Control();
  control.Set("[standard_grids]", "1\nsoil.asc soil_types fillcode = 0 readcode = 0 defaultValue = 6\n");
  EXPECT_EQ(Run(control), 32);
  EXPECT_TRUE(Logged("soil type 6 in grid soil_types (soil_types) at row 1, column 6\nis not present in the control"))
      << run.console();
}

TEST_F(LandTables, MultilayerTableWithoutLanduseGrid) {
  ControlText control = Control();
  // The layers are named by land-use codes, which the land-use table in Control() contains. The
  // table is read and handed over although no landuse grid refers to it, and the list of layer
  // grids stays empty.
  control.Set("[multilayer_landuse]", "1\n100 mixed { Landuse_Layers = 20, 10; k_extinct = 0.4; }\n");
  ASSERT_EQ(Run(control), 0) << run.console();
  ASSERT_NE(run.handOver.multilayerTable, nullptr);
  EXPECT_EQ(run.handOver.multilayerTable->size(), 2u);
  EXPECT_EQ((*run.handOver.multilayerTable)[1].k_extinct, 0.4);
  EXPECT_TRUE(run.settings().landuseLayers.empty());
}

TEST_F(LandTables, MalformedRowsEndWithTheirCodes) {
  ControlText control = Control();
  // The row stops after its name, so the values that belong to it are missing.
  control.Set("[landuse_table]", "1\n10 grass\n");
  EXPECT_EQ(Run(control), 29);
  // Starting again from Control() restores the valid land-use table, so the second 29 can only
  // come from the negative row count of the soil table.
  control = Control();
  control.Set("[soil_table]", "-1\n");
  EXPECT_EQ(Run(control), 29);
}

}  // namespace
}  // namespace zentrova
