// The section "[routing_model]" (head, observed-discharge columns, the
// routing descriptions with their parts, then the operating-rule sections
// and "[lake_model]") as the main input after a first byte, and its side
// files (inflow tables, observed discharge, abstraction tables) after
// "#file NAME" lines. Routing is built over four subbasins (codes 10 to 40)
// of one cell each; with an odd first byte the lake grids are there too
// (lake 1 on the cell of subbasin 10), so "[lake_model]" is read. Then four
// hourly steps of 1 mm runoff whose routed discharge and grids stay finite,
// the discharge and the ponding storage at or above 0, and the storage
// content file written at the end.
#include <map>

#include "fuzz_input.h"
#include "routing/routing_world.h"

namespace {

using namespace zentrova;

constexpr double kNodata = -9999.0;

// The lake grids with the value of their four cells.
const std::map<std::string, double> kLakeGrids{
    {"elevation", 200.0},      {"lake_codes", kNodata},         {"ponding_storage", 0.0},
    {"max_ponding_storage", 2.0}, {"real_transpiration1", 0.1}, {"precipitation", 1.0}};

void Steps(abflussmodellklasse& routing, test::RoutingWorld& w) {
  routing.InitLakeModel();
  // As in the program: a routing model switched off is built, never started.
  if (routing.GetFlowControlParameter() <= 0) return;
  routing.SetRunoffInput(&w.runoff);
  routing.InitRouting();
  routing.ReadStorageContent(std::nullopt, 0);
  routing.SetInitialized(1);
  for (int step = 0; step < 4; ++step) {
    routing.RunTimeStep(test::HourlyStep(step));
    for (int zone = 1; zone <= w.zones.zoneCount; ++zone) {
      fuzz::Require(fuzz::FiniteAndNotNegative(routing.RoutedDischarge(zone)), "routed discharge");
    }
    fuzz::RequireSoundGrids(w.pool, kNodata, {"ponding_storage"});
  }
  routing.WriteStorageContent();
  routing.FlushRoutingOutput();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const fuzz::InputFiles input = fuzz::SplitFiles(fuzz::Text(data + 1, size - 1));
  if (fuzz::NamesOutsidePaths(input.main)) return 0;
  test::RoutingWorld w({10, 20, 30, 40});
  if (!fuzz::WriteFiles(w.dir, input)) return 0;
  std::map<std::string, Matrix2D> grids;
  if (data[0] % 2 == 1) {
    int index = w.pool.FirstFreeEntry();
    for (const auto& [name, value] : kLakeGrids) {
      Matrix2D& g = grids.emplace(name, Matrix2D(1, 4)).first->second;
      for (int j = 1; j <= 4; ++j) g[1][j] = value;
      w.Register(index++, name, &g);
    }
    grids["lake_codes"][1][1] = 1.0;
    w.Register(index, "zonegrid_soilmodel", &w.zoneGrid);
  }
  for (int zone = 1; zone <= w.zones.zoneCount; ++zone) w.SetRunoff(zone, 1.0);
  fuzz::RunReader([&] {
    w.Routing(input.main);
    const test::Built<abflussmodellklasse> b = w.Build();
    if (b.thrown == 0) Steps(*b.model, w);
  });
  return 0;
}
