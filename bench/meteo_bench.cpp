// One meteorological interpolator on a basin of 1000 x 1000 cells with 50
// stations: 100 hourly steps of inverse distance weighting (method 1,
// weight 2 and weight 1.5), Thiessen polygons (4), the elevation regression
// fitted to the stations in every step (10) and bicubic splines of a mesh of
// 5 columns of 10 stations (7), each step interpolating the record and
// reading the next one. Run with 1 and with 8 threads (the thread argument).
// Counters: cell_steps per second, and extra_B_per_cell, the resident
// memory that building the interpolator added, per cell.
#include <benchmark/benchmark.h>
#include <omp.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/DiagLog.h"
#include "core/GridMemory.h"
#include "core/zone_ranking.h"
#include "meteo/meteointerpol.h"

namespace {

using namespace zentrova;

// Runs a series of hourly interpolation steps for several methods and thread counts, and also
// records how much memory an interpolator takes. Basin prepares what all interpolators share:
// grids, pool, zone table, settings, and the station and control files on disk. Each iteration
// builds a fresh interpolator outside the timed part, because the steps use up the station
// records. Within a step the order is fit, interpolate, read next, so that each record is used
// before it is replaced.
constexpr int kSide = 1000;
constexpr int kStations = 50;
constexpr int kSteps = 100;
constexpr double kCell = 100.0;
constexpr int kMeshColumns = 5;
constexpr int kRegressionMethod = 10;
constexpr int kSplineMethod = 7;

// Looks for the VmRSS line that Linux reports in kB. For "VmRSS: 204800 kB" the label is cut off,
// stod skips the blanks and stops at the unit, and the result is 200. Without such a line the
// result is 0.
double ResidentMB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0.0;
}

// The grids every interpolator needs, the station file and the section.
class Basin {
 public:
  Basin(int method, double weight)
      : zones(kSide, kSide), dem(kSide, kSide), area(kSide, kSide), x(kSide, kSide), y(kSide, kSide),
        regions(kSide, kSide) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zentrova_meteo_XXXXXX").string();
    // mkdtemp fills in the pattern's own characters and creates the directory, which must exist
    // before the station file, control file and log are written to it.
    dir = mkdtemp(pattern.data());
    for (int i = 1; i <= kSide; ++i) {
      for (int j = 1; j <= kSide; ++j) {
        zones[i][j] = i <= kSide / 2 ? 1 : 2;
        // Elevation rises by 1 per row, from 201 in the north to 1200 in the south.
        dem[i][j] = 200.0 + i;
        area[i][j] = 1.0;
        x[i][j] = (j - 1) * kCell;
        y[i][j] = (kSide - i) * kCell;
      }
    }
    Register(1, "zones", &zones);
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
    zoneTable = RankZoneGrid(input, &rowRange);

