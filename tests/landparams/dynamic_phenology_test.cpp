#include "landparams/dynamic_phenology.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "landparams/landuse_table.h"
#include "landparams/table_fixture.h"

namespace zentrova {
namespace {

constexpr double kNodata = -9999.0;

// The published forms (Haenninen 1990): values of the sigmoid forcing rate
// 28.4 / (1 + exp(-0.185 (T - Tb - 18.4))) and of the triangular chilling
// rate with its thresholds -3.4, 3.5 and 10.4 degrees C, worked out by hand.
TEST(PhenologyRates, SigmoidForcingFollowsItsPublishedForm) {
  const struct {
    double above;  // T - Tb
    double rate;
  } cases[] = {{18.4, 14.2},
               {10.0, 4.956063964723093},
               {30.0, 25.426360959635655},
               {100.0, 28.39999210760667},
               {0.001, 0.9138111526641329},
               {0.0, 0.0},
               {-5.0, 0.0}};
  for (const auto& c : cases) {
    EXPECT_NEAR(SigmoidForcingUnit(4.0 + c.above, 4.0), c.rate, 1e-12) << "T - Tb = " << c.above;
  }
}

TEST(PhenologyRates, DegreeDaysCountOnlyAboveTheBase) {
  EXPECT_DOUBLE_EQ(DegreeDayForcingUnit(12.5, 5.0), 7.5);
  EXPECT_DOUBLE_EQ(DegreeDayForcingUnit(5.0, 5.0), 0.0);
  EXPECT_DOUBLE_EQ(DegreeDayForcingUnit(-3.0, 5.0), 0.0);
}

TEST(PhenologyRates, ChillingIsTriangular) {
  const struct {
    double t;
    double rate;
  } cases[] = {{-5.0, 0.0}, {-3.4, 0.0}, {0.05, 0.5}, {3.5, 1.0}, {6.95, 0.5}, {10.4, 0.0}, {15.0, 0.0}};
  for (const auto& c : cases) EXPECT_NEAR(ChillingUnit(c.t, -3.4, 3.5, 10.4), c.rate, 1e-12) << "T = " << c.t;
}

TEST(PhenologyRates, StageIsTheFirstDayNotPassedOrNotKnown) {
  const struct {
    std::array<double, 5> days;  // levels 0..4
    int m;
    int julianDay;
    int stage;
  } cases[] = {
      {{0, 60, 120, 200, 300}, 4, 30, 1},
      {{0, 60, 120, 200, 300}, 4, 60, 1},
      {{0, 60, 120, 200, 300}, 4, 61, 2},
      {{0, 60, 120, 200, 300}, 4, 250, 4},
      {{0, 60, 120, 200, 300}, 4, 350, 4},  // every stage passed: the last one
      {{0, 60, -1, 200, 300}, 4, 100, 2},   // not determined yet
      {{0, 60, 120, kNodata, kNodata}, 2, 200, 2},
      {{0, 60, 120, kNodata, kNodata}, 4, 200, 2},  // a level above the land use's own count
      {{0, 0, 120, 200, 300}, 4, 100, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PhenologicalStage(c.days.data(), c.m, c.julianDay, kNodata), c.stage) << "day " << c.julianDay;
  }
}

// One cell and layer with all its state.
struct CellState {
  double forcingSum = 0.0;
  double start = -1.0;
  double chillingSum = 0.0;
  double threshold = 0.0;
  std::array<double, 5> stageDays{};
  double leafFall = 0.0;
  double coldDays = 0.0;

