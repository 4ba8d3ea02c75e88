// End-to-end tests of the lake of the example basin: the reservoir at the
// outlet of the valleys is a lake on seven cells; the real program, its
// waterlevel-volume table, its balance file, and lake inputs that are wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "e2e/program_run.h"
#include "support/example_basin.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using test::ExampleBasin;

// 1.1.2000 14 h to 23 h: the first rain of the station data falls from 17 h.
constexpr const char* kTenHoursWithRain = "14\n1\n1\n2000\n23\n1\n1\n2000";

// The lake's top lies 9 m above its outlet cell at 141.2 m; its seven cells
// (0.25 km2 each) hold 1.6 + 8.2 + 4.4 + 8.4 + 4.8 + 9 + 4.4 = 40.8 m of
// water at the top. 9 m: 400 rows of 0.01 m, 250 of 0.02 m and the bottom.
TEST(LakeRun, ExampleLakeWritesItsTableAndClosesItsBalance) {
  test::TempDir cwd;
  ExampleBasin basin;
  basin.SetSection("[model_time]", kTenHoursWithRain);
  const ProgramRun run = RunZentrova({basin.Write()}, cwd.path());
  ASSERT_EQ(run.status, 0) << Tail(run.console);
  EXPECT_FALSE(Contains(run.console, "WARNING")) << Tail(run.console);
  EXPECT_TRUE(Contains(run.console, "lakeCellsPerMPIRank[0] 7")) << Tail(run.console);

  const std::vector<std::string> table = Lines(cwd.file("W_V_Table_01.dat"));
  ASSERT_EQ(table.size(), 2u + 651u);
  EXPECT_EQ(table[0], "waterlevel-volume-table lake 1");
  EXPECT_EQ(table[1], "Level[m a.s.l.]\tVolume[m^3]");
  EXPECT_EQ(table[2], "150.2\t1.02e+07");
  // 4 m lower: 4.2 + 0.4 + 4.4 + 0.8 + 5 + 0.4 m over six cells, the 148.6 m cell dry.
  EXPECT_EQ(table[2 + 400], "146.2\t3.8e+06");
  EXPECT_EQ(table.back(), "141.2\t0");

  const std::vector<ReservoirRow> balance = ReservoirBalance(basin.file("reservoir_1.txt"));
  ASSERT_EQ(balance.size(), 10u);
  double rain = 0.0;
  double previous = 5e6;  // V0
  for (std::size_t t = 0; t < balance.size(); ++t) {
    const ReservoirRow& r = balance[t];
    EXPECT_GT(r.level, 141.2) << "step " << t;
    EXPECT_LT(r.level, 150.2) << "step " << t;
    EXPECT_GT(r.area, 0.0) << "step " << t;
    EXPECT_LE(r.area, 7 * 250000.0) << "step " << t;
    const double tolerance = 1e-6 + BalanceRounding(r, previous);
    // The change of volume is explained by the fluxes: nothing is lost.
    EXPECT_NEAR(UnexplainedVolumeChange(r, previous), 0.0, tolerance) << "step " << t;
    EXPECT_NEAR(r.error, 0.0, tolerance) << "step " << t;
    rain += r.precipitation;
    previous = r.volume;
  }
  EXPECT_GT(rain, 0.0);  // the rain on the lake reached it
}

// The first cell of lake 1 (row by row) and the first cell of zone 20.
struct Cell {
  int row = 0, col = 0;
};
Cell FirstCell(const std::string& grid, const std::string& value) {
  Cell c;
  EditedExampleGrid(grid, [&](int i, int j, const std::string& w) {
    if (c.row == 0 && w == value) c = {i, j};
    return w;
  });
  return c;
}

struct BadLake {
  const char* name;
  std::function<void(ExampleBasin&, const std::string& cwd)> make;
  int code;
  const char* message;
};

void PrintTo(const BadLake& c, std::ostream* os) { *os << c.name; }

// Replaces a lake grid of the example by an edited copy.
void UseGrid(ExampleBasin& basin, const std::string& name, const CellEdit& f) {
  test::WriteFile(basin.file(name), EditedExampleGrid(name, f));
  basin.Replace(name + " ", basin.file(name) + " ");
}

class LakeRunBadInput : public testing::TestWithParam<BadLake> {};

TEST_P(LakeRunBadInput, EndsWithItsCodeAndOneFatalLine) {
  const BadLake& c = GetParam();
  test::TempDir cwd;
  ExampleBasin basin;
  c.make(basin, cwd.path());
  const ProgramRun run = RunZentrova({basin.Write()}, cwd.path());
  EXPECT_EQ(run.status, c.code % 256) << Tail(run.console);
  EXPECT_TRUE(Contains(run.console, c.message)) << Tail(run.console);
  EXPECT_TRUE(Contains(run.console, "Program aborted with exit code " + std::to_string(c.code)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LakeRunBadInput,
    testing::Values(
        BadLake{"LakeWithoutCells",
                [](ExampleBasin& b, const std::string&) {
                  UseGrid(b, "lake_codes.asc", [](int, int, const std::string& w) { return w == "1" ? "2" : w; });
                },
                226, "reservoir 1 (routing description 3, subbasin 10) has no lake cell"},
        BadLake{"TopsDiffer",
                [](ExampleBasin& b, const std::string&) {
                  const Cell lake = FirstCell("lake_codes.asc", "1");
                  UseGrid(b, "max_ponding_storage.asc", [&](int i, int j, const std::string& w) {
                    return i == lake.row && j == lake.col ? std::string("0.5") : w;
                  });
                },
                213, "All Cells for a lake must have the same Altitude value for DEM + MAXPOND"},
        BadLake{"LakeCellInAnotherSubbasin",
                [](ExampleBasin& b, const std::string&) {
                  const Cell other = FirstCell("zones.asc", "20");
                  UseGrid(b, "lake_codes.asc", [&](int i, int j, const std::string& w) {
                    return i == other.row && j == other.col ? std::string("1") : w;
                  });
                },
                224, "Lake 1 must be located completely within subbasin 10."},
        BadLake{"NegativeMaximumPonding",
                [](ExampleBasin& b, const std::string&) {
                  const Cell lake = FirstCell("lake_codes.asc", "1");
                  UseGrid(b, "max_ponding_storage.asc", [&](int i, int j, const std::string& w) {
                    return i == lake.row && j == lake.col ? std::string("-1") : w;
                  });
                },
                226, "the waterlevel-volume-table of lake 1 of reservoir 1 (routing description 3, subbasin 10) "
                     "cannot be built"},
        BadLake{"TableFileCannotBeWritten",
                [](ExampleBasin&, const std::string& cwd) {
                  std::filesystem::create_directory(cwd + "/W_V_Table_01.dat");
                },
                225, "error opening W_V_Table_01.dat for writing the waterlevel-volume-relation to disk."},
        BadLake{"ReadgridsMissing",
                [](ExampleBasin& b, const std::string&) {
                  b.SetSection("[lake_model]", "1\n1\n0.08\n0.001");
                },
                17, "readgrids for [lake_model]"}),
    [](const testing::TestParamInfo<BadLake>& p) { return p.param.name; });

}  // namespace
}  // namespace zentrova
