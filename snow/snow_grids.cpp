// The grids and statistics files the snow model creates, the maximum
// deposition and the elevation order of the slides.
#include <algorithm>
#include <array>
#include <utility>

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "core/state_grid_check.h"
#include "core/strings.h"
#include "snow/schneemodellklasse.h"

namespace zentrova {

namespace {

// Creates the statistics and the grids of the snow model and enters the grids in the shared grid
// memory. CreateGrids drives the grids: for each one CreateGrid finds a free entry through
// NextGridEntry, fills the grid from a state file or with a start value, and registers it. With
// temperature grids it also derives the maximum deposition from the slope and lays down the
// elevation order. ReferenceGrid decides which cells belong to the domain, so it has to be in
// place before. The statistics are built apart from this, with titles looked up by their position
// in the enumeration.
struct StatisticTitle {
  int decimals;
  const char* title;
};

// Titles and decimals in the order of the statistics enumeration.
constexpr std::array<StatisticTitle, 21> kStatisticTitles{{
    {4, "snow_melt_(effective_outflow_from_snow_cover)___"},
    {4, "snow_melt_only(effective_outflow_from_snow_cover)___"},
    {3, "snow_storage_in_mm___"},
    {3, "snow_days____"},
    {3, "snow_age____"},
    {3, "p_snow____"},
    {3, "p_rain____"},
    {3, "albedo____"},
    {3, "snowtemp____"},
    {3, "surftemp____"},
    {3, "input_mass____"},
    {3, "mobile_mass____"},
    {3, "deposition____"},
    {5, "glacier_melt_from_firn_areas__"},
    {5, "glacier_melt_from_ice_areas__"},
    {5, "glacier_melt_total(firn+ice)__"},
    {5, "snow_melt_from_ice_areas__"},
    {4, "WE_in_firn_[mm_per_subbasin]"},
    {5, "glacier_mass_balance_[mm_per_subbasin]"},
    {5, "glacier_mass_balance_[mm_GlacierPartOfSubbasin]"},
    {4, "thaw_depth_in_m_"},
}};

}  // namespace

void schneemodellklasse::CreateStatistics() {
  // The bound is exclusive and relies on the enumeration order: without temperature grids the loop
  // stops before the snow temperature, with them before the firn melt. The later entries are
  // created by CreateGlacierStatistics.
  const int count = traits.temperatureGrids ? kFirnMeltStat : kSnowTempStat;
  for (int k = 0; k < count; ++k) CreateStatistic(static_cast<Statistic>(k));
}

void schneemodellklasse::CreateStatistic(Statistic which) {
  // The first element of OutputList is skipped. With one element or none both iterators are the
  // end, so the list is empty and begin() + 1 is never formed on an empty vector.
  const std::vector<int> listed(OutputList.size() > 1 ? OutputList.begin() + 1 : OutputList.end(), OutputList.end());
  const StatisticFile& file = statisticFiles[static_cast<std::size_t>(which)];
  // The flag picks the zones, so it must be set before this call, as CreateGlacierStatistics does
  // for its own entries.
  const ZoneTable& zones = overSubbasins[static_cast<std::size_t>(which)] ? subbasins : *zoneTable;
  int errorCode = 0;
  auto s = std::make_unique<zonalstatistic>(errorCode, *log, CellAreaGrid, nrows, ncols, zones.zones,
                                            zones.zoneCount, file.code, kStatisticTitles[which].decimals,
                                            file.fileName, DefaultOutputDirectory, listed);
  // The constructor reports failure through errorCode. Throwing here keeps a half-built object out
  // of the statistics array.
  if (errorCode != 0) throw errorCode;
  s->WriteHeader(kStatisticTitles[which].title, name, statisticsRegistry);
  statistics[static_cast<std::size_t>(which)] = std::move(s);
}

int schneemodellklasse::NextGridEntry() {
  // The search starts behind the solid snow storage once that has an index, otherwise at entry 1.
  // With solid at 12 it starts at 13. An answer of 0 means that no entry is free.
  const int from = solid.index > 0 ? solid.index + 1 : 1;
  const int index = gridMemory->FirstFreeEntry(from);
  if (index == 0) {
    *log << "FATAL: no free grid left. Please contact the author to set the number of available grids to a "
            "larger number "
         << GridMemory::kEntries - 1 << "[end-entry]";
    throw exit_code::kNoFreeGrid;
  }
  return index;
}

// The file name and write code in g must be set beforehand. When readState is true the values come
// from the file, and initial and initialEverywhere play no part.
void schneemodellklasse::CreateGrid(OwnedGrid& g, const std::string& internalName, bool readState, bool fillNodata,
                                    double initial, bool initialEverywhere) {
  const int index = NextGridEntry();
  if (readState) {
    ReadGridFile(g.fileName, g.grid, fillNodata ? 1 : 0, true, true, 0.0);
  } else {
    g.grid = matrix(1, nrows, 1, ncols);
    const Matrix2D& reference = *ReferenceGrid();
    for (int i = 1; i <= nrows; ++i) {
      for (int j = 1; j <= ncols; ++j) {
        // The condition groups as (initialEverywhere || inside the domain) ? initial : nodata.
        // With initialEverywhere even cells outside the domain get the start value.
        g.grid[i][j] = initialEverywhere || reference[i][j] != nodata_value ? initial : nodata_value;
      }
    }
  }
  RegisterGrid(index, g.fileName, &g.grid, nullptr, 0, internalName, g.writeCode);
  // For solid this index becomes the starting point of NextGridEntry, which is why solid comes
  // first in CreateGrids.
  g.index = index;
}

void schneemodellklasse::CreateGrids() {
  const bool read = readGridFlag == 1;
  const bool slideGrids = traits.temperatureGrids;
  // The snow stores (mm) and the day counts of the cover, none below 0.
  const std::array<std::pair<OwnedGrid*, const char*>, 5> stores{{{&solid, "snowstorage_solid"},
                                                                  {&liquid, "snowstorage_liquid"},
                                                                  {&total, "snow_storage_total"},
                                                                  {&daysSnow, "days_snow"},
                                                                  {&snowAge, "snow_age"}}};
  for (const auto& [g, internalName] : stores) {
    CreateGrid(*g, internalName, read, true, 0.0, false);
    // Only values read from a file need the check, since newly filled stores start at 0.
    if (read) {
      CheckStateGrid(*log, CellDomain(), g->grid, internalName, PrefixDirectory(InitialStateDirectory, g->fileName),
                     kNotNegative);
    }
  }
  if (slideGrids) {
    if (traits.slides) CheckSlideShares();
    // Without a saved state both temperature grids hold nodata in all cells, also inside the
    // domain, unlike the stores, which start at 0.
    CreateGrid(snowTemp, "snowtemp", read, false, nodata_value, true);
    CreateGrid(surfTemp, "surftemp", read, false, nodata_value, true);
    CreateMaxDeposition();
    CreateElevationOrder();
    CreateGrid(inputMass, "input_mass", false, false, 0.0, false);
    CreateGrid(mobileMass, "mobile_mass", false, false, 0.0, false);
    CreateGrid(deposition, "deposition", false, false, 0.0, false);
  }
  CreateGrid(snowFraction, "snow_fraction", false, false, 0.0, false);
  CreateGrid(rainFraction, "rain_fraction", false, false, 0.0, false);
  CreateGrid(outflow, "snowcover_outflow", false, false, 0.0, false);
  CreateGrid(meltOutflow, "melt_from_snowcover", false, false, 0.0, false);
}

// maxDepositionFactor x (1 - slope / maxDepositionSlope) in the domain; a
// cell steeper than maxDepositionSlope takes no deposition (0, not less).
void schneemodellklasse::CreateMaxDeposition() {
  // A grid that is already assigned is kept, and then no entry is used for a computed one.
  if (maxDeposition != nullptr) return;
  CreateGrid(maxDepositionGrid, "max_deposition", false, false, 0.0, false);
  const Matrix2D& reference = *ReferenceGrid();
  for (int i = 1; i <= nrows; ++i) {
    for (int j = 1; j <= ncols; ++j) {
      if (reference[i][j] == nodata_value) continue;
      // With a factor of 2 and a limit of 55, a slope of 11 gives 2 x (1 - 0.2) = 1.6, and a slope
      // of 66 gives -0.4, which is raised to 0.
      maxDepositionGrid.grid[i][j] =
          std::max(0.0, maxDepositionFactor * (1.0 - (*slope)[i][j] / maxDepositionSlope));
    }
  }
  maxDeposition = &maxDepositionGrid.grid;
}

void schneemodellklasse::CreateElevationOrder() {
  CreateGrid(elevOrderRow, "elev_order_row", false, false, nodata_value, true);
  CreateGrid(elevOrderCol, "elev_order_col", false, false, nodata_value, true);
  ActiveDomain whole = domain;
  // Only the copy loses its regions; domain itself is unchanged. The same copy must serve the
  // sorting and the loop below, so that k runs over as many active cells as the order has entries.
  whole.regions = nullptr;
  elevationOrder = snow::MakeElevationOrder(*elevation, whole, ncols);
  std::size_t k = 0;
  for (int i = 1; i <= nrows; ++i) {
    for (int j = 1; j <= ncols; ++j) {
      if (!whole.IsActive(i, j)) continue;
      // The two grids serve as a list: the k-th active cell in row order stores the row and column
      // of the k-th cell in the elevation order, not its own rank. If the order begins with cell
      // (7,2) and the first active cell is (1,3), then (1,3) holds 7 and 2.
      elevOrderRow.grid[i][j] = elevationOrder.cells[k][0];
      elevOrderCol.grid[i][j] = elevationOrder.cells[k][1];
      ++k;
    }
  }
}

}  // namespace zentrova
