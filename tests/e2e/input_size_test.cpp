// Sizes taken from the input (counts, lengths, depths, factors that set a
// loop) that would allocate or loop beyond what the data can hold: bounded
// and refused with the reader's code before any allocation.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "e2e/bad_run_input.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using test::BadRunInput;
using test::ExampleBasin;

// The example's maximum ponding storage grid (m) with the given depth added
// on the cells of its lake.
std::string DeepenedLake(double depth) {
  const std::string grids = test::SourceDir() + "/examples/luxembourg/grids/";
  std::istringstream pond(test::ReadFile(grids + "max_ponding_storage.asc"));
  std::istringstream lake(test::ReadFile(grids + "lake_codes.asc"));
  std::ostringstream out;
  out.precision(12);
  std::string line, code;
  for (int k = 0; k < 6 && std::getline(pond, line) && std::getline(lake, code); ++k) out << line << "\n";
  for (std::string value; pond >> value && lake >> code;) {
    out << (std::stod(code) >= 1.0 ? std::stod(value) + depth : std::stod(value)) << " ";
  }
  return out.str();
}

std::vector<BadRunInput> Cases() {
  return {
      // Discharge routing: the translation queue of a channel, hourly and
      // daily, and the waterlevel-volume table of a lake 1e7 m deep.
      {"ChannelLength1e8Hourly", [](ExampleBasin& b) { b.Replace("l=18000", "l=1e8"); }, 17,
       "the travel time of OL 40 of routing description 1 (subbasin 30) at the smallest discharge of its table is "
       "52473.4 h, 52473.4 time steps of 60 min; a channel may take at most 10000 steps"},
      {"ChannelLength1e12Daily", [](ExampleBasin& b) { b.Replace("l=18000", "l=1e12"); }, 17,
       "time steps of 1440 min; a channel may take at most 10000 steps\n(check its length l = 1e+12 m", "year.ctl"},
      {"PondingDepth1e7",
       [](ExampleBasin& b) {
         test::WriteFile(b.file("pond.asc"), DeepenedLake(1e7));
         b.Replace("max_ponding_storage.asc   max_ponding_storage", b.file("pond.asc") + "   max_ponding_storage");
       },
       226, "the lake is 1e+07 m deep"},
  };
}

class OversizedInput : public testing::TestWithParam<BadRunInput> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(OversizedInput);

TEST_P(OversizedInput, EndsBeforeAllocatingOrLooping) { test::ExpectRunEndsAsTheCaseSays(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, OversizedInput, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<BadRunInput>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zentrova
