#include "routing/wqtab.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zentrova {
namespace {

// Normal depth of a rectangular channel by bisection of
// Q = kSt B d (B d / (B + 2 d))^(2/3) S^(1/2), independent of the solver.
double NormalDepthByBisection(double Q, double B, double kSt, double S) {
  const auto discharge = [&](double d) {
    return kSt * B * d * std::pow(B * d / (B + 2.0 * d), 2.0 / 3.0) * std::sqrt(S);
  };
  double low = 0.0, high = 100.0;
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (low + high);
    (discharge(mid) < Q ? low : high) = mid;
  }
  return 0.5 * (low + high);
}

TEST(ManningVelocity, RectangularChannelAgreesWithBisection) {
  // B = 10 m, kSt = 30, S = 0.001, Q = 20 m3/s.
  const double d = NormalDepthByBisection(20.0, 10.0, 30.0, 0.001);
  EXPECT_NEAR(d, 1.7655, 5e-5);
  EXPECT_NEAR(20.0 / (10.0 * d), 1.1328, 5e-5);
  const ManningFlow f = SolveManningVelocity(20.0, 10.0, 1.0, 30.0, std::sqrt(0.001), kManningTolerance,
                                             kManningIterations);
  // The solver stops once two velocities differ by at most 0.005 m/s.
  EXPECT_NEAR(f.depth, d, 0.005);
  EXPECT_NEAR(f.velocity, 1.1328, 0.005);
  EXPECT_NEAR(f.radius, 10.0 * f.depth / (10.0 + 2.0 * f.depth), 1e-12);
  // Strickler's exponent 2/3 as written to five digits.
  EXPECT_NEAR(kManningExponent, 2.0 / 3.0, 1e-5);
}

TEST(ManningVelocity, NoDischargeOrNoStartVelocityGivesNoFlow) {
  const ManningFlow f = SolveManningVelocity(5.0, 10.0, 0.0, 30.0, 0.03, kManningTolerance, kManningIterations);
  EXPECT_EQ(f.velocity, 0.0);
  EXPECT_EQ(f.depth, 0.0);
}

TableHead Head(double nInt = 10.0, int nSub = 2, double dt = 60.0) { return TableHead{1.0, 1000.0, nInt, nSub, dt}; }

ChannelValues Channel(double length, double kSt = 30.0) {
  return WithChannelDefaults(ChannelValues{1.0, 5.0, 10.0, 50.0, 2.0, kSt, 15.0, 0.001, length, 100.0});
}

TEST(WQTable, AllValuesZeroTakeTheDefaults) {
  const ChannelValues v = WithChannelDefaults(ChannelValues{});
  EXPECT_EQ(v.kh, 0.01);
  EXPECT_EQ(v.meanWidth, 0.1);
  EXPECT_EQ(v.manningFlood, 1.0);
  EXPECT_EQ(v.slope, 0.0316);
  EXPECT_EQ(v.catchmentArea, 1e-6);
  const wqtab w = BuildWQTable(v, Head());
  EXPECT_NE(FormatWQTable(w, v, Head()).find("slope angle            [1/1]      :  0.0010\n"), std::string::npos);
  // Over the default catchment of 1e-6 km2 the solver, which stops at a
  // velocity change of 0.005 m/s, finds no velocity for the small
  // discharges: such a table is refused, never searched without end.
  EXPECT_GT(FirstBadRow(w), 0);
}

TEST(WQTable, RowsRunLogarithmicallyFromQminToQmax) {
  const wqtab w = BuildWQTable(Channel(1000.0), Head());
  ASSERT_EQ(w.rows, 11);
  EXPECT_NEAR(w.q[1], 1.0, 1e-12);
  EXPECT_NEAR(w.q[11], 1000.0, 1e-9);
  EXPECT_NEAR(w.q[6], std::sqrt(1000.0), 1e-9);
  // 1 l/s/km2 over 100 km2 is 0.1 m3/s; over one hour 0.0036 mm.
  EXPECT_NEAR(w.Q[1], 0.1, 1e-12);
  EXPECT_NEAR(w.qmm[1], 0.0036, 1e-15);
  for (int i = 1; i <= w.rows; ++i) EXPECT_NEAR(w.t[i], 1000.0 / w.v[i] / 3600.0, 1e-12);
}

