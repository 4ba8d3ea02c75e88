// End-to-end runs of the example basin whose land use is reloaded from a
// dated grid for three hours and then returns to its start-up values. The
// model holds the land use as multilayer table positions, not as the codes
// of its file, and the land-use layer grids follow it: from the hour of the
// return on, the potential evapotranspiration (which keeps no state from
// one step to the next) is that of the same run without the reload. A
// reload of the soil types likewise leaves the soil model's conductivity
// in its own units.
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

constexpr const char* kOneDay = "0\n1\n1\n2000\n23\n1\n1\n2000";
constexpr const char* kLanduseLine = "landuse.asc   landuse   fillcode = 0   writecode = 0";
// Reloaded at the tenth step of the day (9 h), back at the start of the
// third step after it (12 h).
constexpr const char* kThreeHours = "   periodicity = 1 D 10   persistent = 0 3";
constexpr const char* kDatedFile = "landuse_2000010109";
constexpr std::size_t kRestoredRow = 12;  // the row of 12 h in hourly statistics
// The example's multilayer land uses in another order, so that each code
// (1 grassland, 2 arable land, 3 forest on grass) differs from its table
// position (2, 3, 1).
constexpr const char* kMultilayerByPosition =
    "3\n"
    "3 forest_on_grass  { Landuse_Layers = 3, 1; k_extinct = 0.5; LAI_scale = 10; }\n"
    "1 grassland        { Landuse_Layers = 1, -9999; k_extinct = 0.3; LAI_scale = 10; }\n"
    "2 arable_land      { Landuse_Layers = 2, -9999; k_extinct = 0.3; LAI_scale = 10; }\n";
// Hourly sums of the potential evapotranspiration, of the cell and of each layer.
const std::vector<std::string> kStatistics{"etp.stat", "etp_Layer_1.stat", "etp_Layer_2.stat"};

struct RestoreCase {
  const char* name;
  const char* datedCode;  // of every active cell of the dated grid; nullptr: the example's grid as it is
};

void PrintTo(const RestoreCase& c, std::ostream* os) { *os << c.name; }

class DatedLanduseRestore : public testing::TestWithParam<RestoreCase> {
 protected:
  // The hourly statistics of one day of the example with the reordered
  // table, its grids read from a directory of their own; with reload, the
  // land use is the dated grid from 9 to 12 h.
  std::vector<std::vector<std::vector<double>>> Run(bool reload) {
    const RestoreCase& c = GetParam();
    test::TempDir grids;
    for (const auto& file : std::filesystem::directory_iterator(test::SourceDir() + "/examples/luxembourg/grids")) {
      std::filesystem::copy(file.path(), grids.file(file.path().filename().string()));
    }
    test::WriteFile(grids.file(kDatedFile),
                    c.datedCode == nullptr
                        ? test::ReadFile(grids.file("landuse.asc"))
                        : EditedExampleGrid("landuse.asc", [&](int, int, const std::string& word) {
                            return word == "-9999" ? word : std::string(c.datedCode);
                          }));
    ExampleBasin basin;
    basin.Replace("$set $grids = $base//grids/", "$set $grids = " + grids.path() + "/");
    basin.SetSection("[model_time]", kOneDay);
    basin.SetSection("[multilayer_landuse]", kMultilayerByPosition);
    basin.Replace("etp.stat 4024", "etp.stat 4001");
    if (reload) basin.Replace(kLanduseLine, std::string(kLanduseLine) + kThreeHours);
    const ProgramRun run = RunZentrova({basin.Write()}, cwd.path());
    EXPECT_EQ(run.status, 0) << Tail(run.console);
    std::vector<std::vector<std::vector<double>>> statistics;
    for (const std::string& file : kStatistics) statistics.push_back(StatisticsRows(basin.file(file)));
    return statistics;
  }

  test::TempDir cwd;
};

TEST_P(DatedLanduseRestore, FromTheRestoreOnThePotentialEvapotranspirationIsThatWithoutTheReload) {
  const RestoreCase& c = GetParam();
  const auto reloaded = Run(true);
  const auto kept = Run(false);
  for (std::size_t f = 0; f < kStatistics.size(); ++f) {
    ASSERT_EQ(reloaded[f].size(), 24u) << kStatistics[f];
    ASSERT_EQ(kept[f].size(), 24u) << kStatistics[f];
    // Forest on grass changes the hours of the reload; the example's own
    // land use changes nothing.
    bool reloadChanged = false;
    for (std::size_t row = 0; row < kRestoredRow; ++row) reloadChanged |= reloaded[f][row] != kept[f][row];
    EXPECT_EQ(reloadChanged, c.datedCode != nullptr) << kStatistics[f];
    for (std::size_t row = kRestoredRow; row < 24; ++row) {
      EXPECT_EQ(reloaded[f][row], kept[f][row]) << kStatistics[f] << ", hour " << row;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Landuse, DatedLanduseRestore,
                         testing::Values(RestoreCase{"TheSameLanduse", nullptr},
                                         RestoreCase{"ForestOnGrassEverywhere", "3"}),
                         [](const testing::TestParamInfo<RestoreCase>& p) { return p.param.name; });

// The soil types reloaded at 9 h from a dated copy of their own grid, for
// the rest of the day: the soil parameter grids are filled again from the
// soil table (the conductivity in m/s), and the soil model converts the
// conductivity to mm per step again, so every hour's runoff is that of the
// run without the reload.
TEST(DatedSoilTypes, AReloadOfTheSameSoilTypesChangesNoRunoff) {
  auto runoff = [](bool reload) {
    test::TempDir grids, cwd;
    for (const auto& file : std::filesystem::directory_iterator(test::SourceDir() + "/examples/luxembourg/grids")) {
      std::filesystem::copy(file.path(), grids.file(file.path().filename().string()));
    }
    test::WriteFile(grids.file("soil_types_2000010109"), test::ReadFile(grids.file("soils.asc")));
    ExampleBasin basin;
    basin.Replace("$set $grids = $base//grids/", "$set $grids = " + grids.path() + "/");
    basin.SetSection("[model_time]", kOneDay);
    if (reload) {
      basin.Replace("soils.asc     soil_types   fillcode = 0",
                    "soils.asc     soil_types   fillcode = 0   periodicity = 1 D 10   persistent = 1 1");
    }
    const ProgramRun run = RunZentrova({basin.Write()}, cwd.path());
    EXPECT_EQ(run.status, 0) << Tail(run.console);
    return StatisticsRows(basin.file("qg.stat"));
  };
  const auto reloaded = runoff(true);
  const auto kept = runoff(false);
  ASSERT_EQ(reloaded.size(), 24u);
  ASSERT_EQ(kept.size(), 24u);
  for (std::size_t row = 0; row < 24; ++row) EXPECT_EQ(reloaded[row], kept[row]) << "hour " << row;
}

}  // namespace
}  // namespace zentrova
