// The soil model's lake settings, statistics rows, flush, release and
// substance hooks.
#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "core/lake_cells.h"
#include "landsurface/bodenmodellklasse.h"
#include "landsurface/soil_balance.h"

namespace zentrova {

// ------------------------------------------------------------------ lakes

void bodenmodellklasse::ApplyLakeSettings() {
  // Runs before the lake check, so it is reached with lakes switched off as well.
  ReportMissingLakeGrid("--> ", "");
  if (!lakeModel.LakesOn()) return;
  // The grid is converted in place, so this must run once per loaded grid: 0.5 m becomes 500, and
  // a second pass would make it 500000.
  Matrix2D& maxPonding = *lakeModel.maxPonding;
  // Metres to millimetres, in the cells of the subbasins only: nodata stays.
  for (int i = 1; i <= nrows; ++i) {
    const RowRange span = SpanOfRow(i);
    for (int j = span.first; j <= span.last; ++j) {
      double& v = maxPonding[i][j];
      if ((*zoneGrid)[i][j] != nodata_value && v != nodata_value) v *= kMillimetresPerMetre;
    }
  }
  if (lakeModel.initializationMethod != 2) return;
  Matrix2D& elevation = *(*gridMemory)[2].grid;
  for (int i = 1; i <= nrows; ++i) {
    for (int j = 1; j <= ncols; ++j) {
      if ((*zoneGrid)[i][j] != nodata_value && IsLakeCell((*lakeModel.lakeCodes)[i][j], nodata_value)) {
        // The ponding depth is in millimetres by now and is divided back to metres: a depth of 2
        // m, held as 2000, lowers the elevation by 2. Repeating the step would lower it again.
        elevation[i][j] -= maxPonding[i][j] / kMillimetresPerMetre;
      }
    }
  }
}

// ------------------------------------------------------------- statistics

template <class ValueOf>
void bodenmodellklasse::AddSubbasinValues(zonalstatistic* file, ValueOf valueOf) {
  if (file == nullptr || file->IsOff()) return;
  file->BeginStep();
  // Subbasins count from 1. Row and column are 0 because the value belongs to no single cell, and
  // each subbasin enters once with weight 1.
  for (int i = 1; i <= subbasins.zoneCount; ++i) file->AddCellValue(0, 0, i, valueOf(i), 1.0);
  file->EndStep(stepDate.year, stepDate.month, stepDate.day, stepDate.hour);
}

// A cell with a share without soil counts that share with the value the
// grid holds on cells without soil.
void bodenmodellklasse::AddCellValues(zonalstatistic* file, const Matrix2D& grid, double withoutSoil) {
  if (file == nullptr || file->IsOff()) return;
  file->BeginStep();
  ForEachCellBySubbasins([&](std::size_t k) {
    const DomainCell& c = cells[k];
    const double share = SoilShare(c.row, c.col);
    // With a share of 0.7, a grid value of 0.5 and withoutSoil 1.0, the cell counts as 0.35 + 0.3
    // = 0.65.
    file->AddCellValue(c.row, c.col, c.subbasin, share * grid[c.row][c.col] + (1.0 - share) * withoutSoil, 1.0);
  });
  file->EndStep(stepDate.year, stepDate.month, stepDate.day, stepDate.hour);
}

// Reads the results of the current step, so RunTimeStep calls it after StepSubbasins has updated
// the state.
void bodenmodellklasse::AddStatisticsRows() {
  // The explicit return type keeps this a reference; plain deduction would copy the whole state on
  // each call.
  auto of = [this](int i) -> const SubbasinSoilState& { return state[static_cast<std::size_t>(i)]; };
  AddSubbasinValues(statistics[kQD].get(), [&](int i) { return of(i).QD; });
  // The flow rows are nested: QImean 2, QB 3 and QBB 1 give 6 here, 4 in the next row and 1 in the
  // one after, so these three must not be added up.
  AddSubbasinValues(statistics[kQI].get(), [&](int i) { return of(i).QImean + of(i).QB + of(i).QBB; });
  AddSubbasinValues(statistics[kQB].get(), [&](int i) { return of(i).QB + of(i).QBB; });
  AddSubbasinValues(statistics[kQBB].get(), [&](int i) { return of(i).QBB; });
  AddSubbasinValues(statistics[kQg].get(), [&](int i) { return subbasinRunoff[0][i]; });
  AddCellValues(statistics[kSUZ].get(), drainageStorage, 0.0);
  AddCellValues(statistics[kSIF].get(), interflowStorage, 0.0);
  AddSubbasinValues(statistics[kSD].get(), [&](int i) { return of(i).SDmean; });
  // Cells without soil count as saturated, hence 1.0 here and 0.0 for the two stores above,
  // matching what StepCellWithoutSoil writes.
  AddCellValues(statistics[kSB].get(), *soilStorage, 1.0);
}

void bodenmodellklasse::FlushStatistics() {
  if (flowControlParameter == 0) return;
  for (auto& file : statistics) {
    if (file) file->FlushBuffer();
  }
}

// ---------------------------------------------------------------- release

void bodenmodellklasse::ReleaseModule() {
  if (flowControlParameter > 0) {
    if (GetInitialized() != 0) {
      // StepCell keeps a running maximum in peakflow, and RunTimeStep leaves it out of its output
      // list, so it is put out here.
      UpdateGridOutput(firstGridEntry + kPoolPeakflow, 1);
      // Needs storageFileName, parameters, state and the travel time zones, so it has to come
      // before they are cleared below.
      WriteStorageContent();
    }
    storageFileName.clear();
    for (int f : {kQD, kQI, kQB, kQg, kSB, kSUZ, kSIF, kSD, kQBB}) {
      if (statistics[f]) statistics[f]->Finish();
      statistics[f].reset();
    }
    for (int g = kPoolPeakflow; g >= 0; --g) ReleaseGrid(firstGridEntry + g);
    for (Matrix2D* grid : {&peakflow, &interflow, &directFlow, &saturationDeficit, &drainageStorage,
                           &interflowStorage, &inactiveFieldCapacity, &inactiveSoilMoisture, &saturatedSoilPartition,
                           &soilStorageOld, &saturatedZoneToRootZone, &subbasinRunoff}) {
      grid->reset();
    }
    parameters.clear();
    state.clear();
    sums.clear();
    travelTimeZones = FlowTravelTimeZones{};
    cells.clear();
    subbasinCells = ZoneCells{};
    rootDepths.clear();
  }
  // Runs even when flowControlParameter is 0.
  teilmodellklasse::ReleaseModule();
}

void bodenmodellklasse::InitTracerGrids(int& errorCode, int count, const tracer_info* table,
                                        StatisticsRegistry* registry, int registrySize) {
  errorCode = 0;
  try {
    teilmodellklasse::InitTracerGrids(errorCode, count, table, registry, registrySize);
  } catch (...) {
    // An exception from the base call ends here and reaches the caller as errorCode; a code the
    // base sets without throwing is kept.
    errorCode = CurrentFailureCode(exit_code::kOtherException, log, "the substance grids of the soil model");
  }
}

void bodenmodellklasse::FreeTracerGrids() { teilmodellklasse::FreeTracerGrids(); }

}  // namespace zentrova
