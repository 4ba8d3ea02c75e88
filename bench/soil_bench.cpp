// The soil water balance step with infiltration on a basin of 1000 x 1000
// cells in 20 subbasins (bands of 50 rows): 100 hourly steps of rain. The
// step runs on the main thread in cell order. The counter cell_steps_per_s
// gives the cells computed per second of wall time.
#include <benchmark/benchmark.h>

#include <chrono>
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
#include "landparams/soiltype_class.h"
#include "landsurface/infiltrationsmodellklasse.h"

namespace {

using namespace zentrova;

// Times a soil water model with infiltration while rain of changing strength falls on a synthetic
// basin. SoilBasin fills the parameter grids with repeating patterns, registers them in a pool by
// address, writes a control file with both model sections and builds the model last. For each step
// the benchmark first writes the rain into the shared precipitation grid and then runs the model
// for that hour. Only the model call is clocked for the counter.
constexpr int kSide = 1000;
constexpr int kSubbasins = 20;
constexpr int kSteps = 100;

class SoilBasin {
 public:
  SoilBasin() {
    // An array, not a pointer to a literal, because mkdtemp writes the final name into it.
    char pattern[] = "/tmp/zentrova_soil_bench_XXXXXX";
    directory_ = mkdtemp(pattern);
    // Saved before the change below, so that the destructor can go back there.
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(directory_);
    log_ = std::make_unique<DiagLog>(directory_ + "/diag.xml", 0, &console_);
    // Gives all ten grids their size before the loop and the pool use them.
    for (Matrix2D* g : {&zones_, &elevation_, &conductivity_, &topography_, &soilStorage_, &nfk_, &rootDepth_,
                        &soilTypes_, &precipitation_, &fillable_}) {
      *g = Matrix2D(kSide, kSide);
    }
    for (int i = 1; i <= kSide; ++i) {
      for (int j = 1; j <= kSide; ++j) {
        // Bands are 1000 / 20 = 50 rows high: row 50 is still zone 1, row 51 is zone 2 and row
        // 1000 is zone 20. The side has to be a multiple of the number of subbasins, or the rest
        // would form extra zones.
        zones_[i][j] = 1 + (i - 1) / (kSide / kSubbasins);
        conductivity_[i][j] = 1e-6 * (1.0 + (i + j) % 5);
        // The wave stays between 0 and 8, so topography differs across the basin without ever
        // being negative.
        topography_[i][j] = 4.0 + 4.0 * std::sin(0.01 * i) * std::cos(0.013 * j);
        soilStorage_[i][j] = 0.6;
        // Ranges from 80 to 119; the product of the indices is at most one million and fits into
        // int.
        nfk_[i][j] = 80.0 + (i * j) % 40;
        rootDepth_[i][j] = 0.5 + 0.001 * (j % 300);
        soilTypes_[i][j] = 1.0;
      }
    }
    ZoneRankingInput input;
    input.grid = &zones_;
    input.nrows = kSide;
    input.ncols = kSide;
    input.cellsize = 100.0;
    table_ = RankZoneGrid(input, &rowRange_);
    // The soil type grid holds 1 everywhere, so the table needs an entry at index 1; the entry at
    // index 0 keeps its defaults.
    soilTable_.resize(2);
    soilTable_[1].MSBMinusFCap = 0.12;
    soilTable_[1].suction = 250.0;
    int entry = 1;
    // Numbers the pool entries from 1 in the order of the calls and stores the address of each
    // member grid, so later changes to a member show in the pool.
    auto add = [&](const char* name, Matrix2D& grid) {
      GridMemoryEntry& e = pool_[entry++];
      e.internalName = name;
      e.fileName = std::string(name) + ".asc";
      e.hasFileName = true;
      e.grid = &grid;
    };
    add("zonegrid", zones_);
    add("elevation", elevation_);
    // The zone grid is registered a second time under another name; both entries point to the same
    // memory.
    add("zonegrid_soilmodel", zones_);
    add("hydraulic_conductivity", conductivity_);
    add("topographic_faktor", topography_);
    add("soil_storage", soilStorage_);
    add("available_soil_moisture", nfk_);
    add("root_depth1", rootDepth_);
    add("soil_types", soilTypes_);
    add("precipitation", precipitation_);
    add("fillable_porosity", fillable_);

    std::ostringstream control;
    control << "[soil_model]\n1\n60\n2\n";
    for (int g = 0; g < 8; ++g) control << "g" << g << ".asc\n0\n";
    control << "peak.asc\n";
    for (int f = 0; f < 9; ++f) control << "s" << f << ".stat 1000\n";
    control << "1 " << kSubbasins << "\n";
    // Fourteen rows follow with two numbers each, as many as on the line before them. The order of
    // the rows is what gives them their meaning.
    for (const char* row : {"0.03 0.04", "1e-5 2e-5", "1 1", "2 3", "20 25", "5 6", "50 60", "0.02 0.03",
                            "0 0", "2 2", "0.2 0.3", "3 3", "0.3 0.2", "0 0"}) {
      control << row << "\n";
    }
    // The soil section ends here and the infiltration section follows in the same file, which the
    // stream closes before the model is built.
    control << "0\nstorage.ftz\n[infiltration_model]\n1\n60\ninfex.asc\n0\ninfex.stat 1000\nsatt.asc\n0\n0.2\n";
    std::ofstream(directory_ + "/control.txt") << control.str();

    settings_.log = log_.get();
    settings_.cellsize = 100.0;
    settings_.gridMemory = &pool_;
    settings_.zoneTable = &table_;
    settings_.rowRange = &rowRange_;
    settings_.ncols = kSide;
    settings_.nrows = kSide;
    settings_.endDate = ModelDate{24, 31, 12, 2000};
    settings_.soilTable = &soilTable_;
    settings_.controlFileName = directory_ + "/control.txt";
    settings_.DefaultOutputDirectory = directory_ + "/";
    settings_.outputControl = 0;
    int errorCode = 0;
    model_ = std::make_unique<infiltrationsmodellklasse>(errorCode, settings_);
  }
  ~SoilBasin() {
    // The model goes before the log it was given, and the process returns to its old directory
    // before this one is deleted.
    model_.reset();
    log_.reset();
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(directory_);
  }

