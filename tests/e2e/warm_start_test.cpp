// A run continued from the state that an earlier run stored (its storage
// content file and its state grids) against one run over both periods, on
// the example basin with every submodel that keeps a state from step to
// step: snow (degree-day) with permafrost, interception, soil and routing
// (with the example's diversion and its reservoir, a lake whose water is the
// ponding grid), evapotranspiration feeding
// interception and soil; and on the glacierized example basin.
//
// The periods: 24 hours from 1 January 2000 8 h, then 24 more. Snow falls
// on the evening of the first day and lies at the restart, the interception
// stores and the soil are wet, the ground under the snow has not yet
// refrozen. The restart falls on the first daylight step of the second day,
// where evapotranspiration begins its daylight mean of the sunshine anew in
// any case, so that this mean, which is not stored, changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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
    "sd.asc", "suz.asc", "sif.asc", "sbia.asc", "nfkia.asc", "ssp.asc", "soil_storage.asc",   // soil
    "ponding_storage.asc"};                                                                   // the lake

// The root zone at the end of a run: the usable field capacity of the root
// zone and the root depths of the two vegetation layers.
constexpr std::array<const char*, 3> kRootZoneGrids = {"soil_types.$fk_End", "root_depth1_End", "root_depth2_End"};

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

// An external inflow into the middle subbasin (m3/s, hourly from
// 1 January 2000 0 h for three days): a flood wave that is in the inflow's
// channel at the restart, which therefore keeps its own state.
std::string InflowTable() {
  constexpr double kBase = 2.0, kPeak = 30.0, kPeakHour = 30.0, kWidth = 4.0;
  std::string text;
  for (int h = 0; h < 72; ++h) {
    const double q = kBase + kPeak * std::exp(-std::pow((h - kPeakHour) / kWidth, 2.0));
    text += "2000\t1\t" + std::to_string(1 + h / 24) + "\t" + std::to_string(h % 24) + "\t" + std::to_string(q) + "\n";
  }
  return text;
}

// The example basin with every stateful submodel on; the statistics that
// the tests compare are written every step.
class StatefulBasin : public ExampleBasin {
 public:
  StatefulBasin(const char* period, bool doubleGrids) {
    SetSection("[model_time]", period);
    SwitchOnCorrections();
    if (doubleGrids) {
      Replace("WriteAsciiGrids = 1", "WriteAsciiGrids = 0");
      Replace("WriteDoubleGrids = 0", "WriteDoubleGrids = 1");
    }
    SetSection("[snow_model]", ExampleBasin("winter.ctl").Section("[snow_model]"));
    Replace("zones.asc     zonegrid_soilmodel   fillcode = 0", kPermafrostGrids);
    Replace("10          number of standard grids", "14          number of standard grids");
    Replace("[interception_model]", kPermafrostSection);
    Replace("si.asc      interception storage grid\n0", "si.asc      interception storage grid\n3");
    // The lake's water, read from the example's grid and written at the end.
    Replace("ponding_storage.asc   ponding_storage   fillcode = 0",
            "ponding_storage.asc   ponding_storage   fillcode = 0   readcode = 1   writecode = 3");
    test::WriteFile(file("inflow.txt"), InflowTable());
    Replace("ac=1284\n", "ac=1284\n ZL 2 = extern " + file("inflow.txt") +
                             " 1 5 kh=1 kv=5 bm=10 bf=50 dm=2 mm=30 mf=15 s=0.001 l=20000 ac=500\n");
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
    // The thaw depth, the two day counts and the ponding storage.
    for (int grid = 0; grid < 4; ++grid) Replace("readcode = 1   writecode = 3", "readcode = 1   writecode = 8");
  }

