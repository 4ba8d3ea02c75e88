// Sizes taken from the input (counts, lengths, depths, factors that set a
// loop) that would allocate or loop beyond what the data can hold: bounded
// and refused with the reader's code before any allocation.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "e2e/bad_run_input.h"
#include "e2e/meteo_input.h"

namespace zentrova {
namespace {

using test::BadRunInput;
using test::ExampleBasin;
using test::kGlacierBasin;
using test::Replacing;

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
  };
}

class OversizedInput : public testing::TestWithParam<BadRunInput> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(OversizedInput);

TEST_P(OversizedInput, EndsBeforeAllocatingOrLooping) { test::ExpectRunEndsAsTheCaseSays(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, OversizedInput, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<BadRunInput>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zentrova
