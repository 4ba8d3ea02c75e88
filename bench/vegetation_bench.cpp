// The settings object alone on a basin of 1000 x 1000 cells with three
// land-use layers and dynamic phenology: its start-up (which makes, fills
// and writes the vegetation parameter grids) and a year of daily steps of
// the vegetation update with the root-zone exchange. The counter peak_MB is
// the peak resident memory of the benchmark.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "core/DiagLog.h"
#include "core/GridMemory.h"
#include "core/StatisticsRegistry.h"
#include "settings/defaultini.h"

namespace {

using zentrova::defaultini;
using zentrova::DiagLog;
using zentrova::GridMemory;
using zentrova::Matrix2D;
using zentrova::ModelDate;

// Rows and columns alike: it sizes the grid files, the soil grids of Run and every fill loop, so
// these stay in agreement.
constexpr int kSide = 1000;
constexpr int kDays = 365;

// Resident memory: the peak since the last reset, in MB.
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }
// Scans the status text for the VmHWM line, whose figure is in kB; 0.0 means that no such line was
// found.
double PeakMemoryMB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The label is six characters long; stod skips the blanks after it and stops before the unit,
    // so 2048 kB gives 2.0.
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0.0;
}

// A binary double grid file of the basin's geometry.
void WriteBinaryGrid(const std::string& path, double (*value)(int, int)) {
  // Twelve header values come first, then the cells row by row, so a file holds 1,000,012 doubles,
  // or 8,000,096 bytes.
  std::vector<double> data{kSide, kSide, 0.0, 0.0, 100.0, -9999.0, 0, 0, 0, 0, 0, 0};
  data.reserve(data.size() + static_cast<std::size_t>(kSide) * kSide);
  for (int i = 1; i <= kSide; ++i) {
    for (int j = 1; j <= kSide; ++j) data.push_back(value(i, j));
  }
  // The stream is a temporary, so the file is flushed and closed before the function returns and
  // can be read at once.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size() * sizeof(double)));
}

// Puts the settings shared by all land uses before the given entries; the entries bring their own
// separators, since only the closing brace follows.
std::string Row(int code, const std::string& name, const std::string& method, const std::string& entries) {
  return std::to_string(code) + " " + name + " { method = " + method +
         "; RootDist = 1; TReduWet = 0.95; HReduDry = 3.45; " + entries + " }\n";
}

