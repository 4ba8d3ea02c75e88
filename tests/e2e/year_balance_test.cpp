// A year of the whole model on the example basin
// (examples/luxembourg/year.ctl: 2000 in daily steps, every submodel on):
// the run ends normally, and the water balances worked out from the files
// the run writes close: the snow cover and interception of every cell to
// 1e-9 (binary double grids), every subbasin (precipitation -
// evapotranspiration - runoff - change of every store) to the rounding of
// the statistics files (5 decimals a value). Routing passes the runoff of
// the subbasins on to the outlet up to what its channels hold and what the
// rules of its channels take.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
constexpr double kRecessionMm[kZones] = {20, 20, 20, 30};  // m of the saturated zone
// The reservoir at the outlet: its volume at the start (V0, m3) and the area
// of its element (km2, the whole basin); a millimetre over a square
// kilometre is 1000 m3.
constexpr double kReservoirStart = 5e6;
constexpr double kOutletArea = 2568.0;
constexpr double kCubicMetresPerMmKm2 = 1000.0;
constexpr double kSecondsPerStep = 86400.0;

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

// The share of every column (line 3) and the rows up to the goodness-of-fit
// tables (a line of dashes).
Statistics ReadStatistics(const std::string& path) {
  return Statistics{Numbers(Lines(path).at(2), 4), StatisticsRows(path)};
}

