// A small model world for submodel tests: a log, a grid pool whose entry 1
// is a zone grid, the zone table of that grid, and the settings a submodel
// is built with; control files are written into a temporary directory.
#pragma once

#include <string>
#include <vector>

#include "core/GridMemory.h"
#include "core/teilmodellklasse.h"
#include "core/zone_ranking.h"
#include "support/test_support.h"

namespace zentrova::test {

class SubmodelWorld {
 public:
  // A zone grid of nrows x ncols cells, all of zone 1, with the given
  // lower-left corner and cell size.
  SubmodelWorld(int nrows, int ncols, double xll = 0.0, double yll = 0.0, double cell = 100.0)
      : zoneGrid(nrows, ncols) {
    for (int i = 1; i <= nrows; ++i) {
      for (int j = 1; j <= ncols; ++j) zoneGrid[i][j] = 1.0;
    }
    Register(1, "zonegrid", &zoneGrid, "zones.asc");
    ZoneRankingInput input;
    input.grid = &zoneGrid;
    input.nrows = nrows;
    input.ncols = ncols;
    input.cellsize = cell;
    zones = RankZoneGrid(input, &rowRange);

    settings.log = &log.log();
    settings.xllcorner = xll;
    settings.yllcorner = yll;
    settings.cellsize = cell;
    settings.gridMemory = &pool;
    settings.zoneTable = &zones;
    settings.rowRange = &rowRange;
    settings.ncols = ncols;
    settings.nrows = nrows;
    settings.endDate = ModelDate{24, 31, 12, 2000};
    settings.DefaultOutputDirectory = dir.path() + "/";
  }

  void Register(int index, const std::string& internalName, Matrix2D* grid, const std::string& fileName = "",
                Matrix3D* stack = nullptr, int levels = 1) {
    GridMemoryEntry& e = pool[index];
    e.internalName = internalName;
    e.fileName = fileName;
    e.hasFileName = true;
    e.grid = grid;
    e.stack = stack;
    e.levels = levels;
  }

  // Writes the control file and makes it the one the submodels read; like
  // the application, reads its lake settings (with the grids registered so
  // far) into the settings.
  void ControlFile(const std::string& text) {
    settings.controlFileName = dir.file("control.txt");
    WriteFile(settings.controlFileName, text);
    settings.lakeModel = ReadLakeModelSection(&log.log(), settings.controlFileName, &pool);
  }

  TempDir dir;
  CapturedLog log;
  GridMemory pool;
  Matrix2D zoneGrid;
  ZoneTable zones;
  std::vector<RowRange> rowRange;
  SubmodelSettings settings;
};

}  // namespace zentrova::test