// Three multilayer types of three layers over five land uses: two with
// fixed sample days, one of each of DynamicPhenology_1, _3 and _4.
std::string ControlFile(const std::string& dir) {
  // Six values per parameter, one for each of the six JulDays of the rows that use this text;
  // grass has four days and therefore lists its own four values.
  const std::string values6 =
      "Albedo = 0.2 0.18 0.16 0.16 0.18 0.2; rsc = 80 60 50 50 60 80; rs_interception = 20 20 20 20 20 20; "
      "rs_evaporation = 250 200 150 150 200 250; LAI = 0.5 2 5 5 3 0.5; Z0 = 0.1 0.5 1 1 0.5 0.1; "
      "VCF = 0.5 0.7 0.95 0.95 0.7 0.5; RootDepth = 0.3 0.6 1.0 1.0 0.6 0.3;";
  const std::string start = "DP1_t1_dorm = 40; DP1_T_Bf = 5; JDReset_TStart = 300; maxStartJDforDP1 = 160;";
  const std::string dp4 =
      "DP4_t0_dorm = 280; DP4_t1_dorm = 40; DP4_T0 = 5; DP4_T1 = 5; DP4_Par_a = 400; "
      "DP4_Par_b = -20; DP4_T_xylstop = 8; DP4_t_xs1 = 250; DP4_SPSLF = 5;";
  // The leading 5 counts the rows that follow and has to change with them.
  const std::string table =
      "5\n" +
      Row(10, "forest", "VariableDayCount",
          "JulDays = 1 90 150 240 300 366; AltDep = 0 0.02 0.02 -0.02 -0.02 0; " + values6 +
              " StartVegetationPeriodForBalance = 2; StopVegetationPeriodForBalance = 5; "
              "JDVegetationResetForBalance = 1;") +
      Row(20, "grass", "VariableDayCount",
          "JulDays = 1 100 200 366; AltDep = 0 0.01 -0.01 0; " +
              std::string("Albedo = 0.25 0.2 0.2 0.25; rsc = 70 50 50 70; "
                          "LAI = 1 3 3 1; Z0 = 0.02 0.05 0.05 0.02; "
                          "VCF = 0.6 0.9 0.9 0.6; RootDepth = 0.2 0.4 0.4 0.2;")) +
      Row(30, "crop", "DynamicPhenology_1",
          "JulDays = 60 -1 40 120 200 300; F* = 250; AltDep = 0 0 0 0 0 0; " + start + " " + values6) +
      Row(40, "meadow", "DynamicPhenology_3",
          "JulDays = 1 90 150 240 300 366; ForcingThreshold = -1 150 600 -1 -1 -1; AltDep = 0 0 0 0 0 0; " + start +
              " " + values6) +
      Row(50, "beech", "DynamicPhenology_4",
          "JulDays = 60 120 160 240 290 330; F* = 250; AltDep = 0 0 0 0 0 0; " + start + " " + dp4 + " " + values6);
  std::ostringstream c;
  // The counts match the entries listed after them, such as 4 under [standard_grids], and the
  // layer codes 10 to 50 are the row codes of the land-use table.
  c << "[output_interval]\n1\n0\n0\n1440\nWriteDoubleGrids = 1\nDefaultOutputDirectory = " << dir << "/\n\n"
    << "[output_list]\n0\n[coordinates]\n49.6\n6.1\n15\n0\n[meteo_data_count]\n0\n[meteo_names]\n"
    << "[zone_grid]\n"
    << dir << "/zones.dbl\n[elevation_model]\n"
    << dir << "/dem.dbl\n"
    << "[standard_grids]\n4\n"
    << dir << "/landuse.dbl landuse fillcode = 0\n"
    << "a albedo fillcode = 0 readcode = 0 defaultValue = 0.2\n"
    << "t temperature fillcode = 0 readcode = 0 defaultValue = 10\n"
    << "n available_soil_moisture fillcode = 0 readcode = 0 defaultValue = 120\n"
    << "[variable_grids]\n1\ns soil_storage 0 0.6\n0\n0\n"
    << "[model_time]\n0\n1\n1\n2001\n0\n31\n12\n2001\n"
    << "[landuse_table]\n"
    << table << "[multilayer_landuse]\n3\n1 mixed { Landuse_Layers = 10, 20, 30; }\n"
    << "2 open { Landuse_Layers = 40, 20, -9999; }\n3 woods { Landuse_Layers = 50, 10, 20; }\n"
    << "[soil_table]\n0\n[radiation_correction]\n0\n[region_transition_distance]\n1000\n"
    << "[substance_transport]\n0\n";
  return c.str();
}

// A directory with the basin's grids and control file; removed at the end.
class BenchBasin {
 public:
  BenchBasin() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zentrova_vegetation_XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer with a terminating
    // null.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) std::abort();
    dir_ = buffer.data();
    // Columns 1 to 500 form zone 1 and columns 501 to 1000 form zone 2.
    WriteBinaryGrid(dir_ + "/zones.dbl", [](int, int j) { return j <= kSide / 2 ? 1.0 : 2.0; });
    // A tilted plane, from 200.7 in cell (1, 1) to 900 in cell (1000, 1000).
    WriteBinaryGrid(dir_ + "/dem.dbl", [](int i, int j) { return 200.0 + 0.4 * i + 0.3 * j; });
    // Integer division makes patches of up to 7 x 11 cells with the multilayer codes 1 to 3: cell
    // (1, 1) gets 1, and cell (7, 11) gets 1 + (1 + 1) % 3 = 3.
    WriteBinaryGrid(dir_ + "/landuse.dbl", [](int i, int j) { return 1.0 + (i / 7 + j / 11) % 3; });
    std::ofstream(dir_ + "/basin.ctl") << ControlFile(dir_);
  }
  ~BenchBasin() {
    // The overload with an error code reports a failed removal there instead of throwing out of
    // the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string control() const { return dir_ + "/basin.ctl"; }

 private:
  std::string dir_;
};

