// The interpolation step: cell values, scaling, limits, missing results,
// climate scenarios, zone statistics and the thread count.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstring>
#include <sstream>

#include "core/exit_codes.h"
#include "meteo/meteo_world.h"
#include "meteo/meteointerpol.h"

namespace zentrova {
namespace {

using test::MeteoWorld;
using test::SectionText;
using test::StationFileText;

// A missing value lies one below -N, so -N itself stays an ordinary number; N is the nodata value
// that SectionText writes by default.
constexpr double kMissing = -10000.0;  // -N-1 with N = 9999


// Shepard's formula with weight 1/d^2 at (x, y), a station at the point
// counting as one at distance 1.
double Shepard(const std::vector<double>& xs, const std::vector<double>& ys, const std::vector<double>& values,
               double x, double y) {
  double weights = 0.0, sum = 0.0;
  for (std::size_t k = 0; k < xs.size(); ++k) {
    // q is the squared distance, so 1/q is already the weight for exponent 2. Tests that compare
    // with this function must therefore leave the section's weight at its default of 2.
    double q = (xs[k] - x) * (xs[k] - x) + (ys[k] - y) * (ys[k] - y);
    if (q == 0.0) q = 1.0;
    weights += 1.0 / q;
    sum += values[k] / q;
  }
  return sum / weights;
}

// Two stations: (0, 0) and (300, 200), one record per row.
struct TwoStations {
  // Both points are cell centres of the default 3 x 4 world with 100 m cells. Row 1 is the
  // northernmost, so (0, 0) is cell (3, 1) and (300, 200) is cell (1, 4).
  std::vector<double> xs{0, 300};
  std::vector<double> ys{0, 200};
  std::string Text(const std::vector<std::string>& rows) const { return StationFileText({100, 200}, xs, ys, rows); }
};

// The station file is written into the directory of w, and the section holds its path, so the
// section must be built in the same world. Everything else keeps the defaults of SectionText: IDW,
// scaling 1, wide limits, no scenario.
SectionText Section(MeteoWorld& w, const std::vector<std::string>& rows) {
  SectionText s;
  s.stationLines = {w.Stations("stations.dat", TwoStations().Text(rows))};
  return s;
}

// Builds the interpolator and runs its first step.
test::Built<meteointerpol> FirstStep(MeteoWorld& w, const SectionText& s, ModelDate start = ModelDate{0, 1, 1, 2000}) {
  test::Built<meteointerpol> b = w.Build(s, "", start);
  // Building already reads the record of the start date, so the step runs without a read before
  // it. After a failed build there is no model; the guard lets the caller's check of thrown report
  // the failure.
  if (b.model) b.model->InterpolateTimeStep(b.model->GetActualDate());
  return b;
}

TEST(InterpolationStep, EveryDomainCellGetsTheShepardValue) {
  MeteoWorld w;
  // The zone grid has to be changed before the build. The cell must then still hold -9999 after
  // the step, while its neighbours in row 2 are computed.
  w.zoneGrid[2][3] = -9999.0;  // inside the row range, outside the domain
  const TwoStations st;
  const auto b = FirstStep(w, Section(w, {"2000 1 1 0 10 20"}));
  ASSERT_EQ(b.thrown, 0) << w.log.console();
  const Matrix2D& g = b.model->GetResultGrid();
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 4; ++j) {
      if (i == 2 && j == 3) continue;
      EXPECT_NEAR(g[i][j], Shepard(st.xs, st.ys, {10, 20}, w.coordX[i][j], w.coordY[i][j]), 1e-12) << i << "," << j;
    }
  }
  EXPECT_EQ(g[2][3], -9999.0);
  // Station 1 is at distance 0 and counts with weight 1. Station 2 has 300^2 + 200^2 = 130000 and
  // so the weight 1/130000, which moves the result from 10 to about 10.00008.
  EXPECT_EQ(g[3][1], (10.0 + 20.0 / 130000.0) / (1.0 + 1.0 / 130000.0)) << "station 1 lies at cell (3, 1)";
}

