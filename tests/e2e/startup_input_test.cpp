// Hostile input at start-up: the example basin with one section replaced by
// the smallest text that shows a fault, run through the real program. Every
// case must end with its own fatal message and code, never with a crash, a
// runaway allocation or a silent success.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/program_run.h"
#include "support/example_basin.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using test::ExampleBasin;

// Feeds faulty or unusual input to the real program and checks how it ends, by exit status and
// console text. A table of bad sections drives one parameterized test: each row replaces one
// section of a fresh example basin, runs the program and expects the row's code and message. The
// remaining tests need more than a replaced section, such as an edited grid, a directory or a hard
// link, or expect the run to succeed. Each test gets its own temporary working directory from its
// fixture, and the control file is written just before the program starts.
struct BadInput {
  const char* name;
  const char* section;
  std::string body;
  int code;  // the full exit code; the status keeps its low 8 bits
  std::string message;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadInput; without it a failing case would be reported as a dump of bytes.
void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

// The tail of a braced soil row, with its closing brace; the case that uses it opens the brace.
// With these values complete, the layer count is the one thing wrong in that row.
const std::string kHydraulics = "ksat = 1e-5; thickness = 0.1; theta_sat = 0.4; theta_res = 0.05; alpha = 0.5; "
                                "Par_n = 2; }";

// A message may be just the start of what the program prints: those on announced counts stop at
// "has only", before a number that depends on the length of the control file. The counts of
// 2147483647 are the largest 32-bit signed value and the start hour is the largest 64-bit one, so
// they parse as integers and have to be caught by a range check. Value numbers in the messages
// count from the code of the row: in "1 grassland nan" the albedo is value 3.
std::vector<BadInput> BadInputs() {
  return {
      {"HugeEndYear", "[model_time]", "0\n1\n1\n2000\n23\n31\n12\n99999999999999", 17,
       "[model_time]: the end year 99999999999999 is out of the range of model dates"},
      {"HugeStartHour", "[model_time]", "9223372036854775807\n1\n1\n2000\n23\n31\n12\n2000", 17,
       "[model_time]: the start hour 9223372036854775807 is out of the range of model dates"},
      {"EndBeforeStart", "[model_time]", "0\n1\n1\n2000\n23\n31\n12\n1999", 17,
       "[model_time]: the end date (hour day month year) 23 31 12 1999 lies before the start date 0 1 1 2000"},
      {"HugeLanduseCount", "[landuse_table]", "2147483647", 29,
       "landuse table: 2147483647 land use types announced, but the control file has only"},
      {"HugeSoilCount", "[soil_table]", "2147483647", 29,
       "soil table: 2147483647 soil types announced, but the control file has only"},
      {"HugeMultilayerCount", "[multilayer_landuse]", "2147483647", 110,
       "multilayer_landuse_table: 2147483647 multilayer land use types announced, but the control file has only"},
      {"HugeSoilLayerCount", "[soil_table]",
       "1\n1 loam { method = MultipleHorizons; layers = 2147483647; " + kHydraulics, 29,
       "soil table, soil type 1: 2147483647 layers, more than the 1000 layers a soil type may have"},
      {"NanAlbedoInLanduseTable", "[landuse_table]",
       "1\n1 grassland nan 80 80 75 70 65 60 60 60 65 70 75 80 110 140 270 330 1 2 3 1.5 0.02 0.04 0.06 0.03 "
       "0.6 0.8 0.9 0.7 0.2 0.3 0.4 0.3",
       29, "value 3 (albedo): \"nan\" is not a finite number"},
      {"InfiniteFieldCapacityInSoilTable", "[soil_table]", "2\n1 loam inf 42 0.00001 300\n2 sandy 18 38 0.00005 150",
       29, "value 3: \"inf\" is not a finite number"},
      {"NanExtinctionInMultilayerTable", "[multilayer_landuse]",
       "1\n1 grassland { Landuse_Layers = 1, -9999; k_extinct = nan; }", 110,
       "k_extinct: \" nan\" is not a finite number"},
      {"DuplicateLanduseCode", "[landuse_table]",
       "3\n1 grassland 0.20 80 80 75 70 65 60 60 60 65 70 75 80 110 140 270 330 1 2 3 1.5 0.02 0.04 0.06 0.03 "
       "0.6 0.8 0.9 0.7 0.2 0.3 0.4 0.3\n"
       "1 arable 0.18 90 90 80 70 60 55 55 60 70 80 90 90 100 160 220 280 0.5 3 4 0.5 0.02 0.1 0.2 0.02 "
       "0.2 0.8 0.9 0.2 0.2 0.6 0.8 0.2\n"
       "3 forest 0.12 70 70 65 60 55 50 50 50 55 60 65 70 100 140 280 320 3 6 6 4 1 1.2 1.2 1 "
       "0.9 0.9 0.9 0.9 1 1.2 1.2 1",
       29, "landuse table: the code 1 stands in row 1 and again in row 2; every row needs a code of its own"},
      {"DuplicateMultilayerCode", "[multilayer_landuse]",
       "3\n1 grassland { Landuse_Layers = 1, -9999; }\n1 arable_land { Landuse_Layers = 2, -9999; }\n"
       "3 forest_on_grass { Landuse_Layers = 3, 1; }",
       110, "multilayer_landuse_table: the code 1 stands in row 1 and again in row 2"},
      {"NegativeNumfiles", "[special_output]", "1\n60\nnumfiles = -1;", 17,
       "error in control file, [special_output]: numfiles must not be negative, not -1"},
      {"LatitudeBeyondThePole", "[coordinates]", "91\n6.1\n15\n0", 17,
       "section [coordinates]: geographic latitude must lie between -90 and 90 degrees (read: 91)"},
  };
}

class BadStartupInput : public testing::TestWithParam<BadInput> {
 protected:
  test::TempDir cwd;
};

TEST_P(BadStartupInput, EndsWithItsMessageAndCode) {
  const BadInput& c = GetParam();
  ExampleBasin basin;
  basin.SetSection(c.section, c.body);
  const ProgramRun run = RunZentrova({basin.Write()}, cwd.path());
  // A POSIX exit status keeps eight bits, so a code of 273 would arrive as 17. The console check
  // below compares the full code and tells such pairs apart.
  EXPECT_EQ(run.status, c.code % 256) << run.console;
  EXPECT_TRUE(Contains(run.console, c.message)) << run.console;
  EXPECT_TRUE(Contains(run.console, "Program aborted with exit code " + std::to_string(c.code))) << run.console;
}

// The lambda turns each row's name into the test name, so names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Files, BadStartupInput, testing::ValuesIn(BadInputs()),
                         [](const testing::TestParamInfo<BadInput>& p) { return std::string(p.param.name); });

