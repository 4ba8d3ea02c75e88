// The example basin in January with the snow model's static glaciers from
// an "ice_firn" grid and, beside it, a "GlacierizedCells" grid on other
// cells. The degree-day glacier method melts the "ice_firn" cells, so the
// interception and evapotranspiration models must take those cells as
// glacier too: the fraction grid on other cells changes none of their
// results, and the "ice_firn" cells get no throughfall, no interception
// storage and no evapotranspiration.
#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/program_run.h"
#include "support/example_basin.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

constexpr double kIceAbove = 480.0;       // m: "ice_firn" 1
constexpr double kFirnAbove = 440.0;      // m: "ice_firn" 2
constexpr double kFractionAbove = 300.0;  // m: "GlacierizedCells" 1 up to kHalfAbove
constexpr double kHalfAbove = 330.0;      // m: "GlacierizedCells" 0.5 up to kFractionTop
constexpr double kFractionTop = 360.0;    // m
constexpr double kNodata = -9999.0;

double IceFirnValue(double z) { return z > kIceAbove ? 1.0 : z > kFirnAbove ? 2.0 : kNodata; }

double FractionValue(double z) {
  if (z > kFractionTop || z <= kFractionAbove) return 0.0;
  return z > kHalfAbove ? 0.5 : 1.0;
}


// Adds the grids as standard grids, the section "[ice_firn]" with the
// degree-day method and writes the throughfall, interception storage and
// real evapotranspiration grids at the end of the run.
void AddGlacierGrids(test::ExampleBasin& basin, bool withFraction) {
  basin.SetSection("[model_time]", "0\n1\n1\n2000\n12\n1\n1\n2000");
  basin.SetSection("[snow_model]", test::ExampleBasin("winter.ctl").Section("[snow_model]"));
  test::WriteFile(basin.file("ice_firn.asc"), GridFromElevation(IceFirnValue));
  std::string grids = "zones.asc     zonegrid_soilmodel   fillcode = 0\n" + basin.file("ice_firn.asc") +
                      "   ice_firn   fillcode = 0";
  int count = 11;
  if (withFraction) {
    test::WriteFile(basin.file("fraction.asc"), GridFromElevation(FractionValue));
    grids.append("\n").append(basin.file("fraction.asc")).append("   GlacierizedCells   fillcode = 0");
    ++count;
  }
  basin.Replace("zones.asc     zonegrid_soilmodel   fillcode = 0", grids);
  basin.Replace("10          number of standard grids", std::to_string(count) + "   number of standard grids");
  basin.Replace("[interception_model]",
                "[ice_firn]\n1        method: degree-day\n6\n4\n3\n2\n0.001\n0.001\n0.0005\n0.0005\n2\n2\n2\n0\n0\n0\n"
                "firnmelt.asc\n0\nqfirn.stat 0\nicemelt.asc\n0\nqice.stat 0\nqglac.stat 0\n\n[interception_model]");
  basin.Replace("throughfall.asc   throughfall grid (layer 0: the water leaving the lowest layer)\n0",
                "throughfall.asc   throughfall grid\n3");
  basin.Replace("si.asc      interception storage grid\n0", "si.asc      interception storage grid\n3");
  basin.Replace("etr.asc     real evapotranspiration grid (layer 0: the cell total)\n0",
                "etr.asc     real evapotranspiration grid\n3");
}

struct Results {
  GridFile throughfall, storage, etr;
};

Results RunMorning(bool withFraction) {
  test::ExampleBasin basin;
  AddGlacierGrids(basin, withFraction);
  test::TempDir cwd;
  const ProgramRun run = RunZentrova({basin.Write()}, cwd.path());
  EXPECT_EQ(run.status, 0) << run.console;
  return {ReadAsciiGrid(basin.file("throughfall.asc")), ReadAsciiGrid(basin.file("si.asc")),
          ReadAsciiGrid(basin.file("etr.asc"))};
}

TEST(GlacierGridChoice, EverySubmodelTakesTheSnowModelsGlacierCells) {
  const Results iceFirnOnly = RunMorning(false);
  const Results both = RunMorning(true);
  const GridFile dem = ReadAsciiGrid(test::SourceDir() + "/examples/luxembourg/grids/dem.asc");
  ASSERT_EQ(both.etr.cells.size(), dem.cells.size());
  ASSERT_EQ(iceFirnOnly.etr.cells.size(), dem.cells.size());
  std::size_t glacierCells = 0, fractionCells = 0, fractionCellsWithValues = 0;
  for (std::size_t i = 0; i < dem.cells.size(); ++i) {
    const double z = dem.cells[i];
    if (z == kNodata || both.etr.cells[i] == kNodata) continue;
    const std::vector<std::pair<const char*, double>> values = {
        {"throughfall", both.throughfall.cells[i]}, {"storage", both.storage.cells[i]}, {"etr", both.etr.cells[i]}};
    if (IceFirnValue(z) != kNodata) {
      ++glacierCells;
      for (const auto& [name, value] : values) EXPECT_EQ(value, 0.0) << name << " on glacier cell " << i;
    }
    if (FractionValue(z) > 0.0) {
      ++fractionCells;
      bool any = false;
      for (const auto& [name, value] : values) any = any || value != 0.0;
      if (any) ++fractionCellsWithValues;
    }
    EXPECT_EQ(both.throughfall.cells[i], iceFirnOnly.throughfall.cells[i]) << "cell " << i;
    EXPECT_EQ(both.storage.cells[i], iceFirnOnly.storage.cells[i]) << "cell " << i;
    EXPECT_EQ(both.etr.cells[i], iceFirnOnly.etr.cells[i]) << "cell " << i;
  }
  EXPECT_GT(glacierCells, 0u);
  EXPECT_GT(fractionCells, 0u);
  // The fraction grid's cells are computed like any ice-free cell.
  EXPECT_GT(fractionCellsWithValues, fractionCells / 2);
}

}  // namespace
}  // namespace zentrova
