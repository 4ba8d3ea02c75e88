// Files written for the readers as they always were (CRLF line ends, routing
// descriptions split over lines, older storage content file layouts) are
// read; each case must end normally (code 0) with its message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/bad_run_input.h"
#include "e2e/warm_start_input.h"

namespace zentrova {
namespace {

using test::BadRunInput;
using test::ExampleBasin;

// Every line end of the storage content file a CR LF.
std::string WithCrLf(const std::string& state) {
  std::string text;
  for (char c : state) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return text;
}

std::vector<BadRunInput> Cases() {
  return {
      // A warm start from a routing section in the older layout, and from a
      // storage content file with CR LF line ends.
      {"StoredRoutingSectionOfTheOlderLayout", test::StartingFromStoredState(test::OlderRoutingLayout), 0,
       "end of simulation reached successfully!"},
      {"StorageContentFileWithCrLf", test::StartingFromStoredState(WithCrLf), 0,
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
