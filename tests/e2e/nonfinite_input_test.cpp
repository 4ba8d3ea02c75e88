// Numbers that are not finite (nan, inf, -inf) in a control-file section, a
// station file, a table or the storage content file: every number read from
// outside must be finite.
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
      // Discharge routing: channel values, operating rules, inflows and the
      // observed and inflow tables.
      {"RoutingChannelValueNan", [](ExampleBasin& b) { b.Replace("kh=2 kv=10", "kh=nan kv=10"); }, 17,
       "value 1 of \"OL 40\" (kh) is not a finite number: \"nan\"\n(routing description 1 of subbasin 30)"},
      {"ReservoirReleaseInfinite", [](ExampleBasin& b) { b.Replace("2e6   2    1", "2e6   inf    1"); }, 17,
       "of reservoir 1 (routing description 3, subbasin 10), line 3 of the section: table row 2 of 5: \"inf\" is "
       "not a finite number"},
      {"ConstantInflowNan", [](ExampleBasin& b) { b.Replace("ZL 1 = intern", "ZL 1 = constant nan"); }, 17,
       "the constant inflow of \"ZL 1\" is not a finite number: \"nan\""},
      {"InflowTableInfinite",
       [](ExampleBasin& b) {
         test::WriteFile(b.file("inflow.txt"), "YY MM DD HH Q\n2000 1 1 0 inf\n2000 1 1 1 1\n");
         b.Replace("ZL 1 = intern", "ZL 1 = extern " + b.file("inflow.txt") + " 1 5");
       },
       39, "inflow.txt for inflow 1: data row 1 cannot be read (a value is missing or no finite number)"},
      {"ObservedDischargeNan",
       [](ExampleBasin& b) {
         test::WriteFile(b.file("observed.txt"), "YYYY MM DD HH Q\n2000 1 1 0 35\n2000 1 1 1 36\n2000 1 1 2 nan\n");
         b.Replace("observed_discharge.txt      observed", b.file("observed.txt") + " observed");
       },
       203, "observed.txt at row 3 or before"},
  };
}

class NonFiniteInput : public testing::TestWithParam<BadRunInput> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(NonFiniteInput);

TEST_P(NonFiniteInput, EndsWithTheReadersCodeNamingTheValue) { test::ExpectRunEndsAsTheCaseSays(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, NonFiniteInput, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<BadRunInput>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zentrova
