// A fault in one of several input files: the message keeps its code and
// names the file and the row that are actually at fault.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/bad_run_input.h"
#include "e2e/meteo_input.h"

namespace zentrova {
namespace {

using test::BadRun;
using test::BadRunInput;
using test::ExampleBasin;

// Four days of the glacierized basin with the station file edited.
std::function<void(ExampleBasin&)> StationFileEdited(const std::string& file,
                                                     std::function<std::string(const std::string&)> edit) {
  return [=](ExampleBasin& b) {
    test::SetGlacierDays(b, 4);
    test::EditStationFile(b, file, edit);
  };
}

std::string WithoutThirdOfOctober(const std::string& text) {
  return test::WithoutRow(text, test::RowStart(2000, 10, 3, 0));
}

// Four days of the glacierized basin whose temperature comes from a
// regression file (method 2 or 3) without the row of 3 October.
std::function<void(ExampleBasin&)> TemperatureByRegressionWithoutThirdOfOctober(int method) {
  return [=](ExampleBasin& b) {
    test::SetGlacierDays(b, 4);
    const std::string regression = test::WriteRegressionFile(b, test::RegressionRows(4, 3));
    test::SetGlacierTemperature(b, method, "$meteo//temperature.dat", regression);
  };
}

std::vector<BadRunInput> Cases() {
  return {
      // The temperature (the first input) dates every step; the message of
      // the precipitation names the row at fault.
      {"GapInTheFirstStationFile", StationFileEdited("temperature.dat", WithoutThirdOfOctober), 52,
       "temperature.dat for temperature, line 8: the date 4.10.2000 0 h lies 2880 minutes after the date of the "
       "previous step, 2.10.2000 0 h",
       test::kGlacierBasin},
      {"GapInTheSecondStationFile", StationFileEdited("precipitation.dat", WithoutThirdOfOctober), 52,
       "precipitation.dat for precipitation, line 8: the date 4.10.2000 0 h lies 2880 minutes after",
       test::kGlacierBasin},
      {"FirstStationFileEndsEarly",
       StationFileEdited("temperature.dat",
                         [](const std::string& text) {
                           return test::EndBeforeRow(text, test::RowStart(2000, 10, 3, 0));
                         }),
       52, "temperature.dat for temperature, line 7: the data end with this row, dated 2.10.2000 0 h",
       test::kGlacierBasin},
      {"GapInARegressionFile", TemperatureByRegressionWithoutThirdOfOctober(2), 52,
       "regression.dat, line 4: the date 4.10.2000 0 h lies 2880 minutes after", test::kGlacierBasin},
      {"GapInTheRegressionFileOfIdwWithRegression", TemperatureByRegressionWithoutThirdOfOctober(3), 52,
       "regression.dat, line 4: the date 4.10.2000 0 h lies 2880 minutes after", test::kGlacierBasin},
      {"ShortGridList",
       [](ExampleBasin& b) {
         test::SetGlacierDays(b, 4);
         test::SetGlacierTemperature(b, 9, test::WriteGridList(b, 2), "none");
       },
       52, "temperature.lst for temperature, line 7: the data end with this row, dated 2.10.2000 0 h",
       test::kGlacierBasin},
  };
}

INSTANTIATE_TEST_SUITE_P(FaultyFileNamed, BadRun, testing::ValuesIn(Cases()), test::CaseName);

}  // namespace
}  // namespace zentrova
