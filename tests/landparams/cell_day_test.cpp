// The parameters of one cell, layer and day evaluated through a CellDay
// (one shift of the sample days for all of them) against the operations
// that shift them on every call.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/ModelDate.h"
#include "landparams/landuse_table.h"
#include "landparams/table_fixture.h"

namespace zentrova {
namespace {

using test::ThrownCode;

// These entries are shared by the three DynamicPhenology rows. The text ends with a semicolon
// because the next entries are appended to it directly.
const std::string kStart = "DP1_t1_dorm = 10; DP1_T_Bf = 5; JDReset_TStart = 300; maxStartJDforDP1 = 150;";
const std::string kDP4 =
    "DP4_t0_dorm = 1; DP4_t1_dorm = 2; DP4_T0 = 1; DP4_T1 = 2; DP4_Par_a = 1; DP4_Par_b = 1; "
    "DP4_T_xylstop = 1; DP4_t_xs1 = 1; DP4_SPSLF = 1;";

// Each list holds four values, one for each sample day in JulDays. Albedo and AltDep are
// parameters of the function because the tests vary them; AltDep controls how far altitude shifts
// each sample day.
std::string Lists(const std::string& albedo, const std::string& altDep) {
  return "Albedo = " + albedo +
         "; rsc = 50 60 70 80; rs_interception = 11 12 13 14; "
         "rs_evaporation = 210 220 230 240; LAI = 1 2 3 4; Z0 = 0.1 0.2 0.3 0.4; VCF = 0.5 0.6 0.7 0.8; "
         "RootDepth = 0.2 0.4 0.6 0.8; AltDep = " +
         altDep +
         "; StartVegetationPeriodForBalance = 2; "
         "StopVegetationPeriodForBalance = 3;";
}

// Takes off whole months until the rest fits into the current one. Day 150 of 2023 becomes 150 -
// 31 - 28 - 31 - 30 = 30, so 30 May. The loop stops at December, so day 366 of a common year would
// come out as 32 December; callers must pass a day that the year has.
ModelDate DateOfDay(int julianDay, long year) {
  long month = 1;
  long day = julianDay;
  while (month < 12 && day > DaysInMonth(year, month)) day -= DaysInMonth(year, month++);
  return ModelDate{0, day, month, year};
}

// Braced() gives the rows the addresses of this fixture's members, so a row must not be used after
// the fixture is gone. The pointer vectors start with a null entry because their numbering begins
// at 1.
class CellDays : public ::testing::Test {
 protected:
  // Members are initialized before the constructor body runs, so the matrices declared further
  // down already exist here. The stack is filled from level 0 to level 4, five values in all.
  CellDays() {
    start[1][1] = 120.0;
    forcing[1][1] = 60.0;
    const double days[] = {50, 1, 120, 200, 366};
    for (int level = 0; level <= 4; ++level) stack[1][1][level] = days[level];
  }
  // The 1 passed to the constructor does not last: parsing replaces it with the code 9 from the
  // text, which the failure message in the last test shows. The method name is needed twice,
  // inside the text and as an argument to the parser.
  landuse_class Braced(const std::string& method, const std::string& entries) {
    landuse_class row(1);
    ParseLanduseRow(
        row, log(),
        "9 test { method = " + method + "; RootDist = 1; TReduWet = 0.95; HReduDry = 3.45; " + entries + " }\n",
        method);
    row.SetPhenoStartGrids(&starts);
    row.SetSumOfForcingUnitsGrids(&sums);
    row.SetMultipleStartTimes(&stacks, 4);
    return row;
  }
  // One row for each form of table entry, so that every comparison runs through each of them. The
  // first has its own one-line parser and gets no grids.
  std::vector<landuse_class> Rows() {
    std::vector<landuse_class> rows;
    landuse_class oneLine(1);
    ParseLanduseRowMethod1(oneLine, log(),
                           "1 grass 0.2 10 20 30 40 50 60 70 80 90 100 110 120 110 140 270 330 1 2 3 4 0.1 0.2 0.3 "
                           "0.4 0.5 0.6 0.7 0.8 0.1 0.2 0.3 0.4");
    rows.push_back(oneLine);
    // The nonzero AltDep values let altitude move the first and third sample days, so this row
    // would expose a shift that was carried over from another altitude.
    rows.push_back(
        Braced("VariableDayCount", "JulDays = 1 100 200 366; " + Lists("0.1 0.2 0.3 0.4", "0.002 0 0.01 0")));
    rows.push_back(Braced("DynamicPhenology_1",
                          "JulDays = 60 -1 30 300; F* = 250; " + kStart + Lists("0.1 0.2 0.3 0.4", "0 0 0 0")));
    rows.push_back(Braced("DynamicPhenology_3", "JulDays = 1 150 250 366; ForcingThreshold = 0 100 0 0; " + kStart +
                                                    Lists("0.1 0.2 0.3 0.4", "0 0 0 0")));
    rows.push_back(Braced("DynamicPhenology_4",
                          "JulDays = 60 -1 30 300; F* = 1; " + kStart + kDP4 + Lists("0.1 0.2 0.3 0.4", "0 0 0 0")));
    return rows;
  }
  DiagLog& log() { return f.log(); }

