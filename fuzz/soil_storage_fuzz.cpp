// The section "[soil_model]" of the storage content file, read by a warm
// start of the soil model: two subbasins (codes 3 and 7) whose travel time
// zones reach up to three steps.
#include "fuzz_input.h"
#include "landsurface/soil_world.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zentrova;
  test::SoilWorld world(2, 2, {3, 3, 7, 7});
  Matrix2D flowTimes = world.Uniform(0.0);
  flowTimes[1][2] = 4000.0;
  flowTimes[2][1] = 9000.0;
  world.Add("flow_times", flowTimes);
  test::SoilControl control;
  control.codes = {3, 7};
  control.rows.assign(2, test::SubbasinRow{});
  control.readFlag = 2;
  fuzz::WriteInput(world.w.dir, "storage.ftz", data, size);
  fuzz::RunReader([&] { world.Build(control); });
  return 0;
}