  // The water input of step k (mm), as the interpolation would write it.
  void SetRain(int k) {
    // Every seventh step brings 12, other even steps 1 and the rest none. Step 14 is both even and
    // a multiple of seven and gets 12. Steps 1 to 100 add up to 14 x 12 + 43 x 1 = 211 mm.
    const double rain = k % 7 == 0 ? 12.0 : (k % 2 == 0 ? 1.0 : 0.0);
    for (int i = 1; i <= kSide; ++i) {
      for (int j = 1; j <= kSide; ++j) precipitation_[i][j] = rain;
    }
  }
  // Step 1 is hour 1 of 1 January and step 100 is hour 4 of day 5.
  void Step(int k) { model_->RunTimeStep(ModelDate{k % 24, 1 + k / 24, 1, 2000}); }

 private:
  std::string directory_;
  std::filesystem::path previous_;
  std::ostringstream console_;
  std::unique_ptr<DiagLog> log_;
  GridMemory pool_;
  Matrix2D zones_, elevation_, conductivity_, topography_, soilStorage_, nfk_, rootDepth_, soilTypes_,
      precipitation_, fillable_;
  ZoneTable table_;
  std::vector<RowRange> rowRange_;
  std::vector<soiltype_class> soilTable_;
  SubmodelSettings settings_;
  std::unique_ptr<infiltrationsmodellklasse> model_;
};

// The timed part is the soil model's step alone; filling the rain grid is
// not timed.
void SoilStepHourly(benchmark::State& state) {
  SoilBasin basin;
  double seconds = 0.0;
  for (auto _ : state) {
    for (int k = 1; k <= kSteps; ++k) {
      state.PauseTiming();
      basin.SetRain(k);
      state.ResumeTiming();
      // The steady clock does not jump when the system time is adjusted, so differences are never
      // negative.
      const auto start = std::chrono::steady_clock::now();
      basin.Step(k);
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
  }
  // The conversion to double comes first, so the product is not computed in integers. 100 million
  // cell steps in 25 seconds would show as 4 million.
  state.counters["cell_steps_per_s"] =
      static_cast<double>(kSide) * kSide * kSteps * static_cast<double>(state.iterations()) / seconds;
}

}  // namespace

// One iteration already holds 100 steps. The basin is built outside the loop, so a second
// iteration would continue with the model as the first left it.
BENCHMARK(SoilStepHourly)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