  test::ControlFileFixture f;
  Matrix2D start{1, 1};
  Matrix2D forcing{1, 1};
  Matrix3D stack{1, 1, 4};
  std::vector<Matrix2D*> starts{nullptr, &start};
  std::vector<Matrix2D*> sums{nullptr, &forcing};
  std::vector<Matrix3D*> stacks{nullptr, &stack};
};

// Covers 12 days, 3 altitudes and 5 rows with 10 values each. The doubles are compared for exact
// equality, so both paths must do the same arithmetic in the same order, not merely come close.
TEST_F(CellDays, GiveTheValuesOfTheSingleOperations) {
  const std::vector<landuse_class> rows = Rows();
  CellDay cell(2);  // smaller than the rows need: it grows once
  for (int day : {1, 15, 50, 100, 121, 150, 175, 200, 250, 330, 350, 366}) {
    // 2024 is a leap year, so day 366 is a real date, 31 December.
    const ModelDate date = DateOfDay(day, 2024);
    for (double altitude : {0.0, 400.0, 1400.0}) {
      for (const landuse_class& row : rows) {
        const std::string where = "method " + std::to_string(row.GetMethod()) + ", day " + std::to_string(day) +
                                  ", altitude " + std::to_string(altitude);
        // Set() has to come before each row, not just before each day. The one CellDay serves all
        // rows, and without a new start the interval found for the previous row would be used for
        // this one.
        cell.Set(date, day, 1, 1, 1, altitude);
        // In the order of the day-end update, so that later ones reuse the interval.
        EXPECT_EQ(row.GetAlbedoJD(log(), cell), row.GetAlbedoJD(log(), day, 1, 1, 1, altitude)) << where;
        // The single resistance operations take a calendar date where the others take the day of
        // the year. The comparison therefore holds only if date and day name the same day, which
        // DateOfDay() provides.
        EXPECT_EQ(row.GetSurfaceEvaporationResistance(log(), cell),
                  row.GetSurfaceEvaporationResistance(log(), date.day, date.month, date.year, 1, altitude, 1, 1))
            << where;
        EXPECT_EQ(row.GetRootDepthJD(log(), cell), row.GetRootDepthJD(log(), day, 1, 1, 1, altitude)) << where;
        EXPECT_EQ(row.GetLeafAreaIndexJD(log(), cell), row.GetLeafAreaIndexJD(log(), day, 1, 1, 1, altitude)) << where;
        EXPECT_EQ(row.GetVegetationCoverageJD(log(), cell), row.GetVegetationCoverageJD(log(), day, 1, 1, 1, altitude))
            << where;
        EXPECT_EQ(row.GetSurfaceCanopyResistance(log(), cell),
                  row.GetSurfaceCanopyResistance(log(), date.day, date.month, date.year, 1, altitude, 1, 1))
            << where;
        EXPECT_EQ(row.GetSurfaceIntercepResistance(log(), cell),
                  row.GetSurfaceIntercepResistance(log(), date.day, date.month, date.year, 1, altitude, 1, 1))
            << where;
        EXPECT_EQ(row.GetRoughnessLengthJD(log(), cell), row.GetRoughnessLengthJD(log(), day, 1, 1, 1, altitude))
            << where;
        EXPECT_EQ(row.GetVegetationStartJD(log(), cell), row.GetVegetationStartJD(log(), day, 1, 1, 1, altitude))
            << where;
        EXPECT_EQ(row.GetVegetationStopJD(log(), cell), row.GetVegetationStopJD(log(), day, 1, 1, 1, altitude))
            << where;
      }
    }
  }
}

TEST_F(CellDays, InterpolateByHand) {
  const landuse_class row =
      Braced("VariableDayCount", "JulDays = 1 100 200 366; " + Lists("0.1 0.2 0.3 0.4", "0 0 0 0"));
  CellDay cell(4);
  cell.Set(DateOfDay(150, 2023), 150, 1, 1, 1, 900.0);  // halfway between sample days 2 and 3
  // Day 150 lies (150 - 100) / (200 - 100) = 0.5 of the way, so each result is the mean of its
  // second and third list values, here 2 and 3. AltDep is zero throughout, so the altitude of 900
  // has no effect.
  EXPECT_NEAR(row.GetLeafAreaIndexJD(log(), cell), 2.5, 1e-12);
  EXPECT_NEAR(row.GetRootDepthJD(log(), cell), 0.5, 1e-12);
  EXPECT_NEAR(row.GetSurfaceCanopyResistance(log(), cell), 65.0, 1e-12);
  EXPECT_NEAR(row.GetAlbedoJD(log(), cell), 0.25, 1e-12);
  // A new cell day for the next day finds its own interval.
  cell.Set(DateOfDay(50, 2023), 50, 1, 1, 1, 900.0);
  // Day 50 lies between sample days 1 and 100, 49 of 99 days along, and the list values there are
  // 1 and 2. An interval kept from day 150 would give a different result.
  EXPECT_NEAR(row.GetLeafAreaIndexJD(log(), cell), 1.0 + 49.0 / 99.0, 1e-12);
}

TEST_F(CellDays, SampleDayOutsideTheYearFailsAsBefore) {
  const landuse_class row =
      Braced("VariableDayCount", "JulDays = 1 100 200 366; " + Lists("0.1 0.2 0.3 0.4", "0 0 0 0.001"));
  CellDay cell(4);
  // Layer, row and column get the different numbers 2, 3 and 5, so the message check below would
  // notice if two of them were exchanged.
  cell.Set(DateOfDay(50, 2023), 50, 2, 3, 5, 1400.0);
  // Only the fourth sample day has a nonzero AltDep. At 1400 m it moves from 366 to 367, past the
  // last allowed day, although the day asked for, 50, lies in the first interval.
  EXPECT_EQ(ThrownCode([&] { row.GetRootDepthJD(log(), cell); }), 152);
  EXPECT_TRUE(f.HasFatal(
      "\n---ERROR--\naltitude correction resulted in a Julian day of 367 for fix point 4 (JD should be between 1 "
      "and 366)"));
  EXPECT_TRUE(f.HasFatal("Coordinates: i=3, j=5\nLayer=2\nAltitude=1400m\nJulday=50\nLanduse Code=9\nTStart=-1"));
  EXPECT_EQ(ThrownCode([&] { row.GetAlbedoJD(log(), cell); }), 152);  // nothing was kept from the failure
}

}  // namespace
}  // namespace zentrova
