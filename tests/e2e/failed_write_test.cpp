// An output that cannot be written ends the run with its code instead of
// going on to a normal end with the output lost.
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

class FailedWrite : public testing::TestWithParam<BadRunInput> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FailedWrite);

TEST_P(FailedWrite, EndsTheRunWithItsCode) { test::ExpectRunEndsAsTheCaseSays(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, FailedWrite, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<BadRunInput>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zentrova