  // Starts every stateful submodel from copies (in state) of the state grids,
  // the root zone and the storage content file that the earlier run wrote;
  // the lake from its ponding storage (readgrids 1). The state directory is
  // the directory of the input grids, as it is for a user who points
  // InitialStateDirectory at the output of the earlier run: it also holds
  // (links to) the example's grids.
  void StartFrom(const ExampleBasin& earlier, const test::TempDir& state) {
    for (const std::string& grid : kStateGrids) {
      std::filesystem::copy_file(earlier.file(grid), state.file(grid));
    }
    for (const char* grid : kRootZoneGrids) std::filesystem::copy_file(earlier.file(grid), state.file(grid));
    for (const auto& grid : std::filesystem::directory_iterator(test::SourceDir() + "/examples/luxembourg/grids")) {
      const std::string name = grid.path().filename().string();
      if (!std::filesystem::exists(state.file(name))) std::filesystem::create_symlink(grid.path(), state.file(name));
    }
    Replace("InitialStateDirectory = $grids", "InitialStateDirectory = " + state.path() + "/");
    std::filesystem::copy_file(earlier.file("storage.ftz"), state.file("storage.ftz"));
    for (const std::string& grid : kStateGrids) {
      if (grid.find("_Layer_") != std::string::npos) continue;
      // At the start of its line: not "max_ponding_storage.asc".
      Replace(std::string("\n").append(grid).append(" "), std::string("\n").append(state.file(grid)).append(" "));
    }
    for (int grid = 0; grid < 3; ++grid) {  // the thaw depth and the two day counts
      Replace("readcode = 0   defaultValue = 0   writecode = 3", "readcode = 1   writecode = 3");
    }
    Replace("0           read code (1: read the file", "1           read code (1: read the file");
    Replace("0                        readgrid", "1                        readgrid");
    Replace("0           1: read the storage grids", "1           1: read the storage grids");
    Replace("0           read control parameter", "1           read control parameter");
    Replace("0           readgrids:", "1           readgrids:");
    Replace("storage.ftz   storage content file", state.file("storage.ftz") + "   storage content file");
  }
};

// The outputs compared: file, what it holds, and one unit of its last
// printed decimal.
struct Output {
  const char* file;
  const char* what;
  double unit;
};
const std::vector<Output> kOutputs = {
    {"snow_storage.stat", "snow storage (mm)", 1e-3},
    {"thaw_depth.stat", "thaw depth (m)", 1e-4},
    {"si.stat", "interception storage (mm)", 1e-5},
    {"etp.stat", "potential transpiration (mm)", 1e-5},
    {"etr.stat", "real evapotranspiration (mm)", 1e-5},
    {"sb.stat", "relative soil moisture", 1e-5},
    {"sd.stat", "saturation deficit (mm)", 1e-5},
    {"qg.stat", "subbasin runoff (mm)", 1e-5},
    {"routed_discharge.stat", "routed discharge (m3/s)", 1e-5},
};

// Absolute differences of the continued run against steps offset.. of the
// reference run (every column of every step).
struct Difference {
  double largest = 0.0;    // over every step
  double firstStep = 0.0;  // in the first step of the continued run
  double mean = 0.0;       // mean absolute value of the reference run
  double sum = 0.0;        // of the differences over every step and column
  double referenceSum = 0.0;
};

Difference Compare(const std::string& continuedFile, const std::string& referenceFile, std::size_t offset,
                   std::size_t steps) {
  const std::vector<std::vector<double>> continued = StatisticsRows(continuedFile);
  const std::vector<std::vector<double>> reference = StatisticsRows(referenceFile);
  EXPECT_EQ(continued.size(), steps) << continuedFile;
  EXPECT_EQ(reference.size(), offset + steps) << referenceFile;
  Difference d;
  std::size_t values = 0;
  for (std::size_t k = 0; k < continued.size() && k + offset < reference.size(); ++k) {
    const std::vector<double>& a = continued[k];
    const std::vector<double>& b = reference[k + offset];
    EXPECT_EQ(a.size(), b.size()) << continuedFile;
    for (std::size_t z = 0; z < std::min(a.size(), b.size()); ++z) {
      const double diff = std::fabs(a[z] - b[z]);
      d.sum += a[z] - b[z];
      d.referenceSum += b[z];
      d.largest = std::max(d.largest, diff);
      if (k == 0) d.firstStep = std::max(d.firstStep, diff);
      d.mean += std::fabs(b[z]);
      ++values;
    }
  }
  if (values > 0) d.mean /= static_cast<double>(values);
  return d;
}

