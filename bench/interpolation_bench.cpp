// One interpolation step of a meteorological variable on 1000 x 1000 cells
// from 50 stations (a mesh of 5 columns of 10 stations): inverse distance
// weighting (method 1), Thiessen polygons (4), the elevation regression
// fitted to the stations (10, fit included) and bicubic splines of the
// station mesh (7). The counter cell_steps_per_s counts interpolated cells
// per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/DiagLog.h"
#include "core/GridMemory.h"
#include "core/zone_ranking.h"
#include "meteo/meteointerpol.h"

namespace {

using namespace zentrova;

// Measures how long one interpolation step takes for a given method on a synthetic square basin.
// World fills the grids, registers them in a pool, ranks the zones, writes a station file and a
// control file, and only then builds the interpolator, which receives all of this through the
// settings. Step fits the regression first where the method needs it and then interpolates at the
// interpolator's current date. The loop never asks for another record, so reading station data is
// not part of the time.
constexpr int kSide = 1000;
constexpr double kCell = 100.0;
constexpr int kMeshColumns = 5;
constexpr int kMeshRows = 10;

// Stations are numbered column by column, and altitude rises by 15 with each number, from 200 to
// 935. Values fall by 0.006 per unit of altitude, plus a smooth wave in x and y: the first station
// gets 20 - 1.2 + 0 + 1 = 19.8.
std::string StationFile() {
  std::ostringstream alt, xs, ys, values;
  for (int c = 0; c < kMeshColumns; ++c) {
    for (int r = 0; r < kMeshRows; ++r) {
      const double x = c * 25000.0;
      const double y = r * 11000.0;
      alt << " " << 200 + 15 * (c * kMeshRows + r);
      xs << " " << x;
      ys << " " << y;
      values << " " << 20 - 0.006 * (200 + 15 * (c * kMeshRows + r)) + std::sin(x / 20000) + std::cos(y / 30000);
    }
  }
  // The four words before the header values fill the columns that hold the date in the data
  // records, so value k stands in the same column on every line. The two records differ only in
  // their hour.
  return "stations\nYY MM DD HH" + alt.str() + "\nYY MM DD HH" + xs.str() + "\nYY MM DD HH" + ys.str() +
         "\nYY MM DD HH names\n2000 1 1 0" + values.str() + "\n2000 1 1 1" + values.str() + "\n";
}

// The pool, the grids and the settings an interpolator is built with.
class World {
 public:
  explicit World(int method) : zones(kSide, kSide), dem(kSide, kSide), area(kSide, kSide), x(kSide, kSide),
                               y(kSide, kSide), regions(kSide, kSide) {
    // The name depends on the method alone, and create_directories accepts a directory that
    // already exists.
    dir = std::filesystem::temp_directory_path() / ("zentrova_interpolation_bench_" + std::to_string(method));
    std::filesystem::create_directories(dir);
    log = std::make_unique<DiagLog>((dir / "diag.xml").string(), 0, &console);
    for (int i = 1; i <= kSide; ++i) {
      for (int j = 1; j <= kSide; ++j) {
        // Integer division makes four bands: rows 1 to 250 are zone 1, row 251 starts zone 2 and
        // row 1000 is in zone 4.
        zones[i][j] = 1 + (i - 1) / 250;
        dem[i][j] = 200 + 0.5 * i + 0.3 * j;
        area[i][j] = 1;
        x[i][j] = (j - 1) * kCell;
        // Row 1 is the northern edge with y = 99900, and y falls to 0 in row 1000.
        y[i][j] = (kSide - i) * kCell;
      }
    }
    Register(1, "zonegrid", &zones);
    Register(2, "dem", &dem);
    Register(3, "RelCellArea", &area);
    Register(4, "CoordX", &x);
    Register(5, "CoordY", &y);
    Register(6, "MPIRegions", &regions);
    ZoneRankingInput input;
    input.grid = &zones;
    input.nrows = kSide;
    input.ncols = kSide;
    input.cellsize = kCell;
    // Ranking reads the zone numbers, so it has to follow the loop that fills them.
    zoneTable = RankZoneGrid(input, &rowRange);

    const std::string stations = (dir / "stations.dat").string();
    std::ofstream(stations) << StationFile();
    // Method 10 expects five numbers on the line where the other methods get a file name.
    const std::string line3 = method == 10 ? "300 800 100 0 20" : "regression.dat";
    settings.controlFileName = (dir / "control.txt").string();
    // The entries carry no keys, so their order is the format. The temporary stream closes at the
    // end of the statement, which puts the whole text on disk before the interpolator is built.
    std::ofstream(settings.controlFileName)
        << "[temperature]\n" << method << "\n" << stations << "\n" << line3
        << "\ntemp.asc\n0\n1\ntemp.stat 0\n9999\n2\n0\n1e9\n0\n1\n-1000\n-1000\n1000\n1000\n0\n";
    settings.log = log.get();
    settings.cellsize = kCell;
    settings.gridMemory = &pool;
    settings.zoneTable = &zoneTable;
    settings.rowRange = &rowRange;
    settings.ncols = kSide;
    settings.nrows = kSide;
    settings.outputControl = 1000000;
    settings.endDate = ModelDate{23, 31, 12, 2000};
    settings.DefaultOutputDirectory = dir.string() + "/";
    int errorCode = 0;
    interpolator = std::make_unique<meteointerpol>(errorCode, settings, "temperature", 7, RegionTable{},
                                                   ModelDate{0, 1, 1, 2000});
  }
  ~World() {
    // The interpolator is released and destroyed while the log, pool and tables it was given still
    // exist; the directory goes last.
    interpolator->ReleaseModule();
    interpolator.reset();
    log.reset();
    std::filesystem::remove_all(dir);
  }

  void Step() {
    // The regression has to be fitted before the grid is computed from it, so method 10 pays for
    // the fit in every step.
    if (interpolator->GetInterpolationMethod() == 10) interpolator->CalcEDRParameters(0);
    interpolator->InterpolateTimeStep(interpolator->GetActualDate());
  }

  std::unique_ptr<meteointerpol> interpolator;

 private:
  void Register(int index, const std::string& name, Matrix2D* grid) {
    GridMemoryEntry& e = pool[index];
    e.internalName = name;
    e.fileName = name;
    e.hasFileName = true;
    e.grid = grid;
    e.levels = 1;
  }

  std::filesystem::path dir;
  std::ostringstream console;
  std::unique_ptr<DiagLog> log;
  GridMemory pool;
  Matrix2D zones, dem, area, x, y, regions;
  ZoneTable zoneTable;
  std::vector<RowRange> rowRange;
  SubmodelSettings settings;
};

void BM_InterpolationStep(benchmark::State& state) {
  World world(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    world.Step();
    // Using one cell in the middle of the result keeps the compiler from treating the result as
    // unused.
    benchmark::DoNotOptimize(world.interpolator->GetResultGrid()[kSide / 2][kSide / 2]);
  }
  // Converting to double first makes the whole product floating point. With 50 iterations in 2
  // seconds the counter shows 50 x 1,000,000 / 2 = 25 million cells per second.
  state.counters["cell_steps_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kSide * kSide, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_InterpolationStep)->ArgName("method")->Arg(1)->Arg(4)->Arg(10)->Arg(7)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
