// Sizes taken from the input (counts, lengths, depths, factors that set a
// loop) that would allocate or loop beyond what the data can hold: bounded
// and refused with the reader's code before any allocation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/bad_run_input.h"
#include "e2e/meteo_input.h"

namespace zentrova {
namespace {

using test::BadRunInput;
using test::ExampleBasin;

std::vector<BadRunInput> Cases() {
  return {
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