// The columns (after the date) of the lake's reservoir balance file: its
// wet area (m2), volume (m3), release (m3/s) and balance error (m3) of each
// step.
constexpr std::size_t kLakeArea = 1, kLakeVolume = 2, kLakeRelease = 8, kLakeError = 27;
constexpr const char* kLakeBalance = "reservoir_1.txt";

// The volume of reservoir 1 in the routing section of a storage content file.
double StoredReservoirVolume(const std::string& storageFile) {
  const std::string text = test::ReadFile(storageFile);
  const std::size_t mark = text.find(" (reservoir 1)");
  EXPECT_NE(mark, std::string::npos) << storageFile;
  if (mark == std::string::npos) return 0.0;
  const std::size_t line = text.rfind('\n', mark) + 1;
  return std::stod(text.substr(line, mark - line));
}

// The water of the lake cells (code 1) of a ponding grid in mm, in m3.
double LakeWater(const GridFile& ponding, const GridFile& lakeCodes) {
  constexpr double kMillimetresPerMetre = 1000.0;
  double sum = 0.0;
  for (std::size_t k = 0; k < ponding.cells.size(); ++k) {
    if (lakeCodes.cells[k] == 1.0 && ponding.cells[k] > 0.0) sum += ponding.cells[k];
  }
  return sum / kMillimetresPerMetre * ponding.cellsize * ponding.cellsize;
}

// The difference of one column of the lake's balance file of the continued
// run against the steps of the second half of the reference run.
Difference CompareColumn(const std::string& continuedFile, const std::string& referenceFile, std::size_t column) {
  const std::vector<std::vector<double>> continued = StatisticsRows(continuedFile);
  const std::vector<std::vector<double>> reference = StatisticsRows(referenceFile);
  EXPECT_EQ(continued.size(), static_cast<std::size_t>(kSteps)) << continuedFile;
  EXPECT_EQ(reference.size(), static_cast<std::size_t>(2 * kSteps)) << referenceFile;
  Difference d;
  for (std::size_t k = 0; k < continued.size() && k + kSteps < reference.size(); ++k) {
    const double diff = std::fabs(continued[k].at(column) - reference[k + kSteps].at(column));
    d.largest = std::max(d.largest, diff);
    if (k == 0) d.firstStep = diff;
    d.mean += std::fabs(reference[k + kSteps].at(column)) / kSteps;
  }
  std::printf("lake       %-24s column %-2zu largest %-9.3g first step %-9.3g mean value %.6g\n",
              continuedFile.substr(continuedFile.rfind('/') + 1).c_str(), column, d.largest, d.firstStep, d.mean);
  return d;
}

class WarmStart : public testing::Test {
 protected:
  test::TempDir cwd;

  void Run(const ExampleBasin& basin) {
    const ProgramRun run = RunZentrova({basin.Write()}, cwd.path());
    ASSERT_EQ(run.status, 0) << Tail(run.console);
  }

  // The first half, then the second half continued from its state (copied
  // into state); routing starts from its stored channels.
  void RunContinued(StatefulBasin& first, StatefulBasin& second, const test::TempDir& state) {
    Run(first);
    if (HasFatalFailure()) return;
    second.StartFrom(first, state);
    const ProgramRun run = RunZentrova({second.Write()}, cwd.path());
    ASSERT_EQ(run.status, 0) << Tail(run.console);
    EXPECT_FALSE(Contains(run.console, "routing the initialization discharges ("));
  }

