/*
 * Checks how travel times in seconds become zones of whole time steps per subbasin, and how flow
 * put into these zones leaves step by step. The fixture fills a one-row grid and a matching cell
 * list with Cells, which has to run before Build, because FromGrid reads both and writes the zone
 * numbers back into them. The routing tests then call Shift at the start of a step, add the flow
 * of the cells and read Outflow last. Failing builds are judged by the thrown code, the log
 * entries and the text left in the model log.
 */
#include "landsurface/travel_time_zones.h"

#include <gtest/gtest.h>

#include "core/exit_codes.h"
#include "core/model_build.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using test::EntriesOfLevel;

class TravelTimes : public testing::Test {
 protected:
  // One row of cells with the given subbasins, weights and travel times (s).
  void Cells(const std::vector<int>& subbasins, const std::vector<double>& seconds,
             const std::vector<double>& weights = {}) {
    grid = Matrix2D(1, static_cast<int>(seconds.size()));
    cells.clear();
    for (std::size_t k = 0; k < seconds.size(); ++k) {
      // Matrix2D counts rows and columns from 1, the vectors from 0, hence k + 1 here and in the
      // cell's column.
      grid[1][k + 1] = seconds[k];
      // Without a weight list each cell weighs 1, so the shares of the zones are plain cell
      // counts.
      cells.push_back({1, static_cast<int>(k) + 1, subbasins[k], 0, weights.empty() ? 1.0 : weights[k]});
    }
  }
  FlowTravelTimeZones::Setup Setup(double dt, int subbasins) {
    FlowTravelTimeZones::Setup s;
    s.log = &log.log();
    s.timeInterval = dt;
    s.modelLogPath = dir.file("modell.log");
    // The codes are indexed by subbasin from 1, so slot 0 is only a filler. Subbasin i has the
    // code 10 i, which is why subbasin 2 appears as 20 in the logs.
    s.codes.assign(1, 0.0);
    for (int i = 1; i <= subbasins; ++i) s.codes.push_back(10.0 * i);
    return s;
  }
  // Gives -1 when FromGrid returns normally and the thrown exit code otherwise. On a throw the
  // assignment does not happen, so zones keeps what it held before.
  int Build(double dt, int subbasins) {
    return test::ThrownCode([&] { zones = FlowTravelTimeZones::FromGrid(Setup(dt, subbasins), grid, "fzt.asc", cells); });
  }

  test::TempDir dir;
  test::CapturedLog log;
  Matrix2D grid;
  std::vector<DomainCell> cells;
  FlowTravelTimeZones zones;
};

TEST_F(TravelTimes, SecondsBecomeWholeStepsAndNoTravelTimeLeavesInTheStep) {
  // With dt = 1 min the times are divided by 60 s and rounded up: 61 s needs 2 steps and 130 s
  // needs 3. A time of 0 s would give step 0, so it is raised to the first zone.
  Cells({1, 1, 1, 1, 1}, {0.0, 1.0, 60.0, 61.0, 130.0});
  ASSERT_EQ(Build(1.0, 1), -1);
  const std::vector<int> expected{1, 1, 1, 2, 3};
  for (std::size_t k = 0; k < cells.size(); ++k) {
    EXPECT_EQ(cells[k].zone, expected[k]) << k;
    EXPECT_EQ(grid[1][k + 1], expected[k]);
  }
  EXPECT_EQ(zones.ZoneCount(1), 3);
  const std::vector<zoneFZT>& r = zones.Records(1);
  // Three of the five equal cells lie in zone 1, which gives 3 / 5 = 0.6.
  EXPECT_DOUBLE_EQ(r[1].rel, 0.6);
  EXPECT_DOUBLE_EQ(r[2].rel, 0.2);
  EXPECT_DOUBLE_EQ(r[3].rel, 0.2);
  // Zone k starts with the weight of the cells of k or more steps.
  EXPECT_DOUBLE_EQ(r[1].RelCellSum, 5.0);
  EXPECT_DOUBLE_EQ(r[2].RelCellSum, 2.0);
  EXPECT_DOUBLE_EQ(r[3].n, 1.0);
  EXPECT_EQ(test::ReadFile(dir.file("modell.log")), "Fliesszeitverteilung:\nTG\t  10\t(  3\tZonen):\t0.600\t0.200\t0.200\n");
}

