#include "meteo/elevation_regression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace zentrova {
namespace {

constexpr double kN = 9999.0;  // station nodata value
constexpr double kMissing = -kN - 1.0;

struct Station {
  double z, value, x, y;
};

// Stations 1..n as the fit sees them.
class Stations {
 public:
  explicit Stations(const std::vector<Station>& list) {
    z_.push_back(0);
    v_.push_back(0);
    x_.push_back(0);
    y_.push_back(0);
    for (const Station& s : list) {
      z_.push_back(s.z);
      v_.push_back(s.value);
      x_.push_back(s.x);
      y_.push_back(s.y);
    }
  }
  StationView View() const {
    return StationView{static_cast<int>(z_.size()) - 1, z_.data(), x_.data(), y_.data(), v_.data()};
  }

 private:
  std::vector<double> z_, v_, x_, y_;
};

EDRSettings Settings(double L, double U, double T, int overlap, double R, double lapse = -9999.0) {
  return EDRSettings{L, U, T, overlap, R, lapse};
}

// Expected parameters; the plane is missing unless given.
struct FitCase {
  std::string name;
  std::vector<Station> stations;
  EDRSettings settings;
  double a1, b1, zlow, a2, b2, zup, a3, b3;
  double c = kMissing, cx = kMissing, cy = kMissing;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class ElevationFit : public testing::TestWithParam<FitCase> {};

TEST_P(ElevationFit, GivesTheLinesZonesAndPlaneWorkedOutByHand) {
  const FitCase& c = GetParam();
  const Stations s(c.stations);
  const RegressionParameters p = FitElevationRegression(s.View(), c.settings, kN);
  constexpr double tol = 1e-9;
  EXPECT_NEAR(p.a[1], c.a1, tol);
  EXPECT_NEAR(p.b[1], c.b1, tol);
  EXPECT_NEAR(p.zlow, c.zlow, 1e-6);
  EXPECT_NEAR(p.a[2], c.a2, tol);
  EXPECT_NEAR(p.b[2], c.b2, tol);
  EXPECT_NEAR(p.zup, c.zup, 1e-6);
  EXPECT_NEAR(p.a[3], c.a3, tol);
  EXPECT_NEAR(p.b[3], c.b3, tol);
  EXPECT_NEAR(p.c, c.c, 1e-7);
  EXPECT_NEAR(p.cx, c.cx, 1e-12);
  EXPECT_NEAR(p.cy, c.cy, 1e-12);
}

// Stations 400 m/10, 600 m/8, 1500 m/4, 2500 m/0 at the corners of a square:
// lower line 14 - 0.01 z, upper line 10 - 0.004 z; they cross at 666.7 m,
// below L - T, so the zones are L..U with a middle line from 4 at 1000 m to
// 2 at 2000 m. Residuals a1 + value - line: 14, 14, 15, 14.
const std::vector<Station> kWorkedExample{
    {400, 10, 0, 0}, {600, 8, 1000, 0}, {1500, 4, 0, 1000}, {2500, 0, 1000, 1000}};

std::vector<Station> WithStation(std::vector<Station> list, const Station& s) {
  list.push_back(s);
  return list;
}

const std::vector<FitCase> kFitCases{
        FitCase{"WorkedExample", kWorkedExample, Settings(1000, 2000, 100, 0, 50), 14, -0.01, 1000, 6, -0.002, 2000,
                10, -0.004, 14.25, -0.0005, 0.0005},
        // A value of exactly -N takes no part; the station still counts as the
        // highest altitude below L.
        FitCase{"ValueOfMinusNodataIsLeftOut", WithStation(kWorkedExample, {800, -9999, 500, 500}),
                Settings(1000, 2000, 100, 0, 50), 14, -0.01, 1000, 6, -0.002, 2000, 10, -0.004, 14.25, -0.0005,
                0.0005},
        // A lapse rate above U: line 3 keeps its value 2 at 2000 m. Residuals
        // 14, 14, 15, 15.
        FitCase{"LapseRateAboveUpperInversion", kWorkedExample, Settings(1000, 2000, 100, 0, 50, -0.006), 14, -0.01,
                1000, 6, -0.002, 2000, 14, -0.006, 14.0, 0.0, 0.001},
        // Two valid stations below L: lines 2 and 3 through them, zup = L, line 1
        // the constant a1, no plane.
        FitCase{"TwoStationsBelowL",
                {{400, 10, 0, 0}, {600, 8, 100, 0}, {1500, kMissing, 0, 100}, {2500, -20000, 100, 100}},
                Settings(1000, 2000, 100, 0, 50), 14, 0, 0, 14, -0.01, 1000, 14, -0.01},
        // The only lower station stands exactly at L: line 1 = line 2 (there is
        // no line through two points at one elevation).
        FitCase{"LoneLowerStationAtL",
                {{1000, 5, 0, 0}, {1200, kMissing, 100, 0}, {1500, 4, 0, 100}, {2500, 0, 100, 100}},
                Settings(1000, 2000, 100, 0, 50), 10, 0, 0, 10, -0.004, 1000, 10, -0.004},
        // With overlap the upper group {600 m/8, 1400 m/4} clusters at exactly L:
        // line 2 = line 1, the least-squares line of 400/10, 600/8, 1400/4:
        // slope -3200/560000, intercept 22/3 + 800/175.
        FitCase{"UpperClusterAtL", {{400, 10, 0, 0}, {600, 8, 100, 0}, {1400, 4, 0, 100}},
                Settings(1000, 2000, 100, 1, 900), 22.0 / 3 + 800.0 / 175, 0, 0, 22.0 / 3 + 800.0 / 175,
                -1.0 / 175, 1000, 22.0 / 3 + 800.0 / 175, -1.0 / 175},
        // One station on each side of L, 200 m apart: each joins the other
        // group, both groups cluster at (1000 m, 4) and the constant 4 remains.
        FitCase{"TwoCloseStationsAroundL", {{900, 5, 0, 0}, {1100, 3, 100, 0}}, Settings(1000, 2000, 100, 0, 500),
                4, 0, 0, 4, 0, 1000, 4, 0},
        // Two upper stations at one altitude have no line: they are one point.
        // Their mean point 1500 m/4 and line 1 at L give line 2 = 4; the lines
        // cross at L. Residuals 14, 14, 13, 15.
        FitCase{"UpperStationsAtOneAltitude",
                {{400, 10, 0, 0}, {600, 8, 100, 0}, {1500, 3, 0, 100}, {1500, 5, 100, 100}},
                Settings(1000, 2000, 600, 0, 0), 14, 0, 0, 14, -0.01, 1000, 4, 0, 13.5, 0.01, 0.0},
};

INSTANTIATE_TEST_SUITE_P(Cases, ElevationFit, testing::ValuesIn(kFitCases),
                         [](const testing::TestParamInfo<FitCase>& p) { return p.param.name; });

TEST(ElevationFit, WithoutValidStationsTheSetIsMissing) {
  const Stations s({{400, kMissing, 0, 0}, {1500, -10000, 100, 0}});
  const RegressionParameters p = FitElevationRegression(s.View(), Settings(1000, 2000, 100, 0, 50), kN);
  EXPECT_LT(p.a[1], -kN);
  EXPECT_EQ(RegressionValue(p, 0, 0, 500, kN), kMissing);
}

// Independent ordinary least squares in long double: the line through
// points by the centred two-pass formula, and the plane by Gaussian
// elimination of the normal equations.
void ReferenceLine(const std::vector<Station>& s, long double& a, long double& b) {
  long double mz = 0, mv = 0;
  for (const Station& p : s) {
    mz += p.z;
    mv += p.value;
  }
  mz /= s.size();
  mv /= s.size();
  long double szz = 0, szv = 0;
  for (const Station& p : s) {
    szz += (p.z - mz) * (p.z - mz);
    szv += (p.z - mz) * (p.value - mv);
  }
  b = szv / szz;
  a = mv - b * mz;
}

std::array<long double, 3> ReferencePlane(const std::vector<Station>& s, const std::vector<long double>& r) {
  long double m[3][4] = {};
  for (std::size_t i = 0; i < s.size(); ++i) {
    const long double row[3] = {1.0L, s[i].x, s[i].y};
    for (int j = 0; j < 3; ++j) {
      for (int k = 0; k < 3; ++k) m[j][k] += row[j] * row[k];
      m[j][3] += row[j] * r[i];
    }
  }
  for (int col = 0; col < 3; ++col) {
    int pivot = col;
    for (int j = col + 1; j < 3; ++j) {
      if (std::fabs(m[j][col]) > std::fabs(m[pivot][col])) pivot = j;
    }
    for (int k = 0; k < 4; ++k) std::swap(m[col][k], m[pivot][k]);
    for (int j = 0; j < 3; ++j) {
      if (j == col) continue;
      const long double f = m[j][col] / m[col][col];
      for (int k = 0; k < 4; ++k) m[j][k] -= f * m[col][k];
    }
  }
  return {m[0][3] / m[0][0], m[1][3] / m[1][1], m[2][3] / m[2][2]};
}

TEST(ElevationFit, LinesAndPlaneAgreeWithAnIndependentLeastSquaresFit) {
  std::mt19937 random(20261227);
  std::uniform_real_distribution<double> lowZ(100, 900), highZ(1100, 2900), value(-10, 30), coord(5.0e5, 5.6e5);
  std::uniform_int_distribution<int> count(3, 12);
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<Station> lower, upper, all;
    const int nl = count(random);
    const int nu = count(random);
    for (int i = 0; i < nl; ++i) lower.push_back({lowZ(random), value(random), coord(random), coord(random)});
    for (int i = 0; i < nu; ++i) upper.push_back({highZ(random), value(random), coord(random), coord(random)});
    all = lower;
    all.insert(all.end(), upper.begin(), upper.end());
    // A huge tolerance accepts every crossing: line 2 is the lower fit and
    // line 3 the upper one, each valid beyond the crossing.
    const Stations s(all);
    const RegressionParameters p = FitElevationRegression(s.View(), Settings(1000, 2000, 1e12, 0, 0), kN);
    long double al, bl, au, bu;
    ReferenceLine(lower, al, bl);
    ReferenceLine(upper, au, bu);
    SCOPED_TRACE("trial " + std::to_string(trial));
    EXPECT_NEAR(p.a[2], static_cast<double>(al), 1e-9 * (1 + std::fabs(static_cast<double>(al))));
    EXPECT_NEAR(p.b[2], static_cast<double>(bl), 1e-12);
    EXPECT_NEAR(p.a[3], static_cast<double>(au), 1e-9 * (1 + std::fabs(static_cast<double>(au))));
    EXPECT_NEAR(p.b[3], static_cast<double>(bu), 1e-12);
    EXPECT_NEAR(p.zup, static_cast<double>((au - al) / (bl - bu)), 1e-6 * (1 + std::fabs(p.zup)));
    EXPECT_EQ(p.zlow, 0.0);
    std::vector<long double> residuals;
    for (const Station& st : all) {
      const int k = st.z < p.zlow ? 1 : (st.z > p.zup ? 3 : 2);
      residuals.push_back(static_cast<long double>(p.a[1]) + st.value - (p.a[k] + p.b[k] * st.z));
    }
    const std::array<long double, 3> plane = ReferencePlane(all, residuals);
    EXPECT_NEAR(p.cx, static_cast<double>(plane[1]), 1e-9);
    EXPECT_NEAR(p.cy, static_cast<double>(plane[2]), 1e-9);
    // The plane at the stations' centre, where its value is well defined.
    const double xc = 5.3e5, yc = 5.3e5;
    EXPECT_NEAR(p.c + p.cx * xc + p.cy * yc, static_cast<double>(plane[0] + plane[1] * xc + plane[2] * yc), 1e-6);
  }
}

TEST(RegressionValue, TakesTheZoneLineAndThePlane) {
  RegressionParameters p;
  p.a = {0, 10, 20, 30, 0};
  p.b = {0, -0.01, -0.02, -0.03, 0};
  p.zlow = 500;
  p.zup = 1500;
  p.c = p.cx = p.cy = kMissing;
  EXPECT_DOUBLE_EQ(RegressionValue(p, 0, 0, 499, kN), 10 - 4.99);
  EXPECT_DOUBLE_EQ(RegressionValue(p, 0, 0, 500, kN), 20 - 10);
  EXPECT_DOUBLE_EQ(RegressionValue(p, 0, 0, 1500, kN), 20 - 30);
  EXPECT_DOUBLE_EQ(RegressionValue(p, 0, 0, 1501, kN), 30 - 45.03);
  // The plane adds c + cx x + cy y - a1.
  p.c = 12;
  p.cx = 0.001;
  p.cy = -0.002;
  EXPECT_DOUBLE_EQ(RegressionValue(p, 1000, 500, 499, kN), 10 - 4.99 + 12 + 1 - 1 - 10);
  p.a[1] = -10000;
  EXPECT_EQ(RegressionValue(p, 0, 0, 100, kN), kMissing);
}

TEST(Determinant3, OfAKnownMatrix) {
  EXPECT_DOUBLE_EQ(Determinant3({2, 0, 1}, {1, 3, 2}, {1, 1, 1}), 2 * (3 - 2) - 0 + 1 * (1 - 3));
  EXPECT_DOUBLE_EQ(Determinant3({1, 2, 3}, {4, 5, 6}, {7, 8, 9}), 0.0);
}

}  // namespace
}  // namespace zentrova
