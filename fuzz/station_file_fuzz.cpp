// Station data files: the description, the search for the start row and
// every further row. The first byte of the input gives the additional
// columns (0 to 3); the rest is the file.
#include "fuzz_input.h"
#include "meteo/station_file.h"

namespace {

using namespace zentrova;

constexpr ModelDate kStart{0, 1, 1, 2000};
constexpr double kNodata = 9999.0;

void ReadAll(int additionalColumns, const std::uint8_t* data, std::size_t size) {
  test::TempDir dir;
  test::CapturedLog log;
  const std::string path = fuzz::WriteInput(dir, "stations.dat", data, size);
  fuzz::RunReader([&] {
    StationFile file(log.log(), "temperature", path, additionalColumns, kNodata);
    file.ReadDescription();
    file.SetRotation(0.0, 0.0, 0.5, true);
    file.LookForStartingDate(kStart);
    while (file.NextRecord()) file.UpdateAllEqual();
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  ReadAll(data[0] % 4, data + 1, size - 1);
  return 0;
}