TEST(InterpolationStep, ThiessenGivesTheNearestStation) {
  MeteoWorld w;
  SectionText s = Section(w, {"2000 1 1 0 10 20"});
  // Method 4 takes one station's value unweighted, so the results can be compared exactly.
  s.method = 4;
  const auto b = FirstStep(w, s);
  ASSERT_EQ(b.thrown, 0) << w.log.console();
  const Matrix2D& g = b.model->GetResultGrid();
  EXPECT_EQ(g[3][1], 10.0);  // (0, 0)
  EXPECT_EQ(g[1][4], 20.0);  // (300, 200)
  EXPECT_EQ(g[2][2], 10.0);  // (100, 100): 100^2 + 100^2 against 200^2 + 100^2
}

// One row of the table below: the section values to set and the value the cell must end with. The
// scenario text is written as the last lines of the section, so it may span several lines.
struct ValueCase {
  std::string name;
  double scaling;
  double maxDistance;
  double lowerLimit, lowerReplacement, upperLimit, upperReplacement;
  std::string scenario;
  double expected;  // at cell (3, 1), which holds station 1 (value 10)
};

class FinalValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(FinalValue, ScalingLimitsAndScenarioApplyInThisOrder) {
  const ValueCase& c = GetParam();
  MeteoWorld w;
  // The two values must differ. With equal stations each cell would take their common value
  // whatever the maximum distance, and the cases with a maximum of 0 would no longer give a
  // missing result.
  SectionText s = Section(w, {"2000 1 16 0 10 10.5"});
  s.scaling = c.scaling;
  s.maxDistance = c.maxDistance;
  s.lowerLimit = c.lowerLimit;
  s.lowerReplacement = c.lowerReplacement;
  s.upperLimit = c.upperLimit;
  s.upperReplacement = c.upperReplacement;
  s.scenario = c.scenario;
  // The start date has to match the record of 16 January, which the monthly scenario case needs
  // for its weights between two months.
  const auto b = FirstStep(w, s, ModelDate{0, 16, 1, 2000});
  ASSERT_EQ(b.thrown, 0) << w.log.console();
  // Station 2 lies 360 m away: with a maximum of 1 m only station 1 counts
  // (a station at the point counts as one 1 m away).
  EXPECT_NEAR(b.model->GetResultGrid()[3][1], c.expected, 1e-12);
}

std::string PointScenario(int method, const std::string& january = "2", const std::string& february = "2") {
  // The lines are the switch 1, the method, the number of points, and one point at 0 0 with twelve
  // monthly values. January and February can be set, the other ten months stay at 2.
  return "1\n" + std::to_string(method) + "\n1\n0 0 " + january + " " + february + " 2 2 2 2 2 2 2 2 2 2\n";
}

