// The interpolator with the regression, Thiessen-with-lapse-rate, bilinear
// and spline methods: every cell of a small grid against values worked out
// from the methods' definitions.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/exit_codes.h"
#include "meteo/meteo_world.h"
#include "meteo/meteointerpol.h"

namespace zentrova {
namespace {

using test::MeteoWorld;
using test::SectionText;
using test::StationFileText;

const ModelDate kStart{0, 1, 1, 2000};

// A 3 x 3 mesh of stations at x, y in {0, 300, 600} (m) over a grid of
// 10 x 10 cells of 100 m (cell coordinates 0..900); altitude 200 m.
struct Mesh {
  std::vector<double> alt, x, y;
  Mesh() {
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) {
        alt.push_back(200);
        x.push_back(300.0 * c);
        y.push_back(600.0 - 300.0 * r);
      }
    }
  }
  // Three hourly rows of the station values f(x, y) + hour.
  std::string File(const std::function<double(double, double)>& f) const {
    std::vector<std::string> rows;
    for (int h = 0; h < 3; ++h) {
      std::ostringstream row;
      row.precision(17);
      row << "2000 1 1 " << h;
      for (std::size_t k = 0; k < x.size(); ++k) row << " " << f(x[k], y[k]) + h;
      rows.push_back(row.str());
    }
    return StationFileText(alt, x, y, rows);
  }
};

double Linear(double x, double y) { return 1.0 + 0.01 * x + 0.02 * y; }


struct MethodRun {
  MeteoWorld w{10, 10};
  SectionText s;
  test::Built<meteointerpol> b;

  MethodRun(int method, const std::vector<std::string>& files, const std::string& line3 = "regression.dat") {
    s.method = method;
    s.stationLines.clear();
    for (std::size_t k = 0; k < files.size(); ++k) {
      s.stationLines.push_back(w.Stations("stations" + std::to_string(k) + ".dat", files[k]));
    }
    if (files.empty()) s.stationLines.push_back("none");
    s.line3 = line3;
  }
  void Build() { b = w.Build(s); }
  const Matrix2D& Step() {
    if (b.model->GetInterpolationMethod() >= 10 && b.model->GetInterpolationMethod() <= 11) {
      b.model->CalcEDRParameters(0);
    }
    b.model->InterpolateTimeStep(b.model->GetActualDate());
    return b.model->GetResultGrid();
  }
  double X(int j) const { return (j - 1) * 100.0; }
  double Y(int i) const { return (10 - i) * 100.0; }
  double Z(int i) const { return 100.0 * i; }
};

TEST(BilinearMethod, ReproducesALinearFieldInsideTheMesh) {
  const Mesh mesh;
  MethodRun r(5, {mesh.File(Linear)});
  r.Build();
  ASSERT_EQ(r.b.thrown, 0) << r.w.log.console();
  const Matrix2D& g = r.Step();
  // Inside the mesh (x, y below 600 m) bilinear interpolation of a linear
  // field is exact. A cell on the northern or eastern edge of the mesh finds
  // its nearest station at its north-west, south-west or south-east corner
  // and no rectangle beyond it; it falls back to IDW like the cells outside.
  for (int i = 5; i <= 10; ++i) {
    for (int j = 1; j <= 6; ++j) EXPECT_NEAR(g[i][j], Linear(r.X(j), r.Y(i)), 1e-9) << i << " " << j;
  }
  EXPECT_GT(std::fabs(g[4][2] - Linear(r.X(2), r.Y(4))), 0.1);
  EXPECT_GT(g[1][10], 1.0);
}

TEST(BilinearMethod, GradientsTimesElevationPlusResiduals) {
  const Mesh mesh;
  MethodRun r(6, {mesh.File(Linear), mesh.File([](double, double) { return 0.004; })});
  r.Build();
  ASSERT_EQ(r.b.thrown, 0) << r.w.log.console();
  const Matrix2D& g = r.Step();
  for (int i = 5; i <= 10; ++i) {
    for (int j = 1; j <= 6; ++j) EXPECT_NEAR(g[i][j], Linear(r.X(j), r.Y(i)) + 0.004 * r.Z(i), 1e-9);
  }
  // The point value at a cell's coordinates is the cell's value.
  EXPECT_NEAR(r.b.model->InterpolatePoint(r.X(3), r.Y(6), r.Z(6)), g[6][3], 1e-9);
}

