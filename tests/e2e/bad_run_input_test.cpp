// The output check of the hostile-input tables finds what it must find.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "e2e/bad_run_input.h"
#include "support/test_support.h"

namespace zentrova::test {
namespace {

TEST(OutputCheck, FindsNonFiniteValuesAndNegativeStoragesButNotInputsOrNodata) {
  TempDir dir;
  WriteFile(dir.file("basin.ctl"), "1.0 nan scaling\n");  // an input, unchanged by the run
  const auto inputs = FilesBelow(dir.path());
  WriteFile(dir.file("qg.stat"), "2000\t1\t1\t0\t-0.5\t-9999\n");  // a flux may be negative
  WriteFile(dir.file("suz.asc"), "ncols 2\nnodata_value -9999\n-9999 3.5\n");
  ExpectNoNonFiniteOrNegativeStorage(dir.path(), inputs);

  for (const char* bad : {"-nan", "INF", "-inf", "nan(0x1)"}) {
    WriteFile(dir.file("temperature.stat"), std::string("2000\t1\t1\t0\t") + bad + "\n");
    EXPECT_NONFATAL_FAILURE(ExpectNoNonFiniteOrNegativeStorage(dir.path(), inputs), "holds the value");
  }
  WriteFile(dir.file("temperature.stat"), "2000\t1\t1\t0\t1.5\n");
  WriteFile(dir.file("snow_storage.stat"), "2000\t1\t1\t0\t-0.001\n");
  EXPECT_NONFATAL_FAILURE(ExpectNoNonFiniteOrNegativeStorage(dir.path(), inputs), "negative storage -0.001");
}

}  // namespace
}  // namespace zentrova::test
