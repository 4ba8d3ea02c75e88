// A year of the whole model on the example basin
// (examples/luxembourg/year.ctl: 2000 in daily steps, every submodel on):
// the run ends normally, and the water balance of every subbasin, worked out
// from the files the run writes, closes: precipitation - evapotranspiration
// - runoff - change of every store = 0, up to the rounding of the
// statistics files (5 decimals a value). Routing passes the runoff of the
// subbasins on to the outlet up to what its channels hold and what their
// translation rules take.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/program_run.h"
#include "support/example_basin.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using test::ExampleBasin;

constexpr int kDays = 366;               // 2000 is a leap year
constexpr int kZones = 4;                // subbasins 10, 20, 30, 40 in columns 0..3
constexpr double kStepMinutes = 1440.0;  // daily steps
// Largest rounding error of one value of a statistics file (5 decimals).
constexpr double kRowRounding = 0.5e-5;

// Cold start of year.ctl: relative soil moisture, saturation deficit as a
// share of the available soil moisture, initial delayed base flow (mm per
// step), and the recession constants of direct flow and delayed base flow
// (hours) of subbasins 10 to 30 and of 40.
constexpr double kInitialSoilMoisture = 0.6;
constexpr double kInitialDeficitShare = 0.3;
constexpr double kInitialDelayedBaseFlow = 0.01;
constexpr double kDirectFlowHours[kZones] = {3, 3, 3, 5};
constexpr double kDelayedBaseFlowHours[kZones] = {200, 200, 200, 300};

// One statistics file: the share of every column (line 3) and the values of
// its data rows (without the date).
struct Statistics {
  std::vector<double> shares;
  std::vector<std::vector<double>> rows;

  double Sum(int column) const {
    double s = 0.0;
    for (const auto& r : rows) s += r.at(static_cast<std::size_t>(column));
    return s;
  }
  double Last(int column) const { return rows.back().at(static_cast<std::size_t>(column)); }
};

std::vector<double> Numbers(const std::string& line, int skip) {
  std::istringstream in(line);
  std::vector<double> values;
  std::string word;
  for (int k = 0; in >> word; ++k) {
    if (k >= skip) values.push_back(std::stod(word));
  }
  return values;
}

// The rows up to the goodness-of-fit tables (a line of dashes).
Statistics ReadStatistics(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  Statistics s;
  for (int k = 0; std::getline(in, line); ++k) {
    if (line.rfind("---", 0) == 0) break;
    if (k == 2) s.shares = Numbers(line, 4);
    if (k >= 3 && !line.empty()) s.rows.push_back(Numbers(line, 4));
  }
  return s;
}

// A grid as rows of values, row 1 first.
using Grid = std::vector<std::vector<double>>;

// A binary double grid: twelve header values (columns and rows first), then
// the values row by row.
Grid ReadDoubleGrid(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  double header[12] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  const auto ncols = static_cast<std::size_t>(header[0]);
  const auto nrows = static_cast<std::size_t>(header[1]);
  Grid grid(nrows, std::vector<double>(ncols));
  for (auto& row : grid) in.read(reinterpret_cast<char*>(row.data()), static_cast<std::streamsize>(ncols * 8));
  if (!in) throw std::runtime_error("short binary grid " + path);
  return grid;
}

// A text grid: six header lines, then the values.
Grid ReadTextGrid(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  Grid grid;
  for (int k = 0; std::getline(in, line); ++k) {
    if (k >= 6 && !line.empty()) grid.push_back(Numbers(line, 0));
  }
  return grid;
}

// Means per subbasin weighted by the relative cell area, as the statistics
// files weigh them.
class SubbasinMeans {
 public:
  SubbasinMeans(Grid zones, Grid cellArea) : zones_(std::move(zones)), cellArea_(std::move(cellArea)) {}

  template <typename CellValue>
  std::vector<double> Of(CellValue value) const {
    std::vector<double> sum(kZones, 0.0), weight(kZones, 0.0);
    for (std::size_t i = 0; i < zones_.size(); ++i) {
      for (std::size_t j = 0; j < zones_[i].size(); ++j) {
        const int code = static_cast<int>(zones_[i][j]);
        if (code < 10) continue;  // outside the basin (-9999)
        const auto zone = static_cast<std::size_t>(code / 10 - 1);
        sum[zone] += cellArea_[i][j] * value(i, j);
        weight[zone] += cellArea_[i][j];
      }
    }
    for (std::size_t z = 0; z < sum.size(); ++z) sum[z] /= weight[z];
    return sum;
  }

 private:
  Grid zones_;
  Grid cellArea_;
};

// The water a linear storage holds whose outflow over one step is
// (1-e) inflow + e previous outflow: e/(1-e) times its outflow.
double LinearStorageContent(double outflow, double hours) {
  const double e = std::exp(-kStepMinutes / (hours * 60.0));
  return e / (1.0 - e) * outflow;
}