  // Per output, the continued run against the reference run from offset on;
  // the figures are printed and kept as test properties.
  std::map<std::string, Difference> Differences(const ExampleBasin& continued, const ExampleBasin& reference,
                                                std::size_t offset, const std::string& label,
                                                const std::vector<Output>& outputs = kOutputs,
                                                std::size_t steps = kSteps) {
    std::map<std::string, Difference> result;
    for (const Output& o : outputs) {
      const Difference d = Compare(continued.file(o.file), reference.file(o.file), offset, steps);
      RecordProperty(label + "_" + o.file + "_largest", std::to_string(d.largest));
      std::printf("%-10s %-24s %-30s largest %-9.3g first step %-9.3g mean value %.3g\n", label.c_str(), o.file,
                  o.what, d.largest, d.firstStep, d.mean);
      result[o.file] = d;
    }
    return result;
  }
};

// The continued run stops right after start-up: its special output, built
// last, names no count of files (exit 104) once every submodel has read its
// state. Each state grid, given the write code 8, was written as it was read
// when it was registered. The relative soil moisture, a variable grid, is
// registered before it is read and is left out. The lake (readgrids 1)
// keeps the ponding grid it read, and its stored volume is the one the
// first run ended with.
TEST_F(WarmStart, EveryStateGridReadsBackAsWritten) {
  test::TempDir state;
  StatefulBasin first(kFirstHalf, false), second(kSecondHalf, false);
  Run(first);
  ASSERT_FALSE(HasFatalFailure());
  second.StartFrom(first, state);
  second.WriteStateGridsAtRegistration(state);
  second.SetSection("[special_output]", "1\n$time\nno count of files");
  const ProgramRun run = RunZentrova({second.Write()}, cwd.path());
  ASSERT_EQ(run.status, 104) << Tail(run.console);
  ASSERT_TRUE(Contains(run.console, "no valid value found for the key numfiles"));
  for (const std::string& grid : kStateGrids) {
    if (grid == "soil_storage.asc") continue;
    SCOPED_TRACE(grid);
    const std::string written = test::ReadFile(first.file(grid));
    ASSERT_GT(written.size(), 1000u);
    EXPECT_TRUE(test::ReadFile(state.file(grid + ".filled")) == written);
  }
  // The lake's volume at the end, as its balance file and the storage
  // content file hold it (six significant digits each), and the water that
  // the ponding grid holds on its cells: the level of that volume, through
  // the waterlevel-volume table, whose rows lie 1 cm apart.
  // The table's error is below the water of one row (1 cm over the lake's
  // area) plus the six digits of the grid's values.
  constexpr double kTableRow = 0.01;  // m
  const std::vector<double> last = StatisticsRows(first.file(kLakeBalance)).back();
  const double balanceVolume = last.at(kLakeVolume), area = last.at(kLakeArea);
  const double storedVolume = StoredReservoirVolume(first.file("storage.ftz"));
  EXPECT_GT(storedVolume, 5e6);  // the lake has filled from its V0
  EXPECT_NEAR(storedVolume, balanceVolume, 2.0 * test::SixDigitRoundingError(balanceVolume));
  const GridFile lakeCodes = ReadAsciiGrid(test::SourceDir() + "/examples/luxembourg/grids/lake_codes.asc");
  const double gridWater = LakeWater(ReadAsciiGrid(first.file("ponding_storage.asc")), lakeCodes);
  std::printf("lake volume: stored %.9g balance %.9g ponding grid %.9g area %.6g\n", storedVolume, balanceVolume,
              gridWater, area);
  EXPECT_NEAR(gridWater, storedVolume, kTableRow * area + 2.0 * test::SixDigitRoundingError(storedVolume));
}