TEST(BilinearMethod, StationsInOneRowFormNoMesh) {
  MethodRun r(5, {StationFileText({200, 200, 200}, {0, 300, 600}, {0, 0, 0}, {"2000 1 1 0 1 2 3"})});
  r.Build();
  EXPECT_EQ(r.b.thrown, exit_code::kStationMesh);
  const std::vector<std::string> fatal = test::EntriesOfLevel(r.w.log, 0);
  ASSERT_EQ(fatal.size(), 1u);
  EXPECT_NE(fatal[0].find("form no mesh for interpolation method 5 of temperature: no station has a neighbour to "
                          "the north"),
            std::string::npos)
      << fatal[0];
}

TEST(SplineMethod, ReproducesALinearFieldAndFallsBackToIdwBeyondTheMesh) {
  const Mesh mesh;
  MethodRun r(7, {mesh.File(Linear)});
  r.Build();
  ASSERT_EQ(r.b.thrown, 0) << r.w.log.console();
  const Matrix2D& g = r.Step();
  for (int i = 4; i <= 10; ++i) {
    for (int j = 1; j <= 7; ++j) EXPECT_NEAR(g[i][j], Linear(r.X(j), r.Y(i)), 1e-9) << i << " " << j;
  }
  // North of the mesh: IDW of the stations (weight 2); at (900, 900) the
  // nearest station (600, 600) dominates but does not decide alone.
  EXPECT_NE(g[1][10], Linear(900, 900));
  EXPECT_GT(g[1][10], Linear(0, 0));
  EXPECT_LT(g[1][10], Linear(600, 600));
}

TEST(SplineMethod, GradientsTimesElevationPlusResiduals) {
  const Mesh mesh;
  const auto gradient = [](double x, double y) { return 0.001 + 1e-6 * (x - y); };
  MethodRun r(8, {mesh.File(Linear), mesh.File(gradient)});
  r.Build();
  ASSERT_EQ(r.b.thrown, 0) << r.w.log.console();
  const Matrix2D& g = r.Step();
  for (int i = 4; i <= 10; ++i) {
    for (int j = 1; j <= 7; ++j) {
      EXPECT_NEAR(g[i][j], Linear(r.X(j), r.Y(i)) + gradient(r.X(j), r.Y(i)) * r.Z(i), 1e-9) << i << " " << j;
    }
  }
}

TEST(SplineMethod, AColumnShortOfAStationEndsTheRun) {
  Mesh mesh;
  mesh.alt.pop_back();
  mesh.x.pop_back();
  mesh.y.pop_back();
  MethodRun r(7, {mesh.File(Linear)});
  r.Build();
  EXPECT_EQ(r.b.thrown, exit_code::kStationMesh);
  EXPECT_TRUE(r.w.pool[MeteoWorld::kResultEntry].IsFree());
}

// The stations of the worked example of the elevation regression at the
// corners of a square of 1000 m: 400 m/10, 600 m/8, 1500 m/4, 2500 m/0.
std::string RegressionStations() {
  return StationFileText({400, 600, 1500, 2500}, {0, 1000, 0, 1000}, {0, 0, 1000, 1000},
                         {"2000 1 1 0 10 8 4 0", "2000 1 1 1 11 9 5 1"});
}

// Its fit: 14 - 0.01 z below 1000 m, and the plane of the residuals adds
// 0.25 - 0.0005 x + 0.0005 y.
double WorkedExampleValue(double x, double y, double z) { return 14 - 0.01 * z + 0.25 - 0.0005 * x + 0.0005 * y; }