// The files of one run of year.ctl. The year runs once for all the checks
// (about 6 s, 70 s in the sanitizer build).
class YearRun {
 public:
  YearRun() : basin_("year.ctl") { basin_.SwitchOnCorrections(); }
  ProgramRun Run() const { return RunZentrova({basin_.Write()}, cwd_.path()); }

  Statistics Stat(const std::string& name) const { return ReadStatistics(basin_.file(name)); }
  Grid Out(const std::string& name) const { return ReadDoubleGrid(basin_.file(name)); }
  bool Wrote(const std::string& name) const { return test::FileExists(basin_.file(name)); }
  SubbasinMeans Means() const {
    return SubbasinMeans(ReadTextGrid(test::SourceDir() + "/examples/luxembourg/grids/zones.asc"), Out("zones.$rca"));
  }

 private:
  ExampleBasin basin_;
  test::TempDir cwd_;
};

void CheckEveryDayAndOutput(const YearRun& year, const ProgramRun& run) {
  EXPECT_TRUE(Contains(run.console, "end of simulation reached successfully!"));
  for (const char* name : {"precipitation.stat", "etr.stat", "evsnow.stat", "ei.stat", "si.stat", "throughfall.stat",
                           "snow_storage.stat", "snow_outflow.stat", "qg.stat", "sd.stat", "qd.stat", "qbb.stat",
                           "infex.stat", "routed_discharge.stat"}) {
    SCOPED_TRACE(name);
    const Statistics s = year.Stat(name);
    EXPECT_EQ(s.rows.size(), static_cast<std::size_t>(kDays));
  }
  // The year has a winter with snow, rain heavy enough to exceed the
  // infiltration, and a summer that dries the root zone below a fifth of its
  // capacity.
  EXPECT_GT(year.Stat("snow_storage.stat").Sum(kZones), 100.0);
  EXPECT_GT(year.Stat("evsnow.stat").Sum(kZones), 1.0);
  EXPECT_GT(year.Stat("ei.stat").Sum(kZones), 10.0);
  EXPECT_GT(year.Stat("infex.stat").Sum(kZones), 1.0);
  double driest = 1.0;
  for (const auto& row : year.Stat("sb.stat").rows) driest = std::min(driest, row.back());
  EXPECT_LT(driest, 0.2);
  for (const char* name : {"soil_storage.asc", "sd.asc", "suz.asc", "sif.asc", "sbia.asc", "nfkia.asc",
                           "snow_solid.asc", "si.asc", "storage.ftz"}) {
    EXPECT_TRUE(year.Wrote(name)) << name;
  }
}

// Snow cover and interception each close on their own: what enters leaves
// as outflow or evaporation or stays. The snow statistics of a step are
// written before the snow evaporation of that step takes its water.
void CheckSnowCoverAndInterception(const YearRun& year) {
  const Statistics precipitation = year.Stat("precipitation.stat"), snowOutflow = year.Stat("snow_outflow.stat"),
                   snowEvaporation = year.Stat("evsnow.stat"), snowStorage = year.Stat("snow_storage.stat"),
                   throughfall = year.Stat("throughfall.stat"), interceptionEvaporation = year.Stat("ei.stat"),
                   interceptionStorage = year.Stat("si.stat");
  const double bound = kRowRounding * (3 * kDays + 2);
  for (int z = 0; z <= kZones; ++z) {
    SCOPED_TRACE("column " + std::to_string(z));
    const double snowLeft = snowStorage.Last(z) - snowEvaporation.Last(z);
    EXPECT_NEAR(precipitation.Sum(z) - snowOutflow.Sum(z) - snowEvaporation.Sum(z), snowLeft, bound);
    EXPECT_NEAR(snowOutflow.Sum(z) - throughfall.Sum(z) - interceptionEvaporation.Sum(z),
                interceptionStorage.Last(z), bound);
  }
}

// The real evapotranspiration of layer 0 is the whole evaporation of a cell:
// the transpiration of both vegetation layers, the soil evaporation, the
// interception and the snow evaporation.
void CheckEvapotranspirationParts(const YearRun& year) {
  const Statistics total = year.Stat("etr.stat");
  const std::vector<Statistics> parts = {year.Stat("etr_Layer_1.stat"), year.Stat("etr_Layer_2.stat"), year.Stat("evar.stat"),
                                         year.Stat("ei.stat"), year.Stat("evsnow.stat")};
  for (int z = 0; z < kZones; ++z) {
    double sum = 0.0;
    for (const Statistics& p : parts) sum += p.Sum(z);
    EXPECT_NEAR(total.Sum(z), sum, kRowRounding * 6 * kDays) << "column " << z;
  }
}

