// The yearly volume-area update of 500 glaciers on 1000 x 1000 cells of
// 100 m: every glacier an elliptic ice field in its own tile of 40 x 50
// cells, the mass balance alternating between years of gain and of loss so
// that glaciers grow into new cells and give cells up. One iteration is one
// yearly update; the counter s_per_update is its wall time.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_world.h"
#include "core/DiagLog.h"
#include "snow/glacier_list.h"

namespace {

using zentrova::Matrix2D;

constexpr int kSide = 1000;
constexpr int kTileRows = 40;
constexpr int kTileCols = 50;  // 25 x 20 = 500 tiles
constexpr double kCell = 100.0;

class GlacierBasin {
 public:
  GlacierBasin()
      : dir(zentrova::bench::MakeBenchDirectory("glacier")), log(dir + "/diag.xml", 0, &quiet),
        fraction(kSide, kSide), codes(kSide, kSide), firn(kSide, kSide), elevation(kSide, kSide),
        subbasins(kSide, kSide), balance(kSide, kSide), oldBalance(kSide, kSide), stack(kSide, kSide, 3),
        rowRange(kSide + 1) {
    for (int i = 1; i <= kSide; ++i) {
      rowRange[static_cast<std::size_t>(i)] = zentrova::RowRange{1, kSide};
      for (int j = 1; j <= kSide; ++j) {
        subbasins[i][j] = 1.0;
        const int ti = (i - 1) % kTileRows, tj = (j - 1) % kTileCols;
        elevation[i][j] = 3200.0 - 20.0 * ti;
        const double di = (ti - 19.5) / 12.0, dj = (tj - 24.5) / 15.0;
        const bool ice = di * di + dj * dj <= 1.0;
        codes[i][j] = ice ? 1 + ((i - 1) / kTileRows) * (kSide / kTileCols) + (j - 1) / kTileCols : -9999.0;
        fraction[i][j] = ice ? 1.0 : 0.0;
        firn[i][j] = ice && ti < 12 ? 200.0 : 0.0;  // the upper part holds firn
      }
    }
    zentrova::GlacierGrids g;
    g.fraction = &fraction;
    g.codes = &codes;
    g.firnTotal = &firn;
    g.firnStack = &stack;
    g.elevation = &elevation;
    g.subbasins = &subbasins;
    g.massBalance = &balance;
    g.oldMassBalance = &oldBalance;
    g.rowRange = &rowRange;
    g.nrows = kSide;
    g.ncols = kSide;
    g.cellSize = kCell;
    list = std::make_unique<zentrova::GlacierList>(log, g, zentrova::GlacierScaling{28.5, 1.36, 4, 1});
    list->BuildGlacierList();
    list->SetInitialGeometry();
  }
  ~GlacierBasin() {
    list.reset();
    std::filesystem::remove_all(dir);
  }

  // A year of gain (+2000 mm) or loss (-2500 mm) over every cell.
  void Year(int year) {
    oldBalance = balance;
    const double mm = year % 2 == 0 ? 2000.0 : -2500.0;
    for (int i = 1; i <= kSide; ++i) {
      for (int j = 1; j <= kSide; ++j) balance[i][j] += mm;
    }
  }

  std::string dir;
  std::ostringstream quiet;
  zentrova::DiagLog log;
  Matrix2D fraction, codes, firn, elevation, subbasins, balance, oldBalance;
  zentrova::Matrix3D stack;
  std::vector<zentrova::RowRange> rowRange;
  std::unique_ptr<zentrova::GlacierList> list;
};

void BM_GlacierYearlyUpdate(benchmark::State& state) {
  GlacierBasin basin;
  double seconds = 0.0;
  int year = 0;
  for (auto _ : state) {
    state.PauseTiming();
    basin.Year(year++);
    state.ResumeTiming();
    const double start = omp_get_wtime();
    basin.list->UpdateGlacierGeometry();
    seconds += omp_get_wtime() - start;
  }
  state.counters["glaciers"] = static_cast<double>(basin.list->Glaciers().size());
  state.counters["s_per_update"] = seconds / static_cast<double>(state.iterations());
  double area = 0.0;
  for (const auto& g : basin.list->Glaciers()) area += g.GetPreviousArea();
  state.counters["area_km2"] = area;
  const std::string text = basin.quiet.str();
  long reshapes = 0;
  for (auto at = text.find("ing the glacier..."); at != std::string::npos; at = text.find("ing the glacier...", at + 1)) {
    ++reshapes;
  }
  state.counters["reshapes"] = static_cast<double>(reshapes);
}

BENCHMARK(BM_GlacierYearlyUpdate)->Iterations(4)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