// State grids as binary doubles: what differs comes from the state that
// is not stored. The soil model restarts its mean saturation deficit from
// the deficit grid (each cell's deficit at the end of the step, so the mean
// is the one stored) and "soil_storage_old" from "soil_storage" (after, not
// before, the last real evapotranspiration); its root zone (capacity and
// root depths) and its delayed base flow are the stored ones. The
// vegetation parameters of the first day are those of its date, where the
// whole run keeps those of the day before until the first day end (the
// interception capacity, evapotranspiration and, through the snow
// evaporation, the snow cover); routing keeps six significant digits of its
// channels and not the queue positions.
TEST_F(WarmStart, ContinuedRunDiffersOnlyByTheStateNotStored) {
  test::TempDir state;
  StatefulBasin whole(kBothHalves, true), first(kFirstHalf, true), second(kSecondHalf, true),
      cold(kSecondHalf, true);
  Run(whole);
  Run(cold);
  RunContinued(first, second, state);
  ASSERT_FALSE(HasFatalFailure());
  const std::map<std::string, Difference> warm = Differences(second, whole, kSteps, "warm");
  const std::map<std::string, Difference> coldStart = Differences(cold, whole, kSteps, "cold");

  // Snow lies at the restart, the ground has thawed, the stores are wet.
  EXPECT_GT(warm.at("snow_storage.stat").mean, 1.0);
  EXPECT_GT(warm.at("thaw_depth.stat").mean, 0.01);
  EXPECT_GT(warm.at("si.stat").mean, 0.01);
  // The first step of the cell models and of the soil follows from their
  // grids alone: equal up to a last printed decimal of the basin mean. The
  // snow storage written at the end holds the last step's snow evaporation.
  for (const Output& o : kOutputs) {
    if (o.file == std::string("routed_discharge.stat")) continue;
    EXPECT_LE(warm.at(o.file).firstStep, o.unit * 1.001) << o.file;
  }
  // Bounds of the differences measured on this basin (about a third of
  // each bound). Through the vegetation parameters of the first day the
  // interception and evapotranspiration differ, relative to the mean of the
  // output; the soil moisture, the deficit and the runoff within a few last
  // printed decimals (measured 2, 1, 1); the discharge within the six
  // significant digits of the stored channels (measured 0.00022 m3/s of
  // 115).
  const std::map<std::string, double> bound = {{"snow_storage.stat", 0.003}, {"thaw_depth.stat", 0.01},
                                               {"si.stat", 0.02},            {"etp.stat", 0.003},
                                               {"etr.stat", 0.003}};
  for (const auto& [file, relative] : bound) {
    EXPECT_LE(warm.at(file).largest, relative * warm.at(file).mean) << file;
  }
  for (const char* file : {"sb.stat", "sd.stat", "qg.stat"}) EXPECT_LE(warm.at(file).largest, 5.001e-5) << file;
  const Difference& discharge = warm.at("routed_discharge.stat");
  EXPECT_LE(discharge.largest, 1e-5 + 2.0 * test::SixDigitRoundingError(discharge.mean));
  // The lake (the reservoir at the outlet) continues from its ponding grid,
  // read bit for bit, and its stored volume: in the first step only its
  // inflow differs, the routed discharge of the channels (whose queue
  // positions are not stored) over the step of 3600 s, plus the six printed
  // digits of the volume.
  constexpr double kStepSeconds = 3600.0;
  const Difference volume = CompareColumn(second.file(kLakeBalance), whole.file(kLakeBalance), kLakeVolume);
  const Difference release = CompareColumn(second.file(kLakeBalance), whole.file(kLakeBalance), kLakeRelease);
  const double v = volume.mean;
  EXPECT_GT(v, 1e7);  // above the 5e6 m3 of V0
  EXPECT_LE(volume.firstStep,
            warm.at("routed_discharge.stat").firstStep * kStepSeconds + 2.0 * test::SixDigitRoundingError(v));
  // The release follows the volume through the winter rule, 40..100 m3/s
  // for 1e7..6e7 m3; the rule reads the volume at the start of the step
  // plus its inflow, a quarter more than the difference at its end.
  constexpr double kRuleSlope = (100.0 - 40.0) / (6e7 - 1e7);  // m3/s per m3
  EXPECT_LE(release.largest, 1.25 * kRuleSlope * volume.largest + 2.0 * test::SixDigitRoundingError(release.mean));
  // Bounds measured on this basin as above (100 m3 of 1.24e7 m3 and
  // 0.0001 m3/s of 42.8 m3/s).
  EXPECT_LE(volume.largest, 3e-5 * v);
  EXPECT_LE(release.largest, 1e-5 * release.mean);
  // The first step's balance begins from the stored volume: its error is
  // that volume's six printed digits.
  const std::vector<std::vector<double>> lake = StatisticsRows(second.file(kLakeBalance));
  ASSERT_FALSE(lake.empty());
  EXPECT_LE(std::fabs(lake[0].at(kLakeError)), test::SixDigitRoundingError(v));
  const Difference coldVolume = CompareColumn(cold.file(kLakeBalance), whole.file(kLakeBalance), kLakeVolume);
  const Difference coldRelease = CompareColumn(cold.file(kLakeBalance), whole.file(kLakeBalance), kLakeRelease);
  EXPECT_LT(5.0 * volume.largest, coldVolume.largest);
  EXPECT_LT(5.0 * release.largest, coldRelease.largest);
  // A cold start of the second half is far off: the warm start read every
  // section into its place (at least 690 times closer).
  for (const char* file : {"snow_storage.stat", "si.stat", "sd.stat", "qg.stat", "routed_discharge.stat"}) {
    EXPECT_LT(100.0 * warm.at(file).largest, coldStart.at(file).largest) << file;
  }
}