// A grid as rows of values, row 1 first.
using Grid = std::vector<std::vector<double>>;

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
  Grid Out(const std::string& name) const { return ReadDoubleGrid(basin_.file(name)).Rows(); }
  bool Wrote(const std::string& name) const { return test::FileExists(basin_.file(name)); }
  std::vector<ReservoirRow> Reservoir() const { return ReservoirBalance(basin_.file("reservoir_1.txt")); }
  // The abstracted flow of every step (m3/s).
  std::vector<double> Abstraction() const {
    std::vector<double> flows;
    for (const auto& row : StatisticsRows(basin_.file("abstraction_1.txt"))) flows.push_back(row.at(0));
    return flows;
  }
  SubbasinMeans Means() const {
    return SubbasinMeans(ReadAsciiGrid(test::SourceDir() + "/examples/luxembourg/grids/zones.asc").Rows(),
                         Out("zones.$rca"));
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

// Every domain cell of a grid, row and column 0-based.
template <typename CellCheck>
void ForEachCell(const Grid& zones, CellCheck check) {
  for (std::size_t i = 0; i < zones.size(); ++i) {
    for (std::size_t j = 0; j < zones[i].size(); ++j) {
      if (zones[i][j] >= 10.0) check(i, j);
    }
  }
}

// In every cell the snow cover and the interception close their balances
// on their own, and the real evapotranspiration of layer 0 is the sum of
// its parts; the sums over the year and the grids at the end are binary
// doubles, so only the rounding of the additions remains. The snow grids
// at the end are written by the snow step, before the snow evaporation of
// that step takes its water (evsnow.asc: the last step).
void CheckCellBalances(const YearRun& year) {
  const Grid zones = ReadAsciiGrid(test::SourceDir() + "/examples/luxembourg/grids/zones.asc").Rows();
  const Grid precipitation = year.Out("precipitation.sum"), rain = year.Out("rain.sum"), snowfall = year.Out("snow.sum"),
             snowOutflow = year.Out("snow_outflow.sum"), snowEvaporation = year.Out("evsnow.sum"),
             lastSnowEvaporation = year.Out("evsnow.asc"), snow = year.Out("snow_total.asc"),
             throughfall = year.Out("throughfall.sum"), interceptionEvaporation = year.Out("ei.sum"),
             interception = year.Out("si.asc"), evapotranspiration = year.Out("etr.sum"),
             transpiration1 = year.Out("etr_Layer_1.sum"), transpiration2 = year.Out("etr_Layer_2.sum"),
             soilEvaporation = year.Out("evar.sum");
  int failures = 0;
  ForEachCell(zones, [&](std::size_t i, std::size_t j) {
    const double p = precipitation[i][j];
    const double tolerance = 1e-9 * p;
    const double snowLeft = snow[i][j] - lastSnowEvaporation[i][j];
    const bool closes =
        std::abs(rain[i][j] + snowfall[i][j] - p) <= tolerance &&
        std::abs(p - snowOutflow[i][j] - snowEvaporation[i][j] - snowLeft) <= tolerance &&
        std::abs(snowOutflow[i][j] - throughfall[i][j] - interceptionEvaporation[i][j] - interception[i][j]) <=
            tolerance &&
        std::abs(evapotranspiration[i][j] - transpiration1[i][j] - transpiration2[i][j] - soilEvaporation[i][j] -
                 interceptionEvaporation[i][j] - snowEvaporation[i][j]) <= tolerance;
    if (!closes && ++failures <= 3) ADD_FAILURE() << "the balances of cell (" << i + 1 << ", " << j + 1 << ") do not close";
  });
  EXPECT_EQ(failures, 0);
}

// The statistics files hold the subbasin means of the same water, rounded to
// 5 decimals a row.
void CheckStatisticsAgreeWithTheGrids(const YearRun& year) {
  const SubbasinMeans means = year.Means();
  for (const auto& [stat, grid] : {std::pair{"precipitation.stat", "precipitation.sum"},
                                   std::pair{"etr.stat", "etr.sum"}, std::pair{"snow_outflow.stat", "snow_outflow.sum"},
                                   std::pair{"throughfall.stat", "throughfall.sum"}}) {
    SCOPED_TRACE(stat);
    const Statistics s = year.Stat(stat);
    const Grid g = year.Out(grid);
    const std::vector<double> m = means.Of([&g](std::size_t i, std::size_t j) { return g[i][j]; });
    for (int z = 0; z < kZones; ++z) EXPECT_NEAR(s.Sum(z), m[static_cast<std::size_t>(z)], kRowRounding * kDays);
  }
}

// What the lake cells of a subbasin do to its land balance (mm over the
// subbasin, over the year), by two rules of the soil model:
//  - a lake cell has no soil: every step sets its stores to saturation (SB
//    1, inactive store 1 of 1 mm) and sends its water input to the lake;
//    its transpiration and soil evaporation come from the lake or, where
//    the lake has left it dry, from that soil, which the next step fills
//    again. So the land gives the lake the cell's throughfall less that
//    evaporation, and the cell's soil stores are no water of the land.
//  - a lake cell adds a deficit of 0 with its weight to the subbasin's mean
//    deficit, where a land cell adds SDmean - T (T its topographic offset
//    m (index - mean index)): every step this takes w (SDmean - T) / W off
//    the mean deficit, that is, adds it to the saturated zone.
struct LakeCells {
  std::vector<double> toLake;   // water the land hands to the lake
  std::vector<double> created;  // water the mean deficit gains
};

LakeCells LakeCellsOf(const YearRun& year, const SubbasinMeans& means, const Statistics& deficit,
                      const std::vector<double>& initialDeficit) {
  const std::string grids = test::SourceDir() + "/examples/luxembourg/grids/";
  const Grid lakes = ReadAsciiGrid(grids + "lake_codes.asc").Rows(),
             index = ReadAsciiGrid(grids + "topographic_index.asc").Rows();
  const Grid capacity = year.Out("soil_types.$fk"), moisture = year.Out("soil_storage.asc"),
             inactiveMoisture = year.Out("sbia.asc"), inactiveCapacity = year.Out("nfkia.asc"),
             throughfall = year.Out("throughfall.sum"), transpiration1 = year.Out("etr_Layer_1.sum"),
             transpiration2 = year.Out("etr_Layer_2.sum"), soilEvaporation = year.Out("evar.sum");
  const auto onLake = [&lakes](auto value) {
    return [&lakes, value](std::size_t i, std::size_t j) { return lakes[i][j] >= 1.0 ? value(i, j) : 0.0; };
  };
  LakeCells c;
  c.toLake = means.Of(onLake([&](std::size_t i, std::size_t j) {
    const double soil = (moisture[i][j] - kInitialSoilMoisture) * capacity[i][j] +
                        inactiveMoisture[i][j] * inactiveCapacity[i][j];
    return throughfall[i][j] - transpiration1[i][j] - transpiration2[i][j] - soilEvaporation[i][j] - soil;
  }));
  const std::vector<double> share = means.Of(onLake([](std::size_t, std::size_t) { return 1.0; }));
  const std::vector<double> meanIndex = means.Of([&index](std::size_t i, std::size_t j) { return index[i][j]; });
  const std::vector<double> lakeIndex = means.Of(onLake([&index](std::size_t i, std::size_t j) { return index[i][j]; }));
  for (int z = 0; z < kZones; ++z) {
    const auto zs = static_cast<std::size_t>(z);
    // the lake cells' part of sum w T / W
    const double offset = kRecessionMm[z] * (lakeIndex[zs] - share[zs] * meanIndex[zs]);
    double before = initialDeficit[zs], created = 0.0;
    for (const auto& row : deficit.rows) {
      created += share[zs] * before - offset;
      before = row.at(zs);
    }
    c.created.push_back(created);
  }
  return c;
}

// Precipitation - evapotranspiration - runoff into routing = the change of
// the snow, interception, root-zone (active and inactive part), drainage,
// interflow, saturated-zone, direct-flow and delayed-base-flow stores, up
// to what the lake cells of the subbasin take and make. The runoff, the
// mean deficit and the two flows come from statistics files.
void CheckSubbasinBalances(const YearRun& year) {
  const SubbasinMeans means = year.Means();
  const Grid capacity = year.Out("soil_types.$fk"), moisture = year.Out("soil_storage.asc"),
             inactiveMoisture = year.Out("sbia.asc"), inactiveCapacity = year.Out("nfkia.asc"),
             snow = year.Out("snow_total.asc"), lastSnowEvaporation = year.Out("evsnow.asc");
  const auto mean = [&means](const Grid& g) {
    return means.Of([&g](std::size_t i, std::size_t j) { return g[i][j]; });
  };
  const std::vector<double> precipitation = mean(year.Out("precipitation.sum")),
                            evaporation = mean(year.Out("etr.sum")), interception = mean(year.Out("si.asc")),
                            drainage = mean(year.Out("suz.asc")), interflow = mean(year.Out("sif.asc")),
                            capacityMean = mean(capacity);
  const std::vector<double> snowLeft =
      means.Of([&](std::size_t i, std::size_t j) { return snow[i][j] - lastSnowEvaporation[i][j]; });
  const std::vector<double> rootZone =
      means.Of([&](std::size_t i, std::size_t j) { return moisture[i][j] * capacity[i][j]; });
  const std::vector<double> inactive =
      means.Of([&](std::size_t i, std::size_t j) { return inactiveMoisture[i][j] * inactiveCapacity[i][j]; });
  std::vector<double> initialDeficit;
  for (double c : capacityMean) initialDeficit.push_back(kInitialDeficitShare * c);

  const Statistics runoff = year.Stat("qg.stat"), deficit = year.Stat("sd.stat"), directFlow = year.Stat("qd.stat"),
                   delayedBaseFlow = year.Stat("qbb.stat");
  const LakeCells lakeCells = LakeCellsOf(year, means, deficit, initialDeficit);
  const double bound = kRowRounding * (kDays + 3);
  for (int z = 0; z < kZones; ++z) {
    SCOPED_TRACE("subbasin " + std::to_string(10 * (z + 1)));
    const auto zs = static_cast<std::size_t>(z);
    const double storageChange =
        snowLeft[zs] + interception[zs] + (rootZone[zs] - kInitialSoilMoisture * capacityMean[zs]) + inactive[zs] +
        drainage[zs] + interflow[zs] - (deficit.Last(z) - initialDeficit[zs]) +
        LinearStorageContent(directFlow.Last(z), kDirectFlowHours[z]) +
        LinearStorageContent(delayedBaseFlow.Last(z), kDelayedBaseFlowHours[z]) -
        LinearStorageContent(kInitialDelayedBaseFlow, kDelayedBaseFlowHours[z]);
    EXPECT_GT(precipitation[zs], 700.0);
    const double residual = precipitation[zs] - evaporation[zs] - runoff.Sum(z) - storageChange;
    EXPECT_NEAR(residual, lakeCells.toLake[zs] - lakeCells.created[zs], bound);
    if (z == 0) {
      EXPECT_GT(lakeCells.created[zs], 10.0);  // the lake at the outlet
    } else {
      EXPECT_EQ(lakeCells.created[zs], 0.0);
    }
  }
}

// The reservoir at the outlet is a lake: its volume changes in every step
// by inflow - release - withdrawal - abstractions + exchange with the
// ground + rain - evaporation on its cells + the balance error of its
// level-volume table (to the six digits of its balance file), starting from
// V0, and its release is the routed discharge of the outlet. The error term
// comes from the lake's edge cells whose water of 1 mm or less is left to
// the soil by the evapotranspiration while the lake's ETR counts their
// transpiration, and from the level-volume table: it stays within 1e-5 of
// the water that passes the lake.
void CheckReservoir(const YearRun& year) {
  const std::vector<ReservoirRow> rows = year.Reservoir();
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kDays));
  const Statistics routed = year.Stat("routed_discharge.stat");
  const double perMm = kOutletArea * kCubicMetresPerMmKm2;
  double before = kReservoirStart, passed = 0.0, error = 0.0, rain = 0.0;
  for (std::size_t t = 0; t < rows.size(); ++t) {
    const ReservoirRow& r = rows[t];
    const std::vector<double> terms = {r.inflow, -r.release, -r.irrigation, -r.abstraction, r.groundwater,
                                       r.precipitation, -r.evaporation, r.error};
    double change = 0.0, bound = test::SixDigitRoundingError(before) + test::SixDigitRoundingError(r.volume);
    for (double x : terms) {
      change += x;
      bound += test::SixDigitRoundingError(x);
    }
    EXPECT_NEAR(r.volume - before, change, bound) << "row " << t + 1;
    EXPECT_NEAR(routed.rows[t].at(0), r.release / perMm,
                kRowRounding + test::SixDigitRoundingError(r.release) / perMm)
        << "row " << t + 1;
    passed += r.inflow;
    error += std::abs(r.error);
    rain += r.precipitation;
    before = r.volume;
  }
  EXPECT_GT(rain, 0.0);
  EXPECT_LT(error, 1e-5 * passed);
  EXPECT_GT(rows.back().volume, kReservoirStart);  // the wet winter fills it
}

