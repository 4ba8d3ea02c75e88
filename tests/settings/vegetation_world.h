// A basin with two land-use layers for the vegetation parameter grids: the
// test basin's zone 7 (columns 1..4) carries forest over grass (multilayer
// code 100), zone 3 (columns 5..8) forest alone (code 200). Forest (land-use
// code 10, table position 1) and grass (code 20, position 2) have sample
// days 1, 92, 93 and 366, so 1 April 2000 (day 92, the start) gives the
// values of sample day 2 and 2 April those of sample day 3.
#pragma once

#include <string>

#include "settings_world.h"

namespace zentrova::test {

inline constexpr double kNodata = -9999.0;
// A cell of each zone and a cell outside the domain.
inline constexpr int kRow = 4;
inline constexpr int kForestOverGrass = 2;  // column
inline constexpr int kForestAlone = 6;      // column

// A braced land-use row with the entries every row needs.
inline std::string LanduseRow(int code, const std::string& name, const std::string& method,
                              const std::string& entries) {
  return std::to_string(code) + " " + name + " { method = " + method +
         "; RootDist = 1; TReduWet = 0.95; HReduDry = 3.45; " + entries + " }\n";
}

inline const std::string kForest =
    "JulDays = 1 92 93 366; Albedo = 0.1 0.2 0.3 0.4; rsc = 50 60 70 80; rs_interception = 11 12 13 14; "
    "rs_evaporation = 210 220 230 240; LAI = 1 2 3 4; Z0 = 0.1 0.2 0.3 0.4; VCF = 0.5 0.6 0.7 0.8; "
    "RootDepth = 0.3 0.3 0.4 0.4; AltDep = 0 0 0 0;";
inline const std::string kGrass =
    "JulDays = 1 92 93 366; Albedo = 0.25 0.25 0.35 0.35; rsc = 100 100 90 90; rs_interception = 30 30 25 25; "
    "rs_evaporation = 150 150 140 140; LAI = 4 3 2 1; Z0 = 0.05 0.05 0.04 0.04; VCF = 0.9 0.9 0.8 0.8; "
    "RootDepth = 0.8 0.8 0.6 0.6; AltDep = 0 0 0 0;";

class VegetationBasin {
 public:
  VegetationBasin() {
    GridText landuse = BasinZones();
    for (auto& row : landuse.rows) {
      for (double& v : row) {
        if (v != landuse.nodata) v = v == 7.0 ? 100.0 : 200.0;
      }
    }
    WriteFile(basin.dir.file("land.asc"), landuse.str());
  }

  // Daily steps (min_to_int_end 1440) from 1 April 2000; text grids written
  // into the basin's directory. The rows of the land-use table follow
  // forest and grass; grids are lines of "[standard_grids]" after "landuse"
  // and "albedo".
  ControlText Control(const std::string& moreRows = "", int moreRowCount = 0, const std::string& grids = "",
                      int gridCount = 0, double minToIntEnd = 1440.0) const {
    ControlText c = MinimalControl(basin.zones(), basin.dem());
    c.Set("[output_interval]",
          "1     output control\n0\n0\n" + std::to_string(minToIntEnd) +
              "  min_to_int_end\nWriteAsciiGrids = 1\nDefaultOutputDirectory = " + basin.dir.path() + "/\n\n")
        .Set("[model_time]", "0\n1\n4\n2000\n23\n31\n12\n2000\n")
        .Set("[landuse_table]", std::to_string(2 + moreRowCount) + "\n" +
                                    LanduseRow(10, "forest", "VariableDayCount", kForest) +
                                    LanduseRow(20, "grass", "VariableDayCount", kGrass) + moreRows)
        .Set(
            "[multilayer_landuse]",
            "2\n100 forest_over_grass { Landuse_Layers = 10, 20; }\n200 forest_alone { Landuse_Layers = 10, -9999; }\n")
        .Set("[standard_grids]", std::to_string(2 + gridCount) + "\n" + basin.dir.file("land.asc") +
                                     " landuse fillcode = 0\n" +
                                     "alb.asc albedo fillcode = 0 readcode = 0 defaultValue = 0.5\n" + grids);
    return c;
  }
  int StartUp(const ControlText& control) { return run.Run(basin.Write(control)); }
  bool Logged(const std::string& text) { return run.console().find(text) != std::string::npos; }
  InspectedSettings& settings() { return run.settings(); }
  double at(const std::string& grid, int r = kRow, int c = kForestOverGrass) const { return run.grid(grid)[r][c]; }
  Matrix2D& Grid(const std::string& name) { return *run.pool()[settings().FindGridIndex(name)].grid; }

  // One step of the application: the update, then the step date that the
  // per-step output of the settings object keeps.
  void Step(const ModelDate& date, double minutes = 1440.0, Matrix2D* soilStorageOld = nullptr,
            Matrix2D* saturatedPart = nullptr, Matrix2D* capacityBelow = nullptr, Matrix2D* fillingBelow = nullptr,
            Matrix2D* fromSaturatedZone = nullptr) {
    settings().updateMultiLayerParameterGrids(date, minutes, soilStorageOld, saturatedPart, capacityBelow,
                                              fillingBelow, fromSaturatedZone);
    settings().actualDate = date;
  }

  Basin basin;
  SettingsRun run;
};

}  // namespace zentrova::test
