// The settings object's work in every time step: dated standard grids
// reloaded by their periodicity (and restored after a non-persistent
// reload), the interval output of the standard and variable grids, and the
// zone statistics of every standard grid that has a statistics file.
#include <cstdio>

#include "core/DiagLog.h"
#include "core/StatisticsRegistry.h"
#include "core/cell_loop.h"
#include "core/zonalstatistic.h"
#include "settings/defaultini.h"
#include "settings/landuse_layers.h"

namespace zentrova {
namespace {

constexpr int kStatisticsPrecision = 5;

// The date field a periodicity unit watches.
enum class PeriodWatch { None, Hour, Day, DayOfMonth, Month };

// Tested in this order: "H" watches the hour; "D" watches the day, so that a
// new day begins a new period also with daily steps; "M" the day of the
// month (a new month begins a period); "Y" the month.
PeriodWatch WatchOf(const std::string& unit) {
  if (unit.find('H') != std::string::npos) return PeriodWatch::Hour;
  if (unit.find('D') != std::string::npos) return PeriodWatch::Day;
  if (unit.find('M') != std::string::npos) return PeriodWatch::DayOfMonth;
  if (unit.find('Y') != std::string::npos) return PeriodWatch::Month;
  return PeriodWatch::None;
}

// Advances the period and position counters of an entry by one step.
void AdvancePeriod(GridMemoryEntry& e, const ModelDate& date) {
  const PeriodWatch watch = WatchOf(e.periodUnit);
  if (watch == PeriodWatch::None) return;
  const auto beginPeriod = [&] {
    e.positionCounter = 1;
    e.periodCounter += 1;
  };
  if (watch == PeriodWatch::Day) {
    // Every step of the same day is the next position; a new day begins a period.
    const int day = static_cast<int>(date.day);
    if (day != e.lastDateField) {
      beginPeriod();
    } else {
      e.positionCounter += 1;
    }
    e.lastDateField = day;
    return;
  }
  const long watched = watch == PeriodWatch::Hour ? date.hour : watch == PeriodWatch::DayOfMonth ? date.day : date.month;
  const int x = static_cast<int>(watched);
  if (x > e.lastDateField) {
    e.positionCounter += 1;
  } else if (x < e.lastDateField) {
    beginPeriod();
  }
  e.lastDateField = x;
}

std::string DatedName(const std::string& identifier, const ModelDate& d) {
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "_%04ld%02ld%02ld%02ld", d.year, d.month, d.day, d.hour);
  return identifier + stamp;
}

}  // namespace

void defaultini::UpdatePeriodicGrids(const ModelDate& date, double /*timeIntervalMinutes*/) {
  for (int i = 3; i <= standardGridCount + 2; ++i) {
    GridMemoryEntry& e = (*gridMemory)[i];
    if (e.periodCount <= 0 || e.grid == nullptr) continue;
    AdvancePeriod(e, date);
    if (e.periodCounter == e.periodCount && e.positionCounter == e.periodPosition) {
      ReloadDatedGrid(i, date);
    } else if (e.restorePending) {
      RestoreStartupValues(e);
    }
  }
}

void defaultini::ReloadDatedGrid(int index, const ModelDate& date) {
  GridMemoryEntry& e = (*gridMemory)[index];
  e.datedName = DatedName(e.fileName, date);
  ReadGridFile(e.datedName, *e.grid, e.fillCode, false, true, 0.0);
  // The grids of land use and soil types hold table positions: a reload
  // brings codes, which are checked and recoded again.
  if (e.fileName == "landuse") {
    CheckLanduseCodes(index);
  } else if (e.fileName == "soil_types") {
    check_SOIL_Codes(index);
  }
  RefillDerivedGrids(e);
  ++e.valueChanges;
  e.periodCounter = 0;
  e.positionCounter = 0;
  if (!e.persistent) {
    e.durationCounter = 0;
    e.restorePending = true;
  }
}

void defaultini::KeepStartupValues(int index) {
  if (index == 0) return;
  GridMemoryEntry& entry = (*gridMemory)[index];
  if (!entry.persistent) entry.savedCopy = *entry.grid;
}

