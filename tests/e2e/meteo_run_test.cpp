// End-to-end runs of the program on hourly station data over several days
// on the example basin: the result grids and the zone statistics against
// Shepard's formula worked out here, and the interrupt menu answered while
// the run goes on.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/program_run.h"
#include "support/example_basin.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using test::ExampleBasin;

// The example's grid: 122 x 173 cells of 500 m.
constexpr int kRows = 173;
constexpr int kCols = 122;
constexpr double kXll = 263500.0;
constexpr double kYll = 5479000.0;
constexpr double kCell = 500.0;
constexpr int kDays = 3;
constexpr int kSteps = 24 * kDays;
constexpr double kMissing = -9999.0;  // below -N with the station nodata value 999

// Four stations in and near the basin.
const std::vector<double> kX{280000, 300000, 290000, 315000};
const std::vector<double> kY{5550000, 5530000, 5500000, 5480000};

// The value of station k at step t; station 2 (index 1) misses every 7th
// hour.
double Temperature(int k, int t) {
  if (k == 1 && t % 7 == 3) return kMissing;
  return 1.0 + 0.5 * k + 3.0 * std::sin(2.0 * M_PI * (t % 24 - 9) / 24.0) + 0.01 * t;
}
double Precipitation(int k, int t) { return k == 3 ? kMissing : 0.1 * ((t + k) % 5); }

std::string StationFile(double (*value)(int, int)) {
  std::ostringstream s;
  s.precision(17);
  s << "test stations\nYY MM DD HH 300 350 250 200\nYY MM DD HH";
  for (double x : kX) s << " " << x;
  s << "\nYY MM DD HH";
  for (double y : kY) s << " " << y;
  s << "\nYY MM DD HH a b c d\n";
  for (int t = 0; t < kSteps; ++t) {
    s << "2000 1 " << 1 + t / 24 << " " << t % 24;
    for (int k = 0; k < 4; ++k) s << " " << value(k, t);
    s << "\n";
  }
  return s.str();
}

// Shepard's formula at (x, y) over the valid stations of step t within the
// maximum distance (m), with the weight d^-w (a station at the point counts
// as one 1 m away); -1000 (-N-1) when no station is in reach.
double Shepard(double (*value)(int, int), int t, double w, double maxDistance, double x, double y) {
  double weights = 0.0, sum = 0.0;
  for (int k = 0; k < 4; ++k) {
    const double v = value(k, t);
    if (v < -999.0) continue;
    const double d = std::max(1.0, std::hypot(kX[static_cast<std::size_t>(k)] - x, kY[static_cast<std::size_t>(k)] - y));
    if (d > maxDistance) continue;
    weights += std::pow(d, -w);
    sum += v * std::pow(d, -w);
  }
  return weights == 0.0 ? -1000.0 : sum / weights;
}

// The map coordinates of a cell: its lower-left corner.
double CellX(int col) { return kXll + (col - 1) * kCell; }
double CellY(int row) { return kYll + (kRows - row) * kCell; }

std::string Section(const std::string& variable, const std::string& file, double weight, double maxDistance,
                    double lowerLimit, const std::string& statistics, int writeCode) {
  std::ostringstream s;
  s << "1\n" << file << "\nnone\n" << variable << ".asc\n" << writeCode << "\n1.0\n" << statistics << "\n999\n"
    << weight << "\n0.5\n" << maxDistance << "\n0\n1\n" << lowerLimit << "\n0\n1000\n1000\n0\n";
  return s.str();
}

// The example basin over kDays days of the stations above; temperature with
// weight 2 and no distance limit, precipitation with weight 1.5 within 15 km
// (cells out of reach filled with 0 by the lower limit).
class MeteoRun : public testing::Test {
 protected:
  MeteoRun() {
    test::WriteFile(basin.file("temperature.dat"), StationFile(Temperature));
    test::WriteFile(basin.file("precipitation.dat"), StationFile(Precipitation));
    basin.SetSection("[model_time]", "0\n1\n1\n2000\n23\n" + std::to_string(kDays) + "\n1\n2000");
    // Fewer variables than evapotranspiration, interception and the soil model
    // need (and routing takes the soil model's runoff).
    for (const char* submodel : {"[evapotranspiration]", "[interception_model]", "[soil_model]",
                                 "[infiltration_model]", "[routing_model]"}) {
      basin.SwitchOff(submodel);
    }
  }

  void TwoVariables() {
    basin.SetSection("[meteo_data_count]", "2");
    basin.SetSection("[meteo_names]", "temperature\nprecipitation\n");
    basin.SetSection("[temperature]", Section("temperature", basin.file("temperature.dat"), 2, 1e7, -100,
                                              "temperature.stat 2001", 5));
    basin.SetSection("[precipitation]", Section("precipitation", basin.file("precipitation.dat"), 1.5, 15000, 0,
                                                "precipitation.stat 0", 5));
    basin.RemoveSection("[air_humidity]");
    basin.RemoveSection("[wind_speed]");
    basin.RemoveSection("[global_radiation]");
  }