// The water supply below the middle band (subbasin 20) takes a fifth of the
// discharge above 5 m3/s, at most 10 m3/s, and leaves at least 5 m3/s in
// the river.
void CheckAbstraction(const YearRun& year) {
  const std::vector<double> abstracted = year.Abstraction();
  ASSERT_EQ(abstracted.size(), static_cast<std::size_t>(kDays));
  const Statistics routed = year.Stat("routed_discharge.stat");
  const double middleBandArea = routed.shares[1] * kOutletArea;
  int days = 0;
  for (std::size_t t = 0; t < abstracted.size(); ++t) {
    const double q = abstracted[t];
    const double left = routed.rows[t].at(1) * middleBandArea * kCubicMetresPerMmKm2 / kSecondsPerStep;  // m3/s
    EXPECT_GE(q, 0.0);
    EXPECT_LE(q, 10.0 + test::SixDigitRoundingError(10.0));
    if (q > 0.0) {
      ++days;
      EXPECT_GE(left, 5.0 - 1e-3) << "day " << t + 1;
      // Below the upper limit the supply is a quarter of what it leaves
      // above 5 m3/s: 0.2 (Q - 5) taken, 0.8 (Q - 5) left.
      if (q < 10.0 - 1e-3) {
        EXPECT_NEAR(q, 0.25 * (left - 5.0), 1e-3) << "day " << t + 1;
      }
    }
  }
  EXPECT_GT(days, 100);
}