// The numbers show the order. Scaling first: 10 * 0.5 = 5 is below 6 and becomes 0; limits first
// would leave 5. Scenario last: 10 is cut to 5, then 5 + 2 = 7; the other way round 12 would be
// cut to 5. A missing -10000 is neither halved nor raised by 2, and the lower limit of -1e6 lets
// it through, while a lower limit of 0 replaces it. On 16 January the factor is 1/31 * 1.0 + 30/31
// * 1.2 = 37/31, so the result is about 11.94.
INSTANTIATE_TEST_SUITE_P(
    Step, FinalValue,
    ::testing::Values(
        ValueCase{"scaling_halves_before_the_limits", 0.5, 1.0, 6, 0, 1000, 1000, "0", 0.0},
        ValueCase{"scaling_halves", 0.5, 1.0, -1000, -1000, 1000, 1000, "0", 5.0},
        ValueCase{"upper_limit", 1.0, 1.0, -1000, -1000, 8, 7.5, "0", 7.5},
        ValueCase{"missing_result_is_not_scaled", 0.5, 0.0, -1e6, 0, 1000, 1000, "0", kMissing},
        ValueCase{"missing_result_is_filled_by_the_lower_replacement", 0.5, 0.0, 0, 0, 1000, 1000, "0", 0.0},
        ValueCase{"missing_result_gets_no_scenario", 1.0, 0.0, -1e6, 0, 1000, 1000, PointScenario(1), kMissing},
        ValueCase{"scenario_1_adds_after_the_limits", 1.0, 1.0, -1000, -1000, 5, 5, PointScenario(1), 7.0},
        ValueCase{"scenario_2_multiplies", 1.0, 1.0, -1000, -1000, 5, 5, PointScenario(2), 10.0},
        ValueCase{"scenario_without_points_gives_0", 1.0, 1.0, -1000, -1000, 1000, 1000, "1\n2\n0\n", 0.0},
        // 20 % in January (1.2), 0 % in February (1.0), on 16 January.
        ValueCase{"scenario_3_percent_between_months", 1.0, 1.0, -1000, -1000, 1000, 1000,
                  PointScenario(3, "20", "0"), 10.0 * (1.0 / 31 * 1.0 + 30.0 / 31 * 1.2)}),
    [](const auto& p) { return p.param.name; });

TEST(InterpolationStep, AllStationsEqualGiveEveryCellTheirValueBeyondTheMaximumDistance) {
  MeteoWorld w;
  // In the second record station 2 is missing, which leaves 3.5 as the one valid value. The
  // stations then count as equal and the distance is not asked: 3.5 * 2 = 7 even with a maximum of
  // 0.
  SectionText s = Section(w, {"2000 1 1 0 1 2", "2000 1 1 1 3.5 -10000"});
  s.maxDistance = 0.0;
  s.scaling = 2.0;
  const auto b = w.Build(s);
  ASSERT_EQ(b.thrown, 0) << w.log.console();
  // The first record is passed over without being interpolated, so the grid holds no earlier
  // result that could hide a cell left out here.
  b.model->ReadNextTimeStep();
  b.model->InterpolateTimeStep(b.model->GetActualDate());
  EXPECT_EQ(b.model->GetResultGrid()[1][1], 7.0);
  EXPECT_EQ(b.model->GetResultGrid()[2][4], 7.0);
}

TEST(InterpolationStep, WithoutAnyValidStationACellKeepsItsLastValue) {
  MeteoWorld w;
  SectionText s = Section(w, {"2000 1 1 0 10 10", "2000 1 1 1 -10000 -10000"});
  // The first step gives 10 * 0.5 = 5. In the second no station is valid and the cells keep that
  // 5; scaling the kept value again would give 2.5.
  s.scaling = 0.5;
  const auto b = FirstStep(w, s);
  ASSERT_EQ(b.thrown, 0) << w.log.console();
  EXPECT_NEAR(b.model->GetResultGrid()[1][1], 5.0, 1e-12);
  b.model->ReadNextTimeStep();
  b.model->InterpolateTimeStep(b.model->GetActualDate());
  EXPECT_NEAR(b.model->GetResultGrid()[1][1], 5.0, 1e-12) << "not scaled a second time";
}

TEST(InterpolationStep, ADateOtherThanTheCurrentRecordEndsTheRun) {
  MeteoWorld w;
  const auto b = w.Build(Section(w, {"2000 1 1 0 10 20"}));
  ASSERT_EQ(b.thrown, 0) << w.log.console();
  // The current record is that of 0 h, the call asks for 1 h. The step refuses a date that is not
  // the record's own, so callers must read the next record before they move on.
  EXPECT_EQ(test::ThrownCode([&] { b.model->InterpolateTimeStep(ModelDate{1, 1, 1, 2000}); }), exit_code::kMeteoDate);
  const std::vector<std::string> fatal = test::EntriesOfLevel(w.log, 0);
  ASSERT_EQ(fatal.size(), 1u);
  EXPECT_NE(fatal[0].find("error in date columns of temperature"), std::string::npos) << fatal[0];
}