  ExampleBasin basin;
  test::TempDir cwd;
};

TEST_F(MeteoRun, DailyGridsFollowShepardsFormula) {
  TwoVariables();
  const ProgramRun run = RunZentrovaWith({basin.Write()}, cwd.path(), {});
  ASSERT_EQ(run.status, 0) << run.console;
  EXPECT_TRUE(Contains(run.console, "end of simulation reached successfully!"));
  const GridFile zones = ReadAsciiGrid(test::SourceDir() + "/examples/luxembourg/grids/zones.asc");
  for (int day = 1; day <= kDays; ++day) {
    const int t = 24 * day - 1;  // hour 23 ends the day
    const std::string stamp = "_200001" + std::string(day < 10 ? "0" : "") + std::to_string(day) + ".023";
    const GridFile temperature = ReadAsciiGrid(basin.file("temperature" + stamp));
    const GridFile precipitation = ReadAsciiGrid(basin.file("precipitation" + stamp));
    int filled = 0;
    for (int i = 1; i <= kRows; ++i) {
      for (int j = 1; j <= kCols; ++j) {
        if (zones.at(i, j) == -9999.0) {
          EXPECT_EQ(temperature.at(i, j), -9999.0);
          continue;
        }
        const double expected = Shepard(Temperature, t, 2.0, 1e7, CellX(j), CellY(i));
        ASSERT_NEAR(temperature.at(i, j), expected, 1e-5 * std::max(1.0, std::fabs(expected))) << i << "," << j;
        double rain = Shepard(Precipitation, t, 1.5, 15000.0, CellX(j), CellY(i));
        if (rain < 0.0) {
          rain = 0.0;
          ++filled;
        }
        ASSERT_NEAR(precipitation.at(i, j), rain, 1e-6 + 1e-5 * rain) << i << "," << j;
      }
    }
    EXPECT_GT(filled, 100) << "cells beyond 15 km of every station";
  }
}

TEST_F(MeteoRun, StatisticsRowsHoldTheZoneMeansOfEveryStep) {
  TwoVariables();
  const ProgramRun run = RunZentrovaWith({basin.Write()}, cwd.path(), {});
  ASSERT_EQ(run.status, 0) << run.console;
  const GridFile zones = ReadAsciiGrid(test::SourceDir() + "/examples/luxembourg/grids/zones.asc");
  const GridFile area = ReadAsciiGrid(basin.file("zones.$rca"));
  const std::vector<DataRow> rows = DataRows(basin.file("temperature.stat"));
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kSteps)) << "one row per step";
  const std::vector<double> codes{10, 20, 30, 40};
  for (int t = 0; t < kSteps; ++t) {
    const DataRow& row = rows[static_cast<std::size_t>(t)];
    EXPECT_EQ(row.day, 1 + t / 24);
    EXPECT_EQ(row.hour, t % 24);
    ASSERT_EQ(row.values.size(), codes.size() + 1) << "row " << t;
    double allSum = 0.0, allWeight = 0.0;
    for (std::size_t z = 0; z < codes.size(); ++z) {
      double sum = 0.0, weight = 0.0;
      for (int i = 1; i <= kRows; ++i) {
        for (int j = 1; j <= kCols; ++j) {
          if (zones.at(i, j) != codes[z]) continue;
          sum += area.at(i, j) * Shepard(Temperature, t, 2.0, 1e7, CellX(j), CellY(i));
          weight += area.at(i, j);
        }
      }
      EXPECT_NEAR(row.values[z], sum / weight, 1e-5) << "zone " << codes[z] << ", row " << t;
      allSum += sum;
      allWeight += weight;
    }
    EXPECT_NEAR(row.values.back(), allSum / allWeight, 1e-5) << "row " << t;
  }
}

