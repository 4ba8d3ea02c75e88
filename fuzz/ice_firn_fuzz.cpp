// The section "[ice_firn]" of the snow model (first byte: 1 for a world of
// dynamic glaciers, else one static glacier cell), read when the snow
// model is set up.
#include "fuzz_input.h"
#include "snow/ice_firn_world.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zentrova;
  if (size == 0) return 0;
  const std::string section = fuzz::Text(data + 1, size - 1);
  if (fuzz::NamesOutsidePaths(section)) return 0;
  test::SnowWorld w(2, 2);
  constexpr double kNodata = test::kGlacierNodata;
  if (data[0] == 1) {
    Matrix2D& fraction = w.Add("GlacierizedCells", 0.0);
    Matrix2D& codes = w.Add("GlacierCodes", kNodata);
    fraction[1][1] = 1.0;
    fraction[1][2] = 0.5;
    codes[1][1] = codes[1][2] = 5.0;
    w.Add("debris_on_glaciers", 1.0);
  } else {
    w.Add("ice_firn", kNodata)[1][1] = 1.0;
  }
  const fuzz::WorkIn work(w.world.dir);
  // Build catches the FATAL and keeps its code.
  w.Build(test::SnowSection{}, section);
  return 0;
}
