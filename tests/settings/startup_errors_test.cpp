// Bad grids and bad grid sections: each ends the start-up with its fatal
// entry and code.
#include <gtest/gtest.h>

#include <filesystem>

#include "settings_world.h"

namespace zentrova {
namespace {

using test::Basin;
using test::ControlText;
using test::GridText;
using test::MinimalControl;
using test::SettingsRun;

// Runs the whole start-up on a control file with one fault and compares the returned code and the
// console. Tests change either the files of the basin or the control text before they call Run().
class StartupError : public testing::Test {
 protected:
  // The control text is written anew at each call, so a test can alter it and run again on the
  // same fixture.
  int Run(const ControlText& control) { return run.Run(basin.Write(control)); }
  ControlText Control() const { return MinimalControl(basin.zones(), basin.dem()); }
  // Searches for a part of the console text, so the expected messages may be fragments.
  bool Logged(const std::string& text) { return run.console().find(text) != std::string::npos; }

  Basin basin;
  SettingsRun run;
};

TEST_F(StartupError, ElevationModelOfAnotherGeometry) {
  GridText shifted = test::BasinDem();
  // Moves the grid east by 500 m, one cell width, while rows, columns and values stay as they
  // were. The corner alone is enough to end the run with 24.
  shifted.xll += 500.0;
  test::WriteFile(basin.dem(), shifted.str());
  EXPECT_EQ(Run(Control()), 24);
  EXPECT_TRUE(Logged(basin.dem() + " has not the specified grid measures (in defaults)!")) << run.console();
}

TEST_F(StartupError, StandardGridFileMissing) {
  ControlText control = Control();
  // Only the positional fill code is given, so the read code keeps its default of 1 and the file
  // has to be opened.
  control.Set("[standard_grids]", "1\n" + basin.dir.file("none.asc") + " lai 0\n");
  EXPECT_EQ(Run(control), 21);
  EXPECT_TRUE(Logged("still error opening " + basin.dir.file("none.asc") + " - no retry."));
}

TEST_F(StartupError, UnreadableStandardGrid) {
  // The header breaks off after four values. Header values count in the numbering of the message,
  // so the missing cell size is value #5.
  test::WriteFile(basin.dir.file("lai.asc"), "ncols 8\nnrows 6\nxllcorner 283500\nyllcorner 5560500\n");
  ControlText control = Control();
  control.Set("[standard_grids]", "1\n" + basin.dir.file("lai.asc") + " lai 0\n");
  EXPECT_EQ(Run(control), 22);
  EXPECT_TRUE(Logged("error reading ascii value #5 from " + basin.dir.file("lai.asc")));
}

// Unlike the standard grid cases this one carries a code, since a missing file ends with 21 and a
// malformed section with 17.
struct BadVariableGrids {
  const char* name;
  const char* body;
  int code;
  const char* message;
};

class BadVariableGridSection : public StartupError, public testing::WithParamInterface<BadVariableGrids> {};

TEST_P(BadVariableGridSection, EndsTheRun) {
  ControlText control = Control();
  control.Set("[variable_grids]", GetParam().body);
  EXPECT_EQ(Run(control), GetParam().code);
  EXPECT_TRUE(Logged(GetParam().message)) << run.console();
}

// A variable grid takes three lines: file, identifier, fill code and default value on the first,
// then the write code, then the read code. A fault in any item of the first line gives the same
// message, which is why two cases share it. FileMissing is well formed and fails only because read
// code 1 asks for the file.
INSTANTIATE_TEST_SUITE_P(
    Sections, BadVariableGridSection,
    testing::Values(BadVariableGrids{"CountNotANumber", "some\n", 17,
                                     "error in control file,  number of variable grids ; defaultsnot found!"},
                    BadVariableGrids{
                        "DefaultValueMissing", "1\nsoil.asc soil_storage 0\n0\n0\n", 17,
                        "error in control file, \nfile for vargrid 1 or the identifier or the fillcode or the "
                        "defaultvalue (which is new in version 7.7) in ; defaultsnot found!"},
                    BadVariableGrids{"FillCodeNotANumber", "1\nsoil.asc soil_storage x 0.5\n0\n0\n", 17,
                                     "file for vargrid 1 or the identifier"},
                    BadVariableGrids{"WriteCodeMissing", "1\nsoil.asc soil_storage 0 0.5\n\n", 17,
                                     "error in control file, Writegrid for a variable grid ; defaultsnot found!"},
                    BadVariableGrids{"ReadCodeNotANumber", "1\nsoil.asc soil_storage 0 0.5\n0\nyes\n", 17,
                                     "error in control file, Readgrid for a variable grid ; defaultsnot found!"},
                    BadVariableGrids{"FileMissing", "1\n/nonexistent/soil.asc soil_storage 0 0.5\n0\n1\n", 21,
                                     "still error opening /nonexistent/soil.asc"}),
    [](const testing::TestParamInfo<BadVariableGrids>& c) { return c.param.name; });

TEST_F(StartupError, MissingSectionsOfLaterSteps) {
  for (const char* section :
       {"[variable_grids]", "[region_transition_distance]", "[landuse_table]", "[soil_table]", "[model_time]"}) {
    // Built anew for each section, so exactly one is missing per run.
    ControlText control = Control();
    control.Remove(section);
    EXPECT_EQ(Run(control), 17) << section;
    EXPECT_TRUE(Logged(std::string(section) + "; (EOF)not found!")) << section;
  }
}

TEST_F(StartupError, TransitionDistanceNotANumber) {
  ControlText control = Control();
  // The minimal control file names no region grid, yet the distance still has to be a number.
  control.Set("[region_transition_distance]", "far\n");
  EXPECT_EQ(Run(control), 17);
  EXPECT_TRUE(
      Logged("error in control file, transition distance (if or if not using a region grid) ; "
             "defaultsnot found!"));
}

TEST_F(StartupError, PoolFullForTheDerivedGrids) {
  std::string grids = "997\n";
  // Read code 0 creates each grid in memory, so no g.asc is needed. The 997 grids fill positions 3
  // to 999.
  for (int i = 1; i <= 997; ++i) grids += "g.asc grid" + std::to_string(i) + " fillcode = 0 readcode = 0\n";
  ControlText control = Control();
  control.Set("[standard_grids]", grids);
  // The first derived grid would need position 1000, which the pool does not have.
  EXPECT_EQ(Run(control), 12);
  EXPECT_TRUE(Logged("no free grid found in memory (at position 1000)")) << run.console();

  // Variable grids take their places before the derived ones, so now the variable grid finds the
  // pool full. Its message is worded differently, which tells the two cases apart.
  control.Set("[variable_grids]", "1\nsoil.asc soil_storage 0 0.5\n0\n0\n");
  EXPECT_EQ(Run(control), 12);
  EXPECT_TRUE(Logged("no free grid found in memory (an Position 1000)\n"));
}

TEST_F(StartupError, RadiationCorrectionWithGivenSlopeAndAspect) {
  ControlText control = Control();
  // Both terrain grids are created with read code 0, so the correction can be switched on without
  // slope or aspect files.
  control.Set("[radiation_correction]", "1\n")
      .Set("[standard_grids]",
           "2\na.asc slope_angle fillcode = 0 readcode = 0\nb.asc slope_aspect fillcode = 0 "
           "readcode = 0\n");
  EXPECT_EQ(Run(control), 0) << run.console();
  EXPECT_EQ(run.settings().radiationCorrection, 1);
}

TEST_F(StartupError, CopyCannotBeWritten) {
  // A directory under the name of the preprocessed copy makes opening that file for writing fail.
  std::filesystem::create_directory(basin.dir.file("basin.ctl_0.$$$"));
  EXPECT_EQ(Run(Control()), 28);
  EXPECT_TRUE(Logged("error opening " + basin.dir.file("basin.ctl_0.$$$")));
}

// A zone grid of one row whose instances alternate more often than the row
// has room for runs.
TEST(RegionPartition, RunsThatDoNotFitAreLeftOut) {
  Basin basin;
  GridText zones;
  zones.ncols = 3;
  zones.nrows = 1;
  zones.xll = 0;
  zones.yll = 0;
  zones.cellsize = 10;
  // Zone, gap, zone: the gap counts as a run too, so the row has three runs of one cell each.
  zones.rows = {{1, -9999, 1}};
  GridText dem = zones;
  dem.rows = {{100, 101, 102}};
  test::WriteFile(basin.zones(), zones.str());
  test::WriteFile(basin.dem(), dem.str());
  SettingsRun run;
  ASSERT_EQ(run.Run(basin.Write(MinimalControl(basin.zones(), basin.dem()))), 0) << run.console();
  const Matrix2D& helper = run.grid("MPIHelper");
  // MPIHelper stores each run as a pair, instance number and then length. Columns 1 and 2 hold the
  // first pair, instance 0 with length 1.
  EXPECT_EQ(helper[1][1], 0.0);
  EXPECT_EQ(helper[1][2], 1.0);
  EXPECT_EQ(helper[1][3], 0.0);  // the second run would need column 4
  // The two lost runs are the gap and the last cell; the run still ends with code 0.
  EXPECT_NE(run.console().find("MPIHelper: 2 runs of equal instance numbers do not fit into their rows "
                               "(first in row 1) and are left out"),
            std::string::npos)
      << run.console();
  // The cell count does not depend on MPIHelper, so both active cells are counted.
  EXPECT_EQ(run.regions.cellCounts, (std::vector<long long>{2}));
}

TEST(RegionPartition, RunsAlongASpanWithAGap) {
  Basin basin;
  GridText zones;
  zones.ncols = 8;
  zones.nrows = 1;
  zones.cellsize = 10;
  // The span reaches from column 3 to column 7. The empty cells outside it make no run, but the
  // one at column 5 does.
  zones.rows = {{-9999, -9999, 1, 1, -9999, 1, 1, -9999}};
  // Copying the zone grid gives both files the same geometry; a different one would end the run
  // with 24.
  GridText dem = zones;
  dem.rows = {{5, 5, 5, 5, 5, 5, 5, 5}};
  test::WriteFile(basin.zones(), zones.str());
  test::WriteFile(basin.dem(), dem.str());
  SettingsRun run;
  ASSERT_EQ(run.Run(basin.Write(MinimalControl(basin.zones(), basin.dem()))), 0) << run.console();
  const Matrix2D& helper = run.grid("MPIHelper");
  // Pairs of value and length: instance 0 for two cells, nodata for one, instance 0 for two. They
  // use six of the eight columns, and the rest stays 0.
  const std::vector<double> expected{0, 2, -9999, 1, 0, 2, 0, 0};
  for (int c = 1; c <= 8; ++c) EXPECT_EQ(helper[1][c], expected[static_cast<std::size_t>(c - 1)]) << c;
  // No message, since every run found room in its row.
  EXPECT_EQ(run.console().find("MPIHelper:"), std::string::npos);
}

}  // namespace
}  // namespace zentrova
