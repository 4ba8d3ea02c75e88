// Numbers that are not finite (nan, inf, -inf) in a control-file section, a
// station file, a table or the storage content file: every number read from
// outside must be finite.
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
      // Station files: altitudes and coordinates (lines 2 to 4) must be finite.
      {"StationAltitudeNan", test::GlacierStationFileWith(2, "temperature.dat", "\t3006", "\tnan"), 49,
       "temperature.dat for temperature, line 2: the altitude of station 2 is no finite number: \"nan\"",
       test::kGlacierBasin},
      {"StationXInfinite", test::GlacierStationFileWith(2, "precipitation.dat", "\t284250", "\tinf"), 49,
       "precipitation.dat for precipitation, line 3: the x coordinates must hold 3 finite numbers, station 2 has "
       "\"inf\"",
       test::kGlacierBasin},
      {"StationYBeyondADouble", test::GlacierStationFileWith(2, "temperature.dat", "\t5553750", "\t-1e999"), 49,
       "temperature.dat for temperature, line 4: the y coordinates must hold 3 finite numbers, station 3 has "
       "\"-1e999\"",
       test::kGlacierBasin},
      // A regression file: every parameter must be finite.
      {"RegressionParameterNan",
       [](ExampleBasin& b) {
         test::SetGlacierDays(b, 2);
         const std::string rows = test::Replaced(test::RegressionRows(2), "2000 10 2 0 -5", "2000 10 2 0 nan");
         test::SetGlacierTemperature(b, 2, "$meteo//temperature.dat", test::WriteRegressionFile(b, rows));
       },
       49, "regression.dat, line 3: \"nan\" is no finite number", test::kGlacierBasin},
      // The numbers of a section that its own reader takes from a line.
      {"LapseRateNan",
       [](ExampleBasin& b) { test::SetGlacierTemperature(b, 12, "$meteo//temperature.dat", "nan lapse rate"); },
       49, "error reading the required parameter \"lapse rate\"", test::kGlacierBasin},
      {"ElevationRegressionInversionInfinite",
       [](ExampleBasin& b) { test::SetGlacierTemperature(b, 10, "$meteo//temperature.dat", "2950 inf 50 0 20"); },
       49, "error reading the required 5 or 6 regression parameters", test::kGlacierBasin},
      {"ScenarioValueNan",
       [](ExampleBasin& b) {
         b.Replace("0           no climate scenario", "1 SzenUse\n1 SzenMeth\n1 SzenNum\n"
                   "286000 5554000 1 1 1 1 1 1 1 1 1 nan 1 1");
       },
       48, "scenario-data row 1, column 12 in temperature: read error!", test::kGlacierBasin},
  };
}

class NonFiniteInput : public testing::TestWithParam<BadRunInput> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(NonFiniteInput);

TEST_P(NonFiniteInput, EndsWithTheReadersCodeNamingTheValue) { test::ExpectRunEndsAsTheCaseSays(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, NonFiniteInput, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<BadRunInput>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zentrova
