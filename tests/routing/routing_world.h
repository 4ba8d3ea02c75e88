// A model world for routing tests: a one-row zone grid whose columns carry
// the given zone codes (100 m cells, 0.01 km2 each), the subbasin runoff
// matrix the soil model would hand over, and a control file with the
// "[output_interval]" section routing reads its unit from. The working
// directory is a temporary one while the world lives (the waterlevel-
// discharge tables are written there).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/StorageContentFile.h"
#include "core/model_build.h"
#include "core/submodel_world.h"
#include "routing/abflussmodellklasse.h"

namespace zentrova::test {

inline constexpr ModelDate kRoutingStart{0, 1, 1, 2000};

class RoutingWorld : public SubmodelWorld {
 public:
  explicit RoutingWorld(const std::vector<int>& columnCodes)
      : SubmodelWorld(1, static_cast<int>(columnCodes.size())),
        storage(dir.path() + "/", dir.path() + "/"),
        previous(std::filesystem::current_path()) {
    for (std::size_t j = 0; j < columnCodes.size(); ++j) zoneGrid[1][static_cast<long>(j) + 1] = columnCodes[j];
    ZoneRankingInput input;
    input.grid = &zoneGrid;
    input.nrows = 1;
    input.ncols = static_cast<int>(columnCodes.size());
    input.cellsize = 100.0;
    rowRange.clear();
    zones = RankZoneGrid(input, &rowRange);
    runoff = Matrix2D(0, zones.zoneCount);
    settings.storageContentFile = &storage;
    settings.InitialStateDirectory = dir.path() + "/";
    std::filesystem::current_path(dir.path());
  }
  ~RoutingWorld() { std::filesystem::current_path(previous); }

  // The control file: "[output_interval]" with the unit, then the routing
  // section.
  void Routing(const std::string& section, int unit = 0) {
    ControlFile("[output_interval]\n24\n0\n" + std::to_string(unit) + " unit\n0\n\n[routing_model]\n" + section +
                "\n[end]\n");
  }

  Built<abflussmodellklasse> Build(int readFlag = 0) {
    return BuildModel<abflussmodellklasse>(settings, &zones, kRoutingStart, readFlag);
  }

  // Builds, hands over the runoff and initialises: the start-up of the
  // application. The model is null when the construction failed.
  std::unique_ptr<abflussmodellklasse> Start(const std::optional<std::string>& storageName = std::nullopt,
                                             int readFlag = 0) {
    Built<abflussmodellklasse> b = Build(readFlag);
    if (b.thrown != 0) return nullptr;
    b.model->InitLakeModel();
    b.model->SetRunoffInput(&runoff);
    b.model->InitRouting();
    b.model->ReadStorageContent(storageName, readFlag);
    b.model->SetInitialized(1);
    return std::move(b.model);
  }

  void SetRunoff(int zone, double mm) { runoff[0][zone] = mm; }

  Matrix2D runoff;
  StorageContentFile storage;

 private:
  std::filesystem::path previous;
};

// Steps the model from the start date on, hour by hour.
inline ModelDate HourlyStep(int step) {
  ModelDate d = kRoutingStart;
  d.hour = step % 24;
  d.day = 1 + step / 24;
  return d;
}

}  // namespace zentrova::test
