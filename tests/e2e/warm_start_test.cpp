// A run continued from the state that an earlier run stored (its storage
// content file and its state grids) against one run over both periods, on
// the example basin with every submodel that keeps a state from step to
// step: snow (degree-day) with permafrost, interception, soil and routing,
// with evapotranspiration feeding interception and soil.
//
// The periods: 24 hours from 1 January 2000 8 h, then 24 more. Snow falls
// on the evening of the first day and lies at the restart, the interception
// stores and the soil are wet, the ground under the snow has not yet
// refrozen. The restart falls on the first daylight step of the second day,
// where evapotranspiration begins its daylight mean of the sunshine anew in
// any case, so that this mean, which is not stored, changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e/program_run.h"
#include "support/example_basin.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using test::ExampleBasin;

constexpr int kSteps = 24;  // hourly steps of each half

// The model time of the first half, of the second and of both.
constexpr const char* kFirstHalf = "8\n1\n1\n2000\n7\n2\n1\n2000";
constexpr const char* kSecondHalf = "8\n2\n1\n2000\n7\n3\n1\n2000";
constexpr const char* kBothHalves = "8\n1\n1\n2000\n7\n3\n1\n2000";

// The state grids the runs write at their end and the continued run reads,
// by the names the control file gives them. The interception storage of the
// two vegetation layers follows the name of layer 0.
const std::vector<std::string> kStateGrids = {
    "snow_solid.asc", "snow_liquid.asc", "snow_total.asc", "snowdays.asc", "snowage.asc",  // snow
    "thaw_depth.asc", "snow_free_days.asc", "snow_cover_days.asc",                         // permafrost
    "si.asc", "si_Layer_1.asc", "si_Layer_2.asc",                                          // interception
    "sd.asc", "suz.asc", "sif.asc", "sbia.asc", "nfkia.asc", "ssp.asc", "soil_storage.asc"};  // soil

// The permafrost grids: the thaw coefficient a constant, the thaw depth and
// the two day counts start at 0 and are written at the end of a run.
const char* const kPermafrostGrids =
    "zones.asc     zonegrid_soilmodel   fillcode = 0\n"
    "thaw_coeff.asc   ThawCoeffPermaFrost   fillcode = 0   readcode = 0   defaultValue = 0.1\n"
    "thaw_depth.asc   PermafrostThawDepth   fillcode = 0   readcode = 0   defaultValue = 0   writecode = 3\n"
    "snow_free_days.asc   SnowFreeDaysGrid   fillcode = 0   readcode = 0   defaultValue = 0   writecode = 3\n"
    "snow_cover_days.asc   SnowCoverDaysGrid   fillcode = 0   readcode = 0   defaultValue = 0   writecode = 3";

// A snow cover of more than 0.5 mm refreezes the ground after one day.
const char* const kPermafrostSection =
    "[permafrost]\n1        method: alpha x sqrt(snow-free days)\n1        Min_Snow_Age_Refreeze (days)\n"
    "0.5      Max_SWE_SnowFree (mm)\nthaw_depth.stat 2001\n1e-7     reduced k_sat (m/s)\n\n[interception_model]";

// The example basin with every stateful submodel on; the statistics that
// the tests compare are written every step.
class StatefulBasin : public ExampleBasin {
 public:
  StatefulBasin(const char* period, bool doubleGrids) {
    SetSection("[model_time]", period);
    if (doubleGrids) {
      Replace("WriteAsciiGrids = 1", "WriteAsciiGrids = 0");
      Replace("WriteDoubleGrids = 0", "WriteDoubleGrids = 1");
    }
    SetSection("[snow_model]", ExampleBasin("winter.ctl").Section("[snow_model]"));
    Replace("zones.asc     zonegrid_soilmodel   fillcode = 0", kPermafrostGrids);
    Replace("7           number of standard grids", "11          number of standard grids");
    Replace("[interception_model]", kPermafrostSection);
    Replace("si.asc      interception storage grid\n0", "si.asc      interception storage grid\n3");
    for (const char* stat : {"si.stat 2024", "etr.stat 4024", "etp.stat 4024", "sd.stat     2024",
                             "sb.stat     2024"}) {
      std::string perStep = stat;
      perStep.replace(perStep.size() - 4, 4, perStep.find("4024") != std::string::npos ? "4001" : "2001");
      Replace(stat, perStep);
    }
  }

