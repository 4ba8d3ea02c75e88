// Shared pieces of the benchmark basins: a temporary directory of their own
// and the settings with which a submodel is built on a grid of nrows x ncols
// cells.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/GridMemory.h"
#include "core/teilmodellklasse.h"
#include "core/zones.h"

namespace zentrova::bench {

// A new directory below the system's temporary directory; the caller
// removes it.
inline std::string MakeBenchDirectory(const std::string& stem) {
  std::string pattern = (std::filesystem::temp_directory_path() / ("zentrova_" + stem + "_XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  return pattern;
}

// The settings of a submodel whose control file is dir/control.txt and
// whose output goes into dir; no progress lines.
inline SubmodelSettings BenchSettings(DiagLog& log, const std::string& dir, int nrows, int ncols, double cell,
                                      GridMemory& pool, const ZoneTable& table,
                                      const std::vector<RowRange>& rowRange) {
  SubmodelSettings settings;
  settings.log = &log;
  settings.cellsize = cell;
  settings.controlFileName = dir + "/control.txt";
  settings.outputControl = 1000000;
  settings.gridMemory = &pool;
  settings.zoneTable = &table;
  settings.rowRange = &rowRange;
  settings.ncols = ncols;
  settings.nrows = nrows;
  settings.DefaultOutputDirectory = dir + "/";
  return settings;
}

// Grids a benchmark basin owns, registered in the pool under their internal
// names at the entries 1, 2, ... in the order in which they are given.
class PoolGrids {
 public:
  Matrix2D* Register(GridMemory& pool, const std::string& name, Matrix2D grid) {
    owned_.push_back(std::make_unique<Matrix2D>(std::move(grid)));
    GridMemoryEntry& e = pool[static_cast<int>(owned_.size())];
    e.internalName = name;
    e.hasFileName = true;
    e.grid = owned_.back().get();
    return e.grid;
  }

 private:
  std::vector<std::unique_ptr<Matrix2D>> owned_;
};

}  // namespace zentrova::bench
