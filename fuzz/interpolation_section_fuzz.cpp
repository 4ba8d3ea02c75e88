// The section of a meteorological variable ("[temperature]": method,
// station, regression or grid-list files, limits, scenario) as the main
// input, its data files after "#file NAME" lines; read when the
// interpolator of 3 x 4 cells is built on 1 January 2000, then three
// interpolated steps whose grids stay finite.
#include "fuzz_input.h"
#include "meteo/meteo_world.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zentrova;
  const fuzz::InputFiles input = fuzz::SplitFiles(fuzz::Text(data, size));
  if (fuzz::NamesOutsidePaths(input.main)) return 0;
  test::MeteoWorld w;
  if (!fuzz::WriteFiles(w.dir, input)) return 0;
  const fuzz::WorkIn work(w.dir);
  w.ControlFile(input.main);
  const test::Built<meteointerpol> b = test::BuildModel<meteointerpol>(
      w.settings, std::string("temperature"), test::MeteoWorld::kResultEntry, RegionTable{}, ModelDate{0, 1, 1, 2000});
  if (b.thrown != 0) return 0;
  fuzz::RunReader([&] {
    for (int step = 0; step < 3 && b.model->EndOfDataReached() == 0; ++step) {
      if (step > 0) b.model->ReadNextTimeStep();
      b.model->InterpolateTimeStep(b.model->GetActualDate());
      fuzz::RequireSoundGrids(w.pool, -9999.0, {});
    }
  });
  return 0;
}