TEST(WQTable, ShallowFlowLeavesTheFloodPlainEmpty) {
  const wqtab w = BuildWQTable(Channel(1000.0), Head());
  // 1000 l/s/km2 over 100 km2 = 100 m3/s: deeper than the 2 m mean channel.
  EXPECT_GT(w.dm[11], 2.0 - 0.02);
  EXPECT_GT(w.floodShare[11], 0.0);
  EXPECT_EQ(w.floodShare[1], 0.0);
  EXPECT_EQ(w.vf[1], 0.0);
  EXPECT_EQ(w.df[1], 0.0);
}

// Near bankfull of this narrow, shallow channel the exchange between mean
// channel and flood plain overshoots: row 8 (11.2 l/s/km2, 0.0112 m3/s
// over 1 km2) would send -10 % of its flow through the flood plain.
TEST(WQTable, FloodShareStaysAShareWhereTheExchangeOvershoots) {
  const wqtab w = BuildWQTable(
      WithChannelDefaults(ChannelValues{2.0, 10.0, 1.0, 20.0, 0.2, 20.0, 2.0, 0.0001, 1000.0, 1.0}), Head(20.0));
  ASSERT_EQ(FirstBadRow(w), 0);
  for (int i = 1; i <= w.rows; ++i) {
    EXPECT_GE(w.floodShare[i], 0.0) << i;
    EXPECT_LE(w.floodShare[i], 1.0) << i;
  }
  EXPECT_EQ(w.floodShare[8], 0.0);
  EXPECT_GT(w.floodShare[w.rows], 0.0);
}

TEST(WQTable, LookupClampsToTheFirstAndLastRow) {
  const wqtab w = BuildWQTable(Channel(1000.0), Head());
  EXPECT_EQ(w.FindTableIndex(0.0), 1);
  EXPECT_EQ(w.FindTableIndex(-5.0), 1);
  EXPECT_EQ(w.FindTableIndex(1e9), w.rows);
  // The row whose q is the largest one below the discharge.
  EXPECT_EQ(w.FindTableIndex(w.qmm[6] * 1.0001), 6);
  EXPECT_EQ(w.FindTableIndex(w.qmm[6] * 0.9999), 5);
}

TEST(WQTable, ShortChannelHasOneSubChannelLongOneSeveral) {
  wqtab shortChannel = BuildWQTable(Channel(500.0), Head());
  BuildTranslation(shortChannel);
  EXPECT_EQ(shortChannel.N, 1);
  wqtab longChannel = BuildWQTable(Channel(200000.0, 10.0), Head());
  BuildTranslation(longChannel);
  ASSERT_GT(longChannel.N, 1);
  const double t1 = longChannel.t[1], top = longChannel.t[longChannel.rows];
  // The smallest N that spreads the travel times of one sub-channel over at
  // most one step.
  EXPECT_LE(t1 / longChannel.N, top / longChannel.N + 1.0);
  EXPECT_GT(t1 / (longChannel.N - 1), top / (longChannel.N - 1) + 1.0);
  for (int i = 1; i <= longChannel.rows; ++i) {
    EXPECT_EQ(longChannel.delay[i], static_cast<int>(longChannel.t[i] / longChannel.N * 2.0));
  }
  EXPECT_EQ(longChannel.storageCount, (2 + longChannel.delay[1]) * longChannel.N);
}

TEST(WQTable, ZeroVelocityRowIsReported) {
  wqtab w = BuildWQTable(Channel(1000.0), Head());
  EXPECT_EQ(FirstBadRow(w), 0);
  w.v[4] = 0.0;
  w.t[4] = INFINITY;
  EXPECT_EQ(FirstBadRow(w), 4);
}

// The queue length checked before the build is the one the build gives.
TEST(WQTable, QueueLengthIsThatOfTheBuiltQueue) {
  for (double length : {500.0, 200000.0, 2e6}) {
    wqtab w = BuildWQTable(Channel(length, 10.0), Head());
    ASSERT_LE(TravelSteps(w), kMaxTravelSteps) << length;
    const double positions = QueueLength(w);
    BuildTranslation(w);
    EXPECT_EQ(positions, w.storageCount + w.nSub) << length;
  }
}

}  // namespace
}  // namespace zentrova