// The settings object through its start-up, with the soil model's grids.
class Run {
 public:
  // With threshold 0 only fatal entries reach the XML file, while console_ collects every message
  // for the failure report below.
  explicit Run(const BenchBasin& basin)
      : log_(basin.control() + ".xml", 0, &console_),
        soilStorageOld_(kSide, kSide),
        saturatedPart_(kSide, kSide),
        capacityBelow_(kSide, kSide),
        fillingBelow_(kSide, kSide),
        fromSaturatedZone_(kSide, kSide) {
    int code = 0;
    settings_ = std::make_unique<defaultini>(code, &log_, basin.control(), &registry_, 1, &pool_);
    // Start-up advances one step per call until done is set or code is no longer zero.
    bool done = false;
    while (code == 0 && !done) settings_->InitNextStep(done);
    // Cells count from 1, as in the grid files. The other two soil grids are not filled here.
    for (int i = 1; i <= kSide; ++i) {
      for (int j = 1; j <= kSide; ++j) {
        saturatedPart_[i][j] = 0.3;
        capacityBelow_[i][j] = 80.0;
        fillingBelow_[i][j] = 0.5;
      }
    }
    // Every layer's grids must be there, or the run measures nothing.
    if (code != 0 || settings_->FindGridIndex("MultipleStartTimes3") == 0) {
      // Index 0 means that the name was not found, as the pool never uses that entry. The
      // collected messages are printed first, because abort runs no destructors.
      std::fputs(console_.str().c_str(), stderr);
      std::abort();
    }
    // Looked up once after start-up, so that NextDay can write the values without a search by
    // name. The pool does not own the grid.
    temperature_ = pool_[settings_->FindGridIndex("temperature")].grid;
  }
  // Runs before any member is destroyed, so the log, the pool and the registry still exist during
  // the release.
  ~Run() { settings_->ReleaseModule(); }

  // The next daily step after the start on 1 January 2001, with a seasonal
  // temperature.
  void NextDay() {
    // Counted before use: the first call is step 1 and belongs to 2 January.
    ++step_;
    // Day 32 of January becomes 1 February, and a month 13 becomes January of the next year.
    if (++date_.day > zentrova::DaysInMonth(date_.year, date_.month)) {
      date_.day = 1;
      if (++date_.month > 12) {
        date_.month = 1;
        ++date_.year;
      }
    }
    // A yearly cosine around 9 with amplitude 11: -2 at step 20, which is 21 January, and close to
    // 20 half a year later.
    const double t = 9.0 - 11.0 * std::cos(2.0 * std::numbers::pi * (step_ - 20) / 365.0);
    // Row pointers are offset by one to fill cells 1 to kSide; the end pointer is exclusive.
    for (int i = 1; i <= kSide; ++i) std::fill((*temperature_)[i] + 1, (*temperature_)[i] + kSide + 1, t);
    settings_->updateMultiLayerParameterGrids(date_, 1440.0, &soilStorageOld_, &saturatedPart_, &capacityBelow_,
                                              &fillingBelow_, &fromSaturatedZone_);
  }

 private:
  // The order of these members matters: settings_ holds pointers to the log, pool and registry,
  // and log_ points to console_, so each has to be declared before its user and is destroyed after
  // it.
  std::ostringstream console_;
  DiagLog log_;
  GridMemory pool_;
  zentrova::StatisticsRegistry registry_;
  std::unique_ptr<defaultini> settings_;
  Matrix2D soilStorageOld_, saturatedPart_, capacityBelow_, fillingBelow_, fromSaturatedZone_;
  Matrix2D* temperature_ = nullptr;
  ModelDate date_{0, 1, 1, 2001};
  int step_ = 0;
};

// The basin's files are written outside the timed loop, but the destruction of Run falls inside
// it, so the time covers start-up and release.
void VegetationStartup(benchmark::State& state) {
  const BenchBasin basin;
  // Reset after the basin is written, so the buffers of the grid files do not set the peak.
  ResetPeakMemory();
  for (auto _ : state) {
    Run run(basin);
    benchmark::DoNotOptimize(&run);
  }
  state.counters["peak_MB"] = PeakMemoryMB();
}

// Only the daily steps are timed, whereas peak_MB also includes the start-up, because pausing the
// timer does not affect the memory peak.
void VegetationYearOfDailySteps(benchmark::State& state) {
  const BenchBasin basin;
  ResetPeakMemory();
  for (auto _ : state) {
    state.PauseTiming();
    {
      // The inner block ends the life of run while the timer is paused, which keeps the release
      // out of the result.
      Run run(basin);
      state.ResumeTiming();
      for (int day = 1; day <= kDays; ++day) run.NextDay();  // to 1 January 2002, with its resets
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.counters["peak_MB"] = PeakMemoryMB();
}

// One iteration, as a single run is long, measured in wall-clock time rather than the CPU time of
// the main thread.
BENCHMARK(VegetationStartup)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(VegetationYearOfDailySteps)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace
