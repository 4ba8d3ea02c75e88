// Every interpolation method in the real program: the example basin with one
// meteorological variable whose stations are laid out so that the field is
// known, run for three hourly steps. The zone means of the statistics file
// are checked against means worked out here from the basin's zone grid and
// elevation model.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/program_run.h"
#include "support/example_basin.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using test::ExampleBasin;

constexpr int kSteps = 3;

// The cells of the basin: map coordinates (lower-left corner of the cell),
// elevation and zone code.
struct Cell {
  double x, y, z;
  int zone;
};

std::vector<Cell> BasinCells() {
  const std::string grids = test::SourceDir() + "/examples/luxembourg/grids/";
  const GridFile zones = ReadAsciiGrid(grids + "zones.asc");
  const GridFile dem = ReadAsciiGrid(grids + "dem.asc");
  std::vector<Cell> cells;
  for (int i = 1; i <= zones.nrows; ++i) {
    for (int j = 1; j <= zones.ncols; ++j) {
      if (zones.at(i, j) == zones.nodata) continue;
      cells.push_back({zones.xll + (j - 1) * zones.cellsize, zones.yll + (zones.nrows - i) * zones.cellsize,
                       dem.at(i, j), static_cast<int>(zones.at(i, j))});
    }
  }
  return cells;
}

// Mean of the field over the cells of every zone (ascending codes).
std::vector<double> ZoneMeans(const std::function<double(const Cell&)>& field) {
  std::map<int, std::pair<double, int>> sums;
  for (const Cell& c : BasinCells()) {
    sums[c.zone].first += field(c);
    ++sums[c.zone].second;
  }
  std::vector<double> means;
  for (const auto& [zone, s] : sums) means.push_back(s.first / s.second);
  return means;
}

// The zone values of the data rows of a statistics file: per row the zone
// columns, without the basin total.
std::vector<std::vector<double>> ZoneRows(const std::string& path) {
  std::vector<std::vector<double>> rows = StatisticsRows(path);
  for (auto& row : rows) row.pop_back();
  return rows;
}

struct Station {
  double x, y, z;
};

// A station file of three hourly rows; value(station, hour).
std::string StationFile(const std::vector<Station>& s, const std::function<double(const Station&, int)>& value) {
  std::ostringstream f;
  f.precision(17);
  f << "stations of the test\nYY MM DD HH";
  for (const Station& p : s) f << " " << p.z;
  f << "\nYY MM DD HH";
  for (const Station& p : s) f << " " << p.x;
  f << "\nYY MM DD HH";
  for (const Station& p : s) f << " " << p.y;
  f << "\nYY MM DD HH";
  for (std::size_t k = 0; k < s.size(); ++k) f << " s" << k + 1;
  f << "\n";
  for (int h = 0; h < kSteps; ++h) {
    f << "2000 1 1 " << h;
    for (const Station& p : s) f << " " << value(p, h);
    f << "\n";
  }
  return f.str();
}

// The section of "temperature"; files are the station file lines.
std::string Section(int method, const std::vector<std::string>& files, const std::string& line3, double fraction) {
  std::ostringstream s;
  s << "temperature\n\n[temperature]\n" << method << " interpolation method\n";
  for (const std::string& f : files) s << f << "\n";
  s << line3 << "\ntemperature.asc result grid\n0 write code\n1 scaling\ntemp.stat 2001 statistics\n"
    << "9999 nodata\n2 idw weight\n" << fraction << " idw fraction\n200000 maximum distance\n0 slope\n1 ratio\n"
    << "-1000\n-1000\n1000\n1000\n0 no scenario\n";
  return s.str();
}

class MethodRun {
 public:
  // The run covers the hours of the station files.
  MethodRun() {
    basin.SetSection("[model_time]", "0\n1\n1\n2000\n" + std::to_string(kSteps - 1) + "\n1\n1\n2000");
    // One variable: evapotranspiration, interception and the soil model need
    // more (and routing takes the soil model's runoff).
    for (const char* submodel : {"[evapotranspiration]", "[interception_model]", "[soil_model]",
                                 "[infiltration_model]", "[routing_model]"}) {
      basin.SwitchOff(submodel);
    }
  }

  ExampleBasin basin;
  test::TempDir cwd;

  std::string Stations(const std::string& name, const std::string& text) {
    const std::string path = basin.file(name);
    test::WriteFile(path, text);
    return path;
  }
  // Runs the basin with the section and returns the statistics rows.
  std::vector<std::vector<double>> Run(const std::string& section) {
    basin.SetSection("[meteo_data_count]", "1");
    basin.SetSection("[meteo_names]", section);
    const ProgramRun run = RunZentrova({basin.Write()}, cwd.path());
    EXPECT_EQ(run.status, 0) << run.console;
    EXPECT_TRUE(Contains(run.console, "end of simulation reached successfully!")) << run.console;
    return ZoneRows(basin.file("temp.stat"));
  }
};

void ExpectRows(const std::vector<std::vector<double>>& rows, const std::function<std::vector<double>(int)>& expected,
                double tolerance) {
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kSteps));
  for (int h = 0; h < kSteps; ++h) {
    const std::vector<double> e = expected(h);
    ASSERT_EQ(rows[static_cast<std::size_t>(h)].size(), e.size());
    for (std::size_t z = 0; z < e.size(); ++z) {
      EXPECT_NEAR(rows[static_cast<std::size_t>(h)][z], e[z], tolerance) << "hour " << h << ", zone " << z + 1;
    }
  }
}

// Elevation regression (methods 2, 3, 10 and 11): stations on the line
// 30 - 0.01 z (+ the hour) and a regression file of the same line; the IDW
// share of methods 3 and 11 is 0.
class RegressionFamily : public testing::TestWithParam<int> {};

TEST_P(RegressionFamily, GivesTheLineAtEveryCell) {
  const int method = GetParam();
  MethodRun r;
  const std::vector<Station> s{{270000, 5490000, 100}, {300000, 5500000, 200}, {320000, 5540000, 250},
                               {280000, 5550000, 350}, {310000, 5520000, 450}, {290000, 5530000, 600}};
  const std::string stations =
      r.Stations("stations.dat", StationFile(s, [](const Station& p, int h) { return 30 - 0.01 * p.z + h; }));
  std::ostringstream regression;
  regression << "jr mo regression of the test\n";
  for (int h = 0; h < kSteps; ++h) {
    regression << "2000 1 1 " << h << " " << 30 + h << " -0.01 0 " << 30 + h << " -0.01 10000 " << 30 + h
               << " -0.01 -10000 0 0\n";
  }
  const std::string regressionFile = r.Stations("regression.txt", regression.str());
  const bool fitted = method >= 10;
  const std::string section =
      Section(method, {stations}, fitted ? "300 1000 100 0 20" : regressionFile, 0.0);
  const auto rows = r.Run(section);
  ExpectRows(rows, [](int h) { return ZoneMeans([h](const Cell& c) { return 30 - 0.01 * c.z + h; }); }, 2e-5);
}

INSTANTIATE_TEST_SUITE_P(Methods, RegressionFamily, testing::Values(2, 3, 10, 11));

// Nearest station (methods 4 and 12): five stations with their own values;
// method 12 moves them from their altitude to the cell by -0.006 per metre.
class ThiessenFamily : public testing::TestWithParam<int> {};

TEST_P(ThiessenFamily, EveryCellTakesItsNearestStation) {
  const int method = GetParam();
  MethodRun r;
  const std::vector<Station> s{
      {270000, 5490000, 300}, {300000, 5500000, 200}, {320000, 5540000, 250}, {280000, 5550000, 350}, {300500, 5520500, 400}};
  const auto value = [&s](const Station& p, int h) { return 5.0 + (&p - s.data()) + h; };
  const std::string stations = r.Stations("stations.dat", StationFile(s, value));
  const double lapse = method == 12 ? -0.006 : 0.0;
  const auto rows = r.Run(Section(method, {stations}, "-0.006", 0.0));
  ExpectRows(
      rows,
      [&](int h) {
        return ZoneMeans([&](const Cell& c) {
          // Brute force: all squared distances, then the last (method 4) or
          // the first (method 12) of the nearest.
          double best = 1e300;
          for (const Station& p : s) best = std::min(best, (p.x - c.x) * (p.x - c.x) + (p.y - c.y) * (p.y - c.y));
          const Station* nearest = nullptr;
          for (const Station& p : s) {
            const double d = (p.x - c.x) * (p.x - c.x) + (p.y - c.y) * (p.y - c.y);
            if (d == best && (method == 4 || nearest == nullptr)) nearest = &p;
          }
          return value(*nearest, h) + lapse * (c.z - nearest->z);
        });
      },
      2e-5);
}

INSTANTIATE_TEST_SUITE_P(Methods, ThiessenFamily, testing::Values(4, 12));

// Station meshes (methods 5 to 8): a lattice of 3 x 3 stations around the
// basin with values linear in x and y, which bilinear interpolation and
// natural splines reproduce; methods 6 and 8 add a second file of gradients
// 0.002 times the elevation.
class MeshFamily : public testing::TestWithParam<int> {};

double Plane(double x, double y) { return 5 + 1e-4 * (x - 262000) + 2e-4 * (y - 5478000); }

TEST_P(MeshFamily, ReproducesTheLinearField) {
  const int method = GetParam();
  MethodRun r;
  std::vector<Station> s;
  for (const double y : {5566000.0, 5522000.0, 5478000.0}) {
    for (const double x : {262000.0, 294000.0, 326000.0}) s.push_back({x, y, 300});
  }
  std::vector<std::string> files{
      r.Stations("stations.dat", StationFile(s, [](const Station& p, int h) { return Plane(p.x, p.y) + h; }))};
  const bool gradients = method == 6 || method == 8;
  if (gradients) files.push_back(r.Stations("gradients.dat", StationFile(s, [](const Station&, int) { return 0.002; })));
  const auto rows = r.Run(Section(method, files, "none.dat", 0.0));
  const double g = gradients ? 0.002 : 0.0;
  ExpectRows(rows, [g](int h) { return ZoneMeans([&](const Cell& c) { return Plane(c.x, c.y) + h + g * c.z; }); },
             2e-5);
}

INSTANTIATE_TEST_SUITE_P(Methods, MeshFamily, testing::Values(5, 6, 7, 8));

// Bad input of the methods, each in its own basin directory: one fatal
// entry that names the file (and the row), and its code.
struct BadMethodInput {
  const char* name;
  int method;
  std::string stations;    // the station file; empty: none
  std::string regression;  // the regression file; empty: none
  int code;
  std::string message;  // {dir} stands for the basin directory
};

void PrintTo(const BadMethodInput& c, std::ostream* os) { *os << c.name; }

std::string BinaryRegressionRecord(std::int64_t hour) {
  std::string bytes(120, '\0');
  const std::int64_t date[4] = {2000, 1, 1, hour};
  std::memcpy(bytes.data(), date, sizeof date);
  return bytes;
}

const std::vector<Station> kTwoStations{{270000, 5490000, 100}, {300000, 5500000, 500}};
const auto kValue = [](const Station&, int h) { return 1.0 + h; };

std::vector<BadMethodInput> BadMethodInputs() {
  std::vector<Station> lattice;
  for (const double y : {5566000.0, 5522000.0, 5478000.0}) {
    for (const double x : {262000.0, 294000.0, 326000.0}) lattice.push_back({x, y, 300});
  }
  lattice.pop_back();
  return {
      {"RegressionRowWithWord", 2, "", "jr mo\n2000 1 1 0 1 2 3 4 5 6 7 8 9 10 11\n2000 1 1 1 1 2 3 x 5 6 7 8 9 10 11\n",
       49, "error reading regression file {dir}/regression.dat, line 3: &quot;x&quot; is no number"},
      {"RegressionRecordCutShort", 2, "", BinaryRegressionRecord(0) + BinaryRegressionRecord(1).substr(0, 64), 49,
       "error reading regression file {dir}/regression.dat, record 2: the record is cut short: 64 of 120 bytes"},
      {"RegressionWithoutStartDate", 2, "", "jr mo\n2000 1 2 0 1 2 3 4 5 6 7 8 9 10 11\n", 51,
       "EOF reached: {dir}/regression.dat, date 1.1.2000, 0. h not found!"},
      {"RegressionDatesNotThoseOfTheStations", 3, StationFile(kTwoStations, kValue),
       "jr mo\n2000 1 1 0 1 2 3 4 5 6 7 8 9 10 11\n2000 1 1 2 1 2 3 4 5 6 7 8 9 10 11\n", 52,
       "error in date column of temperature for IDW*Regress"},
      {"SplineMeshWithAShortColumn", 7, StationFile(lattice, kValue), "", 70,
       "station file {dir}/stations.dat: column 3 holds 2 stations, column 1 3"},
      {"BilinearWithOneStation", 5, StationFile({{270000, 5490000, 100}}, kValue), "", 70,
       "needs a mesh of at least 2 stations, but line 2 of the station file {dir}/stations.dat gives 1"},
  };
}

class BadMethodInputRun : public testing::TestWithParam<BadMethodInput> {};

TEST_P(BadMethodInputRun, EndsWithOneFatalEntryAndItsCode) {
  const BadMethodInput& c = GetParam();
  MethodRun r;
  const std::string stations = c.stations.empty() ? "none.dat" : r.Stations("stations.dat", c.stations);
  const std::string regression = c.regression.empty() ? "none.dat" : r.Stations("regression.dat", c.regression);
  r.basin.SetSection("[meteo_data_count]", "1");
  r.basin.SetSection("[meteo_names]", Section(c.method, {stations}, regression, 0.5));
  const ProgramRun run = RunZentrova({r.basin.Write()}, r.cwd.path());
  EXPECT_EQ(run.status, c.code) << run.console;
  EXPECT_TRUE(Contains(run.console, "Program aborted with exit code " + std::to_string(c.code))) << run.console;
  std::string message = c.message;
  if (const std::size_t at = message.find("{dir}"); at != std::string::npos) message.replace(at, 5, r.basin.out());
  const std::string diagnostics = test::ReadFile(r.cwd.file("Zentrova_Diag.xml"));
  EXPECT_TRUE(Contains(diagnostics, message)) << diagnostics;
}

INSTANTIATE_TEST_SUITE_P(Files, BadMethodInputRun, testing::ValuesIn(BadMethodInputs()),
                         [](const testing::TestParamInfo<BadMethodInput>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zentrova
