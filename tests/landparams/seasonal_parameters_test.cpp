/*
 * Checks how a land use row turns a day, an altitude and a grid cell into parameter values. The
 * tests parse a row from text, then ask it by day of the year or by date. Sample days are first
 * moved by altitude or phenological start, or replaced by the stage days of the cell; then the
 * interval around the day is found and the value interpolated between its ends. Grids reach a row
 * as pointers and act on the queries that follow. Days and dates outside the accepted range must
 * throw an exit code and leave a fatal message in the fixture's log.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/exit_codes.h"
#include "landparams/landuse_table.h"
#include "landparams/table_fixture.h"

namespace zentrova {
namespace {

using test::ThrownCode;

const std::string kStart = "DP1_t1_dorm = 10; DP1_T_Bf = 5; JDReset_TStart = 300; maxStartJDforDP1 = 150;";
const std::string kDP4 = "DP4_t0_dorm = 1; DP4_t1_dorm = 2; DP4_T0 = 1; DP4_T1 = 2; DP4_Par_a = 1; DP4_Par_b = 1; "
                         "DP4_T_xylstop = 1; DP4_t_xs1 = 1; DP4_SPSLF = 1;";

// Every sample-day list of a row with the same values.
std::string Lists(const std::string& values, const std::string& altDep) {
  // With the same numbers in every list, one expected value serves for LAI, albedo and root depth
  // alike. AltDep stays separate because it moves the days and not the values.
  return "Albedo = " + values + "; rsc = " + values + "; LAI = " + values + "; Z0 = " + values +
         "; VCF = " + values + "; RootDepth = " + values + "; AltDep = " + altDep + ";";
}

class SeasonalParameters : public ::testing::Test {
 protected:
  // Parses the row straight from text, without opening a control file. The code 9 written here is
  // the one the fatal messages name.
  landuse_class Row(const std::string& method, const std::string& entries) {
    landuse_class row(1);
    ParseLanduseRow(row, f.log(),
                    "9 test { method = " + method + "; RootDist = 1; TReduWet = 0.95; HReduDry = 3.45; " + entries +
                        " }\n",
                    method);
    return row;
  }
  DiagLog& log() { return f.log(); }
  // Element 0 holds the last sample day minus 366, its place in the year before, so the result is
  // one longer than the number of sample days. A startDay of -1 stands for no known phenological
  // start.
  std::vector<int> Shifted(const landuse_class& row, int startDay, double altitude) {
    std::vector<int> eff(static_cast<std::size_t>(row.GetSampleDayCount()) + 1);
    row.ShiftSampleDays(log(), startDay, altitude, eff);
    return eff;
  }
  test::ControlFileFixture f;
};

TEST_F(SeasonalParameters, FirstSampleDayTheAltitudeMovesOutOfTheYear) {
  // (-9999 - 400) * 0.025 = -259.975, truncated -259: day 100 becomes -159.
  const landuse_class row =
      Row("VariableDayCount", "JulDays = 300 100 366; " + Lists("1 2 3", "0 0.025 0.025"));
  double day = 0.0;
  // The return value is the index of the first sample day outside the year, counted from 1, or 0
  // if there is none; the moved day comes back through the second argument. Sample day 1 has the
  // factor 0 and stays at 300.
  EXPECT_EQ(row.FirstDayMovedOutOfTheYear(-9999.0, day), 2);
  EXPECT_EQ(day, -159.0);
  EXPECT_EQ(row.FirstDayMovedOutOfTheYear(400.0, day), 0);
  // 366 + trunc((800 - 400) * 0.025) = 376 lies after the year.
  EXPECT_EQ(row.FirstDayMovedOutOfTheYear(800.0, day), 3);
  EXPECT_EQ(day, 376.0);
  const landuse_class flat = Row("VariableDayCount", "JulDays = 100 200; " + Lists("1 2", "0 0"));
  EXPECT_EQ(flat.FirstDayMovedOutOfTheYear(-9999.0, day), 0);  // no altitude correction, no fault
}

TEST_F(SeasonalParameters, ValuesBetweenSampleDaysAreLinear) {
  const landuse_class row = Row("VariableDayCount", "JulDays = 1 100 200 366; " + Lists("1 2 3 4", "0 0 0 0"));
  const struct {
    int day;
    double value;
  } cases[] = {{150, 2.5}, {1, 1.0}, {100, 2.0}, {366, 4.0}, {50, 1.0 + 49.0 / 99.0}, {283, 3.5}};
  for (const auto& c : cases) {
    EXPECT_NEAR(row.GetLeafAreaIndexJD(log(), c.day, 1, 1, 1, 400.0), c.value, 1e-12) << "day " << c.day;
    EXPECT_NEAR(row.GetAlbedoJD(log(), c.day, 1, 1, 1, 400.0), c.value, 1e-12) << "day " << c.day;
  }
}

TEST_F(SeasonalParameters, AltitudeMovesEverySampleDayByTheTruncatedProduct) {
  const landuse_class later =
      Row("VariableDayCount", "JulDays = 100 200 300; " + Lists("10 20 30", "0.025 0.025 0.025"));
  EXPECT_EQ(Shifted(later, -1, 400.0), (std::vector<int>{300 - 366, 100, 200, 300}));
  EXPECT_EQ(Shifted(later, -1, 1400.0), (std::vector<int>{325 - 366, 125, 225, 325}));
  EXPECT_EQ(Shifted(later, -1, 516.0), (std::vector<int>{302 - 366, 102, 202, 302}));  // 2.9 days: 2
  EXPECT_DOUBLE_EQ(later.GetRootDepthJD(log(), 125, 1, 1, 1, 1400.0), 10.0);
  EXPECT_DOUBLE_EQ(later.GetRootDepthJD(log(), 175, 1, 1, 1, 1400.0), 15.0);

  // A negative factor reverses the direction: at 0 m the days move by (0 - 400) * -0.025 = 10, to
  // later dates.
  const landuse_class earlierUp =
      Row("VariableDayCount", "JulDays = 100 200 300; " + Lists("10 20 30", "-0.025 -0.025 -0.025"));
  EXPECT_EQ(Shifted(earlierUp, -1, 0.0), (std::vector<int>{310 - 366, 110, 210, 310}));
  // The result is the index of the interval's right end: 126 lies between sample days 1 (125) and
  // 2 (225). After the last sample day it is the count plus 1, here 4.
  EXPECT_EQ(later.FindSampleInterval(log(), 126, -1, 1400.0), 2);
  EXPECT_EQ(later.FindSampleInterval(log(), 326, -1, 1400.0), 4);
}

TEST_F(SeasonalParameters, DaysAfterTheLastSampleDayLeadToTheFirstOfTheNextYear) {
  const landuse_class row = Row("VariableDayCount", "JulDays = 100 200 300; " + Lists("10 20 30", "0 0 0"));
  // From day 300 (value 30) to day 100 + 366 (value 10), 166 days.
  EXPECT_NEAR(row.GetLeafAreaIndexJD(log(), 350, 1, 1, 1, 400.0), (30.0 * 116 + 10.0 * 50) / 166, 1e-12);
  // The same gap seen from the new year: it runs from 300 - 366 = -66 to 100, so on day 50 there
  // are 116 days gone and 50 left.
  EXPECT_NEAR(row.GetLeafAreaIndexJD(log(), 50, 1, 1, 1, 400.0), (30.0 * 50 + 10.0 * 116) / 166, 1e-12);

  // The last sample day moved 20 days earlier (to 280): the interval starts
  // there, 280 - 366, so day 290 stays between the two values.
  const landuse_class shifted = Row("VariableDayCount", "JulDays = 100 200 300; " + Lists("10 20 30", "0 0 0.05"));
  EXPECT_EQ(Shifted(shifted, -1, 0.0), (std::vector<int>{280 - 366, 100, 200, 280}));
  EXPECT_NEAR(shifted.GetLeafAreaIndexJD(log(), 290, 1, 1, 1, 0.0), (30.0 * 176 + 10.0 * 10) / 186, 1e-12);
}

TEST_F(SeasonalParameters, UnknownRightEndKeepsTheValueOfTheLeftSampleDay) {
  // At 1400 m the first sample day moves from 9 to -1 (not known).
  const landuse_class row = Row("VariableDayCount", "JulDays = 9 100 200 366; " + Lists("1 2 3 4", "-0.01 0 0 0"));
  // Interval 1 runs from element 0, which is 366 - 366 = 0 with the value 4, to the moved day -1.
  // As -1 means not known, there is no right end to interpolate to.
  EXPECT_EQ(row.FindSampleInterval(log(), 50, -1, 1400.0), 1);
  EXPECT_DOUBLE_EQ(row.GetLeafAreaIndexJD(log(), 50, 1, 1, 1, 1400.0), 4.0);
  // Day 0 and -1 are accepted sample days.
  const landuse_class zero = Row("VariableDayCount", "JulDays = 10 100 200 366; " + Lists("1 2 3 4", "-0.01 0 0 0"));
  EXPECT_EQ(Shifted(zero, -1, 1400.0), (std::vector<int>{0, 0, 100, 200, 366}));
}

TEST_F(SeasonalParameters, PhenologicalStartHoldsTheValueBeforeIt) {
  // TStartIndex 2; the entry after it counts 30 days from the start.
  const landuse_class row =
      Row("DynamicPhenology_1", "JulDays = 60 -1 30 300; F* = 250; " + kStart + Lists("1 2 3 4", "0 0 0 0"));
  // The -1 in JulDays marks the sample day that the phenological start fills in.
  ASSERT_EQ(row.GetTStartIndex(), 2);
  Matrix2D start(1, 1);
  // The row works through these pointers, so later writes to start[1][1] reach withGrid without
  // setting the grids again. Both objects must live as long as the row is asked for values.
  const std::vector<Matrix2D*> grids{nullptr, &start};
  landuse_class withGrid = row;
  withGrid.SetPhenoStartGrids(&grids);

  // No grid, or start -1: after day 60 the value of sample day 1 holds all year.
  start[1][1] = -1.0;
  for (const landuse_class* r : {&row, static_cast<const landuse_class*>(&withGrid)}) {
    EXPECT_NEAR(r->GetLeafAreaIndexJD(log(), 50, 1, 1, 1, 400.0), (4.0 * 10 + 1.0 * 116) / 126, 1e-12);
    EXPECT_DOUBLE_EQ(r->GetLeafAreaIndexJD(log(), 100, 1, 1, 1, 400.0), 1.0);
    // Day 350 lies after the fixed sample day 300, yet the unknown start before it still holds the
    // value at 1.
    EXPECT_DOUBLE_EQ(r->GetLeafAreaIndexJD(log(), 350, 1, 1, 1, 400.0), 1.0);
  }
  // Start on day 120: sample days 60, 120, 150, 300.
  start[1][1] = 120.0;
  EXPECT_EQ(Shifted(withGrid, 120, 400.0), (std::vector<int>{-66, 60, 120, 150, 300}));
  EXPECT_DOUBLE_EQ(withGrid.GetLeafAreaIndexJD(log(), 100, 1, 1, 1, 400.0), 1.0);
  // The value does not rise from 1 to 2 between days 60 and 120. On the start day it is still 1,
  // and after it interpolation begins from 2: day 135 is halfway to day 150, hence 2.5.
  EXPECT_DOUBLE_EQ(withGrid.GetLeafAreaIndexJD(log(), 120, 1, 1, 1, 400.0), 1.0);
  EXPECT_DOUBLE_EQ(withGrid.GetLeafAreaIndexJD(log(), 135, 1, 1, 1, 400.0), 2.5);
  EXPECT_NEAR(withGrid.GetLeafAreaIndexJD(log(), 200, 1, 1, 1, 400.0), 3.0 + 50.0 / 150, 1e-12);
}

TEST_F(SeasonalParameters, MonthlyResistancesHoldOnTheFifteenth) {
  landuse_class row(1);
  // Canopy resistance 10 (January) .. 120 (December).
  ParseLanduseRowMethod1(row, log(),
                         "1 grass 0.2 10 20 30 40 50 60 70 80 90 100 110 120 110 140 270 330 1 2 3 4 1 2 3 4 1 2 3 4 "
                         "1 2 3 4");
  const struct {
    // Before the 15th the expected weight of the current month is (days of the previous month - 15
    // + day - 1) / days of the current month: 14 March 2023 gives (28 - 15 + 13) / 31 = 26/31. For
    // 14 February 2023 this is 29/28, limited to 1. Day 50 of June gives (50 - 15) / 30 for July,
    // limited to 1 as well.
    long day, month, year;
    double value;
  } cases[] = {
      {15, 6, 2023, 60.0},
      {1, 6, 2023, (50.0 * 14 + 60.0 * 16) / 30},   // 16/30 of the way from May to June
      {31, 1, 2023, (10.0 * 15 + 20.0 * 16) / 31},
      {1, 1, 2023, (120.0 * 15 + 10.0 * 16) / 31},  // from December of the year before
      {14, 3, 2023, (20.0 * 5 + 30.0 * 26) / 31},   // February has 28 days
      {14, 3, 2024, (20.0 * 4 + 30.0 * 27) / 31},   // and 29 in a leap year
      {14, 2, 2023, 20.0},                          // weights stay within [0, 1]
      {50, 6, 2023, 70.0},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(row.GetSurfaceCanopyResistance(log(), c.day, c.month, c.year, 1, 400.0, 1, 1), c.value, 1e-12)
        << c.day << "." << c.month << "." << c.year;
  }
  // Unlike a day that is too large, a month outside 1 to 12 is not limited but ends the run.
  EXPECT_EQ(ThrownCode([&] { row.GetSurfaceCanopyResistance(log(), 1, 13, 2023, 1, 400.0, 1, 1); }), 154);
  EXPECT_TRUE(f.HasFatal("land use 1: the date 1.13.2023 has no month between 1 and 12 for the monthly resistances"));
}

TEST_F(SeasonalParameters, VegetationPeriodOnSharedSampleDays) {
  const landuse_class row =
      Row("VariableDayCount", "JulDays = 1 100 200 366; StartVegetationPeriodForBalance = 2; "
                              "StopVegetationPeriodForBalance = 3; " + Lists("1 2 3 4", "0 0 0 0"));
  const struct {
    int day;
    double start, stop;
  } cases[] = {{1, -1, -1}, {99, -1, -1}, {100, 100, -1}, {150, -1, -1}, {200, -1, 200}, {300, -1, -1}};
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(row.GetVegetationStartJD(log(), c.day, 1, 1, 1, 400.0), c.start) << c.day;
    EXPECT_DOUBLE_EQ(row.GetVegetationStopJD(log(), c.day, 1, 1, 1, 400.0), c.stop) << c.day;
  }
  EXPECT_DOUBLE_EQ(row.GetVegetationStart(log(), 10, 4, 2023, 1, 400.0, 1, 1), 100.0);  // day 100

  const landuse_class none = Row("VariableDayCount", "JulDays = 1 100 200 366; " + Lists("1 2 3 4", "0 0 0 0"));
  // Rows without the two entries answer 0, which differs from the -1 for a day that is not the
  // marked one.
  EXPECT_DOUBLE_EQ(none.GetVegetationStartJD(log(), 100, 1, 1, 1, 400.0), 0.0);
  EXPECT_DOUBLE_EQ(none.GetVegetationStopJD(log(), 200, 1, 1, 1, 400.0), 0.0);
}

// Per-cell stage days of rows with a "MultipleStartTimes" stack.
class CellSampleDays : public SeasonalParameters {
 protected:
  // Fills the stack of one cell, with room for five values: level 0 is the forcing sum at the last
  // stage reached, levels 1 to 4 are the days of the stages, -1 if not reached. The row gets
  // pointers to members of the fixture, so a second call changes what it sees.
  void Attach(landuse_class& row, std::initializer_list<double> q) {
    int level = 0;
    for (double v : q) stack[1][1][level++] = v;
    row.SetMultipleStartTimes(&stacks, 4);
    row.SetSumOfForcingUnitsGrids(&sums);
  }
  Matrix3D stack{1, 1, 4};
  Matrix2D forcing{1, 1};
  std::vector<Matrix3D*> stacks{nullptr, &stack};
  std::vector<Matrix2D*> sums{nullptr, &forcing};
};

TEST_F(CellSampleDays, ForcingRowInterpolatesByTheForcingSum) {
  landuse_class row = Row("DynamicPhenology_3", "JulDays = 1 150 250 366; ForcingThreshold = 0 100 0 0; " + kStart +
                                                    Lists("1 2 3 4", "0 0 0 0"));
  Attach(row, {50, 1, -1, -1, -1});  // forcing sum 50 at stage 1, stage 2 not reached
  const struct {
    // Stage 2 needs a sum of 100, so 75 gives 1 + (75 - 50) / (100 - 50) = 1.5. Sums of 150 and 10
    // are limited to the values of the two stages.
    double sum, value;
  } cases[] = {{75, 1.5}, {50, 1.0}, {150, 2.0}, {10, 1.0}};
  for (const auto& c : cases) {
    forcing[1][1] = c.sum;
    EXPECT_DOUBLE_EQ(row.GetLeafAreaIndexJD(log(), 100, 1, 1, 1, 400.0), c.value) << c.sum;
    EXPECT_DOUBLE_EQ(row.GetLeafAreaIndexJD(log(), 300, 1, 1, 1, 2000.0), c.value) << c.sum;  // no altitude shift
  }
  // Stages 2 and 3 known: days between them interpolate by day; after stage 3
  // the unknown stage 4 keeps the value of stage 3.
  Attach(row, {0, 1, 150, 250, -1});
  // The forcing sum is still 10 from the loop, but no longer matters once the day of the next
  // stage is known.
  EXPECT_DOUBLE_EQ(row.GetLeafAreaIndexJD(log(), 200, 1, 1, 1, 400.0), 2.5);
  EXPECT_DOUBLE_EQ(row.GetLeafAreaIndexJD(log(), 300, 1, 1, 1, 400.0), 3.0);
}

TEST_F(CellSampleDays, DayRowFollowsTheStageDaysOfTheCell) {
  landuse_class row = Row("DynamicPhenology_4", "JulDays = 60 -1 30 300; F* = 1; " + kStart + kDP4 +
                                                    " StartVegetationPeriodForBalance = 2; "
                                                    "StopVegetationPeriodForBalance = 3; " +
                                                    Lists("1 2 3 4", "0 0 0 0"));
  // The stage days of the cell take the place of JulDays: day 90 is halfway from 60 to 120, hence
  // 1.5.
  Attach(row, {0, 60, 120, -1, -1});
  EXPECT_DOUBLE_EQ(row.GetLeafAreaIndexJD(log(), 90, 1, 1, 1, 400.0), 1.5);
  EXPECT_DOUBLE_EQ(row.GetLeafAreaIndexJD(log(), 150, 1, 1, 1, 400.0), 2.0);  // stage 3 not known yet
  EXPECT_DOUBLE_EQ(row.GetLeafAreaIndexJD(log(), 30, 1, 1, 1, 400.0), 2.5);   // from (0, 4) to (60, 1)

  Attach(row, {0, 60, 120, 200, 300});
  const struct {
    // Unlike with fixed sample days, the start also answers after its stage: day 130 gives 130,
    // while day 200, stage 3, gives -1. The stop answers on day 200 but not on 201.
    int day;
    double start, stop;
  } cases[] = {{100, -1, -1}, {120, 120, -1}, {130, 130, -1}, {200, -1, 200}, {201, -1, -1}};
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(row.GetVegetationStartJD(log(), c.day, 1, 1, 1, 400.0), c.start) << c.day;
    EXPECT_DOUBLE_EQ(row.GetVegetationStopJD(log(), c.day, 1, 1, 1, 400.0), c.stop) << c.day;
  }
}

TEST_F(SeasonalParameters, SampleDayOutsideTheYearEndsTheRun) {
  const landuse_class row = Row("VariableDayCount", "JulDays = 1 100 200 366; " + Lists("1 2 3 4", "0 0 0 0.001"));
  // Sample day 4 becomes 366 + 1000 * 0.001 = 367. It is refused although day 50 lies between
  // sample days 1 and 2, so a day outside the interval in use ends the run too.
  EXPECT_EQ(ThrownCode([&] { row.GetLeafAreaIndexJD(log(), 50, 1, 3, 5, 1400.0); }), 152);
  EXPECT_TRUE(f.HasFatal(
      "\n---ERROR--\naltitude correction resulted in a Julian day of 367 for fix point 4 (JD should be between 1 "
      "and 366)"));
  EXPECT_EQ(ThrownCode([&] { row.GetRootDepthJD(log(), 50, 1, 3, 5, 1400.0); }), 152);
  EXPECT_TRUE(f.HasFatal("Coordinates: i=3, j=5\nLayer=1\nAltitude=1400m\nJulday=50\nLanduse Code=9\nTStart=-1"));

  // 8 - 10 = -2 is refused, whereas -1 and 0 are accepted.
  const landuse_class early = Row("VariableDayCount", "JulDays = 8 100 200 366; " + Lists("1 2 3 4", "-0.01 0 0 0"));
  EXPECT_EQ(ThrownCode([&] { early.GetAlbedoJD(log(), 50, 1, 1, 1, 1400.0); }), 152);
  EXPECT_TRUE(f.HasFatal(
      "\n---ERROR--\naltitude correction resulted in a Julian day of -2 for fix point 1 (JD should be between 1 "
      "and 366)"));

  landuse_class phenology =
      Row("DynamicPhenology_1", "JulDays = 60 -1 30 300; F* = 250; " + kStart + Lists("1 2 3 4", "0 0 0 0"));
  Matrix2D start(1, 1);
  // 340 is a valid start, but sample day 3 counts 30 days from it and reaches 370.
  start[1][1] = 340;
  const std::vector<Matrix2D*> grids{nullptr, &start};
  phenology.SetPhenoStartGrids(&grids);
  EXPECT_EQ(ThrownCode([&] { phenology.GetAlbedoJD(log(), 50, 1, 1, 1, 400.0); }), 152);
  EXPECT_TRUE(f.HasFatal("\n---ERROR--\ndynamic phenology (method 1 or 2 after TStart) resulted in a Julian day of "
                         "370 for fix point 3 (JD should be between 1 and 366)"));
  start[1][1] = 367;
  EXPECT_EQ(ThrownCode([&] { phenology.GetAlbedoJD(log(), 50, 1, 1, 1, 400.0); }), 152);
  EXPECT_TRUE(f.HasFatal("\n---ERROR--\ndynamic phenology (method 1 or 2 at TStart) resulted in a Julian day of "
                         "367 for fix point 2 (JD should be between 1 and 366)"));
}

TEST_F(SeasonalParameters, DateOutsideTheYearEndsTheRunNamingLandUseAndDate) {
  const landuse_class row = Row("VariableDayCount", "JulDays = 1 100 200 366; " + Lists("1 2 3 4", "0 0 0 0"));
  // The day is not held against the length of the month: 32 January is day 32. The check applies
  // to the resulting day of the year.
  EXPECT_EQ(row.DateToJulianDay(log(), 32, 1, 2023), 32);
  EXPECT_EQ(ThrownCode([&] { row.GetAlbedo(log(), 367, 1, 2023, 1, 400.0, 1, 1); }), 150);
  EXPECT_TRUE(
      f.HasFatal("land use 9: the date 367.1.2023 gives the day of year 367, which must lie between 0 and 366"));
  EXPECT_EQ(ThrownCode([&] { row.DateToJulianDay(log(), -5, 1, 2023); }), 150);
}

TEST_F(SeasonalParameters, PhenologicalStartIsLimitedAfterItsLatestDay) {
  landuse_class row =
      Row("DynamicPhenology_1", "JulDays = 60 -1 30 300; F* = 250; " + kStart + Lists("1 2 3 4", "0 0 0 0"));
  // The call marks the row as limited even though the date is not past maxStartJDforDP1; the limit
  // itself stays -1 until a date after that day.
  row.LimitPhenoStart(log(), 1, 5, 2023);  // day 121, not after day 150
  EXPECT_TRUE(row.GetPhenoStartLimited());
  EXPECT_EQ(row.GetPhenoStartLimit(), -1);
  row.LimitPhenoStart(log(), 1, 6, 2023);  // day 152
  EXPECT_EQ(row.GetPhenoStartLimit(), 150 - 30);

  landuse_class plain = Row("VariableDayCount", "JulDays = 1 100 200 366; " + Lists("1 2 3 4", "0 0 0 0"));
  plain.LimitPhenoStart(log(), 1, 6, 2023);
  EXPECT_FALSE(plain.GetPhenoStartLimited());
}

TEST_F(SeasonalParameters, AlbedoIsTheSameFromManyThreads) {
  const landuse_class row = Row("VariableDayCount", "JulDays = 1 100 200 366; " + Lists("1 2 3 4", "0.025 0.025 0 0"));
  // At 1400 m sample days 26, 125, 200, 366.
  constexpr int kCells = 20000;
  std::vector<double> albedo(kCells);
  DiagLog& l = log();
#pragma omp parallel for schedule(runtime)
  // Each iteration writes an element of its own, so the threads need no lock for the results. The
  // checks wait until the loop is over, because a failing ASSERT returns from the function, which
  // is not allowed inside a parallel region.
  for (int i = 0; i < kCells; ++i) albedo[static_cast<std::size_t>(i)] = row.GetAlbedo(l, 30, 3, 2023, 1, 1400.0, 1, 1);
  // 30 March 2023 is day 89: between days 26 (1) and 125 (2).
  for (double a : albedo) ASSERT_NEAR(a, 1.0 + 63.0 / 99.0, 1e-12);
}

}  // namespace
}  // namespace zentrova
