// Routing of a network of 500 routing elements: a main river of 500 reaches,
// each with a headwater subbasin as a second tributary. Measures one time
// step of routing and the start-up with its routing of the initial
// discharges (repeated sum(max travel time) / dt times).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/DiagLog.h"
#include "core/GridMemory.h"
#include "core/StorageContentFile.h"
#include "core/zone_ranking.h"
#include "routing/abflussmodellklasse.h"

namespace zentrova {
namespace {

// Measures a river routing model on a long chain of elements, once for a single time step and once
// for the complete start-up. RoutingNetwork describes the chain in a control file and keeps the
// grids, zone table and runoff that the model works on. Start turns this into a ready model by
// building it, connecting the runoff, routing the initial discharges and marking it initialised,
// in that order. The step benchmark starts one model before its loop; the start-up benchmark
// starts a new one in every iteration.
constexpr int kElements = 500;

class RoutingNetwork {
 public:
  RoutingNetwork()
      : dir(std::filesystem::temp_directory_path() / "zentrova_routing_bench"),
        log((dir.string() + "/diag.xml"), 0, &console),
        zoneGrid(1, 2 * kElements),
        storage("", "") {
    std::filesystem::create_directories(dir);
    // The control file names its files without a directory, and relative names resolve against the
    // current directory.
    std::filesystem::current_path(dir);
    // The grid is a single row in which each cell is its own zone, numbered 1 to 1000.
    for (int j = 1; j <= 2 * kElements; ++j) zoneGrid[1][j] = j;
    ZoneRankingInput input;
    input.grid = &zoneGrid;
    input.nrows = 1;
    input.ncols = 2 * kElements;
    input.cellsize = 1000.0;
    zones = RankZoneGrid(input, &rowRange);
    pool[1].internalName = "zonegrid";
    pool[1].grid = &zoneGrid;
    // The width comes from the ranking, so this has to follow it. The values are in row 0 and rise
    // slowly with the zone: zone 1 gets 0.501.
    runoff = Matrix2D(0, zones.zoneCount);
    for (int z = 1; z <= zones.zoneCount; ++z) runoff[0][z] = 0.5 + 0.001 * z;

    std::ostringstream control;
    control << "[output_interval]\n24\n0\n1\n0\n\n[routing_model]\n1\n60\n1 1000 20 2\nqstat.txt 2001\nnone.txt\n0\n0\n";
    const char* channel = " kh=2 kv=10 bm=10 bf=50 dm=2 mm=30 mf=15 s=0.001 l=3000 ac=100";
    for (int k = 1; k <= kElements; ++k) {
      // Zones 1 to 500 are headwaters and 501 to 1000 form the main river. For k = 2 the line
      // routes headwater 2 and reach 501 into 502. The first reach has nothing upstream and gets
      // only its headwater, so each line refers only to reaches defined before it.
      control << "TG " << kElements + k << " A=1 f=1 OL " << k << channel;
      if (k > 1) control << " OL " << kElements + k - 1 << channel;
      control << "\n";
    }
    control << "end\n";
    const std::string path = (dir / "control.txt").string();
    std::ofstream(path) << control.str();

    settings.log = &log;
    settings.cellsize = 1000.0;
    settings.gridMemory = &pool;
    settings.zoneTable = &zones;
    settings.rowRange = &rowRange;
    settings.ncols = 2 * kElements;
    settings.nrows = 1;
    settings.controlFileName = path;
    settings.storageContentFile = &storage;
    settings.DefaultOutputDirectory = dir.string() + "/";
  }
  ~RoutingNetwork() {
    std::error_code ec;
    // The process leaves the directory before it is deleted, so that its current directory still
    // exists afterwards.
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(dir, ec);
  }

  // Can be called repeatedly, since each model reads the same settings and runoff. The returned
  // model points into this network and must not outlive it.
  std::unique_ptr<abflussmodellklasse> Start() {
    int errorCode = 0;
    auto r = std::make_unique<abflussmodellklasse>(errorCode, settings, &zones, ModelDate{0, 1, 1, 2000}, 0);
    r->SetRunoffInput(&runoff);
    r->InitRouting();
    r->SetInitialized(1);
    // Drops the text collected so far, so that repeated starts do not pile it up in memory.
    console.str("");
    return r;
  }

  // The log is built from the directory and the stream, so the order of these three matters.
  std::filesystem::path dir;
  std::ostringstream console;
  DiagLog log;
  GridMemory pool;
  Matrix2D zoneGrid;
  ZoneTable zones;
  std::vector<RowRange> rowRange;
  Matrix2D runoff;
  StorageContentFile storage;
  SubmodelSettings settings;
};

void BM_RoutingStep500Elements(benchmark::State& state) {
  RoutingNetwork network;
  auto r = network.Start();
  int step = 0;
  for (auto _ : state) {
    // The day wraps after 28, which keeps the date valid for any number of iterations. Step 700
    // gives hour 4, and 29 % 28 = 1 makes it day 2; after 672 steps the dates start again.
    r->RunTimeStep(ModelDate{step % 24, 1 + step / 24 % 28, 1, 2000});
    ++step;
    benchmark::DoNotOptimize(r->RoutedDischarge(network.zones.zoneCount));
  }
  state.counters["elements"] = kElements;
}
BENCHMARK(BM_RoutingStep500Elements)->Unit(benchmark::kMicrosecond);

void BM_RoutingStartUp500Elements(benchmark::State& state) {
  RoutingNetwork network;
  int routings = 0;
  for (auto _ : state) {
    // The timed part covers reading the control file and, at the end of the loop body, destroying
    // the model.
    auto r = network.Start();
    routings = r->GetInitialRoutings();
    benchmark::DoNotOptimize(r.get());
  }
  state.counters["initial_routings"] = routings;
}
BENCHMARK(BM_RoutingStartUp500Elements)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zentrova