// Bad command lines and control files that must not be taken as a run.
class StartupFiles : public testing::Test {
 protected:
  test::TempDir cwd;
};

TEST_F(StartupFiles, MisspelledKeyOfABracedRowIsNamedAndTheRunGoesOn) {
  ExampleBasin basin;
  basin.SetSection("[multilayer_landuse]",
                   "3\n1 grassland { Landuse_Layers = 1, -9999; k_extinct = 0.3; LAI_Scale = 10; }\n"
                   "2 arable_land { Landuse_Layers = 2, -9999; }\n3 forest_on_grass { Landuse_Layers = 3, 1; }");
  const ProgramRun run = RunZentrova({basin.Write()}, cwd.path());
  // An unknown key is a warning, not an error: the run must reach status 0 and still name the key
  // and the row's code.
  EXPECT_EQ(run.status, 0) << run.console;
  EXPECT_TRUE(Contains(run.console, "multilayer_landuse_table code 1: unknown key \"LAI_Scale\" is ignored"));
}

TEST_F(StartupFiles, CommentOfAnyLengthLeavesTheNextValueOnTheNextLine) {
  ExampleBasin basin;
  std::string hour = "0 start hour, with a comment of 1300 characters ";
  // The text so far has 48 characters, so 1254 are appended and the line is 1302 long: the value
  // 0, a blank and 1300 characters of comment. A reader with a shorter line buffer would take the
  // rest of the comment for the start day.
  hour.append(1300 - hour.size() + 2, 'x');
  basin.SetSection("[model_time]", hour + "\n1\n1\n2000\n0\n1\n1\n2000");  // one step
  const ProgramRun run = RunZentrova({basin.Write()}, cwd.path());
  EXPECT_EQ(run.status, 0) << run.console;
}