TEST_F(TravelTimes, DirectFlowLeavesAfterItsTravelTime) {
  Cells({1, 1}, {60.0, 120.0});
  ASSERT_EQ(Build(1.0, 1), -1);
  const double qa = 3.0, qb = 5.0;
  // Shift opens the step and has to come before the flows are added. Both cells weigh 1 of 2, so
  // zone 1 releases 3 / 2 = 1.5 now and 5 / 2 = 2.5 stays for the next step.
  zones.Shift();
  zones.Add(1, cells[0].zone, 1.0, qa);
  zones.Add(1, cells[1].zone, 1.0, qb);
  EXPECT_DOUBLE_EQ(zones.Outflow(1), qa / 2.0);
  EXPECT_DOUBLE_EQ(zones.Content(1, 2.0), qb / 2.0);
  zones.Shift();
  // Zero inflow leaves only stored water to come out: the 2.5 of the second cell in this step and
  // exactly nothing in the one after.
  zones.Add(1, cells[0].zone, 1.0, 0.0);
  zones.Add(1, cells[1].zone, 1.0, 0.0);
  EXPECT_DOUBLE_EQ(zones.Outflow(1), qb / 2.0);
  zones.Shift();
  zones.Add(1, cells[0].zone, 1.0, 0.0);
  zones.Add(1, cells[1].zone, 1.0, 0.0);
  EXPECT_EQ(zones.Outflow(1), 0.0);
}

TEST_F(TravelTimes, WithoutAGridEveryCellLeavesInTheStep) {
  zones = FlowTravelTimeZones::WithoutGrid(Setup(60.0, 2));
  for (int step = 0; step < 2; ++step) {
    zones.Shift();
    // The weights 1, 2 and 3 with a flow of 4 each give (4 + 8 + 12) / 6 = 4, a weighted mean. The
    // repeated step shows that neither flow nor weight carries over.
    for (int k = 0; k < 3; ++k) zones.Add(2, 1, 1.0 + k, 4.0);
    EXPECT_DOUBLE_EQ(zones.Outflow(2), 4.0);
  }
  EXPECT_EQ(zones.ZoneCount(1), 1);
  EXPECT_EQ(zones.Records(1)[1].rel, 1.0);
  EXPECT_EQ(test::ReadFile(dir.file("modell.log")),
            "Fliesszeitverteilung wird nicht berechnet (kein FZT-Grid eingelesen)\n");
  EXPECT_EQ(EntriesOfLevel(log, 3).size(), 1u);
}

TEST_F(TravelTimes, CellsWithoutATravelTimeLeaveInTheStepWithAWarning) {
  // The second cell takes 3600 s, exactly one step of 60 min, so both cells end up in zone 1 and
  // only the nodata cell causes the warning.
  Cells({1, 1}, {-9999.0, 3600.0});
  ASSERT_EQ(Build(60.0, 1), -1);
  EXPECT_EQ(cells[0].zone, 1);
  const std::vector<std::string> warnings = EntriesOfLevel(log, 2);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("1 cells of the flow travel time grid fzt.asc have no travel time"), std::string::npos);
}

TEST_F(TravelTimes, FirstZoneWithoutCellsEndsTheRun) {
  // Subbasin 2 has cells at 60 and 120 steps only, so its zone 1 is empty. The run stops at that
  // first share, which is why the expected log ends in 0.000 without a line break.
  Cells({1, 2, 2}, {60.0, 3600.0, 7200.0});
  EXPECT_EQ(Build(1.0, 2), exit_code::kFirstTravelTimeZoneEmpty);
  EXPECT_EQ(test::ReadFile(dir.file("modell.log")),
            "Fliesszeitverteilung:\nTG\t  10\t(  1\tZonen):\t1.000\nTG\t  20\t(120\tZonen):\t0.000");
  EXPECT_EQ(EntriesOfLevel(log, 0),
            std::vector<std::string>{
                "Error in flow-travel-time grid: the first time zone of subbasin 2 has no cells!"});
}

