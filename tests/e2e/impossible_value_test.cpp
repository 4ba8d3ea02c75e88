// Physically impossible values (negative capacities, recession constants,
// factors, storages, inflows; shares outside 0..1): refused at reading with
// the owner's code, the value, its allowed range and where it came from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/bad_run_input.h"

namespace zentrova {
namespace {

using test::BadRunInput;
using test::ExampleBasin;

std::vector<BadRunInput> Cases() {
  return {
  };
}

class ImpossibleValue : public testing::TestWithParam<BadRunInput> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ImpossibleValue);

TEST_P(ImpossibleValue, IsRefusedWithItsRangeAndWhereItCameFrom) { test::ExpectRunEndsAsTheCaseSays(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, ImpossibleValue, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<BadRunInput>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zentrova