TEST(ElevationRegressionMethod, FitsTheStationsInEveryStep) {
  MethodRun r(10, {RegressionStations()}, "1000 2000 100 0 50");
  r.Build();
  ASSERT_EQ(r.b.thrown, 0) << r.w.log.console();
  const Matrix2D& g = r.Step();
  for (int i = 1; i <= 9; ++i) {
    for (int j = 1; j <= 10; ++j) EXPECT_NEAR(g[i][j], WorkedExampleValue(r.X(j), r.Y(i), r.Z(i)), 1e-9);
  }
  const RegressionParameters p = r.b.model->GetRegressionParameters();
  EXPECT_NEAR(p.a[1], 14, 1e-12);
  EXPECT_NEAR(r.b.model->InterpolatePoint(500, 500, 300), WorkedExampleValue(500, 500, 300), 1e-9);
  // The next record: every value 1 higher.
  r.b.model->ReadNextTimeStep();
  const Matrix2D& next = r.Step();
  EXPECT_NEAR(next[5][5], WorkedExampleValue(r.X(5), r.Y(5), r.Z(5)) + 1, 1e-9);
}

TEST(ElevationRegressionMethod, WeightedWithIdw) {
  MethodRun r(11, {RegressionStations()}, "1000 2000 100 0 50");
  r.s.fraction = 0.25;
  r.Build();
  ASSERT_EQ(r.b.thrown, 0) << r.w.log.console();
  const Matrix2D& g = r.Step();
  // Cell (10, 1) at (0, 0) holds station 1: its IDW weight is 1, the others
  // 1e-6, 1e-6 and 5e-7.
  const double idw = (10 * 1 + 8e-6 + 4e-6 + 0 * 5e-7) / (1 + 1e-6 + 1e-6 + 5e-7);
  EXPECT_NEAR(g[10][1], 0.75 * (14 - 0.01 * 1000 + 0.25) + 0.25 * idw, 1e-9);
}

TEST(ElevationRegressionMethod, WithoutAStationInReachTheRegressionAloneAndAWarning) {
  MethodRun r(11, {RegressionStations()}, "1000 2000 100 0 50");
  r.s.maxDistance = 10;  // m: only the cells at a station have one in reach
  r.Build();
  ASSERT_EQ(r.b.thrown, 0) << r.w.log.console();
  r.b.model->SetWarningOutput(1);
  const Matrix2D& g = r.Step();
  EXPECT_NEAR(g[5][5], WorkedExampleValue(r.X(5), r.Y(5), r.Z(5)), 1e-9);
  // Cell (10, 1) holds station 1 (value 10).
  EXPECT_NEAR(g[10][1], 0.5 * (14 - 0.01 * 1000 + 0.25) + 0.5 * 10, 1e-9);
  EXPECT_NE(r.w.log.console().find("WARNING: at x=400, y=500 no station within the specified search radius!"),
            std::string::npos);
}

std::string RegressionRow(int hour, double a1) {
  std::ostringstream s;
  s << "2000 1 1 " << hour << " " << a1 << " -0.01 500 " << a1 << " -0.01 1500 " << a1 << " -0.01 -10000 0 0\n";
  return s.str();
}

TEST(RegressionFileMethod, TakesTheParametersOfEveryStep) {
  MethodRun r(2, {});
  test::WriteFile(r.w.dir.file("regression.dat"), "jr mo\n" + RegressionRow(0, 20) + RegressionRow(1, 30));
  r.s.line3 = r.w.dir.file("regression.dat");
  r.Build();
  ASSERT_EQ(r.b.thrown, 0) << r.w.log.console();
  EXPECT_EQ(r.b.model->GetActualDate(), kStart);
  EXPECT_DOUBLE_EQ(r.Step()[3][4], 20 - 0.01 * 300);
  r.b.model->ReadNextTimeStep();
  EXPECT_EQ(r.b.model->GetActualDate(), (ModelDate{1, 1, 1, 2000}));
  EXPECT_DOUBLE_EQ(r.Step()[3][4], 30 - 0.01 * 300);
  r.b.model->ReadNextTimeStep();
  EXPECT_NE(r.b.model->EndOfDataReached(), 0);
}

// Method 3: stations of three rows, the regression file one row longer.
struct Method3 : MethodRun {
  explicit Method3(const std::string& regression)
      : MethodRun(3, {StationFileText({100, 200}, {0, 900}, {0, 900},
                                {"2000 1 1 0 5 5", "2000 1 1 1 6 8", "2000 1 1 2 7 9"})}) {
    test::WriteFile(w.dir.file("regression.dat"), regression);
    s.line3 = w.dir.file("regression.dat");
    s.fraction = 0.5;
    Build();
  }
};

