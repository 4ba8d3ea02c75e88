#include "meteo/TSplines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/exit_codes.h"
#include "core/model_build.h"
#include "meteo/spline_mesh.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

// The natural cubic spline as the textbook writes it: with h_i = x_{i+1} -
// x_i, the moments M_i solve h_{i-1} M_{i-1} + 2 (h_{i-1} + h_i) M_i +
// h_i M_{i+1} = 6 ((y_{i+1} - y_i) / h_i - (y_i - y_{i-1}) / h_{i-1}) with
// M_1 = M_n = 0; solved here as a dense system by Gaussian elimination.
std::vector<double> TextbookMoments(const std::vector<double>& x, const std::vector<double>& y, int n) {
  std::vector<std::vector<double>> a(static_cast<std::size_t>(n + 1), std::vector<double>(static_cast<std::size_t>(n + 2), 0.0));
  a[1][1] = 1;
  a[static_cast<std::size_t>(n)][static_cast<std::size_t>(n)] = 1;
  for (int i = 2; i < n; ++i) {
    const double h0 = x[i] - x[i - 1], h1 = x[i + 1] - x[i];
    auto& row = a[static_cast<std::size_t>(i)];
    row[static_cast<std::size_t>(i - 1)] = h0;
    row[static_cast<std::size_t>(i)] = 2 * (h0 + h1);
    row[static_cast<std::size_t>(i + 1)] = h1;
    row[static_cast<std::size_t>(n + 1)] = 6 * ((y[i + 1] - y[i]) / h1 - (y[i] - y[i - 1]) / h0);
  }
  for (int c = 1; c <= n; ++c) {
    for (int r = 1; r <= n; ++r) {
      if (r == c || a[r][c] == 0) continue;
      const double f = a[r][c] / a[c][c];
      for (int k = 1; k <= n + 1; ++k) a[r][k] -= f * a[c][k];
    }
  }
  std::vector<double> m(static_cast<std::size_t>(n + 1), 0.0);
  for (int i = 1; i <= n; ++i) m[i] = a[i][n + 1] / a[i][i];
  return m;
}

struct Spline {
  int n;
  std::vector<double> x, y, y2, u;
  explicit Spline(int count) : n(count), x(count + 2), y(count + 2), y2(count + 2), u(count + 2) {}
  void Prepare(DiagLog& log) { ComputeSecondDerivatives(log, x, y, 1, n, y2, u, 1e30, 1e30); }
  double At(DiagLog& log, double at, int& lower) const {
    return EvaluateSpline(log, SplineNodes{&x, &y, &y2, n}, lower, at, kMeshMissing, -9999.0);
  }
};

TEST(NaturalSpline, SecondDerivativesAgreeWithTheTextbookSystem) {
  test::CapturedLog log;
  std::mt19937 random(7);
  std::uniform_real_distribution<double> step(0.5, 3.0), value(-5, 5);
  for (int trial = 0; trial < 20; ++trial) {
    Spline s(3 + trial % 9);
    for (int i = 1; i <= s.n; ++i) {
      s.x[i] = (i == 1 ? 0.0 : s.x[i - 1]) + step(random);
      s.y[i] = value(random);
    }
    s.Prepare(log.log());
    const std::vector<double> m = TextbookMoments(s.x, s.y, s.n);
    EXPECT_EQ(s.y2[1], 0.0);
    EXPECT_EQ(s.y2[s.n], 0.0);
    for (int i = 1; i <= s.n; ++i) EXPECT_NEAR(s.y2[i], m[i], 1e-10);
    // The spline passes through its nodes and its first derivative is
    // continuous at the inner nodes.
    int lower = 1;
    for (int i = 1; i <= s.n; ++i) EXPECT_NEAR(s.At(log.log(), s.x[i], lower), s.y[i], 1e-12);
    for (int i = 2; i < s.n; ++i) {
      const double e = 1e-6;
      const double left = (s.At(log.log(), s.x[i], lower) - s.At(log.log(), s.x[i] - e, lower)) / e;
      const double right = (s.At(log.log(), s.x[i] + e, lower) - s.At(log.log(), s.x[i], lower)) / e;
      EXPECT_NEAR(left, right, 1e-4);
    }
  }
}

