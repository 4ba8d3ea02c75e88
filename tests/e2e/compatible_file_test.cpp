// Files written for the readers as they always were (CRLF line ends, routing
// descriptions split over lines, older storage content file layouts) are
// read; each case must end normally (code 0) with its message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/bad_run_input.h"
#include "e2e/meteo_input.h"
#include "e2e/warm_start_input.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using test::BadRunInput;
using test::ExampleBasin;

std::vector<BadRunInput> Cases() {
  return {
      {"StationFilesWithDosLineEnds",
       [](ExampleBasin& b) {
         test::SetGlacierDays(b, 3);
         for (const char* file : {"temperature.dat", "precipitation.dat"}) {
           test::EditStationFile(b, file, test::DosLineEnds);
         }
       },
       0, "end of simulation reached successfully!", test::kGlacierBasin},
      {"GridListWithDosLineEnds",
       [](ExampleBasin& b) {
         test::SetGlacierDays(b, 3);
         test::SetGlacierTemperature(b, 9, test::WriteGridList(b, 3, true), "none");
       },
       0, "end of simulation reached successfully!", test::kGlacierBasin},
      // A warm start from a routing section in the older layout, and from a
      // storage content file with CR LF line ends.
      {"StoredRoutingSectionOfTheOlderLayout", test::StartingFromStoredState(test::OlderRoutingLayout), 0,
       "end of simulation reached successfully!"},
      {"StorageContentFileWithCrLf", test::StartingFromStoredState(test::DosLineEnds), 0,
       "end of simulation reached successfully!"},
  };
}

class CompatibleFile : public testing::TestWithParam<BadRunInput> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CompatibleFile);

TEST_P(CompatibleFile, IsReadAsBefore) { test::ExpectRunEndsAsTheCaseSays(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, CompatibleFile, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<BadRunInput>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zentrova