// A subbasin without a routing element (40) passes its runoff on as it is.
// An element's channels deliver over the year (millimetres over its
// reference area, the column share) the runoff of its own subbasin plus the
// routed discharge of its tributary, less what the channel holds at the end
// beyond what it held at the start and what its rules take (overtaking and
// filled gaps of the translation queue, the split of the channel and
// flood-plain storages by the previous flood share); on this run that is
// less than 1 per cent, and water is lost, not created. At the outlet the
// channels deliver into the reservoir.
void CheckRouting(const YearRun& year) {
  const Statistics routed = year.Stat("routed_discharge.stat"), runoff = year.Stat("qg.stat");
  ASSERT_EQ(routed.shares.size(), static_cast<std::size_t>(kZones));
  EXPECT_NEAR(routed.Sum(3), runoff.Sum(3), kRowRounding * 2 * kDays);
  EXPECT_DOUBLE_EQ(routed.shares[0], 1.0);  // the outlet drains the whole basin
  const double perMm = kOutletArea * kCubicMetresPerMmKm2;
  double reservoirInflow = 0.0;
  for (const ReservoirRow& r : year.Reservoir()) reservoirInflow += r.inflow;
  const std::vector<double> abstracted = year.Abstraction();
  double abstractedMm = 0.0;
  for (double q : abstracted) abstractedMm += q * kSecondsPerStep / perMm;
  for (int z = 0; z < kZones - 1; ++z) {
    SCOPED_TRACE("element " + std::to_string(10 * (z + 1)));
    const auto zs = static_cast<std::size_t>(z);
    const double inflow = runoff.Sum(z) * runoff.shares[zs] + routed.Sum(z + 1) * routed.shares[zs + 1];
    double delivered = z == 0 ? reservoirInflow / perMm : routed.Sum(z) * routed.shares[zs];
    if (z == 1) delivered += abstractedMm;
    EXPECT_LT(delivered, inflow);
    EXPECT_NEAR(delivered, inflow, 0.01 * inflow);
  }
}

TEST(YearBalance, YearOfTheWholeModelClosesTheWaterBalanceOfEverySubbasin) {
  const YearRun year;
  const ProgramRun run = year.Run();
  ASSERT_EQ(run.status, 0) << run.console;
  CheckEveryDayAndOutput(year, run);
  CheckCellBalances(year);
  CheckStatisticsAgreeWithTheGrids(year);
  CheckSubbasinBalances(year);
  CheckRouting(year);
  CheckReservoir(year);
  CheckAbstraction(year);
}

}  // namespace
}  // namespace zentrova