TEST(NaturalSpline, ReproducesLinearDataExactly) {
  test::CapturedLog log;
  Spline s(6);
  const double xs[] = {0, 0, 1, 1.5, 4, 7, 7.25};
  for (int i = 1; i <= 6; ++i) {
    s.x[i] = xs[i];
    s.y[i] = 3 - 2 * xs[i];
  }
  s.Prepare(log.log());
  for (int i = 1; i <= 6; ++i) EXPECT_NEAR(s.y2[i], 0.0, 1e-13);
  int lower = 1;
  for (double at = 0; at <= 7.25; at += 0.125) EXPECT_NEAR(s.At(log.log(), at, lower), 3 - 2 * at, 1e-12);
  // Outside the nodes: missing.
  EXPECT_EQ(s.At(log.log(), -0.01, lower), -9999.0);
  EXPECT_EQ(s.At(log.log(), 7.3, lower), -9999.0);
}

TEST(NaturalSpline, AMissingNodeMakesItsIntervalsMissing) {
  test::CapturedLog log;
  Spline s(4);
  for (int i = 1; i <= 4; ++i) s.x[i] = i;
  s.y = {0, 1, 2, -10000, 4, 0};
  s.y2 = {0, 0, 0, -9999, 0, 0};
  int lower = 1;
  EXPECT_DOUBLE_EQ(s.At(log.log(), 1.5, lower), 1.5);
  EXPECT_EQ(s.At(log.log(), 2.5, lower), -9999.0);
  EXPECT_EQ(s.At(log.log(), 3.5, lower), -9999.0);
}

TEST(NaturalSpline, EqualAbscissaeEndTheRun) {
  test::CapturedLog log;
  Spline s(3);
  s.x = {0, 1, 2, 2, 0};
  s.y = {0, 1, 2, 3, 0};
  EXPECT_EQ(test::ThrownCode([&] { s.Prepare(log.log()); }), exit_code::kSplineNodes);
  const std::vector<std::string> fatal = test::EntriesOfLevel(log, 0);
  ASSERT_EQ(fatal.size(), 1u);
  EXPECT_NE(fatal[0].find("The two input coordinates 2 (index 2)"), std::string::npos) << fatal[0];
  EXPECT_NE(fatal[0].find("are the same!"), std::string::npos) << fatal[0];
}

// Stations 1..n with rotated coordinates.
struct Net {
  std::vector<double> z{0}, x{0}, y{0}, v{0};
  void Add(double xi, double yi) {
    x.push_back(xi);
    y.push_back(yi);
    v.push_back(0);
    z.push_back(0);
  }
  StationView View() const { return StationView{static_cast<int>(x.size()) - 1, z.data(), x.data(), y.data(), v.data()}; }
};

// A lattice of rows x cols stations 1000 m apart, numbered from the south-west
// row by row northwards, the south-west station at (500, 500).
Net Lattice(int rows, int cols) {
  Net net;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) net.Add(500 + 1000.0 * c, 500 + 1000.0 * r);
  }
  return net;
}

TEST(SplineMesh, ALatticeBecomesItsMeshWithTheNorthernStationsFirst) {
  test::CapturedLog log;
  Net net = Lattice(3, 3);
  // A station off the lattice by less than a quarter of the spacing stays in
  // its column.
  net.x[5] += 200;
  net.y[5] -= 150;
  const SplineMesh mesh = BuildSplineMesh(log.log(), net.View(), 1000, 1000, "stations.dat");
  ASSERT_EQ(mesh.rows, 3);
  ASSERT_EQ(mesh.columns, 3);
  for (int k = 1; k <= 3; ++k) {
    for (int j = 1; j <= 3; ++j) {
      const int station = (3 - j) * 3 + k;
      EXPECT_EQ(mesh.station[j][k], station) << j << " " << k;
      EXPECT_EQ(mesh.x[j][k], net.x[static_cast<std::size_t>(station)]);
      EXPECT_EQ(mesh.y[j][k], net.y[static_cast<std::size_t>(station)]);
    }
  }
}

