#include "meteo/expokorrklasse.h"

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "core/not_available.h"

namespace zentrova {

expokorrklasse::expokorrklasse(int& errorCode, const SubmodelSettings& settings)
try : teilmodellklasse(settings, "radiation_correction", 1, true) {
  errorCode = 0;
  if (zoneTable == nullptr) return;
  if (flowControlParameter != 0) SubmodelNotAvailable(*log, name);
  LookUpTemperature();
  if (temperature != nullptr && timeInterval > kNightCopyInterval) CreateNightTemperature();
} catch (...) {
  errorCode = CurrentFailureCode(exit_code::kOtherException, settings.log, "the radiation correction");
  throw errorCode;
}

void expokorrklasse::LookUpTemperature() {
  int index = FindGridIndex("temperature");
  if (index == 0) index = FindGridIndex("temperature_14");
  if (index > 0) temperature = (*gridMemory)[index].grid;
}

void expokorrklasse::CreateNightTemperature() {
  const int index = gridMemory->FirstFreeEntry();
  if (index == 0) {
    *log << "FATAL: no free grid left" << GridMemory::kEntries - 1 << "[end-entry]";
    throw exit_code::kNoFreeGrid;
  }
  nightTemperature = matrix(1, nrows, 1, ncols);
  const Matrix2D& reference = *ReferenceGrid();
  for (int i = 1; i <= nrows; ++i) {
    for (int j = 1; j <= ncols; ++j) nightTemperature[i][j] = reference[i][j] == nodata_value ? nodata_value : 0.0;
  }
  RegisterGrid(index, "$$temperature_night$$", &nightTemperature, nullptr, 1, "temperature_night", 0);
  nightTemperatureIndex = index;
}

void expokorrklasse::LookUpRegionGrid() {
  const int index = FindGridIndex("MPIRegions");
  mpiRegions = index > 0 ? (*gridMemory)[index].grid : nullptr;
  regionGridsLookedUp = true;
}

void expokorrklasse::RunTimeStep(const ModelDate&) {
  if (!regionGridsLookedUp) LookUpRegionGrid();
  if (nightTemperatureIndex == 0) return;
  const Matrix2D& reference = *ReferenceGrid();
  const double region = regionNumber;
  for (int i = 1; i <= nrows; ++i) {
    const RowRange span = SpanOfRow(i);
    for (int j = span.first; j <= span.last; ++j) {
      if (reference[i][j] == nodata_value) continue;
      if (mpiRegions != nullptr && (*mpiRegions)[i][j] != region) continue;
      nightTemperature[i][j] = (*temperature)[i][j];
    }
  }
}

void expokorrklasse::ReleaseModule() {
  if (nightTemperatureIndex > 0) {
    free_matrix(nightTemperature);
    ReleaseGrid(nightTemperatureIndex);
    nightTemperatureIndex = 0;
  }
  teilmodellklasse::ReleaseModule();
}

}  // namespace zentrova
