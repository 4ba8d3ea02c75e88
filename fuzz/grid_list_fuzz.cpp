// Grid lists of interpolation method 9: the search for the start row and
// every further row to the end of the list. The first byte of the input
// gives the additional columns (0 to 3); the rest is the list.
#include "fuzz_input.h"
#include "meteo/grid_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zentrova;
  constexpr ModelDate kStart{0, 1, 1, 2000};
  constexpr long kEndKey = DateKey(2100, 12, 31, 23);
  if (size == 0) return 0;
  test::TempDir dir;
  test::CapturedLog log;
  const std::string path = fuzz::WriteInput(dir, "grids.lst", data + 1, size - 1);
  fuzz::RunReader([&] {
    GridList list(log.log(), "temperature", path, data[0] % 4);
    list.LookForStartingDate(kStart);
    while (list.Next(kEndKey)) {
    }
  });
  return 0;
}