TEST(InterpolationStep, WarnsAboutCellsWithoutStationWhenAsked) {
  MeteoWorld w;
  SectionText s = Section(w, {"2000 1 1 0 10 20"});
  // Cells are 100 m apart, so with a radius of 50 m a cell reaches a station only if it holds one.
  // That is true of two of the 12 cells, and each of the others gives one warning.
  s.maxDistance = 50.0;
  const auto b = w.Build(s);
  ASSERT_EQ(b.thrown, 0) << w.log.console();
  b.model->SetWarningOutput(1);
  b.model->InterpolateTimeStep(b.model->GetActualDate());
  const std::vector<std::string> warnings = test::EntriesOfLevel(w.log, 2);
  ASSERT_EQ(warnings.size(), 10u) << "12 cells, 2 of them hold a station";
  EXPECT_EQ(warnings[0].rfind(" at x=", 0), 0u) << warnings[0];
  EXPECT_NE(warnings[0].find("no station within the specified search radius!"), std::string::npos);
}

TEST(InterpolationStep, ZoneStatisticsHoldTheMeanOfTheCells) {
  MeteoWorld w;
  const TwoStations st;
  SectionText s = Section(w, {"2000 1 1 0 10 20", "2000 1 1 1 30 40"});
  // With the code 2001 the file gets a row for each step, as the loop below expects.
  s.statistics = "temp.stat 2001";
  const auto b = FirstStep(w, s);
  ASSERT_EQ(b.thrown, 0) << w.log.console();
  b.model->ReadNextTimeStep();
  b.model->InterpolateTimeStep(b.model->GetActualDate());
  // The module is released before the file is read, so that the rows of both steps are complete on
  // disk.
  b.model->ReleaseModule();
  const std::string text = test::ReadFile(w.dir.file("temp.stat"));
  std::istringstream lines(text);
  std::string line;
  // The first three lines are the header; the data rows follow, one per step.
  for (int k = 0; k < 3; ++k) std::getline(lines, line);
  for (int step = 0; step < 2; ++step) {
    ASSERT_TRUE(std::getline(lines, line)) << text;
    std::istringstream row(line);
    long year = 0, month = 0, day = 0, hour = 0;
    double zone = 0.0, total = 0.0;
    row >> year >> month >> day >> hour >> zone >> total;
    double mean = 0.0;
    const std::vector<double> values = step == 0 ? std::vector<double>{10, 20} : std::vector<double>{30, 40};
    for (int i = 1; i <= 3; ++i) {
      // All cells have the area 1.0 and belong to the same zone. The zone mean is therefore the
      // plain mean of 12 cells, and the total column must equal the zone column.
      for (int j = 1; j <= 4; ++j) mean += Shepard(st.xs, st.ys, values, w.coordX[i][j], w.coordY[i][j]) / 12.0;
    }
    EXPECT_EQ(hour, step);
    // The tolerance is wider than for the grids because the means are read back from decimal text.
    EXPECT_NEAR(zone, mean, 1e-5) << line;
    EXPECT_NEAR(total, mean, 1e-5) << line;
  }
}