    WriteStations(method == kSplineMethod);
    const std::string line3 = method == kRegressionMethod ? "300 800 100 0 20" : "none";
    // The section is read by position, so a new entry has to go exactly where the reader expects
    // it. The weight comes from the benchmark argument, for example 1.5 from 15.
    std::ofstream(dir + "/control.txt") << "[temperature]\n" << method << "\n" << dir << "/stations.dat\n" << line3
                                        << "\nt.asc\n0\n1\n"
                                        << "t.stat 0\n9999\n" << weight << "\n0.5\n1e9\n0\n1\n-1000\n-1000\n"
                                        << "1000\n1000\n0\n";
    log = std::make_unique<DiagLog>(dir + "/diag.xml", 0, &console);
    settings.log = log.get();
    settings.cellsize = kCell;
    settings.gridMemory = &pool;
    settings.zoneTable = &zoneTable;
    settings.rowRange = &rowRange;
    settings.ncols = settings.nrows = kSide;
    settings.endDate = ModelDate{23, 31, 12, 2000};
    settings.outputControl = 24;
    settings.controlFileName = dir + "/control.txt";
    settings.DefaultOutputDirectory = dir + "/";
  }
  // Interpolators hold pointers to the log, pool and tables in here, so they have to be destroyed
  // before the basin is.
  ~Basin() { std::filesystem::remove_all(dir); }

  void Register(int index, const std::string& name, Matrix2D* grid) {
    pool[index].internalName = name;
    pool[index].grid = grid;
  }

  // Random places, or a mesh of kMeshColumns columns.
  void WriteStations(bool mesh) {
    // The fixed seed repeats the same places and values in each run. A mesh draws no places, so
    // its values start earlier in the random sequence than those of scattered stations.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> place(0.0, kSide * kCell);
    std::ostringstream s;
    std::vector<double> xs, ys;
    for (int k = 0; k < kStations; ++k) {
      const int column = k % kMeshColumns;
      const int row = k / kMeshColumns;
      // In a mesh, k counts across the columns first, and the outer stations lie on the basin's
      // edges. Station 13 is in column 3 and row 2, which gives x = 3 x 100000 / 4 = 75000 and y =
      // 2 x 100000 / 9 = 22222.2. Both divisors are one less than the number of columns or rows,
      // so each must be at least 2.
      xs.push_back(mesh ? column * kSide * kCell / (kMeshColumns - 1) : place(random));
      ys.push_back(mesh ? row * kSide * kCell / (kStations / kMeshColumns - 1) : place(random));
    }
    s << "bench\nYY MM DD HH";
    for (int k = 0; k < kStations; ++k) s << " " << 200 + 20 * k;
    s << "\nYY MM DD HH";
    for (double v : xs) s << " " << v;
    s << "\nYY MM DD HH";
    for (double v : ys) s << " " << v;
    s << "\nnames\n";
    std::normal_distribution<double> value(5.0, 3.0);
    // There is one record more than there are steps, because the loop reads again after the last
    // interpolation. Record 100 is dated day 5, hour 4: 100 / 24 = 4 and 100 % 24 = 4.
    for (int t = 0; t <= kSteps; ++t) {
      s << "2000 1 " << 1 + t / 24 << " " << t % 24;
      for (int k = 0; k < kStations; ++k) s << " " << value(random);
      s << "\n";
    }
    std::ofstream(dir + "/stations.dat") << s.str();
  }

  std::string dir;
  std::ostringstream console;
  std::unique_ptr<DiagLog> log;
  GridMemory pool;
  Matrix2D zones, dem, area, x, y, regions;
  ZoneTable zoneTable;
  std::vector<RowRange> rowRange;
  SubmodelSettings settings;
};

void InterpolationSteps(benchmark::State& state) {
  const int method = static_cast<int>(state.range(0));
  // Benchmark arguments are integers, so the weight is passed as ten times its value.
  const double weight = state.range(1) / 10.0;
  // Set before the basin and the interpolator are built, so their parallel regions use this thread
  // count as well.
  omp_set_num_threads(static_cast<int>(state.range(2)));
  Basin basin(method, weight);
  double extraBytesPerCell = 0.0;
  for (auto _ : state) {
    // Building the interpolator and reading the memory figures stay out of the measured time.
    state.PauseTiming();
    const double before = ResidentMB();
    int errorCode = 0;
    auto m = std::make_unique<meteointerpol>(errorCode, basin.settings, "temperature", 7, RegionTable{},
                                             ModelDate{0, 1, 1, 2000});
    // The difference goes from MB to bytes and is spread over the cells: 8 MB more is 8,388,608 /
    // 1,000,000, about 8.4 bytes per cell. Resident memory leaves out pages that were reserved but
    // never touched.
    extraBytesPerCell = (ResidentMB() - before) * 1024.0 * 1024.0 / (double(kSide) * kSide);
    state.ResumeTiming();
    for (int t = 0; t < kSteps; ++t) {
      if (method == kRegressionMethod) m->CalcEDRParameters(0);
      m->InterpolateTimeStep(m->GetActualDate());
      m->ReadNextTimeStep();
    }
    state.PauseTiming();
    // The timer is stopped again, so that freeing the interpolator is not counted as
    // interpolation.
    m->ReleaseModule();
    m.reset();
    state.ResumeTiming();
  }
  // The value is the work of one iteration, 100 million cell steps; this counter kind multiplies
  // it by the iterations and divides by the time.
  state.counters["cell_steps"] =
      benchmark::Counter(double(kSide) * kSide * kSteps, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["extra_B_per_cell"] = extraBytesPerCell;
}

// Arguments: method, 10 x the IDW weight, threads.
BENCHMARK(InterpolationSteps)
    ->Args({1, 20, 1})
    ->Args({1, 20, 8})
    ->Args({1, 15, 1})
    ->Args({1, 15, 8})
    ->Args({4, 20, 1})
    ->Args({4, 20, 8})
    ->Args({10, 20, 1})
    ->Args({10, 20, 8})
    ->Args({7, 20, 1})
    ->Args({7, 20, 8})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