// The daily temperature sum of the dynamic phenology adds dt x T / 1440 in
// every step, dt being the model's step (60 minutes here, with the
// evapotranspiration and the soil model off): over the hours 0..23 of
// 1 January, with T = the hour at every station, the daily mean is
// (0 + 1 + ... + 23) / 24 = 11.5, and the moving mean of the first day is
// that mean.
TEST_F(MeteoRun, TheDailyTemperatureOfThePhenologyTakesTheModelStep) {
  std::ostringstream stations;
  stations << "hourly\nYY MM DD HH 300 300\nYY MM DD HH 280000 300000\nYY MM DD HH 5550000 5500000\nnames\n";
  for (int t = 0; t < 24; ++t) stations << "2000 1 1 " << t << " " << t << " " << t << "\n";
  test::WriteFile(basin.file("hourly.dat"), stations.str());
  basin.SetSection("[model_time]", "0\n1\n1\n2000\n23\n1\n1\n2000");
  basin.SetSection("[meteo_data_count]", "1");
  basin.SetSection("[meteo_names]", "temperature\n");
  basin.SetSection("[temperature]",
                   Section("temperature", basin.file("hourly.dat"), 2, 1e7, -100, "temperature.stat 0", 0));
  for (const char* section : {"[precipitation]", "[air_humidity]", "[wind_speed]", "[global_radiation]"}) {
    basin.RemoveSection(section);
  }
  const std::string common = "RootDist = 1; TReduWet = 0.95; HReduDry = 3.45; Albedo = 0.1 0.2 0.3 0.4; "
                             "rsc = 50 60 70 80; LAI = 1 2 3 4; Z0 = 0.1 0.2 0.3 0.4; VCF = 0.5 0.6 0.7 0.8; "
                             "RootDepth = 0.3 0.3 0.4 0.4; AltDep = 0 0 0 0;";
  basin.SetSection("[landuse_table]",
                   "3\n1 grassland { method = DynamicPhenology_1; JulDays = 60 -1 30 300; F* = 30; DP1_t1_dorm = 93; "
                   "DP1_T_Bf = 5; JDReset_TStart = 300; maxStartJDforDP1 = 200; " + common +
                       " }\n2 arable { method = VariableDayCount; JulDays = 1 92 93 366; " + common +
                       " }\n3 forest { method = VariableDayCount; JulDays = 1 92 93 366; " + common + " }\n");
  basin.SetSection("[standard_grids]",
                   "5\nlanduse.asc landuse fillcode = 0 writecode = 0\n"
                   "albedo.asc albedo fillcode = 0 readcode = 0 defaultValue = 0.2\n"
                   "soils.asc soil_types fillcode = 0\nregions.asc regression_regions fillcode = 0\n"
                   "t_avg.asc TemperatureAVG fillcode = 0 readcode = 0 defaultValue = 0 writecode = 5\n");
  const ProgramRun run = RunZentrovaWith({basin.Write()}, cwd.path(), {});
  ASSERT_EQ(run.status, 0) << run.console;
  const GridFile zones = ReadAsciiGrid(test::SourceDir() + "/examples/luxembourg/grids/zones.asc");
  const GridFile mean = ReadAsciiGrid(basin.file("TemperatureMOVAVG7_20000101.023"));
  int cells = 0;
  for (int i = 1; i <= kRows; ++i) {
    for (int j = 1; j <= kCols; ++j) {
      if (zones.at(i, j) == -9999.0) continue;
      ASSERT_NEAR(mean.at(i, j), 11.5, 1e-9) << i << "," << j;
      ++cells;
    }
  }
  EXPECT_EQ(cells, 10272);
}

// ---------------------------------------------------------- interrupt menu

struct MenuCase {
  std::string name;
  std::string answer;
  int status;
  bool allRows;  // every step's row reaches the statistics file
  bool anyRow;
};

class InterruptMenu : public MeteoRun, public testing::WithParamInterface<MenuCase> {};

// SIGINT once the first step has begun; the menu answers at the start of the
// next step from standard input.
TEST_P(InterruptMenu, AnswersBetweenTwoSteps) {
  const MenuCase& c = GetParam();
  basin.SetSection("[meteo_data_count]", "1");
  basin.SetSection("[meteo_names]", "temperature\n");
  basin.SetSection("[temperature]", Section("temperature", basin.file("temperature.dat"), 2, 1e7, -100,
                                            "temperature.stat 2001", 0));
  for (const char* section : {"[precipitation]", "[air_humidity]", "[wind_speed]", "[global_radiation]"}) {
    basin.RemoveSection(section);
  }
  // A progress line in every step.
  basin.SetSection("[output_interval]",
                   "1\n0\n1\n$time\nWriteAsciiGrids = 1\nWriteDoubleGrids = 0\nInitialStateDirectory = $grids\n"
                   "DefaultOutputDirectory = $out\n");
  const ProgramRun run =
      RunZentrovaWith({basin.Write()}, cwd.path(), RunOptions{c.answer + "\n", "temperature 1.1.2000 0. h"});
  EXPECT_EQ(run.status, c.status) << run.console;
  EXPECT_TRUE(Contains(run.console, "Cntr-C pressed! please wait..."));
  EXPECT_TRUE(Contains(run.console, "Ctrl-C: cancel the model?"));
  const std::string stat = test::ReadFile(basin.file("temperature.stat"));
  int rows = 0;
  for (std::size_t at = stat.find("\n2000\t"); at != std::string::npos; at = stat.find("\n2000\t", at + 1)) ++rows;
  if (c.allRows) {
    EXPECT_EQ(rows, kSteps) << stat;
  } else if (c.anyRow) {
    EXPECT_GE(rows, 1);
    EXPECT_LT(rows, kSteps) << "the run ends after the step of the answer";
  } else {
    EXPECT_EQ(rows, 0) << "nothing buffered is written";
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, InterruptMenu,
                         testing::Values(MenuCase{"continue", "0", 0, true, true},
                                         MenuCase{"cancel_after_the_step", "1", 99, false, true},
                                         MenuCase{"cancel_now", "2", 98, false, false},
                                         MenuCase{"flush_and_go_on", "3", 0, true, true},
                                         MenuCase{"a_word_continues", "later", 0, true, true}),
                         [](const testing::TestParamInfo<MenuCase>& p) { return p.param.name; });

}  // namespace
}  // namespace zentrova