TEST(SplineMesh, AColumnShortOfAStationEndsTheRun) {
  test::CapturedLog log;
  Net net = Lattice(3, 3);
  net.x.erase(net.x.begin() + 8);
  net.y.erase(net.y.begin() + 8);
  net.z.pop_back();
  net.v.pop_back();
  EXPECT_EQ(test::ThrownCode([&] { BuildSplineMesh(log.log(), net.View(), 1000, 1000, "stations.dat"); }),
            exit_code::kStationMesh);
  const std::vector<std::string> fatal = test::EntriesOfLevel(log, 0);
  ASSERT_EQ(fatal.size(), 1u);
  EXPECT_EQ(fatal[0].rfind("Error converting the station coordinates into a grid:", 0), 0u) << fatal[0];
  EXPECT_NE(fatal[0].find("station file stations.dat: column 2 holds 2 stations, column 1 3"), std::string::npos)
      << fatal[0];
}

// The spline surface of a mesh over a grid of 100 m cells whose coordinates
// are the cell centres, the lower-left corner at (0, 0).
struct SurfaceWorld {
  int nrows, ncols;
  Matrix2D cellX, cellY, mask, out;
  SplineMesh mesh;
  Matrix2D values, second;
  test::CapturedLog log;
  std::unique_ptr<TSplines> spline;

  SurfaceWorld(const Net& net, int rows, int cols, double nodata = -9999.0)
      : nrows(rows), ncols(cols), cellX(rows, cols), cellY(rows, cols), mask(rows, cols), out(rows, cols) {
    for (int i = 1; i <= rows; ++i) {
      for (int j = 1; j <= cols; ++j) {
        cellX[i][j] = (j - 1) * 100.0 + 50;
        cellY[i][j] = (rows - i) * 100.0 + 50;
        mask[i][j] = 1;
      }
    }
    mesh = BuildSplineMesh(log.log(), net.View(), 1000, 1000, "stations.dat");
    values = Matrix2D(mesh.rows, mesh.columns);
    second = Matrix2D(mesh.rows, mesh.columns);
    MeshGeometry g{&mesh.x, &mesh.y, &cellX, &cellY, &mask, mesh.rows, mesh.columns, rows, cols, 100.0, nodata, 1};
    spline = std::make_unique<TSplines>(log.log(), g);
  }
  template <class F>
  void Run(F f) {
    for (int j = 1; j <= mesh.rows; ++j) {
      for (int k = 1; k <= mesh.columns; ++k) values[j][k] = f(mesh.x[j][k], mesh.y[j][k]);
    }
    spline->PrepareColumnSplines(values, second);
    spline->InterpolateMesh(values, second, out);
  }
  // Where the surface is evaluated for cell (i, j).
  double EvalX(int i, int j) const { return spline->Xmin() + (spline->AuxColumn(cellX[i][j]) - 1) * spline->AuxCellSize(); }
  double EvalY(int i, int j) const {
    return spline->Ymin() + (spline->AuxRows() - spline->AuxRow(cellY[i][j])) * spline->AuxCellSize();
  }
};

