// Method selectors outside the methods that exist: checked when their
// section is read, never reaching a missing method.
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
      {"InterpolationMethod13", [](ExampleBasin& b) { b.Replace("[temperature]\n1 ", "[temperature]\n13 "); },
       53, "interpolation method has to range from 1..12 (here: 13)"},
  };
}

class UnknownMethod : public testing::TestWithParam<BadRunInput> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(UnknownMethod);

TEST_P(UnknownMethod, IsRefusedWhenItsSectionIsRead) { test::ExpectRunEndsAsTheCaseSays(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, UnknownMethod, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<BadRunInput>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zentrova
