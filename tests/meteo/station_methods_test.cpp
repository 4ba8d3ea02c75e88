#include "meteo/station_methods.h"
#include "meteo/thiessen.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace zentrova {
namespace {

constexpr double kN = 9999.0;
constexpr double kMissing = -kN - 1.0;

// Stations 1..n; element 0 unused.
struct Net {
  std::vector<double> z{0}, x{0}, y{0}, v{0};
  void Add(double xi, double yi, double value, double zi = 0) {
    x.push_back(xi);
    y.push_back(yi);
    v.push_back(value);
    z.push_back(zi);
  }
  StationView View() const { return StationView{static_cast<int>(x.size()) - 1, z.data(), x.data(), y.data(), v.data()}; }
};

// The nearest valid station by brute force: all squared distances, then the
// last (or first) of those at the smallest one.
int BruteForceNearest(const Net& net, double px, double py, bool lastOfTies) {
  double best = 1e300;
  for (std::size_t i = 1; i < net.x.size(); ++i) {
    if (net.v[i] < -kN) continue;
    const double d = (net.x[i] - px) * (net.x[i] - px) + (net.y[i] - py) * (net.y[i] - py);
    if (d < best) best = d;
  }
  int found = 0;
  for (std::size_t i = 1; i < net.x.size(); ++i) {
    if (net.v[i] < -kN) continue;
    const double d = (net.x[i] - px) * (net.x[i] - px) + (net.y[i] - py) * (net.y[i] - py);
    if (d == best && (lastOfTies || found == 0)) found = static_cast<int>(i);
  }
  return found;
}

TEST(Thiessen, EveryPointTakesItsNearestValidStationAsABruteForceSearchFindsIt) {
  std::mt19937 random(4242);
  // Stations on a coarse integer lattice, so that equally near stations occur.
  std::uniform_int_distribution<int> coord(0, 20);
  std::uniform_int_distribution<int> missing(0, 4);
  const LapseRateSettings flat{};
  int ties = 0;
  for (int trial = 0; trial < 50; ++trial) {
    Net net;
    for (int i = 0; i < 12; ++i) {
      // Every station's value is its number, so the value tells the station.
      net.Add(coord(random) * 100.0, coord(random) * 100.0, missing(random) == 0 ? kMissing : i + 1.0);
    }
    for (int px = 0; px <= 2000; px += 50) {
      for (int py = 0; py <= 2000; py += 250) {
        const int last = BruteForceNearest(net, px, py, true);
        const int first = BruteForceNearest(net, px, py, false);
        ties += last != first;
        const double expectLast = last == 0 ? kMissing : net.v[static_cast<std::size_t>(last)];
        const double expectFirst = first == 0 ? kMissing : net.v[static_cast<std::size_t>(first)];
        ASSERT_EQ(Thiessen(net.View(), px, py, kN), expectLast) << px << " " << py;
        ASSERT_EQ(ThiessenLapseRate(net.View(), px, py, 0.0, flat, kN), expectFirst) << px << " " << py;
      }
    }
  }
  EXPECT_GT(ties, 0);
}

TEST(Thiessen, NoValidStationGivesTheMissingMarker) {
  Net net;
  EXPECT_EQ(Thiessen(net.View(), 0, 0, kN), kMissing);
  net.Add(0, 0, -10000);
  EXPECT_EQ(Thiessen(net.View(), 0, 0, kN), kMissing);
  EXPECT_EQ(ThiessenLapseRate(net.View(), 0, 0, 100, LapseRateSettings{}, kN), kMissing);
  // -N itself is valid.
  net.Add(10, 0, -9999);
  EXPECT_EQ(Thiessen(net.View(), 0, 0, kN), -9999);
}

struct LapseCase {
  std::string name;
  LapseRateSettings rates;
  double stationZ, stationValue, cellZ, expected;
};

void PrintTo(const LapseCase& c, std::ostream* os) { *os << c.name; }

class ThiessenLapse : public testing::TestWithParam<LapseCase> {};

TEST_P(ThiessenLapse, MovesTheValueToTheCellElevation) {
  const LapseCase& c = GetParam();
  Net net;
  net.Add(0, 0, c.stationValue, c.stationZ);
  net.Add(5000, 0, 99, 3000);
  EXPECT_NEAR(ThiessenLapseRate(net.View(), 10, 10, c.cellZ, EffectiveLapseRates(c.rates), kN), c.expected, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThiessenLapse,
    testing::Values(LapseCase{"NoInversion", {-0.0065, -9999, -9999, false}, 500, 10, 1500, 3.5},
                    LapseCase{"StationBelowCellAboveInversion", {-0.0065, 1000, 0.002, false}, 500, 10, 1500,
                              10 + 500 * -0.0065 + 500 * 0.002},
                    LapseCase{"BothBelowInversion", {-0.0065, 1000, 0.002, false}, 500, 10, 900, 10 + 400 * -0.0065},
                    LapseCase{"BothAboveInversion", {-0.0065, 1000, 0.002, false}, 1200, 10, 1500, 10 + 300 * 0.002},
                    LapseCase{"StationAboveCellBelow", {-0.0065, 1000, 0.002, false}, 1200, 10, 500,
                              10 - 200 * 0.002 + 500 * 0.0065},
                    // An inversion height without an upper lapse rate is no inversion.
                    LapseCase{"InversionWithoutUpperRate", {-0.0065, 1000, -9999, false}, 500, 10, 1500, 3.5},
                    LapseCase{"PTypeZeroStaysZero", {0.0004, -9999, -9999, true}, 500, 0, 2500, 0},
                    LapseCase{"PTypeNonZeroMoves", {0.0004, -9999, -9999, true}, 500, 1, 2500, 1.8}),
    [](const testing::TestParamInfo<LapseCase>& p) { return p.param.name; });

// A rectangle of four stations: NW (0, 1000) 1, NE (2000, 1000) 2,
// SW (0, 0) 3, SE (2000, 0) 4.
struct Rectangle : Net {
  LookUpCorners corners{2, 1, 3, 4};
  Rectangle() {
    Add(0, 1000, 10);
    Add(2000, 1000, 20);
    Add(0, 0, 30);
    Add(2000, 0, 60);
  }
};

TEST(Bilinear, CornersGiveTheirValuesAndTheMidpointTheMean) {
  Rectangle r;
  EXPECT_DOUBLE_EQ(*Bilinear(r.View(), r.corners, 0, 1000, kN), 10);
  EXPECT_DOUBLE_EQ(*Bilinear(r.View(), r.corners, 2000, 1000, kN), 20);
  EXPECT_DOUBLE_EQ(*Bilinear(r.View(), r.corners, 0, 0, kN), 30);
  EXPECT_DOUBLE_EQ(*Bilinear(r.View(), r.corners, 2000, 0, kN), 60);
  EXPECT_DOUBLE_EQ(*Bilinear(r.View(), r.corners, 1000, 500, kN), 30);
  // A quarter of the way east on the northern edge.
  EXPECT_DOUBLE_EQ(*Bilinear(r.View(), r.corners, 500, 1000, kN), 12.5);
}

TEST(Bilinear, FallsBackWithoutAWholeRectangle) {
  Rectangle r;
  r.v[4] = kMissing;
  EXPECT_FALSE(Bilinear(r.View(), r.corners, 1000, 500, kN).has_value());
  Rectangle noCorner;
  noCorner.corners.se = 0;
  EXPECT_FALSE(Bilinear(noCorner.View(), noCorner.corners, 1000, 500, kN).has_value());
  EXPECT_FALSE(Bilinear(noCorner.View(), LookUpCorners{}, 1000, 500, kN).has_value());
  // A rectangle of no width.
  Rectangle flat;
  flat.corners = LookUpCorners{1, 1, 3, 3};
  EXPECT_FALSE(Bilinear(flat.View(), flat.corners, 0, 500, kN).has_value());
  // All four corners one station: its value.
  EXPECT_EQ(*Bilinear(flat.View(), LookUpCorners{2, 2, 2, 2}, 0, 500, kN), 20);
}

TEST(FindStationInWindow, TakesTheFirstStationStrictlyInside) {
  Net net;
  net.Add(100, 100, 1);
  net.Add(50, 50, 1);
  net.Add(60, 60, 1);
  EXPECT_EQ(FindStationInWindow(net.View(), 0, 0, 40, 70, 40, 70), 2);
  EXPECT_EQ(FindStationInWindow(net.View(), 0, 0, 50, 70, 40, 70), 3);  // x = 50 lies on the edge
  EXPECT_EQ(FindStationInWindow(net.View(), 0, 0, 200, 300, 0, 100), 0);
}

TEST(AnyFlagSet, LooksAtFlagsOneToN) {
  EXPECT_EQ(AnyFlagSet({1, 0, 0}, 2), 0);
  EXPECT_EQ(AnyFlagSet({0, 0, 3}, 2), 1);
  EXPECT_EQ(AnyFlagSet({0, 1}, 0), 0);
}

// A regular mesh of 3 x 3 stations 1000 m apart, numbered row by row from
// the north-west, and a grid of 20 x 20 cells of 100 m from (0, 0).
struct MeshWorld {
  Net net;
  Matrix2D xr{20, 20}, yr{20, 20}, zones{20, 20};
  std::vector<RowRange> rowRange{21, RowRange{1, 20}};
  LookUpGrid grid{&xr, &yr, &zones, &rowRange, -9999.0, 20, 20};
  MeshWorld() {
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) net.Add(c * 1000.0, 2000.0 - r * 1000.0, 1);
    }
    for (int i = 1; i <= 20; ++i) {
      for (int j = 1; j <= 20; ++j) {
        xr[i][j] = (j - 1) * 100.0 + 50;
        yr[i][j] = (20 - i) * 100.0 + 50;
        zones[i][j] = 1;
      }
    }
  }
};

