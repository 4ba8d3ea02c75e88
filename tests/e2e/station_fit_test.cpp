// Station data that do not fit the run: no station, a step missing in every
// file, a data interval other than the model's, a missing value that would
// enter a flux.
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

// Four days of the glacierized basin without the row of 3 October in the
// station files named.
std::function<void(ExampleBasin&)> WithoutThirdOfOctober(std::vector<std::string> files) {
  return [=](ExampleBasin& b) {
    test::SetGlacierDays(b, 4);
    for (const std::string& file : files) {
      test::EditStationFile(b, file, [](const std::string& text) {
        return test::WithoutRow(text, test::RowStart(2000, 10, 3, 0));
      });
    }
  };
}

std::vector<BadRunInput> Cases() {
  return {
      {"NoStation",
       test::GlacierStationFileWith(2, "temperature.dat", "YY MM DD HH\t3001\t3006\t2928", "YY MM DD HH\tno altitude"),
       49, "temperature.dat for temperature, line 2: no station", test::kGlacierBasin},
      // Every station file skips 3 October: the step of that day is missing.
      {"DayMissingInEveryFile", WithoutThirdOfOctober({"temperature.dat", "precipitation.dat"}), 49,
       "temperature.dat for temperature, line 8: the date 4.10.2000 0 h lies 2880 minutes after the date of the "
       "previous step, 2.10.2000 0 h, but the model's time step is 1440 minutes",
       test::kGlacierBasin},
      // Daily rows for steps of 7 minutes (the interpolation alone: the
      // submodels of the basin refuse such steps themselves).
      {"IntervalThatDoesNotDivideADay",
       [](ExampleBasin& b) {
         test::SetGlacierDays(b, 3);
         b.Replace("$set $time = 1440", "$set $time = 7");
         for (const char* submodel : {"[evapotranspiration]", "[snow_model]", "[interception_model]", "[soil_model]",
                                      "[infiltration_model]", "[routing_model]"}) {
           b.SwitchOff(submodel);
         }
       },
       49, "temperature.dat for temperature, line 7: the date 2.10.2000 0 h lies 1440 minutes after the date of the "
           "previous step, 1.10.2000 0 h, but the model's time step is 7 minutes",
       test::kGlacierBasin},
      // No precipitation station reports on the first day, and the gauge
      // correction is on: no nodata value may reach the snow cover.
      {"EveryPrecipitationStationMissingInTheFirstStep",
       [](ExampleBasin& b) {
         test::GlacierStationFileWith(3, "precipitation.dat", test::RowStart(2000, 10, 1, 0) + "0.0\t0.0\t0.0",
                                      test::RowStart(2000, 10, 1, 0) + "-99999\t-99999\t-99999")(b);
         b.Replace("0           do_it (0: no correction)", "1           do_it");
       },
       0, "end of simulation reached successfully!", test::kGlacierBasin},
  };
}

INSTANTIATE_TEST_SUITE_P(StationDataThatDoNotFit, BadRun, testing::ValuesIn(Cases()), test::CaseName);

}  // namespace
}  // namespace zentrova