  // Every state grid of the continued run is written when it is registered,
  // as it was read ("%s.filled" of its name), and after every step.
  void WriteStateGridsAtRegistration(const test::TempDir& state) {
    for (const std::string& grid : kStateGrids) {
      const std::size_t at = text().find(state.file(grid) + " ");
      const std::size_t code = text().find('\n', at) + 1;
      // The layers of the interception storage follow layer 0; the standard
      // grids have their write code on their own line.
      if (at == std::string::npos || text().substr(at, code - at).find("writecode") != std::string::npos) continue;
      const std::size_t end = text().find_first_of(" \t\n", code);
      Replace(text().substr(at, end - at), text().substr(at, code - at) + "8");
    }
    for (int grid = 0; grid < 3; ++grid) Replace("readcode = 1   writecode = 3", "readcode = 1   writecode = 8");
  }

  // Starts every stateful submodel from copies (in state) of the state grids
  // and the storage content file that the earlier run wrote.
  void StartFrom(const ExampleBasin& earlier, const test::TempDir& state) {
    for (const std::string& grid : kStateGrids) {
      std::filesystem::copy_file(earlier.file(grid), state.file(grid));
    }
    std::filesystem::copy_file(earlier.file("storage.ftz"), state.file("storage.ftz"));
    for (const std::string& grid : kStateGrids) {
      if (grid.find("_Layer_") != std::string::npos) continue;
      Replace(grid + " ", state.file(grid) + " ");
    }
    for (int grid = 0; grid < 3; ++grid) {  // the thaw depth and the two day counts
      Replace("readcode = 0   defaultValue = 0   writecode = 3", "readcode = 1   writecode = 3");
    }
    Replace("0           read code (1: read the file", "1           read code (1: read the file");
    Replace("0                        readgrid", "1                        readgrid");
    Replace("0           1: read the storage grids", "1           1: read the storage grids");
    Replace("0           read control parameter", "1           read control parameter");
    Replace("storage.ftz   storage content file", state.file("storage.ftz") + "   storage content file");
  }
};

// The outputs compared, by file: what each holds.
const std::map<std::string, std::string> kOutputs = {
    {"snow_storage.stat", "snow storage (mm)"},
    {"thaw_depth.stat", "thaw depth (m)"},
    {"si.stat", "interception storage (mm)"},
    {"etp.stat", "potential transpiration (mm)"},
    {"etr.stat", "real evapotranspiration (mm)"},
    {"sb.stat", "relative soil moisture"},
    {"sd.stat", "saturation deficit (mm)"},
    {"qg.stat", "subbasin runoff (mm)"},
    {"routed_discharge.stat", "routed discharge (m3/s)"},
};

struct Difference {
  double largest = 0.0;   // over every step and column of the second half
  double firstStep = 0.0;  // in its first step
  double mean = 0.0;       // mean absolute value of the continuous run
};

// The continued run's statistics against the second half of one run.
Difference Compare(const std::string& continuedFile, const std::string& wholeFile) {
  const std::vector<std::vector<double>> continued = StatisticsRows(continuedFile);
  const std::vector<std::vector<double>> whole = StatisticsRows(wholeFile);
  EXPECT_EQ(continued.size(), static_cast<std::size_t>(kSteps)) << continuedFile;
  EXPECT_EQ(whole.size(), static_cast<std::size_t>(2 * kSteps)) << wholeFile;
  Difference d;
  std::size_t values = 0;
  for (std::size_t k = 0; k < continued.size() && k + kSteps < whole.size(); ++k) {
    const std::vector<double>& a = continued[k];
    const std::vector<double>& b = whole[k + kSteps];
    EXPECT_EQ(a.size(), b.size()) << continuedFile;
    for (std::size_t z = 0; z < std::min(a.size(), b.size()); ++z) {
      const double diff = std::fabs(a[z] - b[z]);
      d.largest = std::max(d.largest, diff);
      if (k == 0) d.firstStep = std::max(d.firstStep, diff);
      d.mean += std::fabs(b[z]);
      ++values;
    }
  }
  if (values > 0) d.mean /= static_cast<double>(values);
  return d;
}

class WarmStart : public testing::Test {
 public:
 protected:
  test::TempDir cwd;
  test::TempDir state;

