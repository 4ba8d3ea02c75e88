// Physically impossible values (negative capacities, recession constants,
// factors, storages, inflows; shares outside 0..1): refused at reading with
// the owner's code, the value, its allowed range and where it came from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/bad_run_input.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using test::BadRunInput;
using test::ExampleBasin;

std::vector<BadRunInput> Cases() {
  return {
      // Discharge routing: inflows and the volumes of an operating rule; a
      // channel value below 0 takes its default, as one of 0 does.
      {"ConstantInflowNegative", [](ExampleBasin& b) { b.Replace("ZL 1 = intern", "ZL 1 = constant -5"); }, 17,
       "the constant inflow of \"ZL 1\" is -5 m3/s; an inflow is 0 or more\n(routing description 3 of subbasin 10)"},
      {"InflowTableNegative",
       [](ExampleBasin& b) {
         test::WriteFile(b.file("inflow.txt"), "YY MM DD HH Q\n2000 1 1 0 -2\n2000 1 1 1 1\n");
         b.Replace("ZL 1 = intern", "ZL 1 = extern " + b.file("inflow.txt") + " 1 5");
       },
       39, "inflow.txt at data row 1, column 5 is negative; an inflow is 0 or more"},
      {"ReservoirVolumeKeyNegative", [](ExampleBasin& b) { b.Replace("0     0    0      stored", "-1e6  0    0  stored"); },
       17, "line 2 of the section: table row 1 of 5: the key -1e6 is negative; keys and values are 0 or more"},
      {"ChannelStorageConstantNegative", [](ExampleBasin& b) { b.Replace("kh=2 kv=10", "kh=-2 kv=10"); }, 0,
       "the channel values kh -2 of OL 40 of routing description 1 (subbasin 30) are below 0; they take their "
       "defaults"},
  };
}

class ImpossibleValue : public testing::TestWithParam<BadRunInput> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ImpossibleValue);

TEST_P(ImpossibleValue, IsRefusedWithItsRangeAndWhereItCameFrom) { test::ExpectRunEndsAsTheCaseSays(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, ImpossibleValue, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<BadRunInput>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zentrova
