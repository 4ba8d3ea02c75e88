// The whole model through the application object on the benchmark basin
// (bench/full_model_basin.h) of side x side cells.
// Arguments: cells per side, threads. Only the time loop is timed: init
// (reading the grids and building every object) and the final flush are
// not.
// Counters: cell_steps (per second), init_s, and peak_B_per_cell, the peak
// resident memory of the process (getrusage) per cell; the peak holds for
// the case only when it is the one case the process runs, which is how
// bench/run_full_model.sh runs them.
#include <benchmark/benchmark.h>
#include <omp.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/ModellApplication.h"
#include "bench/bench_world.h"
#include "bench/full_model_basin.h"
#include "core/DiagLog.h"

namespace zentrova::bench {
namespace {

// The basin in a temporary directory of its own, removed with it.
class TemporaryBasin {
 public:
  explicit TemporaryBasin(int side) : basin_(MakeBenchDirectory("full_model"), side) {}
  ~TemporaryBasin() {
    std::error_code ec;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
    std::filesystem::remove_all(basin_.Directory(), ec);
  }
  TemporaryBasin(const TemporaryBasin&) = delete;
  TemporaryBasin& operator=(const TemporaryBasin&) = delete;
  const FullModelBasin& Basin() const { return basin_; }

 private:
  FullModelBasin basin_;
};

double PeakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) * 1024.0;  // ru_maxrss is in KiB on Linux
}

void BM_FullModel(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  omp_set_num_threads(static_cast<int>(state.range(1)));
  const TemporaryBasin temporary(side);
  const FullModelBasin& basin = temporary.Basin();
  std::filesystem::current_path(basin.Directory());
  const std::string control = basin.ControlFile();
  std::string program = "zentrova";
  std::vector<char*> argv = {program.data(), const_cast<char*>(control.c_str())};
  double initSeconds = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    std::ostringstream console;
    DiagLog log(basin.Directory() + "/diag.xml", 1, &console);
    ModellApplication application;
    const auto start = std::chrono::steady_clock::now();
    try {
      application.init(&log, 2, argv.data(), 1);
      initSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      state.ResumeTiming();
      application.run();
      state.PauseTiming();
      application.ClearMemory();
    } catch (int code) {
      state.SkipWithError(("the run ended with code " + std::to_string(code) + ", see diag.xml").c_str());
    }
    state.ResumeTiming();
  }
  state.counters["cell_steps"] = benchmark::Counter(basin.Cells() * kSteps, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["init_s"] = initSeconds;
  state.counters["peak_B_per_cell"] = PeakResidentBytes() / basin.Cells();
}

// Arguments: cells per side, threads.
BENCHMARK(BM_FullModel)
    ->Args({1000, 1})
    ->Args({1000, 2})
    ->Args({1000, 4})
    ->Args({1000, 8})
    ->Args({500, 8})
    ->Args({2000, 8})
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
}  // namespace zentrova::bench