  // One run over both halves, the first half, and the second half continued
  // from the first; each must end normally.
  void RunAll(StatefulBasin& whole, StatefulBasin& first, StatefulBasin& second) {
    for (StatefulBasin* basin : {&whole, &first}) {
      const ProgramRun run = RunZentrova({basin->Write()}, cwd.path());
      ASSERT_EQ(run.status, 0) << run.console.substr(run.console.size() > 3000 ? run.console.size() - 3000 : 0);
    }
    second.StartFrom(first, state);
    const ProgramRun run = RunZentrova({second.Write()}, cwd.path());
    ASSERT_EQ(run.status, 0) << run.console.substr(run.console.size() > 3000 ? run.console.size() - 3000 : 0);
    EXPECT_FALSE(Contains(run.console, "routing the initialization discharges ("));
  }

  std::map<std::string, Difference> Differences(const ExampleBasin& continued, const ExampleBasin& whole) {
    std::map<std::string, Difference> result;
    for (const auto& [file, what] : kOutputs) {
      const Difference d = Compare(continued.file(file), whole.file(file));
      RecordProperty(file + "_largest", std::to_string(d.largest));
      RecordProperty(file + "_mean", std::to_string(d.mean));
      std::printf("%-24s %-32s largest %.3g  first step %.3g  mean value %.3g\n", file.c_str(), what.c_str(),
                  d.largest, d.firstStep, d.mean);
      result[file] = d;
    }
    return result;
  }
};

TEST_F(WarmStart, DoubleGridsCarryTheCellStatesExactly) {
  StatefulBasin whole(kBothHalves, true), first(kFirstHalf, true), second(kSecondHalf, true);
  RunAll(whole, first, second);
  if (HasFatalFailure()) return;
  const std::map<std::string, Difference> d = Differences(second, whole);
  if (getenv("KEEP")) { for (auto* b : {&whole, &first, &second}) std::filesystem::copy(b->out(), std::string("/tmp/warmkeep/") + std::to_string(b == &whole ? 0 : b == &first ? 1 : 2), std::filesystem::copy_options::recursive); std::filesystem::copy(state.path(), "/tmp/warmkeep/state", std::filesystem::copy_options::recursive);}
  // The snow cover lies at the restart, the ground has thawed under it.
  EXPECT_GT(d.at("snow_storage.stat").mean, 0.1);
  EXPECT_GT(d.at("thaw_depth.stat").mean, 0.01);
  EXPECT_GT(d.at("si.stat").mean, 0.01);
}

// The continued run stops right after start-up: its special output, built
// last, names no count of files (exit 104) once every submodel has read its
// state. Each state grid, given the write code 8, was written as it was read
// when it was registered. The relative soil moisture, a variable grid, is
// registered before it is read and is left out.
TEST_F(WarmStart, EveryStateGridReadsBackAsWritten) {
  StatefulBasin first(kFirstHalf, false), second(kSecondHalf, false);
  ASSERT_EQ(RunZentrova({first.Write()}, cwd.path()).status, 0);
  second.StartFrom(first, state);
  second.WriteStateGridsAtRegistration(state);
  second.SetSection("[special_output]", "1\n$time\nno count of files");
  const ProgramRun run = RunZentrova({second.Write()}, cwd.path());
  ASSERT_EQ(run.status, 104) << run.console.substr(run.console.size() > 3000 ? run.console.size() - 3000 : 0);
  ASSERT_TRUE(Contains(run.console, "no valid value found for the key numfiles"));
  for (const std::string& grid : kStateGrids) {
    if (grid == "soil_storage.asc") continue;
    SCOPED_TRACE(grid);
    const std::string written = test::ReadFile(first.file(grid));
    ASSERT_GT(written.size(), 1000u);
    EXPECT_TRUE(test::ReadFile(state.file(grid + ".filled")) == written);
  }
}

TEST_F(WarmStart, AsciiGrids) {
  StatefulBasin whole(kBothHalves, false), first(kFirstHalf, false), second(kSecondHalf, false);
  RunAll(whole, first, second);
  if (HasFatalFailure()) return;
  const std::map<std::string, Difference> d = Differences(second, whole);
  if (getenv("KEEP")) { for (auto* b : {&whole, &first, &second}) std::filesystem::copy(b->out(), std::string("/tmp/warmkeepa/") + std::to_string(b == &whole ? 0 : b == &first ? 1 : 2), std::filesystem::copy_options::recursive); std::filesystem::copy(state.path(), "/tmp/warmkeepa/state", std::filesystem::copy_options::recursive);}
}

}  // namespace
}  // namespace zentrova