void defaultini::RestoreStartupValues(GridMemoryEntry& e) {
  e.durationCounter += 1;
  if (e.durationCounter != e.duration) return;
  if (!e.savedCopy.empty()) {
    Matrix2D& grid = *e.grid;
    for (int r = 1; r <= nrows; ++r) {
      const RowRange span = rowRange[static_cast<std::size_t>(r)];
      for (int c = span.first; c <= span.last; ++c) grid[r][c] = e.savedCopy[r][c];
    }
    RefillDerivedGrids(e);
    ++e.valueChanges;
  }
  e.restorePending = false;
}

// The grids the settings derived from the land use or the soil types follow
// their new values, as at start-up.
void defaultini::RefillDerivedGrids(const GridMemoryEntry& e) {
  if (e.fileName == "landuse") {
    // The layer grids of a multilayer land use; without one the grid is
    // its own layer grid.
    if (multilayerTable.size() > 1 && landuseLayers.size() > 1 && landuseLayers[0] != nullptr) FillLanduseLayers();
  } else if (e.fileName == "soil_types") {
    for (const DerivedSoilGrid& derived : derivedSoilGrids) FillSoilParameterGrid(derived);
  }
}

bool defaultini::IsVariableGrid(int index) const {
  return variableGridCount > 0 && index >= firstVariableIndex && index < firstVariableIndex + variableGridCount;
}

void defaultini::WriteStandardGrids(const ModelDate& date) {
  actualDate = date;
  for (int i = 2; i <= standardGridCount + 2; ++i) {
    if (!IsVariableGrid(i)) UpdateGridOutput(i, 1);
  }
}

void defaultini::WriteVariableGrids(const ModelDate& date) {
  actualDate = date;
  for (int k = 0; k < variableGridCount; ++k) UpdateGridOutput(firstVariableIndex + k, 1);
}

void defaultini::CreateGridStatistics() {
  for (int i = 2; i <= standardGridCount + 2; ++i) {
    GridMemoryEntry& e = (*gridMemory)[i];
    if (e.statFileName.empty()) continue;
    int errorCode = 0;
    e.statistics = std::make_unique<zonalstatistic>(errorCode, *log, relCellArea, nrows, ncols, zones.zones,
                                                    zones.zoneCount, e.statCode, kStatisticsPrecision,
                                                    e.statFileName, DefaultOutputDirectory, std::vector<int>());
    if (errorCode != 0) throw errorCode;
    e.statistics->WriteHeader(e.internalName, "(default)", statisticsRegistry);
    if (statisticsCells == nullptr) {
      const ActiveDomain zoneCells{&rowRange, zoneGrid, nullptr, nodata_value, 0, nrows};
      statisticsCells = ZoneCells::OfDomain(zoneCells, zones.zoneCount, [this](int r, int c) {
        return zones.zoneMap[static_cast<std::size_t>((*zoneGrid)[r][c])];
      });
    }
  }
}

template <class Operation>
void defaultini::ForEachGridStatistics(Operation operation) {
  for (int i = 2; i <= standardGridCount + 2; ++i) {
    GridMemoryEntry& e = (*gridMemory)[i];
    if (e.statistics) operation(e);
  }
}

void defaultini::BeginGridStatisticsStep() {
  ForEachGridStatistics([](GridMemoryEntry& e) { e.statistics->BeginStep(); });
}

// Cells whose value is at or below nodata are left out of the zone means.
void defaultini::AddGridStatistics() {
  ForEachGridStatistics([this](GridMemoryEntry& e) {
    if (e.statistics->IsOff()) return;
    const Matrix2D& grid = *e.grid;
    ForEachZoneCell(*log, *statisticsCells, [&](int r, int c, int zone) {
      if (grid[r][c] > nodata_value) e.statistics->AddCellValue(r, c, zone, grid[r][c], 1.0);
    });
  });
}

void defaultini::WriteGridStatistics(const ModelDate& date) {
  ForEachGridStatistics([&](GridMemoryEntry& e) { e.statistics->EndStep(date.year, date.month, date.day, date.hour); });
}

void defaultini::FlushGridStatistics() {
  ForEachGridStatistics([](GridMemoryEntry& e) { e.statistics->FlushBuffer(); });
}

}  // namespace zentrova
