// Inverse distance weighting, Thiessen polygons and the station layout.
#include "meteo/idw.h"

#include <gtest/gtest.h>

#include <cmath>

#include "meteo/meteo_world.h"
#include "meteo/station_layout.h"
#include "meteo/thiessen.h"

namespace zentrova {
namespace {

struct IdwCase {
  std::string name;
  double weight;
  double maxDistance;  // as written in the section
  std::vector<double> xs, ys, values;
  double expected;
};

class Idw : public ::testing::TestWithParam<IdwCase> {};

// Each expected value is worked out from Shepard's formula by hand.
TEST_P(Idw, WeightsTheStationsByTheirDistance) {
  const IdwCase& c = GetParam();
  test::TempDir dir;
  test::CapturedLog log;
  const StationFile f = test::LoadStations(dir, log.log(), c.xs, c.ys, c.values);
  IdwSettings s;
  s.weight = c.weight;
  s.weightCode = IdwWeightCode(c.weight);
  s.maxDistance = s.weightCode == kIdwCodeInverseSquare ? c.maxDistance * c.maxDistance : c.maxDistance;
  EXPECT_NEAR(InverseDistanceWeighting(f, s, 0.0, 0.0), c.expected, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Shepard, Idw,
    ::testing::Values(
        // 1/900^2 and 1/500^2 within 1000 m; the station at 1100 m takes no part.
        IdwCase{"weight_2_within_the_maximum", 2.0, 1000.0, {900, 0, 1100}, {0, 500, 0}, {5, 1, 100},
                (5.0 / 810000 + 1.0 / 250000) / (1.0 / 810000 + 1.0 / 250000)},
        // 4^-1.5 = 0.125 against 1 for the station at distance 1.
        IdwCase{"weight_1_5", 1.5, 1e6, {4, 0}, {0, 1}, {8, 0}, 0.125 * 8 / 1.125},
        // A station at the point weighs as one at distance 1.
        IdwCase{"station_at_the_point", 1.0, 1e6, {0, 10}, {0, 0}, {7, 3}, (7 + 0.3) / 1.1},
        IdwCase{"every_station_missing", 2.0, 1e6, {1, 2}, {0, 0}, {-10000, 12000}, -10000.0},
        IdwCase{"every_station_beyond_the_maximum", 1.0, 10.0, {11, 0}, {0, 20}, {1, 2}, -10000.0},
        // The weight code of 2.0005 is 2000 too: the maximum is squared.
        IdwCase{"weight_just_above_2", 2.0005, 1000.0, {900, 0}, {0, 500}, {5, 1},
                (5.0 / 810000 + 1.0 / 250000) / (1.0 / 810000 + 1.0 / 250000)}),
    [](const auto& p) { return p.param.name; });

struct CellsCase {
  std::string name;
  double weight;
  double maxDistance;  // as written in the section
  double ratio;        // anisotropy b/a
};

class IdwOfCells : public ::testing::TestWithParam<CellsCase> {};

// Three files that share their stations (one missing in each, one beyond
// the maximum from some cells) give, cell by cell, the values of
// InverseDistanceWeighting to the last bit; so do the cells that no
// station reaches (each file's own missing marker) and a cell on a station.
TEST_P(IdwOfCells, GiveThePointValuesOfEveryFile) {
  const CellsCase& c = GetParam();
  test::TempDir dir1, dir2, dir3;
  test::CapturedLog log;
  const std::vector<double> xs{0, 1000, 2600, 400, 3900, 2000};
  const std::vector<double> ys{0, 300, 1500, 2800, 3000, 40000};
  std::vector<StationFile> files;
  files.push_back(test::LoadStations(dir1, log.log(), xs, ys, {3.1, 7.7, -10000, 0.4, 12.25, 5}));
  files.push_back(test::LoadStations(dir2, log.log(), xs, ys, {-1.3, 2.2, -1000, 8.9, 0.01, 1}, 999.0));
  files.push_back(test::LoadStations(dir3, log.log(), xs, ys, {100, 250, -2e6, 175, 80, 1e5}, 1e6));
  IdwSettings s;
  s.weight = c.weight;
  s.weightCode = IdwWeightCode(c.weight);
  s.maxDistance = s.weightCode == kIdwCodeInverseSquare ? c.maxDistance * c.maxDistance : c.maxDistance;
  s.ratio = c.ratio;
  s.rotated = c.ratio < 1.0;
  for (StationFile& f : files) f.SetRotation(0.0, 0.0, 0.3, s.rotated);
  ASSERT_TRUE(SameStations(files[0], files[1], s.rotated) && SameValidValues(files[0], files[2]));
  // 151 cells: two whole blocks and part of a third, which ends in half a pair of cells; the first
  // cell on station 1.
  constexpr int kCells = 151;
  std::vector<double> x(kCells), y(kCells);
  for (int k = 0; k < kCells; ++k) {
    x[static_cast<std::size_t>(k)] = files[0].RotatedX(1) + 37.0 * k * (k % 3);
    y[static_cast<std::size_t>(k)] = files[0].RotatedY(1) + 29.0 * k;
  }
  std::vector<std::vector<double>> out(3, std::vector<double>(kCells));
  const StationFile* fileOf[] = {&files[0], &files[1], &files[2]};
  double* outOf[] = {out[0].data(), out[1].data(), out[2].data()};
  InverseDistanceWeightingOfCells(fileOf, 3, s, x.data(), y.data(), kCells, outOf);
  for (int f = 0; f < 3; ++f) {
    for (int k = 0; k < kCells; ++k) {
      const std::size_t i = static_cast<std::size_t>(k);
      ASSERT_EQ(out[static_cast<std::size_t>(f)][i], InverseDistanceWeighting(files[static_cast<std::size_t>(f)], s, x[i], y[i]))
          << "file " << f << ", cell " << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Weights, IdwOfCells,
    ::testing::Values(CellsCase{"inverse_square", 2.0, 3000.0, 1.0}, CellsCase{"inverse", 1.0, 3000.0, 1.0},
                      CellsCase{"whole_halves", 2.5, 3000.0, 1.0}, CellsCase{"any_power", 1.7, 3000.0, 1.0},
                      CellsCase{"anisotropic", 2.0, 1e6, 0.6}, CellsCase{"none_in_reach", 2.0, 10.0, 1.0}),
    [](const auto& p) { return p.param.name; });

TEST(IdwOfCells, FilesDifferingInTheirValidValuesDoNotShare) {
  test::TempDir dir1, dir2;
  test::CapturedLog log;
  const StationFile a = test::LoadStations(dir1, log.log(), {0, 10}, {0, 0}, {1, 2});
  const StationFile b = test::LoadStations(dir2, log.log(), {0, 10}, {0, 0}, {1, -10000});
  EXPECT_TRUE(SameStations(a, b, false));
  EXPECT_FALSE(SameValidValues(a, b));
  const StationFile moved = test::LoadStations(dir2, log.log(), {0, 11}, {0, 0}, {1, 2});
  EXPECT_FALSE(SameStations(a, moved, false));
}

TEST(IdwAnisotropy, StretchesTheXDifferenceByTheRatio) {
  test::TempDir dir;
  test::CapturedLog log;
  StationFile f = test::LoadStations(dir, log.log(), {1100, 1000}, {1000, 1100}, {1, 0});
  f.SetRotation(1000.0, 1000.0, 0.0, true);
  IdwSettings s;
  s.maxDistance = 1e12;
  s.ratio = 0.5;
  s.rotated = true;
  // 100 east counts as 50 away, 100 north as 100: weights 1/2500 and 1/10000.
  EXPECT_NEAR(InverseDistanceWeighting(f, s, 1000.0, 1000.0), (1.0 / 2500) / (1.0 / 2500 + 1.0 / 10000), 1e-12);
}

TEST(IdwAnisotropy, RotationTurnsStationsAboutTheLowerLeftCorner) {
  test::TempDir dir;
  test::CapturedLog log;
  StationFile f = test::LoadStations(dir, log.log(), {10, 0}, {10, 5}, {1, 2});
  f.SetRotation(0.0, 0.0, M_PI / 4, true);
  EXPECT_NEAR(f.RotatedX(1), std::sqrt(200.0), 1e-9);
  EXPECT_NEAR(f.RotatedY(1), 0.0, 1e-9);
  EXPECT_NEAR(f.CornerDistance(1), std::sqrt(200.0), 1e-12);
  // dx exactly 0: the angle is +90 degrees.
  EXPECT_NEAR(f.RotatedX(2), 5.0 * std::cos(M_PI / 4), 1e-9);
  EXPECT_NEAR(f.RotatedY(2), 5.0 * std::sin(M_PI / 4), 1e-9);
}

TEST(Thiessen, TakesTheNearestValidStationAndTheLaterOfTwoEquallyNear) {
  test::TempDir dir;
  test::CapturedLog log;
  const StationFile f = test::LoadStations(dir, log.log(), {10, -10, 1}, {0, 0, 0}, {1, 2, -10000});
  EXPECT_EQ(Thiessen(f, 0.0, 0.0), 2.0);
  EXPECT_EQ(Thiessen(f, 4.0, 0.0), 1.0);
  const StationFile none = test::LoadStations(dir, log.log(), {1}, {0}, {-20000});
  EXPECT_EQ(Thiessen(none, 0.0, 0.0), -10000.0);
}

// A regular mesh of 4 x 3 stations, 1000 m apart, turned by the angle.
StationFile Mesh(test::TempDir& dir, DiagLog& log, double degrees) {
  std::vector<double> xs, ys, values;
  const double a = degrees * M_PI / 180.0;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 3; ++j) {
      xs.push_back(1000.0 * i * std::cos(a) - 1000.0 * j * std::sin(a));
      ys.push_back(1000.0 * i * std::sin(a) + 1000.0 * j * std::cos(a));
      values.push_back(1.0);
    }
  }
  return test::LoadStations(dir, log, xs, ys, values);
}

TEST(StationLayout, AMeshAlongTheMapAxesNeedsNoRotation) {
  test::TempDir dir;
  test::CapturedLog log;
  const MeshAxis axis = EstimateStationMeshAxis(Mesh(dir, log.log(), 0.0));
  EXPECT_EQ(axis.slopeDegrees, 0.0);
  EXPECT_EQ(axis.ratio, 1.0);
}

TEST(StationLayout, AMeshTurnedBy30DegreesHasThatSlope) {
  test::TempDir dir;
  test::CapturedLog log;
  const MeshAxis axis = EstimateStationMeshAxis(Mesh(dir, log.log(), 30.0));
  EXPECT_NEAR(axis.slopeDegrees, 30.0, 1e-6);
  EXPECT_EQ(axis.ratio, 0.995);
}

TEST(StationLayout, AverageSpacingEastAndNorth) {
  test::TempDir dir;
  test::CapturedLog log;
  const StationSpacing s = AverageStationSpacing(Mesh(dir, log.log(), 0.0));
  EXPECT_DOUBLE_EQ(s.horizontal, 1000.0);
  EXPECT_DOUBLE_EQ(s.vertical, 1000.0);
  const StationSpacing single = AverageStationSpacing(test::LoadStations(dir, log.log(), {0}, {0}, {1}));
  EXPECT_EQ(single.horizontal, -9999.0);
  EXPECT_EQ(single.vertical, -9999.0);
}

}  // namespace
}  // namespace zentrova