  PhenologyCell Cell(double temperature, double movingMean = 0.0) {
    PhenologyCell cell;
    cell.forcingSum = &forcingSum;
    cell.start = &start;
    cell.chillingSum = &chillingSum;
    cell.forcingThreshold = &threshold;
    cell.stageDays = stageDays.data();
    cell.leafFallStart = &leafFall;
    cell.coldDays = &coldDays;
    cell.temperature = temperature;
    cell.movingMean = movingMean;
    return cell;
  }
};

class PhenologyPaths : public ::testing::Test {
 protected:
  landuse_class Row(const std::string& method, const std::string& entries) {
    landuse_class row(1);
    ParseLanduseRow(row, f.log(),
                    "9 test { method = " + method +
                        "; RootDist = 1; TReduWet = 0.95; HReduDry = 3.45; Albedo = 1 2 3 4; rsc = 1 2 3 4; "
                        "LAI = 1 2 3 4; Z0 = 1 2 3 4; VCF = 1 2 3 4; RootDepth = 1 2 3 4; AltDep = 0 0 0 0; " +
                        entries + " }\n",
                    method);
    return row;
  }
  // Advances the cell through the days first..last at one temperature.
  void Days(const landuse_class& row, CellState& s, int first, int last, double t, double movingMean = 0.0) {
    for (int day = first; day <= last; ++day) {
      PhenologyCell cell = s.Cell(t, movingMean);
      AdvancePhenology(row, day, cell, kNodata);
    }
  }
  test::ControlFileFixture f;
};

// Base 5 degrees C at 20 degrees C: 9.875739869087598 units a day.
constexpr double kUnitAt20 = 9.875739869087598;
const std::string kStart = "DP1_t1_dorm = 10; DP1_T_Bf = 5; JDReset_TStart = 300; maxStartJDforDP1 = 150;";

TEST_F(PhenologyPaths, FirstModelStartsWhenTheSumExceedsFStar) {
  const landuse_class row = Row("DynamicPhenology_1", "JulDays = 60 -1 30 300; F* = 30; " + kStart);
  CellState s;
  Days(row, s, 5, 9, 20.0);  // before DP1_t1_dorm
  EXPECT_EQ(s.forcingSum, 0.0);
  Days(row, s, 10, 12, 20.0);
  EXPECT_NEAR(s.forcingSum, 3 * kUnitAt20, 1e-12);  // 29.6 is not above 30
  EXPECT_EQ(s.start, -1.0);
  Days(row, s, 13, 13, 20.0);
  EXPECT_EQ(s.start, 13.0);
  Days(row, s, 14, 40, 20.0);  // found: no more forcing
  EXPECT_NEAR(s.forcingSum, 4 * kUnitAt20, 1e-12);
  s.leafFall = 120.0;
  Days(row, s, 300, 300, 20.0);  // the yearly reset
  EXPECT_EQ(s.forcingSum, 0.0);
  EXPECT_EQ(s.start, -1.0);
  EXPECT_EQ(s.leafFall, 0.0);

  CellState atBase;
  Days(row, atBase, 10, 100, 5.0);  // at the base temperature there is no forcing
  EXPECT_EQ(atBase.forcingSum, 0.0);
}

TEST_F(PhenologyPaths, SecondModelSetsItsThresholdFromTheChilling) {
  const std::string dp2 =
      "DP2_t0_dorm = 300; DP2_t1_dorm = 10; DP2_T_Bf = 5; DP2_T_Bc = 3.5; DP2_Par_a = 2; "
      "DP2_Par_b = 0.4; DP2_Offset_1 = -3.4; DP2_Offset_2 = 10.4;";
  const landuse_class row = Row("DynamicPhenology_2", "JulDays = 60 -1 30 300; F* = 30; " + kStart + dp2);
  ASSERT_FALSE(row.GetPhenoStartLimited());
  CellState s;
  s.chillingSum = 7.0;
  s.start = 13.0;
  Days(row, s, 299, 299, 3.5);  // the day before t0: the sum restarts
  EXPECT_EQ(s.chillingSum, 0.0);
  Days(row, s, 300, 301, 3.5);  // chilling units of 1
  EXPECT_DOUBLE_EQ(s.chillingSum, 2.0);
  EXPECT_EQ(s.start, -1.0);  // reset on JDReset_TStart
  Days(row, s, 5, 5, 0.05);  // into the next year: 0.5
  Days(row, s, 9, 9, 20.0);  // the day before t1: no unit, the threshold is fixed
  EXPECT_DOUBLE_EQ(s.chillingSum, 2.5);
  EXPECT_NEAR(s.threshold, 2.0 * std::exp(0.4 * 2.5), 1e-12);
  EXPECT_NEAR(s.threshold, 5.43656365691809, 1e-12);
  Days(row, s, 10, 10, 20.0);  // 9.88 units exceed it at once
  EXPECT_EQ(s.start, 10.0);

  CellState noChilling;
  Days(row, noChilling, 9, 9, 20.0);
  EXPECT_DOUBLE_EQ(noChilling.threshold, 2.0);  // DP2_Par_a
}

TEST_F(PhenologyPaths, FirstSeasonOfTheSecondModelFollowsTheFirst) {
  const std::string dp2 =
      "DP2_t0_dorm = 300; DP2_t1_dorm = 50; DP2_T_Bf = 5; DP2_T_Bc = 3.5; DP2_Par_a = 2; "
      "DP2_Par_b = 0.4;";
  landuse_class row = Row("DynamicPhenology_2", "JulDays = 60 -1 30 300; F* = 30; " + kStart + dp2);
  row.LimitPhenoStart(f.log(), 1, 1, 2000);
  CellState s;
  s.threshold = 1000.0;
  Days(row, s, 10, 13, 20.0);  // from DP1_t1_dorm against F*, not against the cell's threshold
  EXPECT_EQ(s.start, 13.0);
}

TEST_F(PhenologyPaths, ThirdModelReachesEveryStageByItsThreshold) {
  const landuse_class row =
      Row("DynamicPhenology_3", "JulDays = 1 150 250 366; ForcingThreshold = -1 100 200 -1; " + kStart);
  CellState s;
  s.stageDays = {50, 77, 77, 77, 77};
  s.forcingSum = 40.0;
  Days(row, s, 1, 1, 15.0);  // day 1: evaluated, then every stage restarts
  EXPECT_EQ(s.forcingSum, 0.0);
  EXPECT_EQ(s.stageDays, (std::array<double, 5>{0, 1, -1, -1, 366}));
  Days(row, s, 2, 10, 15.0);  // 10 degree days a day
  EXPECT_DOUBLE_EQ(s.forcingSum, 90.0);
  EXPECT_EQ(s.stageDays[2], -1.0);
  Days(row, s, 11, 11, 15.0);  // 100 reached (not exceeded) on day 11
  EXPECT_EQ(s.stageDays, (std::array<double, 5>{100, 1, 11, -1, 366}));
  Days(row, s, 12, 249, 5.0);  // no forcing at the base
  EXPECT_EQ(s.stageDays[3], -1.0);
  Days(row, s, 250, 250, 5.0);  // at the latest on its sample day
  EXPECT_EQ(s.stageDays, (std::array<double, 5>{200, 1, 11, 250, 366}));
}

TEST_F(PhenologyPaths, FourthModelCountsColdDaysAndFindsLeafFall) {
  const std::string dp4 =
      "DP4_t0_dorm = 280; DP4_t1_dorm = 30; DP4_T0 = 5; DP4_T1 = 5; DP4_Par_a = 50; "
      "DP4_Par_b = -5; DP4_T_xylstop = 10; DP4_t_xs1 = 200; DP4_SPSLF = 3;";
  const landuse_class row = Row("DynamicPhenology_4",
                                "JulDays = 60 120 250 300; F* = 30; DP1_t1_dorm = 10; DP1_T_Bf = 5; "
                                "JDReset_TStart = 270; maxStartJDforDP1 = 150; " +
                                    dp4);
  CellState s;
  s.stageDays = {0, 60, 120, 250, 300};
  Days(row, s, 1, 3, 2.0);  // cold days while the start is not found
  EXPECT_DOUBLE_EQ(s.chillingSum, 3.0);
  Days(row, s, 29, 29, 2.0);  // from the day before t1 the threshold follows them
  EXPECT_NEAR(s.threshold, 50.0 - 5.0 * std::log(4.0), 1e-12);
  Days(row, s, 30, 31, 25.0);  // 20 degree days a day: 40 < 43.07
  EXPECT_EQ(s.start, -1.0);
  Days(row, s, 32, 32, 25.0);
  EXPECT_EQ(s.start, 32.0);
  // Stage 1 takes the start day, stage 2 follows at its own distance.
  EXPECT_EQ(s.stageDays, (std::array<double, 5>{0, 32, 152, 250, 300}));
  EXPECT_DOUBLE_EQ(s.chillingSum, 4.0);  // counting stops once the start is found

  s.stageDays[2] = 230.0;            // a stage still ahead when leaf fall comes
  Days(row, s, 199, 199, 2.0, 5.0);  // before DP4_t_xs1
  EXPECT_EQ(s.coldDays, 0.0);
  Days(row, s, 200, 200, 2.0, 12.0);
  Days(row, s, 201, 204, 2.0, 8.0);  // four cold days ...
  EXPECT_EQ(s.coldDays, 4.0);
  Days(row, s, 205, 205, 2.0, 12.0);  // ... and a warm one resets the count
  EXPECT_EQ(s.coldDays, 0.0);
  Days(row, s, 206, 209, 2.0, 8.0);
  EXPECT_EQ(s.leafFall, 0.0);
  Days(row, s, 210, 210, 2.0, 8.0);  // the fifth cold day in a row
  EXPECT_EQ(s.leafFall, 210.0);
  // Stage 3 begins today, stage 4 moves by as much (300 - 40), stage 2 ends the day before.
  EXPECT_EQ(s.stageDays, (std::array<double, 5>{0, 32, 209, 210, 260}));
  Days(row, s, 211, 240, 2.0, 8.0);  // once per season
  EXPECT_EQ(s.leafFall, 210.0);

  Days(row, s, 270, 270, 2.0, 8.0);  // the yearly reset
  EXPECT_EQ(s.start, -1.0);
  EXPECT_EQ(s.leafFall, 0.0);
  EXPECT_EQ(s.stageDays, (std::array<double, 5>{0, 60, 120, 250, 300}));
}

TEST_F(PhenologyPaths, FourthModelWithoutColdDaysKeepsItsFirstParameter) {
  const std::string dp4 =
      "DP4_t0_dorm = 280; DP4_t1_dorm = 30; DP4_T0 = 5; DP4_T1 = 5; DP4_Par_a = 50; "
      "DP4_Par_b = -5; DP4_T_xylstop = 10; DP4_t_xs1 = 200; DP4_SPSLF = 3;";
  const landuse_class row = Row("DynamicPhenology_4", "JulDays = 60 120 250 300; F* = 30; " + kStart + dp4);
  CellState s;
  s.stageDays = {0, 60, 120, 250, 300};
  Days(row, s, 29, 29, 20.0);
  EXPECT_DOUBLE_EQ(s.threshold, 50.0);
  // Leaf fall at the latest on the sample day DP4_SPSLF, however warm.
  s.start = 100.0;
  Days(row, s, 249, 249, 20.0, 15.0);
  EXPECT_EQ(s.leafFall, 0.0);
  Days(row, s, 250, 250, 20.0, 15.0);
  EXPECT_EQ(s.leafFall, 250.0);
}

}  // namespace
}  // namespace zentrova
