// The routing model's lakes: its lake settings, the lake grids and the count
// of lake cells.
#include <algorithm>
#include <set>

#include "core/DiagLog.h"
#include "core/lake_cells.h"
#include "routing/abflussmodellklasse.h"

namespace zentrova {

// Without a lake section the start flag keeps its earlier value and the lake grids stay null,
// which InitLakeModel takes as lakes off.
void abflussmodellklasse::TakeLakeSettings() {
  ReportMissingLakeGrid("", ".\n");
  if (!lakeModel.sectionRead) return;
  lakeStartFlag = lakeModel.readgrids;
  if (lakeModel.LakesOn()) LookUpLakeGrids();
}

void abflussmodellklasse::LookUpLakeGrids() {
  const auto grid = [&](const std::string& internalName) { return (*gridMemory)[GetGridIndex(internalName)].grid; };
  lakeGrids.lakeCodes = lakeModel.lakeCodes;
  lakeGrids.ponding = lakeModel.ponding;
  lakeGrids.maxPonding = lakeModel.maxPonding;
  lakeGrids.zoneGrid = grid("zonegrid_soilmodel");
  // Elevation is taken by its fixed place in the grid memory, not by name, so that place must not
  // move.
  lakeGrids.elevation = (*gridMemory)[2].grid;
  lakeGrids.realTranspiration = grid("real_transpiration1");
  // These two grids are optional: an index of 0 or below leaves the pointer null, which
  // Lake::StepFluxes tests.
  if (const int q = FindGridIndex("q_down"); q > 0) lakeGrids.qDown = (*gridMemory)[q].stack;
  if (const int b = FindGridIndex("baseflow"); b > 0) lakeGrids.baseflow = (*gridMemory)[b].grid;
  lakeGrids.waterInput = (*gridMemory)[GetGridIndex3("throughfall0", "snowcover_outflow", "precipitation")].grid;
  // The values are matched by position, so their order must follow the members of LakeGeometry.
  lakeGeometry = LakeGeometry{nrows, ncols, cellsize, nodata_value, RowRangeTable, zoneTable};
}

// The elements must exist before this runs: their reservoir numbers decide which lake codes have
// an owner.
void abflussmodellklasse::InitLakeModel() {
  if (lakeGrids.lakeCodes == nullptr) return;
  const ActiveDomain domain = CellDomain();
  // At least one counter is kept, so a run without regions counts its cells in entry 0.
  std::vector<long> lakeCells(static_cast<std::size_t>(std::max(numberOfRegions, 1)), 0);
  std::set<int> reservoirs, orphans;
  for (const auto& e : elements) {
    for (int k = 1; k <= e->GetReservoirCount(); ++k) reservoirs.insert(e->GetReservoir(k).GetNumber());
  }
  for (int i = 1; i <= nrows; ++i) {
    const RowRange span = domain.Span(i);
    for (int j = span.first; j <= span.last; ++j) {
      const int lake = LakeNumberOf((*lakeGrids.lakeCodes)[i][j], nodata_value);
      if ((*domain.reference)[i][j] == nodata_value || lake == 0) continue;
      if (reservoirs.count(lake) == 0) orphans.insert(lake);
      const double region = domain.regions != nullptr ? (*domain.regions)[i][j] : 0.0;
      // With 4 regions the values 0 to 3 are counted; a cell with a negative value or 4 is left
      // out of the counts but can still report an orphan code.
      if (region >= 0.0 && region < static_cast<double>(lakeCells.size())) ++lakeCells[static_cast<std::size_t>(region)];
    }
  }
  // The set gives one warning per code, however many cells carry it.
  for (int lake : orphans) {
    *log << "WARNING: the cells of lake code " << lake << " in \"lake_codes\" belong to no reservoir (no \"SP "
         << lake << "\" in the routing descriptions): the water on them is no lake's and never leaves them"
         << "[end-entry]";
  }
  for (std::size_t r = 0; r < lakeCells.size(); ++r) {
    *log << "DEBUG: lakeCellsPerMPIRank[" << static_cast<int>(r) << "] " << lakeCells[r] << "[end-entry]";
  }
  NotifyRoutingHook2(PondingStorageIndex(*this), FindGridIndex("lake_codes"));
}

}  // namespace zentrova
