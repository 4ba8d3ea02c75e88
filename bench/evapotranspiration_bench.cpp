// The potential evapotranspiration step (Penman-Monteith) on 1000 x 1000
// cells with three vegetation layers: 100 hourly steps from midnight of a
// June day, with 1 and 8 threads. The counter cell_steps is the rate of
// cells times steps per second.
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
#include "core/teilmodellklasse.h"
#include "core/zone_ranking.h"
#include "landparams/multilayer_landuse_class.h"
#include "landsurface/verdunstungsmodellklasse.h"

namespace {

using zentrova::Matrix2D;
using zentrova::ModelDate;

// Section supplies the control file text, and World writes that text to a temporary directory,
// fills the grid pool and builds the model on both. The benchmark function then sets the thread
// count, constructs one World outside the timed loop and calls the model once per hourly step. The
// model works on grids that World owns and the pool only points to, so World has to outlive each
// call.
constexpr int kSide = 1000;
constexpr int kLayers = 3;
constexpr int kSteps = 100;

std::string Section() {
  std::ostringstream s;
  s << "[evapotranspiration]\n1\n60\n1 method\n1 1 1 1 1 1 1 1 1 1 1 1\n0.3 0.3 0.3 0.3 0.3 0.3 0.3 0.3 0.3 0.3 0.3 0.3\n"
    << "0.5 fk\n";
  // Each stem expands to a grid name, a 0, and a statistics name with another 0, so "etp" gives
  // the lines "etp.grd", "0" and "etp.stat 0".
  for (const char* stem : {"etp", "etr", "evap", "evar", "evsnow", "eip"}) s << stem << ".grd\n0\n" << stem << ".stat 0\n";
  s << "rgex.stat 0\n0.23 0.5 0.27 0\n0.072 -0.808 1.749 -0.239\n0.7 0.05\n5000\n0 0 0 0 0 0 0 0 0 0 0 0\n0.6 0\n"
    << "cloud.stat 0\n";
  return s.str();
}

// The model world: a zone grid of one zone, the inputs of Penman-Monteith
// varying over the grid, the evapotranspiration model built on them.
class World {
 public:
  // Directory() assigns dir_ while log_ is being initialised, which works only because dir_ and
  // console_ are declared before log_.
  World() : log_(Directory() + "/diag.xml", 0, &console_), zones_(kSide, kSide) {
    for (int i = 1; i <= kSide; ++i) {
      for (int j = 1; j <= kSide; ++j) zones_[i][j] = 1.0;
    }
    Register("zonegrid", &zones_);
    zentrova::ZoneRankingInput input;
    input.grid = &zones_;
    input.nrows = input.ncols = kSide;
    input.cellsize = 100.0;
    table_ = zentrova::RankZoneGrid(input, &rowRange_);
    Add("elevation", [](int i, int j) { return 200.0 + 0.4 * i + 0.3 * j; });
    Add("temperature", [](int i, int j) { return 12.0 + 0.005 * i - 0.003 * j; });
    Add("wind_speed", [](int i, int j) { return 1.0 + 0.002 * (i + j); });
    Add("air_humidity", [](int i, int) { return 0.5 + 0.0003 * i; });
    Add("global_radiation", [](int, int j) { return 300.0 + 0.2 * j; });
    Add("albedo", [](int, int) { return 0.2; });
    Add("landuse", [](int, int) { return 1.0; });
    // The layer number is appended to each name, as in "leaf_area_index2", whose value in row 1000
    // is 1 + 2 + 1 = 4.
    for (int k = 1; k <= kLayers; ++k) {
      const std::string n = std::to_string(k);
      Add("landuse" + n, [](int, int) { return 1.0; });
      Add("leaf_area_index" + n, [k](int i, int) { return 1.0 + k + 0.001 * i; });
      Add("root_depth" + n, [](int, int) { return 0.5; });
      Add("vegetation_coverage_degree" + n, [](int, int j) { return 0.5 + 0.0004 * j; });
      Add("SurfaceCanopyResistance" + n, [k](int, int) { return 40.0 + 20.0 * k; });
      Add("SurfaceIntercepResistance" + n, [](int, int) { return 10.0; });
      Add("RoughnessLength" + n, [k](int, int) { return 1.0 / k; });
    }
    Add("SurfaceEvaporationResistance", [](int, int) { return 200.0; });
    Add("soil_storage", [](int, int) { return 0.7; });
    Add("available_soil_moisture", [](int, int) { return 120.0; });
    // Index 1 corresponds to the value 1.0 in the landuse grids; entry 0 keeps its defaults.
    // LayerCount uses the same constant as the loop above, so it agrees with the number of
    // suffixed grids.
    multilayer_.resize(2);
    multilayer_[1].LayerCount = kLayers;

    settings_.log = &log_;
    settings_.latitude = 49.6;
    settings_.longitude = 6.1;
    settings_.referenceMeridian = 15.0;
    settings_.min_to_int_end = 60.0;
    settings_.cellsize = 100.0;
    settings_.controlFileName = dir_ + "/control.txt";
    settings_.gridMemory = &pool_;
    settings_.zoneTable = &table_;
    settings_.rowRange = &rowRange_;
    settings_.ncols = settings_.nrows = kSide;
    settings_.endDate = ModelDate{24, 31, 12, 2000};
    settings_.multilayerTable = &multilayer_;
    settings_.DefaultOutputDirectory = dir_ + "/";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // model is constructed.
    std::ofstream(settings_.controlFileName) << Section();
    int errorCode = 0;
    model_ = std::make_unique<zentrova::verdunstungsmodellklasse>(errorCode, settings_);
    if (errorCode != 0) std::abort();
    model_->LinkSoilMoistureGrids();
  }
  ~World() {
    // The model goes first, while its grids, log and directory still exist. The error_code
    // overload below keeps a failed removal from throwing out of the destructor.
    model_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  zentrova::verdunstungsmodellklasse& model() { return *model_; }

 private:
  // Every call creates another directory and overwrites dir_, so it is called just once, from the
  // constructor. mkdtemp replaces the X characters in place and therefore needs a writable,
  // null-terminated buffer.
  const std::string& Directory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zentrova_etp_XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) std::abort();
    dir_ = buffer.data();
    return dir_;
  }
  // Stores the bare pointer without taking ownership. Entries are numbered from 1 in call order,
  // with the zone grid first.
  void Register(const std::string& name, Matrix2D* grid) {
    zentrova::GridMemoryEntry& e = pool_[next_++];
    e.internalName = e.fileName = name;
    e.hasFileName = true;
    e.grid = grid;
  }
  template <class F>
  void Add(const std::string& name, F value) {
    auto grid = std::make_unique<Matrix2D>(kSide, kSide);
    for (int i = 1; i <= kSide; ++i) {
      for (int j = 1; j <= kSide; ++j) (*grid)[i][j] = value(i, j);
    }
    Register(name, grid.get());
    // Growing the vector moves only the unique_ptrs, so the grid address already registered in the
    // pool stays valid.
    grids_.push_back(std::move(grid));
  }

