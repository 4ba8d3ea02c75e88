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

using test::BadRun;
using test::BadRunInput;
using test::ExampleBasin;
using test::Replacing;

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
      // Routing descriptions whose lines end with a number and whose next
      // lines begin with a part keyword.
      {"KeywordsAtTheStartOfJoinedDescriptionLines",
       [](ExampleBasin& b) {
         b.Replace("TG 20 A=1927 f=1 OL 30", "TG 20 A=1927 f=1\nOL 30");
         b.Replace("ac=642\n   AL 1", "ac=642\nAL 1");
         b.Replace("ac=1927\n   ZL 1", "ac=1927\nZL 1");
         b.Replace("ac=100   the diversion canal\n  SP 1", "ac=100\nSP 1");
       },
       0, "reading routing description 3"},
      {"SumtribAtTheStartOfAJoinedLine", Replacing("TG 10 A=2568 f=1 OL 20", "TG 10 A=2568 f=1\nSUMTRIB 20"), 0,
       "reading routing description 3"},
  };
}

INSTANTIATE_TEST_SUITE_P(CompatibleFile, BadRun, testing::ValuesIn(Cases()), test::CaseName);

}  // namespace
}  // namespace zentrova