// Station data that end before the end of the model period end the run
// with them: the state grids of its last step are written as at the end of
// the period, and so is the storage content file.
TEST_F(WarmStart, RunEndingWithItsDataWritesItsEndState) {
  const char* const kUntilData = "8\n1\n1\n2000\n23\n31\n12\n2000";
  const char* const kUntilLastRecord = "8\n1\n1\n2000\n19\n1\n1\n2000";
  test::TempDir meteo;
  for (const char* variable : {"temperature", "precipitation", "air_humidity", "wind_speed", "global_radiation"}) {
    const std::string all = test::ReadFile(test::SourceDir() + "/examples/luxembourg/meteo/" + variable + ".dat");
    test::WriteFile(meteo.file(std::string(variable) + ".dat"), all.substr(0, all.find("\n2000\t1\t1\t20\t") + 1));
  }
  StatefulBasin withTheData(kUntilData, false), period(kUntilLastRecord, false);
  withTheData.Replace("$set $meteo = $base//meteo/", "$set $meteo = " + meteo.path() + "/");
  Run(withTheData);
  Run(period);
  ASSERT_FALSE(HasFatalFailure());
  for (const std::string& grid : kStateGrids) {
    SCOPED_TRACE(grid);
    const std::string expected = test::ReadFile(period.file(grid));
    ASSERT_GT(expected.size(), 1000u);
    EXPECT_TRUE(test::ReadFile(withTheData.file(grid)) == expected);
  }
  EXPECT_EQ(test::ReadFile(withTheData.file("storage.ftz")), test::ReadFile(period.file("storage.ftz")));
}