TEST(InterpolationStep, ResultsAreTheSameForAnyNumberOfThreads) {
  const auto run = [](int threads) {
    test::ThreadCount t(threads);
    MeteoWorld w(37, 23, 50.0);
    std::vector<double> xs, ys;
    std::ostringstream row;
    row << "2000 1 1 0";
    for (int k = 0; k < 7; ++k) {
      xs.push_back(173.0 * k);
      // The factor 3 modulo 7 visits each of the rows 0 to 6 once, in the order 0, 3, 6, 2, 5, 1,
      // 4. The stations are thus scattered and do not lie on one line.
      ys.push_back(251.0 * ((k * 3) % 7));
      row << " " << 1.5 * k - 2.0;
    }
    SectionText s;
    s.stationLines = {w.Stations("s.dat", StationFileText(std::vector<double>(7, 0.0), xs, ys, {row.str()}))};
    s.weight = 1.5;
    s.ratio = 0.7;
    s.slope = 20;
    const auto b = FirstStep(w, s);
    // EXPECT instead of ASSERT, because the lambda returns a value and a failing ASSERT would need
    // a plain return.
    EXPECT_EQ(b.thrown, 0);
    // The deduced return type is a value, so the grid is copied before the model and its world are
    // destroyed at the end of the lambda.
    return b.model->GetResultGrid();
  };
  const Matrix2D one = run(1);
  const Matrix2D four = run(4);
  // Rows count from 1. The 24 doubles are element 0 and the columns 1 to 23, compared bit by bit
  // and without a tolerance.
  for (int i = 1; i <= 37; ++i) EXPECT_EQ(std::memcmp(one[i], four[i], sizeof(double) * 24), 0) << "row " << i;
}

// Three variables on the same seven stations: the interpolators that share
// their IDW give every variable, to the last bit, the grid it gets alone.
// In the second step one station of the third variable is missing (the
// first two share, the third weights alone); before the third step each
// reads its record just before its own interpolation, so the later ones do
// not yet hold the record of the step when the first interpolates.
TEST(InterpolationStep, VariablesSharingTheirStationsGiveWhatEachGivesAlone) {
  const std::vector<std::string> variables{"temperature", "precipitation", "wind_speed"};
  // Writes the station files of the three variables into the given world and returns their
  // sections as one control file text. Coordinates, weight and anisotropy agree between the
  // variables, the values differ.
  const auto sections = [&](MeteoWorld& w) {
    std::vector<double> xs, ys;
    for (int k = 0; k < 7; ++k) {
      xs.push_back(173.0 * k);
      ys.push_back(251.0 * ((k * 3) % 7));
    }
    std::string text;
    for (std::size_t v = 0; v < variables.size(); ++v) {
      std::ostringstream first, second, third;
      first << "2000 1 1 0";
      second << "2000 1 1 1";
      third << "2000 1 1 2";
      for (int k = 0; k < 7; ++k) {
        first << " " << 1.5 * k - 2.0 + 0.3 * static_cast<double>(v);
        second << " " << (v == 2 && k == 3 ? -10000.0 : 0.7 * k + static_cast<double>(v));
        third << " " << 0.2 * k * k - static_cast<double>(v);
      }
      SectionText s;
      s.variable = variables[v];
      s.stationLines = {w.Stations(variables[v] + ".dat", StationFileText(std::vector<double>(7, 0.0), xs, ys,
                                                                          {first.str(), second.str(), third.str()}))};
      s.ratio = 0.7;
      s.slope = 20;
      text += s.Text();
    }
    return text;
  };
  constexpr int kSteps = 3;
  // Step 0 uses the record read by the build. In step 1 the models all read before the first one
  // interpolates; in step 2 each reads right before its own turn. The grids are copied in the
  // order of the steps, and within a step in the order of the models.
  const auto steps = [](const std::vector<meteointerpol*>& models) {
    std::vector<Matrix2D> grids;
    for (int step = 0; step < kSteps; ++step) {
      if (step == 1) {
        for (meteointerpol* m : models) m->ReadNextTimeStep();
      }
      for (meteointerpol* m : models) {
        if (step == 2) m->ReadNextTimeStep();
        m->InterpolateTimeStep(m->GetActualDate());
        grids.push_back(m->GetResultGrid());
      }
    }
    return grids;
  };
  std::vector<Matrix2D> alone;
  for (const std::string& variable : variables) {
    MeteoWorld w(37, 23, 50.0);
    w.ControlFile(sections(w));
    auto b = test::BuildModel<meteointerpol>(w.settings, variable, MeteoWorld::kResultEntry, RegionTable{},
                                             ModelDate{0, 1, 1, 2000});
    ASSERT_EQ(b.thrown, 0) << w.log.console();
    const std::vector<Matrix2D> grids = steps({b.model.get()});
    alone.insert(alone.end(), grids.begin(), grids.end());
  }
  MeteoWorld w(37, 23, 50.0);
  w.ControlFile(sections(w));
  // Declared after w, so the models are destroyed before the world whose pool refers to their
  // grids.
  std::vector<test::Built<meteointerpol>> built;
  std::vector<meteointerpol*> models;
  for (const std::string& variable : variables) {
    // With b/a = 0.7 an interpolator also registers two rotated coordinate grids, so each result
    // grid takes the next free entry instead of a fixed number.
    built.push_back(test::BuildModel<meteointerpol>(w.settings, variable, w.pool.FirstFreeEntry(1), RegionTable{},
                                                    ModelDate{0, 1, 1, 2000}));
    ASSERT_EQ(built.back().thrown, 0) << w.log.console();
    // The pointer stays valid when the vector grows, because the elements own their models through
    // a pointer and only that pointer moves.
    models.push_back(built.back().model.get());
  }
  for (meteointerpol* m : models) m->ShareInverseDistanceWeighting(models);
  const std::vector<Matrix2D> together = steps(models);
  for (std::size_t v = 0; v < variables.size(); ++v) {
    for (int step = 0; step < kSteps; ++step) {
      // The two lists are ordered differently: alone by variable and then step, together by step
      // and then variable. The third variable's second step is alone[3 * 2 + 1] = 7 and together[1
      // * 3 + 2] = 5.
      const Matrix2D& a = alone[kSteps * v + static_cast<std::size_t>(step)];
      const Matrix2D& t = together[static_cast<std::size_t>(step) * variables.size() + v];
      for (int i = 1; i <= 37; ++i) {
        ASSERT_EQ(std::memcmp(a[i] + 1, t[i] + 1, sizeof(double) * 23), 0) << variables[v] << ", step " << step << ", row " << i;
      }
    }
  }
}

