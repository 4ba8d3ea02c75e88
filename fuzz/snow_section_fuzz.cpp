// The snow model's control-file sections ("[snow_model]" and, after it,
// "[permafrost]"), read when the snow model is built over a
// world of 2 x 2 cells with a permafrost root zone, then three hourly steps
// whose grids stay finite and whose snow stores stay at or above 0.
#include "fuzz_input.h"
#include "snow/snow_world.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zentrova;
  const std::string text = fuzz::Text(data, size);
  if (fuzz::NamesOutsidePaths(text)) return 0;
  test::SnowWorld w(2, 2);
  w.Add("ThawCoeffPermaFrost", 0.1);
  w.Add("PermafrostThawDepth", 0.0);
  w.Add("root_depth1", 0.5);
  w.grids["precipitation"] = w.Grid(2.0);
  const fuzz::WorkIn work(w.world.dir);
  w.world.ControlFile(text);
  // BuildModel catches the FATAL and keeps its code.
  const test::Built<schneemodellklasse> b = test::BuildModel<schneemodellklasse>(w.world.settings);
  if (b.thrown != 0) return 0;
  fuzz::RunReader([&] {
    for (int hour = 0; hour < 3; ++hour) b.model->RunTimeStep(ModelDate{hour, 10, 1, 2001});
    fuzz::RequireSoundGrids(w.world.pool, -9999.0, {"snowstorage", "snow_storage", "PermafrostThawDepth"});
  });
  return 0;
}
