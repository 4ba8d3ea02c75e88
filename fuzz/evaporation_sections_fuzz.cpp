// The sections "[evapotranspiration]" (first byte even) and
// "[interception_model]" (odd), the rest of the input the control file,
// read when the model is built over 2 x 2 cells of one vegetation layer
// with every meteorological and soil grid it takes, then three hourly
// steps: every grid stays finite, the soil and interception stores and the
// evaporation at or above 0.
#include "core/model_build.h"
#include "fuzz_input.h"
#include "landsurface/evapotranspiration_world.h"
#include "landsurface/interzeptionsmodellklasse.h"
#include "landsurface/verdunstungsmodellklasse.h"

namespace {

using namespace zentrova;

constexpr double kNodata = -9999.0;

void Step(verdunstungsmodellklasse& m, const ModelDate& date) {
  m.CalcPotentialEvapotranspiration(date);
  m.CalcSnowEvaporation(date);
  m.CalcRealEvapotranspiration(date);
}

void Step(interzeptionsmodellklasse& m, const ModelDate& date) { m.RunTimeStep(date); }

void Link(verdunstungsmodellklasse& m) { m.LinkSoilMoistureGrids(); }
void Link(interzeptionsmodellklasse&) {}

template <class Model>
void BuildAndStep(test::EvapotranspirationWorld& w, const std::string& control) {
  w.ControlFile(control);
  const test::Built<Model> b = test::BuildModel<Model>(w.settings);
  if (b.thrown != 0) return;
  fuzz::RunReader([&] {
    Link(*b.model);
    for (int hour = 0; hour < 3; ++hour) Step(*b.model, ModelDate{10 + hour, 1, 6, 2000});
    fuzz::RequireSoundGrids(w.pool, kNodata,
                            {"soil_storage", "interception_storage", "pot_transpiration", "real_transpiration",
                             "potential_evaporation", "real_evaporation", "throughfall"});
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string control = fuzz::Text(data + 1, size - 1);
  if (fuzz::NamesOutsidePaths(control)) return 0;
  test::EvapotranspirationWorld w(2, 2);
  w.AddPenmanInputs();
  w.AddLayer(1);
  w.AddSoilGrids(0.8, 100.0);
  const fuzz::WorkIn work(w.dir);
  if (data[0] % 2 == 0) {
    BuildAndStep<verdunstungsmodellklasse>(w, control);
    return 0;
  }
  w.Add("precipitation", 3.0);
  for (const char* layer : {"0", "1"}) {
    w.Add(std::string("pot_transpiration") + layer, 0.4);
    w.Add(std::string("potential_InterceptionEvap") + layer, 0.6);
    w.Add(std::string("real_transpiration") + layer, 0.0);
  }
  BuildAndStep<interzeptionsmodellklasse>(w, control);
  return 0;
}