TEST(ChooseLookUpStations, FindsTheRectangleOfEveryCell) {
  MeshWorld w;
  test::CapturedLog log;
  const LookUpStations found = ChooseLookUpStations(log.log(), w.net.View(), w.grid, 1000, 1000);
  // The cell at (1450, 1550) lies in the rectangle NW 2, NE 3, SW 5, SE 6;
  // its nearest station is 5 (1000, 1000), to its south-west.
  const LookUpCorners c = found.At(5, 15);
  EXPECT_EQ(w.xr[5][15], 1450);
  EXPECT_EQ(w.yr[5][15], 1550);
  EXPECT_EQ(c.nw, 2);
  EXPECT_EQ(c.ne, 3);
  EXPECT_EQ(c.sw, 5);
  EXPECT_EQ(c.se, 6);
  // Near (50, 50) the nearest station 7 (0, 0) lies south-west; the rectangle
  // to its north-east is 4, 5, 7, 8.
  const LookUpCorners d = found.At(20, 1);
  EXPECT_EQ(d.nw, 4);
  EXPECT_EQ(d.ne, 5);
  EXPECT_EQ(d.sw, 7);
  EXPECT_EQ(d.se, 8);
  EXPECT_NE(log.console().find("choosing look-up-stations..." + std::string(20, '.') + "\n"), std::string::npos)
      << log.console();
}

TEST(ChooseLookUpStations, AMissingNeighbourLeavesItsCornerEmpty) {
  MeshWorld w;
  // Station 3 (2000, 2000) moves far away: cells near (1450, 1550) have no
  // north-east corner any more, and neither does a corner found from it.
  w.net.x[3] = 9000;
  test::CapturedLog log;
  const LookUpStations found = ChooseLookUpStations(log.log(), w.net.View(), w.grid, 1000, 1000);
  const LookUpCorners c = found.At(5, 15);
  EXPECT_EQ(c.sw, 5);
  EXPECT_EQ(c.nw, 2);
  EXPECT_EQ(c.ne, 0);
  EXPECT_EQ(c.se, 6);
  // A cell outside the domain keeps no stations.
  w.zones[1][1] = -9999;
  const LookUpStations again = ChooseLookUpStations(log.log(), w.net.View(), w.grid, 1000, 1000);
  EXPECT_EQ(again.At(1, 1).sw + again.At(1, 1).nw + again.At(1, 1).ne + again.At(1, 1).se, 0);
}

}  // namespace
}  // namespace zentrova
