// The sections "[soil_model]" and "[infiltration_model]" (the main input;
// side files such as a storage content file follow "#file NAME" lines),
// read when the soil model is built over two subbasins (codes 3 and 7) of
// 2 x 2 cells, then three hourly steps with 2 mm of water input: the
// subbasin runoff (where the model hands it on) and every grid stay
// finite, the soil stores at or above 0.
#include "fuzz_input.h"
#include "landsurface/soil_world.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zentrova;
  const fuzz::InputFiles input = fuzz::SplitFiles(fuzz::Text(data, size));
  if (fuzz::NamesOutsidePaths(input.main)) return 0;
  test::SoilWorld world(2, 2, {3, 3, 7, 7});
  Matrix2D flowTimes = world.Uniform(0.0);
  flowTimes[1][2] = 4000.0;
  flowTimes[2][1] = 9000.0;
  world.Add("flow_times", flowTimes);
  world.SetEverywhere(world.precipitation, 2.0);
  if (!fuzz::WriteFiles(world.w.dir, input)) return 0;
  world.w.ControlFile(input.main);
  const test::Built<infiltrationsmodellklasse> b = test::BuildModel<infiltrationsmodellklasse>(world.w.settings);
  if (b.thrown != 0) return 0;
  fuzz::RunReader([&] {
    for (int hour = 0; hour < 3; ++hour) b.model->RunTimeStep(ModelDate{hour, 1, 1, 2000});
    // A flow control parameter other than 1 hands no runoff on.
    if (const Matrix2D* runoff = b.model->GetSubbasinRunoff(); runoff != nullptr) {
      for (int i = 0; i <= runoff->rowHigh(); ++i) {
        for (int z = 1; z <= runoff->colHigh(); ++z) {
          fuzz::Require(fuzz::FiniteAndNotNegative((*runoff)[i][z]), "runoff");
        }
      }
    }
    fuzz::RequireSoundGrids(world.w.pool, -9999.0,
                            {"soil_storage", "unsaturated_zone_storage", "interflow_storage", "directflow",
                             "interflow"});
  });
  return 0;
}