// The example's elevation model with the nodata value in a cell of the zone
// grid (row 5, column 46), where land use 3 (forest) grows: the altitude
// correction moves its first sample day 100 by trunc((-9999 - 400) * 0.025)
// = -259 days to -159.
TEST_F(StartupFiles, NodataElevationInsideTheDomainIsNamedWithItsCell) {
  ExampleBasin basin;
  test::WriteFile(basin.file("dem_with_hole.asc"),
                  EditedExampleGrid("dem.asc", [](int row, int col, const std::string& word) {
                    // Only this one cell changes; row and col count as in the expected message,
                    // which names the same 5 and 46.
                    return row == 5 && col == 46 ? std::string("-9999") : word;
                  }));
  basin.SetSection("[elevation_model]", basin.file("dem_with_hole.asc"));
  const ProgramRun run = RunZentrova({basin.Write()}, cwd.path());
  EXPECT_EQ(run.status, 152);
  // The day depends on truncation: the shift is -259.975, which rounding would make -260 and the
  // day -160.
  EXPECT_TRUE(Contains(run.console, "the elevation model " + basin.file("dem_with_hole.asc") +
                                        " has its nodata value -9999 in row 5, col 46 inside the zone grid: the "
                                        "altitude correction of land use 3 moves its sample day 1 to day -159"))
      << run.console;
}

TEST_F(StartupFiles, ControlFileThatIsADirectoryCannotBeOpened) {
  const std::string directory = cwd.file("basin.ctl");
  // On Linux a directory can be opened for reading and fails only at the first read, so a
  // successful open alone does not prove that there is a control file.
  std::filesystem::create_directory(directory);
  const ProgramRun run = RunZentrova({directory}, cwd.path());
  EXPECT_EQ(run.status, 28);
  EXPECT_TRUE(Contains(run.console, "error opening " + directory)) << run.console;
  EXPECT_FALSE(std::filesystem::exists(directory + "_0.$$$"));  // nothing written
}

TEST_F(StartupFiles, DiagnosticsFileThatIsAControlFileIsRefused) {
  ExampleBasin basin;
  const std::string control = basin.Write();
  const std::string text = test::ReadFile(control);
  // Gives the control file a second name with different path text, so comparing names would miss
  // it; both names have to be recognised as one file. The link needs both directories on the same
  // file system, otherwise this call throws.
  std::filesystem::create_hard_link(control, cwd.file("other_name.xml"));
  // The first pass gives the control file's own path, the second the linked name, which is
  // relative and resolves in the working directory of the run.
  for (const std::string& diagnostics : {control, std::string("other_name.xml")}) {
    const ProgramRun run = RunZentrova({"-diagfile:" + diagnostics, control}, cwd.path());
    EXPECT_EQ(run.status, 2) << diagnostics;
    EXPECT_TRUE(Contains(run.console, "FATAL: the diagnostics file would overwrite the control file " + control))
        << run.console;
    // The text was read before the first run, so this shows that the refusal comes before the file
    // is opened for writing, which would already empty it.
    EXPECT_EQ(test::ReadFile(control), text);
  }
  EXPECT_FALSE(test::FileExists(basin.file("basin.ctl_0.$$$")));
}

TEST_F(StartupFiles, DiagnosticsFileThatCannotBeWrittenLeavesTheExitCode) {
  ExampleBasin basin;
  // On Linux /dev/full opens normally but every write fails as if the disk were full, so the fault
  // shows up only when the diagnostics are written, and a finished simulation must still return 0.
  const ProgramRun run = RunZentrova({"-diagfile:/dev/full", basin.Write()}, cwd.path());
  EXPECT_EQ(run.status, 0) << run.console;
  EXPECT_TRUE(Contains(run.console, "end of simulation reached successfully!"));
}

}  // namespace
}  // namespace zentrova