TEST(RegressionFileMethod, Method3EndsWithTheStationFilesNotWithADateFault) {
  Method3 r("jr mo\n" + RegressionRow(0, 20) + RegressionRow(1, 30) + RegressionRow(2, 40) + RegressionRow(3, 50));
  ASSERT_EQ(r.b.thrown, 0) << r.w.log.console();
  for (int h = 1; h <= 2; ++h) r.b.model->ReadNextTimeStep();
  // Hour 2: regression 40 - 0.01 z, both stations 7 and 9 and the cell in
  // between weighted alike by IDW.
  EXPECT_NEAR(r.Step()[5][5], 0.5 * (40 - 0.01 * 500) + 0.5 * 8, 1e-12);
  EXPECT_EQ(test::ThrownCode([&] { r.b.model->ReadNextTimeStep(); }), -1);
  EXPECT_NE(r.b.model->EndOfDataReached(), 0);
  EXPECT_EQ(r.b.model->GetActualDate(), (ModelDate{2, 1, 1, 2000}));
}

TEST(RegressionFileMethod, Method3DatesOfStationsAndRegressionMustAgree) {
  Method3 r("jr mo\n" + RegressionRow(0, 20) + RegressionRow(2, 40));
  ASSERT_EQ(r.b.thrown, 0) << r.w.log.console();
  EXPECT_EQ(test::ThrownCode([&] { r.b.model->ReadNextTimeStep(); }), exit_code::kMeteoDate);
  EXPECT_NE(r.w.log.console().find("error in date column of temperature for IDW*Regress \n\nDate from "
                                   "station/regress file " + r.w.dir.file("stations0.dat") +
                                   ":\n1.1.2000 1 h\n\nbut date from regres file " + r.w.dir.file("regression.dat") +
                                   ":\n1.1.2000 2 h"),
            std::string::npos)
      << r.w.log.console();
  EXPECT_EQ(test::EntriesOfLevel(r.w.log, 0).size(), 1u);
}

TEST(ThiessenLapseRateMethod, MovesTheNearestStationToTheCell) {
  // Two stations reporting the same value: the lapse rate still applies.
  MethodRun r(12, {StationFileText({500, 1500}, {0, 900}, {0, 900}, {"2000 1 1 0 10 10"})}, "-0.0065");
  r.Build();
  ASSERT_EQ(r.b.thrown, 0) << r.w.log.console();
  const Matrix2D& g = r.Step();
  EXPECT_NEAR(g[10][1], 10 + (1000 - 500) * -0.0065, 1e-12);
  EXPECT_NEAR(g[1][10], 10 + (100 - 1500) * -0.0065, 1e-12);
  EXPECT_NEAR(r.b.model->InterpolatePoint(0, 0, 700), 10 + 200 * -0.0065, 1e-12);
}

// The same result grid with one and with four threads.
std::vector<double> ResultWith(int threads, int method, const std::vector<std::string>& files,
                               const std::string& line3) {
  const test::ThreadCount t(threads);
  MethodRun r(method, files, line3);
  r.Build();
  EXPECT_EQ(r.b.thrown, 0) << r.w.log.console();
  if (r.b.thrown != 0) return {};
  const Matrix2D& g = r.Step();
  std::vector<double> cells;
  for (int i = 1; i <= 10; ++i) {
    for (int j = 1; j <= 10; ++j) cells.push_back(g[i][j]);
  }
  return cells;
}

TEST(InterpolationMethods, ResultsDoNotDependOnTheThreadCount) {
  const Mesh mesh;
  const auto wavy = [](double x, double y) { return std::sin(x / 200) + std::cos(y / 300); };
  const std::vector<std::pair<int, std::vector<std::string>>> cases{
      {5, {mesh.File(wavy)}}, {7, {mesh.File(wavy)}}, {10, {RegressionStations()}}, {12, {RegressionStations()}}};
  for (const auto& [method, files] : cases) {
    const std::string line3 = method == 10 ? "1000 2000 100 0 50" : "-0.0065";
    EXPECT_EQ(ResultWith(1, method, files, line3), ResultWith(4, method, files, line3)) << "method " << method;
  }
}

}  // namespace
}  // namespace zentrova