TEST(InterpolatePoint, IsTheStepValueAtThePointAndClampsTheCell) {
  MeteoWorld w;
  const TwoStations st;
  SectionText s = Section(w, {"2000 1 1 0 10 20"});
  s.scaling = 0.5;
  s.scenario = PointScenario(1);
  const auto b = w.Build(s);
  ASSERT_EQ(b.thrown, 0) << w.log.console();
  // No step has run before; the call works from the current record. The squared distances are
  // 25000 and 45000, so the weighted mean is 190 / 14 = 13.571, half of it 6.786, and with the
  // scenario 8.786.
  EXPECT_NEAR(b.model->InterpolatePoint(150.0, 50.0, 0.0), 0.5 * Shepard(st.xs, st.ys, {10, 20}, 150, 50) + 2.0,
              1e-12);
  // West of and south of the grid: column 1, row 3.
  EXPECT_NEAR(b.model->InterpolatePoint(-500.0, -500.0, 0.0), 0.5 * Shepard(st.xs, st.ys, {10, 20}, -500, -500) + 2,
              1e-12);
  SectionText far = s;
  // No station lies within 1 m of (150, 50). Scaling and scenario are still set and would turn
  // -10000 into -4998 if they were applied.
  far.maxDistance = 1.0;
  MeteoWorld w2;
  far.stationLines = {w2.Stations("stations.dat", st.Text({"2000 1 1 0 10 20"}))};
  const auto b2 = w2.Build(far);
  ASSERT_EQ(b2.thrown, 0);
  EXPECT_EQ(b2.model->InterpolatePoint(150.0, 50.0, 0.0), kMissing) << "a missing value is returned unchanged";
}

}  // namespace
}  // namespace zentrova