TEST_F(TravelTimes, SubbasinWithoutWeightEndsTheRun) {
  // Both travel times are valid, but the weights add up to 0, so no shares can be formed.
  Cells({1, 1}, {60.0, 120.0}, {0.0, 0.0});
  EXPECT_EQ(Build(1.0, 1), exit_code::kFlowTimesNodata);
  EXPECT_EQ(EntriesOfLevel(log, 0),
            std::vector<std::string>{"all cells in flow time grid fzt.asc, sub basin 10 are NODATA!"});
}

// A travel time of the most zones a subbasin may have, 10000 steps of
// dt = 1 min (600000 s), and travel times beyond it.
struct TravelTimeBound {
  const char* name;
  double seconds;
  int code;          // -1: built
  std::string fatal;  // the FATAL entry; empty when built
};

class TravelTimesAtTheBound : public TravelTimes, public testing::WithParamInterface<TravelTimeBound> {};

TEST_P(TravelTimesAtTheBound, BeyondTheMostZonesEndsTheRunBeforeAnyZoneExists) {
  const TravelTimeBound& c = GetParam();
  // The 60 s cell keeps zone 1 occupied, so that the check for an empty first zone cannot be what
  // ends the run.
  Cells({1, 1}, {60.0, c.seconds});
  EXPECT_EQ(Build(1.0, 1), c.code);
  if (c.code == -1) {
    EXPECT_EQ(zones.ZoneCount(1), 10000);
    EXPECT_EQ(cells[1].zone, 10000);
    EXPECT_DOUBLE_EQ(zones.Records(1)[10000].rel, 0.5);
    return;
  }
  EXPECT_EQ(EntriesOfLevel(log, 0), std::vector<std::string>{c.fatal});
  // The bound is checked before the model log is opened, so a refused grid leaves no file behind.
  EXPECT_FALSE(test::FileExists(dir.file("modell.log")));
}

// Row 1, col 2 is where Cells puts the second travel time. The cases append the value as it was
// read.
const std::string kBeyond =
    "Error in flow-travel-time grid fzt.asc: the travel time at row 1, col 2 must be at most 600000 s, 10000 time "
    "steps of 1 min, the most flow travel time zones of a subbasin (read: ";

INSTANTIATE_TEST_SUITE_P(
    TravelTimes, TravelTimesAtTheBound,
    testing::Values(TravelTimeBound{"TheMostZones", 600000.0, -1, ""},
                    TravelTimeBound{"OneSecondMore", 600001.0, exit_code::kTravelTimeBeyondZones, kBeyond + "600001 s)"},
                    // Beyond an int: no cast, no allocation.
                    TravelTimeBound{"Huge", 1e300, exit_code::kTravelTimeBeyondZones, kBeyond + "1e+300 s)"}),
    [](const testing::TestParamInfo<TravelTimeBound>& p) { return std::string(p.param.name); });

TEST_F(TravelTimes, ModelLogThatCannotBeOpenedEndsTheRun) {
  Cells({1}, {60.0});
  FlowTravelTimeZones::Setup s = Setup(1.0, 1);
  // Nothing creates the subdirectory, so opening the file fails although the grid and the cells
  // are valid.
  s.modelLogPath = dir.file("missing/modell.log");
  EXPECT_EQ(test::ThrownCode([&] { FlowTravelTimeZones::FromGrid(s, grid, "fzt.asc", cells); }),
            exit_code::kModelLogFile);
  EXPECT_EQ(EntriesOfLevel(log, 0), std::vector<std::string>{"logdatei laesst sich nicht oeffnen"});
}

}  // namespace
}  // namespace zentrova
