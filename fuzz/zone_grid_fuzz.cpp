// The zone grid of a start-up (text, binary double or binary float), which
// its own reader reads: its header fixes the geometry of the run and its
// codes the zones. The rest of the start-up runs over a minimal control file
// and the elevation model of the settings tests (6 x 8 cells of 500 m). Once
// the zones are ranked, every zone holds cells and a finite share.
#include "fuzz_input.h"
#include "settings/settings_world.h"

namespace {

using namespace zentrova;

void RequireSoundZones(const ZoneTable& table) {
  fuzz::Require(table.zoneCount >= 1 && table.zones.size() == static_cast<std::size_t>(table.zoneCount) + 1,
                "zone count");
  for (int k = 1; k <= table.zoneCount; ++k) {
    const ZoneInfo& zone = table.zones[static_cast<std::size_t>(k)];
    fuzz::Require(zone.cellCount >= 1.0 && std::isfinite(zone.share) && zone.share >= 0.0, "zone cells and share");
    fuzz::Require(zone.code >= 0.0 && zone.code <= table.highestCode &&
                      table.zoneMap[static_cast<std::size_t>(zone.code)] == k,
                  "zone code map");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string dem = test::BasinDem().str();
  static const std::string control = test::MinimalControl("zones.asc", "dem.asc").str();
  test::TempDir dir;
  fuzz::WriteInput(dir, "zones.asc", data, size);
  test::WriteFile(dir.file("dem.asc"), dem);
  test::WriteFile(dir.file("basin.ctl"), control);
  const fuzz::WorkIn work(dir);
  test::SettingsRun run;
  if (run.Run("basin.ctl") == 0) RequireSoundZones(*run.handOver.zoneTable);
  return 0;
}
