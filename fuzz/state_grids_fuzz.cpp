// The state grids of a warm start: the rest of the input after its first
// byte is one grid file (text or binary) that stands in for every state
// grid of the model the first byte chooses, over 2 x 2 cells of 100 m:
// the soil model (0, read flag 1: deficit, stores, inactive storage and
// partition, with the storage content file a cold start leaves), the snow
// model (1, readgrid 1: solid, liquid and total storage, day counts) or
// the interception model (2, read flag 1: the storage of layers 0 and 1).
// After three hourly steps every grid stays finite and every store at or
// above 0.
#include <string>

#include "fuzz_input.h"
#include "landsurface/evapotranspiration_world.h"
#include "landsurface/interzeptionsmodellklasse.h"
#include "landsurface/soil_world.h"
#include "snow/snow_world.h"

namespace {

using namespace zentrova;

constexpr double kNodata = -9999.0;
const std::vector<std::string> kStores{"snowstorage", "snow_storage", "soil_storage", "unsaturated_zone_storage",
                                       "interflow_storage", "interception_storage"};

void WriteGrids(const test::TempDir& dir, const std::string& grid, std::initializer_list<const char*> names) {
  for (const char* name : names) test::WriteFile(dir.file(name), grid);
}

template <class Model>
void BuildAndStep(test::SubmodelWorld& w, const std::string& control) {
  w.ControlFile(control);
  const test::Built<Model> b = test::BuildModel<Model>(w.settings);
  if (b.thrown != 0) return;
  fuzz::RunReader([&] {
    for (int hour = 0; hour < 3; ++hour) b.model->RunTimeStep(ModelDate{hour, 10, 1, 2001});
    fuzz::RequireSoundGrids(w.pool, kNodata, kStores);
  });
}

test::SoilControl SoilSections(int readFlag) {
  test::SoilControl control;
  control.codes = {3, 7};
  control.rows.assign(2, test::SubbasinRow{});
  control.readFlag = readFlag;
  return control;
}

// The storage content file that a cold start of the same sections leaves
// (read flag 1 reads its soil section with the grids).
const std::string& SoilStorageFile() {
  static const std::string text = [] {
    test::SoilWorld world(2, 2, {3, 3, 7, 7});
    const test::Built<infiltrationsmodellklasse> b = world.Build(SoilSections(0));
    if (b.thrown != 0) std::abort();  // the world itself is sound
    b.model->SetInitialized(1);
    b.model->ReleaseModule();
    return test::ReadFile(world.File("storage.ftz"));
  }();
  return text;
}

void Soil(const std::string& grid) {
  const std::string& storage = SoilStorageFile();
  test::SoilWorld world(2, 2, {3, 3, 7, 7});
  WriteGrids(world.w.dir, grid, {"sd.asc", "suz.asc", "sif.asc", "sbia.asc", "nfkia.asc", "ssp.asc"});
  test::WriteFile(world.File("storage.ftz"), storage);
  BuildAndStep<infiltrationsmodellklasse>(world.w, SoilSections(1).Text());
}

void Snow(const std::string& grid) {
  test::SnowWorld world(2, 2);
  world.grids["precipitation"] = world.Grid(2.0);
  WriteGrids(world.world.dir, grid, {"solid.bin", "liquid.bin", "total.bin", "days.bin", "age.bin"});
  test::SnowSection section;
  section.readGrid = 1;
  const fuzz::WorkIn work(world.world.dir);
  BuildAndStep<schneemodellklasse>(world.world, section.Text());
}

void Interception(const std::string& grid) {
  test::EvapotranspirationWorld w(2, 2);
  w.AddLayer(1);
  w.Add("precipitation", 3.0);
  for (const char* layer : {"0", "1"}) {
    w.Add(std::string("pot_transpiration") + layer, 0.4);
    w.Add(std::string("potential_InterceptionEvap") + layer, 0.6);
    w.Add(std::string("real_transpiration") + layer, 0.0);
  }
  w.settings.InitialStateDirectory = w.dir.path() + "/";
  WriteGrids(w.dir, grid, {"si.grd", "si_Layer_1.grd"});
  const fuzz::WorkIn work(w.dir);
  BuildAndStep<interzeptionsmodellklasse>(w, "[interception_model]\n1\n60\n1\nthroughfall.grd\n0\nthroughfall.stat 0\n"
                                         "ei.grd\n0\nei.stat 0\nsi.grd\n0\nsi.stat 0\n0.25 SIdicke\n1 read flag\n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string grid = fuzz::Text(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      Soil(grid);
      break;
    case 1:
      Snow(grid);
      break;
    default:
      Interception(grid);
  }
  return 0;
}
