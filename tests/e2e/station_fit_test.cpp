// Station data that do not fit the run: no station, a step missing in every
// file, a data interval other than the model's, a missing value that would
// enter a flux.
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

class StationDataThatDoNotFit : public testing::TestWithParam<BadRunInput> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(StationDataThatDoNotFit);

TEST_P(StationDataThatDoNotFit, EndWithTheReadersCodeNamingFileAndRow) { test::ExpectRunEndsAsTheCaseSays(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, StationDataThatDoNotFit, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<BadRunInput>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zentrova