// Precipitation - evapotranspiration - runoff into routing = the change of
// the snow, interception, root-zone (active and inactive part), drainage,
// interflow, saturated-zone, direct-flow and delayed-base-flow stores.
void CheckSubbasinBalances(const YearRun& year) {
  const SubbasinMeans means = year.Means();
  const Grid capacity = year.Out("soil_types.$fk"), moisture = year.Out("soil_storage.asc"), inactiveMoisture = year.Out("sbia.asc"),
             inactiveCapacity = year.Out("nfkia.asc"), drainage = year.Out("suz.asc"), interflow = year.Out("sif.asc");
  const auto at = [](const Grid& g) { return [&g](std::size_t i, std::size_t j) { return g[i][j]; }; };
  const std::vector<double> rootZoneEnd =
      means.Of([&](std::size_t i, std::size_t j) { return moisture[i][j] * capacity[i][j]; });
  const std::vector<double> inactiveEnd =
      means.Of([&](std::size_t i, std::size_t j) { return inactiveMoisture[i][j] * inactiveCapacity[i][j]; });
  const std::vector<double> capacityMean = means.Of(at(capacity));
  const std::vector<double> drainageEnd = means.Of(at(drainage)), interflowEnd = means.Of(at(interflow));

  const Statistics precipitation = year.Stat("precipitation.stat"), evaporation = year.Stat("etr.stat"),
                   snowEvaporation = year.Stat("evsnow.stat"), snow = year.Stat("snow_storage.stat"),
                   interception = year.Stat("si.stat"), runoff = year.Stat("qg.stat"), deficit = year.Stat("sd.stat"),
                   directFlow = year.Stat("qd.stat"), delayedBaseFlow = year.Stat("qbb.stat");
  // Three series of kDays values are summed; six stores are read from one
  // row each.
  const double bound = kRowRounding * (3 * kDays + 6);
  for (int z = 0; z < kZones; ++z) {
    SCOPED_TRACE("subbasin " + std::to_string(10 * (z + 1)));
    const auto zs = static_cast<std::size_t>(z);
    const double storageChange =
        snow.Last(z) - snowEvaporation.Last(z) + interception.Last(z) +
        (rootZoneEnd[zs] - kInitialSoilMoisture * capacityMean[zs]) + inactiveEnd[zs] + drainageEnd[zs] +
        interflowEnd[zs] - (deficit.Last(z) - kInitialDeficitShare * capacityMean[zs]) +
        LinearStorageContent(directFlow.Last(z), kDirectFlowHours[z]) +
        LinearStorageContent(delayedBaseFlow.Last(z), kDelayedBaseFlowHours[z]) -
        LinearStorageContent(kInitialDelayedBaseFlow, kDelayedBaseFlowHours[z]);
    const double residual = precipitation.Sum(z) - evaporation.Sum(z) - runoff.Sum(z) - storageChange;
    EXPECT_GT(precipitation.Sum(z), 700.0);
    EXPECT_NEAR(residual, 0.0, bound);
  }
}

// A subbasin without a routing element (40) passes its runoff on as it is.
// An element's routed discharge over the year (millimetres over its
// reference area, the column share) is the runoff of its own subbasin plus
// the routed discharge of its tributary, less what the channel holds at the
// end beyond what it held at the start and what its translation rules
// (overtaking and filled gaps of the queue) take; on this run that is less
// than 1 per cent.
void CheckRouting(const YearRun& year) {
  const Statistics routed = year.Stat("routed_discharge.stat"), runoff = year.Stat("qg.stat");
  ASSERT_EQ(routed.shares.size(), static_cast<std::size_t>(kZones));
  EXPECT_NEAR(routed.Sum(3), runoff.Sum(3), kRowRounding * 2 * kDays);
  EXPECT_DOUBLE_EQ(routed.shares[0], 1.0);  // the outlet drains the whole basin
  for (int z = 0; z < kZones - 1; ++z) {
    SCOPED_TRACE("element " + std::to_string(10 * (z + 1)));
    const auto zs = static_cast<std::size_t>(z);
    const double inflow = runoff.Sum(z) * runoff.shares[zs] + routed.Sum(z + 1) * routed.shares[zs + 1];
    const double outflow = routed.Sum(z) * routed.shares[zs];
    EXPECT_LT(outflow, inflow);
    EXPECT_NEAR(outflow, inflow, 0.01 * inflow);
  }
}

TEST(YearBalance, YearOfTheWholeModelClosesTheWaterBalanceOfEverySubbasin) {
  const YearRun year;
  const ProgramRun run = year.Run();
  ASSERT_EQ(run.status, 0) << run.console;
  CheckEveryDayAndOutput(year, run);
  CheckSnowCoverAndInterception(year);
  CheckEvapotranspirationParts(year);
  CheckSubbasinBalances(year);
  CheckRouting(year);
}

}  // namespace
}  // namespace zentrova
