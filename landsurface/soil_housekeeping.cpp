// The soil model's lake settings, statistics rows, flush, release and
// substance hooks.
#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "core/lake_cells.h"
#include "landsurface/bodenmodellklasse.h"
#include "landsurface/soil_balance.h"

namespace zentrova {

// ------------------------------------------------------------------ lakes

void bodenmodellklasse::ReadLakeModelSection(const std::string& sectionName) {
  if (FindGridIndex("lake_codes") == 0) {
    *log << "INFO: --> no LAKE-grid was found in " << name << "\n"
         << "Lake modelling is switched off for " << name << "[end-entry]";
    return;
  }
  OpenControlFile();
  FindSection(sectionName, true);
  ReadControlValue(controlFile, lakeFlowControlParameter, "flow control parameter for ");
  if (lakeFlowControlParameter == 0) {
    CloseControlFile();
    return;
  }
  ReadControlValue(controlFile, lakeInitializationMethod, "initialization method for ");
  CloseControlFile("FATAL: error closing ", "after reading initialization method for " + sectionName);
  lakeCodes = (*gridMemory)[GetGridIndex("lake_codes")].grid;
  if (lakeInitializationMethod != 1 && lakeInitializationMethod != 2) {
    *log << "FATAL: \n\n=======================================\n" << "!!!! ERROR !!!! \n\n "
         << "Error in initialization method for " << sectionName << ".\n"
         << "Allowed values are 1 (no change of grids) or 2 (adjust DEM, SLOPE, DRAIN).\n"
         << "In either case, theta_soil will be set to saturation,\n"
         << "if the cell is marked as lake and POND is > 0. Also, the groudwater level\n"
         << "will be set to 0." << "\n\n=======================================\n" << "[end-entry]";
    throw exit_code::kLakeInitMethod;
  }
  // The water input of lake cells goes to the grid the lakes collect:
  // "ponding_storage" when it exists, else "ponding_storage_top" (required).
  const int pond = PondingStorageIndex();
  pondingStorage = (*gridMemory)[pond > 0 ? pond : GetGridIndex("ponding_storage_top")].grid;
  Matrix2D& maxPonding = *(*gridMemory)[GetGridIndex("max_ponding_storage")].grid;
  // Metres to millimetres, in the cells of the subbasins only: nodata stays.
  for (int i = 1; i <= nrows; ++i) {
    const RowRange span = SpanOfRow(i);
    for (int j = span.first; j <= span.last; ++j) {
      double& v = maxPonding[i][j];
      if ((*zoneGrid)[i][j] != nodata_value && v != nodata_value) v *= soil::kMillimetresPerMetre;
    }
  }
  if (lakeInitializationMethod != 2) return;
  Matrix2D& elevation = *(*gridMemory)[2].grid;
  for (int i = 1; i <= nrows; ++i) {
    for (int j = 1; j <= ncols; ++j) {
      if ((*zoneGrid)[i][j] != nodata_value && IsLakeCell((*lakeCodes)[i][j], nodata_value)) {
        elevation[i][j] -= maxPonding[i][j] / soil::kMillimetresPerMetre;
      }
    }
  }
}

// ------------------------------------------------------------- statistics

template <class ValueOf>
void bodenmodellklasse::AddSubbasinValues(zonalstatistic* file, ValueOf valueOf) {
  if (file == nullptr || file->IsOff()) return;
  file->BeginStep();
  for (int i = 1; i <= subbasins.zoneCount; ++i) file->AddCellValue(0, 0, i, valueOf(i), 1.0);
  file->EndStep(stepDate.year, stepDate.month, stepDate.day, stepDate.hour);
}

// A cell with a share without soil counts that share with the value the
// grid holds on cells without soil.
void bodenmodellklasse::AddCellValues(zonalstatistic* file, const Matrix2D& grid, double withoutSoil) {
  if (file == nullptr || file->IsOff()) return;
  file->BeginStep();
  for (const DomainCell& c : cells) {
    const double share = SoilShare(c.row, c.col);
    file->AddCellValue(c.row, c.col, c.subbasin, share * grid[c.row][c.col] + (1.0 - share) * withoutSoil, 1.0);
  }
  file->EndStep(stepDate.year, stepDate.month, stepDate.day, stepDate.hour);
}

void bodenmodellklasse::AddStatisticsRows() {
  auto of = [this](int i) -> const SubbasinSoilState& { return state[static_cast<std::size_t>(i)]; };
  AddSubbasinValues(statistics[kQD].get(), [&](int i) { return of(i).QD; });
  AddSubbasinValues(statistics[kQI].get(), [&](int i) { return of(i).QImean + of(i).QB + of(i).QBB; });
  AddSubbasinValues(statistics[kQB].get(), [&](int i) { return of(i).QB + of(i).QBB; });
  AddSubbasinValues(statistics[kQBB].get(), [&](int i) { return of(i).QBB; });
  AddSubbasinValues(statistics[kQg].get(), [&](int i) { return subbasinRunoff[0][i]; });
  AddCellValues(statistics[kSUZ].get(), drainageStorage, 0.0);
  AddCellValues(statistics[kSIF].get(), interflowStorage, 0.0);
  AddSubbasinValues(statistics[kSD].get(), [&](int i) { return of(i).SDmean; });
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
      UpdateGridOutput(firstGridEntry + kPoolPeakflow, 1);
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
    rootDepths.clear();
  }
  teilmodellklasse::ReleaseModule();
}

void bodenmodellklasse::InitTracerGrids(int& errorCode, int count, const tracer_info* table,
                                        StatisticsRegistry* registry, int registrySize) {
  errorCode = 0;
  try {
    teilmodellklasse::InitTracerGrids(errorCode, count, table, registry, registrySize);
  } catch (...) {
    errorCode = CurrentFailureCode(exit_code::kOtherException, log, "the substance grids of the soil model");
  }
}

void bodenmodellklasse::FreeTracerGrids() { teilmodellklasse::FreeTracerGrids(); }

}  // namespace zentrova
