// The snow model alone on a basin of 1000 x 1000 cells: 100 hourly steps
// of the degree-day method (1) and of the energy balance (5), on 1 and 8
// threads. The counter cell_steps_per_s counts active cells times steps per
// second of wall time.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/DiagLog.h"
#include "core/GridMemory.h"
#include "core/zone_ranking.h"
#include "bench/bench_world.h"
#include "snow/schneemodellklasse.h"

namespace {

using zentrova::Matrix2D;

// Drives a snow model through a series of hourly steps with changing weather and reports how many
// cell steps it computes per second. SnowBasin registers constant input grids in a pool, writes a
// control section that fits the chosen method, and builds the model on top of them. Before each
// step Weather overwrites temperature and precipitation in the registered grids, outside the timed
// part. The counter uses a separate clock around the model call alone.
constexpr int kSide = 1000;
constexpr int kSteps = 100;

// The entries have no keys, so their order has to match what the model reads. Each name in the
// loop yields three lines, for rain "rain.bin", "0" and "rain.txt 0".
std::string Section(int method) {
  std::ostringstream s;
  s << "[snow_model]\n1\n60\n" << method << "\n1\n1\n0\n0.1\n0.5\n4\n2\n0.5\n0.01\n1\n3\n0.45\n0.9\n";
  for (const char* grid : {"rain", "snow", "days", "age"}) s << grid << ".bin\n0\n" << grid << ".txt 0\n";
  s << "albedo.txt 0\noutflow.bin\n0\noutflow.txt 0\nmelt.bin\n0\nmelt.txt 0\nsolid.bin\n0\nliquid.bin\n0\n"
    << "storage.txt 0\ntotal.bin\n0\n0\n";
  // Methods from 5 upwards get further output files and parameters at the end; for method 1 the
  // section stops before them.
  if (method >= 5) {
    s << "snowtemp.bin\n0\nsnowtemp.txt 0\nsurftemp.bin\n0\nsurftemp.txt 0\ninput.bin\n0\ninput.txt 0\n"
      << "mobile.bin\n0\nmobile.txt 0\ndeposition.bin\n0\ndeposition.txt 0\n55\n1\n30\n0.01\n1\n1\n";
  }
  return s.str();
}

class SnowBasin {
 public:
  explicit SnowBasin(int method)
      : dir(zentrova::bench::MakeBenchDirectory("snow")), log(dir + "/diag.xml", 0, &quiet) {
    zones = Fill(1.0);
    // Register takes its grid by value, so this passes a copy and the member stays filled for the
    // second registration and the ranking.
    Register("[zone_grid]", zones);
    Register("[elevation_model]", Fill(800.0));
    Register("zonegrid_soilmodel", zones);
    // All inputs are registered before the model is built. Temperature and precipitation are only
    // starting values that Weather replaces, and the four slide fractions add up to 1.
    for (const auto& [name, value] : std::map<std::string, double>{
             {"albedo", 0.2}, {"landuse1", 1.0}, {"precipitation", 0.0}, {"temperature", -3.0},
             {"wind_speed", 2.0}, {"slidefraction1", 0.25}, {"slidefraction2", 0.25}, {"slidefraction3", 0.25},
             {"slidefraction4", 0.25}, {"deposition_index", 0.0}, {"slope_angle", 20.0}, {"cloudiness", 0.5},
             {"air_humidity", 0.7}, {"AspectCorrectedGlobalRadiation", 150.0}}) {
      Register(name, Fill(value));
    }
    zentrova::ZoneRankingInput input;
    input.grid = &zones;
    input.nrows = kSide;
    input.ncols = kSide;
    input.cellsize = 100.0;
    table = zentrova::RankZoneGrid(input, &rowRange);
    std::ofstream(dir + "/control.txt") << Section(method);
    settings = zentrova::bench::BenchSettings(log, dir, kSide, kSide, 100.0, pool, table, rowRange);
    int errorCode = 0;
    model = std::make_unique<zentrova::schneemodellklasse>(errorCode, settings);
  }
  ~SnowBasin() {
    // The model is destroyed before its files and the grids it was pointed to.
    model->ReleaseModule();
    model.reset();
    std::filesystem::remove_all(dir);
  }

  void Weather(int step) {
    // The names must have been registered before, because the lookup would otherwise insert a null
    // pointer that is dereferenced here.
    Matrix2D& T = *grids["temperature"];
    Matrix2D& P = *grids["precipitation"];
    for (int i = 1; i <= kSide; ++i) {
      for (int j = 1; j <= kSide; ++j) {
        // Temperatures lie between -7 and 3 and the wave moves with the step, so cells pass from
        // frost to thaw and back.
        T[i][j] = -2.0 + 5.0 * std::sin(0.01 * i + 0.02 * j + 0.3 * step);
        // Four steps of every ten are wet, steps 0 to 3, 10 to 13 and so on, which makes 40 of the
        // 100.
        P[i][j] = step % 10 < 4 ? 1.0 : 0.0;
      }
    }
  }

  static Matrix2D Fill(double value) {
    Matrix2D g(kSide, kSide);
    for (int i = 1; i <= kSide; ++i) {
      for (int j = 1; j <= kSide; ++j) g[i][j] = value;
    }
    return g;
  }
  void Register(const std::string& name, Matrix2D grid) { grids[name] = owned.Register(pool, name, std::move(grid)); }

  // The log takes the directory and the stream when it is built, so they are declared before it.
  std::string dir;
  std::ostringstream quiet;
  zentrova::DiagLog log;
  zentrova::GridMemory pool;
  Matrix2D zones;
  zentrova::bench::PoolGrids owned;
  // Holds plain pointers to the registered grids, which lets Weather change them without going
  // through the pool.
  std::map<std::string, Matrix2D*> grids;
  zentrova::ZoneTable table;
  std::vector<zentrova::RowRange> rowRange;
  zentrova::SubmodelSettings settings;
  std::unique_ptr<zentrova::schneemodellklasse> model;
};

// Args: method, threads.
void BM_SnowSteps(benchmark::State& state) {
  const int method = static_cast<int>(state.range(0));
  // The thread count is set first, so it also holds for building the model.
  omp_set_num_threads(static_cast<int>(state.range(1)));
  SnowBasin basin(method);
  double seconds = 0.0;
  for (auto _ : state) {
    for (int k = 0; k < kSteps; ++k) {
      // Filling the weather grids touches every cell, so it is kept out of the benchmark's own
      // time.
      state.PauseTiming();
      basin.Weather(k);
      state.ResumeTiming();
      const double start = omp_get_wtime();
      // Steps turn into dates from 1 January: step 99 is hour 3 of day 5.
      basin.model->RunTimeStep(zentrova::ModelDate{k % 24, 1 + k / 24, 1, 2001});
      seconds += omp_get_wtime() - start;
    }
  }
  // Each cell counts as active because the zone grid is 1 everywhere. One iteration is 100 million
  // cell steps, so 20 seconds would give 5 million per second.
  const double cellSteps = static_cast<double>(kSide) * kSide * kSteps * static_cast<double>(state.iterations());
  state.counters["cell_steps_per_s"] = cellSteps / seconds;
}

BENCHMARK(BM_SnowSteps)
    ->ArgNames({"method", "threads"})
    ->Args({1, 1})
    ->Args({1, 8})
    ->Args({5, 1})
    ->Args({5, 8})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
