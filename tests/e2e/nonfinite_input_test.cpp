// Numbers that are not finite (nan, inf, -inf) in a control-file section, a
// station file, a table or the storage content file: every number read from
// outside must be finite.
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

class NonFiniteInput : public testing::TestWithParam<BadRunInput> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(NonFiniteInput);

TEST_P(NonFiniteInput, EndsWithTheReadersCodeNamingTheValue) { test::ExpectRunEndsAsTheCaseSays(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, NonFiniteInput, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<BadRunInput>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zentrova
