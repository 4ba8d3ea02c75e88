// Regression files in text and binary form: the search for the start row
// and every further row.
#include "fuzz_input.h"
#include "meteo/RegressionFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zentrova;
  constexpr ModelDate kStart{0, 1, 1, 2000};
  test::TempDir dir;
  test::CapturedLog log;
  const std::string path = fuzz::WriteInput(dir, "regression.dat", data, size);
  fuzz::RunReader([&] {
    RegressionFile file(log.log(), path);
    file.LookForStartingDateRegression(kStart, "temperature");
    while (file.GetNextRegressionRecord()) {
    }
  });
  return 0;
}
