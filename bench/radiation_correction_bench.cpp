// The radiation correction alone on a basin of 1000 x 1000 cells of hills:
// 24 hourly steps of a June day with 4 sub-steps, with terrain shading and
// temperature correction (method 2) and without shading (method 4), on 1
// and 4 threads. The counter ms_per_step is the wall time of one step.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/DiagLog.h"
#include "core/GridMemory.h"
#include "core/zone_ranking.h"
#include "bench/bench_world.h"
#include "meteo/expokorrklasse.h"

namespace {

using zentrova::Matrix2D;

// Measures the wall time of a radiation correction model over the hours of one summer day on an
// artificial hilly terrain. HillBasin derives slope and aspect from a wave-shaped elevation grid,
// hands all grids to a pool, ranks the zones, writes the control file and finally builds the
// model. The benchmark then only calls the model's time step and adds up its own clock readings.
// Building the basin lies outside the loop, so it does not enter the result.
constexpr int kSide = 1000;
constexpr int kSteps = 24;
constexpr double kCell = 100.0;

class HillBasin {
 public:
  explicit HillBasin(int method)
      : dir(zentrova::bench::MakeBenchDirectory("radiation")), log(dir + "/diag.xml", 0, &quiet) {
    Matrix2D zones = Fill([](int, int) { return 1.0; });
    Matrix2D z = Fill([](int i, int j) { return 400.0 + 150.0 * std::sin(0.05 * i) * std::cos(0.03 * j); });
    Matrix2D slope(kSide, kSide);
    Matrix2D aspect(kSide, kSide);
    // Slope and aspect need a neighbour on both sides, so the outermost rows and columns are left
    // out.
    for (int i = 2; i < kSide; ++i) {
      for (int j = 2; j < kSide; ++j) {
        const double east = (z[i][j + 1] - z[i][j - 1]) / (2.0 * kCell);
        // Row numbers grow southward, so the row above minus the row below gives the rise towards
        // north. Both gradients span two cells: 20 m over 200 m is 0.1, a slope of about 5.7
        // degrees.
        const double north = (z[i - 1][j] - z[i + 1][j]) / (2.0 * kCell);
        slope[i][j] = std::atan(std::hypot(east, north)) * 57.29577951307855;
        // The negated gradients point downhill, and the angle runs clockwise from north. Ground
        // that rises to the east gives -90, which the shift by 360 turns into 270, west. The fmod
        // brings results of 360 and more back below 360.
        aspect[i][j] = std::fmod(std::atan2(-east, -north) * 57.29577951307855 + 360.0, 360.0);
      }
    }
    // The local grid is moved away here, so the ranking below has to use the returned pointer and
    // not the old variable.
    const Matrix2D* zoneGrid = Register("[zone_grid]", std::move(zones));
    Register("[elevation_model]", std::move(z));
    Register("slope_angle", std::move(slope));
    Register("slope_aspect", std::move(aspect));
    Register("temperature", Fill([](int i, int j) { return 15.0 + 0.001 * (i - j); }));
    zentrova::ZoneRankingInput input;
    input.grid = zoneGrid;
    input.nrows = kSide;
    input.ncols = kSide;
    input.cellsize = kCell;
    table = zentrova::RankZoneGrid(input, &rowRange);
    std::ostringstream section;
    // The method is the fourth line of the section, and the model finds the values by their order.
    section << "[radiation_correction]\n1\n60\n" << method
            << "\ntk.bin\n0\n2.0\nexkorr.bin\n0\nshadow.bin\n0\n1\n4\n";
    std::ofstream(dir + "/control.txt") << section.str();
    settings = zentrova::bench::BenchSettings(log, dir, kSide, kSide, kCell, pool, table, rowRange);
    settings.latitude = 49.6;
    settings.longitude = 6.1;
    settings.referenceMeridian = 15.0;
    int errorCode = 0;
    model = std::make_unique<zentrova::expokorrklasse>(errorCode, settings);
  }
  ~HillBasin() {
    // The model goes before the directory and the members its settings refer to.
    model->ReleaseModule();
    model.reset();
    std::filesystem::remove_all(dir);
  }

  // Calls the function with indices that start at 1, like the grid; it is static because it needs
  // nothing from the basin under construction.
  template <class Value>
  static Matrix2D Fill(Value value) {
    Matrix2D g(kSide, kSide);
    for (int i = 1; i <= kSide; ++i) {
      for (int j = 1; j <= kSide; ++j) g[i][j] = value(i, j);
    }
    return g;
  }
  Matrix2D* Register(const std::string& name, Matrix2D grid) { return owned.Register(pool, name, std::move(grid)); }

  // Members are initialised in the order of declaration: the log needs the directory and the
  // stream, so both stand before it.
  std::string dir;
  std::ostringstream quiet;
  zentrova::DiagLog log;
  zentrova::GridMemory pool;
  zentrova::bench::PoolGrids owned;
  zentrova::ZoneTable table;
  std::vector<zentrova::RowRange> rowRange;
  zentrova::SubmodelSettings settings;
  std::unique_ptr<zentrova::expokorrklasse> model;
};

// Args: method, threads.
void BM_RadiationCorrectionSteps(benchmark::State& state) {
  omp_set_num_threads(static_cast<int>(state.range(1)));
  HillBasin basin(static_cast<int>(state.range(0)));
  double seconds = 0.0;
  for (auto _ : state) {
    // Hours run from 1 to 24 here, not from 0 to 23.
    for (int hour = 1; hour <= kSteps; ++hour) {
      const double start = omp_get_wtime();
      basin.model->RunTimeStep(zentrova::ModelDate{hour, 21, 6, 2001});
      seconds += omp_get_wtime() - start;
    }
  }
  // A total of 1.2 seconds for the 24 steps of one iteration gives 50 ms.
  state.counters["ms_per_step"] = 1000.0 * seconds / (kSteps * static_cast<double>(state.iterations()));
}

BENCHMARK(BM_RadiationCorrectionSteps)
    ->ArgNames({"method", "threads"})
    ->Args({2, 1})
    ->Args({2, 4})
    ->Args({4, 1})
    ->Args({4, 4})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