// The glacierized example basin (examples/glacier): two glacier years in
// one run against the first year and the second continued from the first
// year's output by the example's own warm-start control file, with the
// state grids as binary doubles. The second year starts from the glacier
// extent of the yearly update at the end of the first, its firn stack and
// mass balance grids, its root zone, and the outflows of the glacier
// storages and of the delayed base flow in the storage content file.
TEST_F(WarmStart, GlacierYearContinuesFromTheStoredState) {
  constexpr std::size_t kDays = 365;
  ExampleBasin whole("../glacier/glacier.ctl"), first("../glacier/glacier.ctl");
  ExampleBasin second("../glacier/glacier_warm.ctl");
  whole.SetSection("[model_time]", "0\n1\n10\n2000\n0\n30\n9\n2002");
  first.SetSection("[model_time]", "0\n1\n10\n2000\n0\n30\n9\n2001");
  second.SetSection("[model_time]", "0\n1\n10\n2001\n0\n30\n9\n2002");
  second.Replace("InitialStateDirectory = $out", "InitialStateDirectory = " + first.out() + "/");
  second.Replace("DefaultOutputDirectory = $base//out_warm/", "DefaultOutputDirectory = $out");
  while (second.text().find("../grids/") != std::string::npos) second.Replace("../grids/", "$grids//");
  // The permafrost day counts as grids written at the end and read back:
  // created by the snow model, they are not stored.
  for (ExampleBasin* b : {&whole, &first, &second}) {
    const std::string read = b == &second ? "readcode = 1" : "readcode = 0   defaultValue = 0";
    b->Replace("10          number of standard grids", "12          number of standard grids");
    b->Replace("PermafrostThawDepth   fillcode = 0   writecode = 3",
               "PermafrostThawDepth   fillcode = 0   writecode = 3\n"
               "snow_free_days.asc   SnowFreeDaysGrid   fillcode = 0   " + read + "   writecode = 3\n"
               "snow_cover_days.asc   SnowCoverDaysGrid   fillcode = 0   " + read + "   writecode = 3");
    b->Replace("WriteAsciiGrids = 1", "WriteAsciiGrids = 0");
    b->Replace("WriteDoubleGrids = 0", "WriteDoubleGrids = 1");
  }
  Run(whole);
  Run(first);
  Run(second);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(Contains(test::ReadFile(first.file("storage.ftz")), "[snow_model]\n2 (number of subasins)\n"));
  const std::vector<Output> outputs = {
      {"snow_storage.stat", "snow storage (mm)", 1e-3},   {"qglac.stat", "glacier runoff (mm)", 1e-5},
      {"firn.stat", "firn (mm)", 1e-5},                   {"gmb_subbasin.stat", "glacier mass balance (mm)", 1e-5},
      {"thaw_depth.stat", "thaw depth (m)", 1e-4},        {"sd.stat", "saturation deficit (mm)", 1e-5},
      {"qg.stat", "subbasin runoff (mm)", 1e-5},          {"routed_discharge.stat", "routed discharge (m3/s)", 1e-5}};
  const std::map<std::string, Difference> d = Differences(second, whole, kDays, "glacier", outputs, kDays);
  EXPECT_GT(d.at("qglac.stat").mean, 0.5);
  EXPECT_GT(d.at("thaw_depth.stat").mean, 0.01);
  // Every output of every day of the continued year within two last printed
  // decimals of one run over both years (measured: one, in the runoff and
  // the discharge; nothing elsewhere). With daily steps every step ends a
  // day, so the vegetation parameters of the first day are those of its own
  // date in both runs.
  for (const Output& o : outputs) EXPECT_LE(d.at(o.file).largest, 2.001 * o.unit) << o.file;
}

// Written as text, every grid value keeps six significant digits (a
// relative 5e-6): the continued run's outputs stay within a last printed
// decimal, plus that share of their mean, of those of the run continued
// from binary doubles.
TEST_F(WarmStart, TextGridsAddNoVisibleDifference) {
  test::TempDir textState, doubleState;
  StatefulBasin textFirst(kFirstHalf, false), textSecond(kSecondHalf, false);
  StatefulBasin doubleFirst(kFirstHalf, true), doubleSecond(kSecondHalf, true);
  RunContinued(textFirst, textSecond, textState);
  RunContinued(doubleFirst, doubleSecond, doubleState);
  ASSERT_FALSE(HasFatalFailure());
  const std::map<std::string, Difference> d = Differences(textSecond, doubleSecond, 0, "text");
  for (const Output& o : kOutputs) {
    const Difference& x = d.at(o.file);
    EXPECT_LE(x.largest, o.unit * 1.001 + 5e-6 * x.mean) << o.file;
  }
}

}  // namespace
}  // namespace zentrova
