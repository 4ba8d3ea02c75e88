// Sizes taken from the input (counts, lengths, depths, factors that set a
// loop) that would allocate or loop beyond what the data can hold: bounded
// and refused with the reader's code before any allocation.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/bad_run_input.h"
#include "e2e/meteo_input.h"
#include "e2e/program_run.h"
#include "e2e/warm_start_input.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using test::BadRun;
using test::BadRunInput;
using test::ExampleBasin;
using test::kGlacierBasin;
using test::InState;
using test::Replacing;
using test::StartingFromStoredState;

// The example's maximum ponding storage grid (m) with the given depth added
// on the cells of its lake.
std::string DeepenedLake(double depth) {
  const GridFile lakes = ReadAsciiGrid(test::SourceDir() + "/examples/luxembourg/grids/lake_codes.asc");
  return EditedExampleGrid("max_ponding_storage.asc", [&](int row, int col, const std::string& word) {
    std::ostringstream value;
    value.precision(12);
    value << std::stod(word) + (lakes.at(row, col) >= 1.0 ? depth : 0.0);
    return value.str();
  });
}

// The example with the travel time (s, as written) in the first cell of the
// domain (row 5, column 46) of its flow travel time grid.
std::function<void(ExampleBasin&)> TravelTimeOfTheFirstCell(const std::string& seconds) {
  return [seconds](ExampleBasin& b) {
    test::WriteFile(b.file("flow_times.asc"),
                    EditedExampleGrid("flow_times.asc", [&](int row, int col, const std::string& word) {
                      return row == 5 && col == 46 ? seconds : word;
                    }));
    b.Replace("flow_times.asc   flow_times", b.file("flow_times.asc") + "   flow_times");
  };
}

// The bound of an hourly step: 10000 zones of 3600 s.
const std::string kTravelTimeBound =
    "/flow_times.asc: the travel time at row 5, col 46 must be at most 36000000 s, 10000 time steps of 60 min, the "
    "most flow travel time zones of a subbasin (read: ";

std::vector<BadRunInput> Cases() {
  return {
      // "[ice_firn]" of the glacier example (a grid of 20 x 20 cells).
      {"ElevationBandsBeyondTheCells", Replacing("28.5 1.36 3 1 ", "28.5 1.36 2000000000 1 "), 80,
       "section [ice_firn]: numElevBands must be 400 or less, the cells of the grid (read: 2000000000)",
       kGlacierBasin},
      {"BandWeightBeyondTheCells", Replacing("28.5 1.36 3 1 ", "28.5 1.36 3 2000000000 "), 80,
       "section [ice_firn]: extraWeightFactorBand0 must be from 0 to 400, the cells of the grid (read: 2000000000)",
       kGlacierBasin},
      {"BandWeightNegative", Replacing("28.5 1.36 3 1 ", "28.5 1.36 3 -1 "), 80,
       "section [ice_firn]: extraWeightFactorBand0 must be from 0 to 400", kGlacierBasin},
      {"FirnLevelsBeyondAStackFile", Replacing("5 2990 0.5 ", "2000000000 2990 0.5 "), 80,
       "section [ice_firn]: firn_levels must be 100000 or less, the levels of a stack file (read: 2000000000)",
       kGlacierBasin},
      // A step beyond a year: more solar sub-steps than any step needs.
      {"InterceptionIntervalBeyondAYear",
       Replacing("[interception_model]\n1           flow control parameter (0 off)\n$time ",
                 "[interception_model]\n1           flow control parameter (0 off)\n1e12  "),
       17, "time interval for interception_model is 1e+12 minutes; it has to be a number of minutes from 1 to 527040!"},
      // Meteorological input: the rows of a climate scenario table and the
      // additional columns of a station file.
      {"ScenarioCountBeyondTheControlFile",
       [](ExampleBasin& b) {
         b.Replace("0           no climate scenario", "1 SzenUse\n1 SzenMeth\n2000000000 SzenNum");
       },
       48, "SzenNum 2000000000 in temperature announces more scenario-data rows than the", test::kGlacierBasin},
      {"AdditionalColumnsOfTheLargestInt",
       [](ExampleBasin& b) {
         b.Replace("$meteo//precipitation.dat", "$meteo//precipitation.dat AdditionalColumns=2147483647");
       },
       49, "precipitation.dat for precipitation, line 2: fewer words than the date and additional columns",
       test::kGlacierBasin},
      // Discharge routing: the translation queue of a channel, hourly and
      // daily, and the waterlevel-volume table of a lake 1e7 m deep.
      {"ChannelLength1e8Hourly", Replacing("l=18000", "l=1e8"), 17,
       "the travel time of OL 40 of routing description 1 (subbasin 30) at the smallest discharge of its table is "
       "52473.4 h, 52473.4 time steps of 60 min; a channel may take at most 10000 steps"},
      {"ChannelLength1e12Daily", Replacing("l=18000", "l=1e12"), 17,
       "time steps of 1440 min; a channel may take at most 10000 steps\n(check its length l = 1e+12 m", "year.ctl"},
      // The soil model: the flow travel time zones of a subbasin, sized by
      // the longest travel time of its cells or by a warm start's counts.
      {"TravelTime1e12", TravelTimeOfTheFirstCell("1e12"), 61, kTravelTimeBound + "1000000000000 s)"},
      {"TravelTime1e300", TravelTimeOfTheFirstCell("1e300"), 61, kTravelTimeBound + "1e+300 s)"},
      {"StoredZoneCountBeyondTheGrid",
       StartingFromStoredState(InState("1 4 (zone 1 and maxzeit)", "1 2000000000 (zone 1 and maxzeit)")), 71,
       "error in storage file content reading maxzeit of actual subbasin:\nvalue in actual control is:   4\n"},
      {"StoredSubbasinCountBeyondTheGrid",
       StartingFromStoredState(InState("4 (number of subasins)\n10\t", "2000000000 (number of subasins)\n10\t")), 71,
       "error in storage file content reading number of subbasins:\nvalue in actual control is:   4\n"},
      {"PondingDepth1e7",
       [](ExampleBasin& b) {
         test::WriteFile(b.file("pond.asc"), DeepenedLake(1e7));
         b.Replace("max_ponding_storage.asc   max_ponding_storage", b.file("pond.asc") + "   max_ponding_storage");
       },
       226, "the lake is 1e+07 m deep"},
  };
}

INSTANTIATE_TEST_SUITE_P(OversizedInput, BadRun, testing::ValuesIn(Cases()), test::CaseName);

}  // namespace
}  // namespace zentrova