TEST(TSplines, ReproducesALinearFieldInsideTheMeshAndLeavesTheRestMissing) {
  const Net net = Lattice(4, 4);
  SurfaceWorld w(net, 40, 40);
  const auto f = [](double x, double y) { return 5 + 0.002 * x - 0.003 * y; };
  w.Run(f);
  int inside = 0;
  for (int i = 1; i <= w.nrows; ++i) {
    for (int j = 1; j <= w.ncols; ++j) {
      const double x = w.EvalX(i, j), y = w.EvalY(i, j);
      const int r = w.spline->AuxRow(w.cellY[i][j]), k = w.spline->AuxColumn(w.cellX[i][j]);
      const bool onAuxGrid = r >= 1 && r <= w.spline->AuxRows() && k >= 1 && k <= w.spline->AuxColumns();
      const bool covered = onAuxGrid && x >= 500 && x <= 3500 && y >= 500 && y <= 3500;
      // A cell takes the surface within one cell of its own position.
      EXPECT_LT(std::fabs(x - w.cellX[i][j]), 100.0);
      EXPECT_LE(std::fabs(y - w.cellY[i][j]), 50.0);
      if (covered) {
        ++inside;
        EXPECT_NEAR(w.out[i][j], f(x, y), 1e-9) << i << " " << j;
      } else {
        EXPECT_EQ(w.out[i][j], -9999.0) << i << " " << j;
      }
    }
  }
  EXPECT_GT(inside, 600);
  // A cell outside the domain: nodata; its neighbours as before.
  SurfaceWorld masked(net, 40, 40);
  masked.mask[20][20] = -9999;
  masked.spline = std::make_unique<TSplines>(
      masked.log.log(), MeshGeometry{&masked.mesh.x, &masked.mesh.y, &masked.cellX, &masked.cellY, &masked.mask,
                                     4, 4, 40, 40, 100.0, -9999.0, 1});
  masked.Run(f);
  EXPECT_EQ(masked.out[20][20], -9999.0);
  EXPECT_NEAR(masked.out[20][19], w.out[20][19], 1e-12);
}

TEST(TSplines, AMissingStationSplitsTheColumnSplines) {
  const Net net = Lattice(4, 4);
  SurfaceWorld w(net, 40, 40);
  // The station of mesh node (2, 2) (1500, 2500) reports nothing.
  w.Run([](double x, double y) { return x == 1500 && y == 2500 ? -10000.0 : 1.0; });
  EXPECT_EQ(w.second[2][2], -9999.0);
  // Cells evaluated in column 2's interval 1500..2500 m and near it are missing;
  // cells far south of it are not.
  int missingNear = 0;
  for (int i = 1; i <= w.nrows; ++i) {
    for (int j = 1; j <= w.ncols; ++j) {
      const double x = w.EvalX(i, j), y = w.EvalY(i, j);
      if (x > 500 && x < 2500 && y > 1500 && y < 2500) missingNear += w.out[i][j] == -9999.0;
      if (w.spline->AuxColumn(w.cellX[i][j]) >= 1 && x <= 3500 && y >= 500 && y <= 1400) {
        EXPECT_NEAR(w.out[i][j], 1.0, 1e-12) << i << " " << j;
      }
    }
  }
  EXPECT_GT(missingNear, 0);
}

TEST(TSplines, AMissingResultIsTheGridsNodataValue) {
  // A grid whose nodata value is not the -9999 of the station markers; the
  // rows of missing column values split the row splines as well, so the
  // surface stays 1 wherever it is given.
  const Net net = Lattice(4, 4);
  SurfaceWorld w(net, 40, 40, -8888.0);
  w.Run([](double x, double y) { return x == 1500 && y == 2500 ? -10000.0 : 1.0; });
  int missing = 0, present = 0;
  for (int i = 1; i <= w.nrows; ++i) {
    for (int j = 1; j <= w.ncols; ++j) {
      ASSERT_NE(w.out[i][j], -9999.0) << i << " " << j;
      missing += w.out[i][j] == -8888.0;
      if (w.out[i][j] != -8888.0) {
        EXPECT_NEAR(w.out[i][j], 1.0, 1e-12) << i << " " << j;
        ++present;
      }
    }
  }
  EXPECT_GT(missing, 0);
  EXPECT_GT(present, 0);
}

TEST(TSplines, ASingleRowMeshGivesMissingEverywhere) {
  const Net net = Lattice(1, 4);
  SurfaceWorld w(net, 10, 40);
  ASSERT_EQ(w.mesh.rows, 1);
  w.Run([](double, double) { return 2.0; });
  for (int i = 1; i <= w.nrows; ++i) {
    for (int j = 1; j <= w.ncols; ++j) ASSERT_EQ(w.out[i][j], -9999.0);
  }
}

}  // namespace
}  // namespace zentrova