  std::string dir_;
  std::ostringstream console_;
  zentrova::DiagLog log_;
  zentrova::GridMemory pool_;
  int next_ = 1;
  Matrix2D zones_;
  zentrova::ZoneTable table_;
  std::vector<zentrova::RowRange> rowRange_;
  std::vector<std::unique_ptr<Matrix2D>> grids_;
  std::vector<zentrova::multilayer_landuse_class> multilayer_;
  zentrova::SubmodelSettings settings_;
  // Declared last and so destroyed first, before the members that settings_ points to.
  std::unique_ptr<zentrova::verdunstungsmodellklasse> model_;
};

void PotentialEvapotranspirationSteps(benchmark::State& state) {
  const int saved = omp_get_max_threads();
  omp_set_num_threads(static_cast<int>(state.range(0)));
  World world;
  for (auto _ : state) {
    for (int s = 0; s < kSteps; ++s) {
      // The hour wraps at 24 and the day advances: step 0 is hour 0 of 21 June, step 99 is hour 3
      // of 25 June.
      world.model().CalcPotentialEvapotranspiration(ModelDate{s % 24, 21 + s / 24, 6, 2000});
    }
  }
  // The value is the work of one iteration, 1000 x 1000 x 100 = 1e8 cell steps; the flag scales it
  // by the iterations and divides by the time, so 20 s would give 5e6 per second.
  state.counters["cell_steps"] = benchmark::Counter(static_cast<double>(kSide) * kSide * kSteps,
                                                    benchmark::Counter::kIsIterationInvariantRate);
  // The thread setting is global to later benchmarks in the process, hence the restore.
  omp_set_num_threads(saved);
}

// Wall time is needed for the rate, since CPU time would not show the gain from 8 threads
// properly. One iteration already covers 100 steps.
BENCHMARK(PotentialEvapotranspirationSteps)->Arg(1)->Arg(8)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace
