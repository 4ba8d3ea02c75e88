// The sections of the meteorological corrections, the first byte choosing
// "[precipitation_correction]" (0), "[radiation_correction]" (1) or
// "[RegionalSuperposition]" (2) and the rest the control file; read when
// the object is built over 3 x 4 cells with every grid it takes (three
// regions), then three hourly steps whose grids stay finite and whose
// precipitation stays at or above 0.
#include <map>
#include <memory>
#include <vector>

#include "core/model_build.h"
#include "core/submodel_world.h"
#include "fuzz_input.h"
#include "meteo/RegionalSuperposition.h"
#include "meteo/expokorrklasse.h"
#include "meteo/precicorrclass.h"

namespace {

using namespace zentrova;

constexpr int kRows = 3;
constexpr int kColumns = 4;
constexpr double kNodata = -9999.0;

// The grids of the world with their value in every cell.
const std::map<std::string, double> kGrids{
    {"[elevation_model]", 400.0}, {"slope_angle", 20.0},         {"slope_aspect", 135.0},
    {"temperature", 0.4},         {"sunshine_duration", 0.5},    {"global_radiation", 300.0},
    {"wind_speed", 3.0},          {"precipitation", 2.0},        {"a", 10.0},
    {"b", 20.0},                  {"regression_regions", 1.0},   {"regression_weights1", 1.0},
    {"regression_regions2", 2.0}, {"regression_weights2", 0.0},  {"regression_regions3", 5.0},
    {"regression_weights3", 0.0}};

// Region codes 1, 2 and 5 are the regions 1 to 3.
const std::vector<int> kRegionMap{0, 1, 2, 0, 0, 3};

template <class Step>
void Steps(const test::SubmodelWorld& w, Step&& step) {
  fuzz::RunReader([&] {
    for (int hour = 10; hour < 13; ++hour) {
      step(ModelDate{hour, 21, 6, 2000});
      fuzz::RequireSoundGrids(w.pool, kNodata, {"precipitation"});
    }
  });
}

void BuildAndStep(std::uint8_t choice, test::SubmodelWorld& w) {
  switch (choice % 3) {
    case 0: {
      const test::Built<precicorrclass> b = test::BuildModel<precicorrclass>(
          w.settings, std::vector<meteointerpol*>{}, std::vector<std::string>{}, 3);
      if (b.thrown == 0) Steps(w, [&](const ModelDate&) { b.model->CorrectPrecipitationGrid(); });
      return;
    }
    case 1: {
      const test::Built<expokorrklasse> b = test::BuildModel<expokorrklasse>(w.settings);
      if (b.thrown == 0) Steps(w, [&](const ModelDate& date) { b.model->RunTimeStep(date); });
      return;
    }
    default: {
      std::unique_ptr<RegionalSuperposition> s;
      fuzz::RunReader([&] { s = std::make_unique<RegionalSuperposition>(w.settings, 3, 5, &kRegionMap); });
      if (s) Steps(w, [&](const ModelDate& date) { s->RunTimeStep(date); });
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string control = fuzz::Text(data + 1, size - 1);
  if (fuzz::NamesOutsidePaths(control)) return 0;
  test::SubmodelWorld w(kRows, kColumns);
  std::map<std::string, Matrix2D> grids;
  int index = 2;
  for (const auto& [name, value] : kGrids) {
    Matrix2D& g = grids.emplace(name, Matrix2D(kRows, kColumns)).first->second;
    for (int i = 1; i <= kRows; ++i) {
      for (int j = 1; j <= kColumns; ++j) g[i][j] = value;
    }
    w.Register(index++, name, &g);
  }
  const fuzz::WorkIn work(w.dir);
  w.ControlFile(control);
  BuildAndStep(data[0], w);
  return 0;
}
