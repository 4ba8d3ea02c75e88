#include "snow/schneemodellklasse.h"

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "core/not_available.h"

namespace zentrova {

schneemodellklasse::schneemodellklasse(int& errorCode, const SubmodelSettings& settings)
try : teilmodellklasse(settings, "snow_model", 1, true), storageContentFile(settings.storageContentFile) {
  errorCode = 0;
  if (flowControlParameter != 0) SubmodelNotAvailable(*log, name);
} catch (...) {
  errorCode = CurrentFailureCode(exit_code::kOtherException, settings.log, "the snow model");
  throw errorCode;
}

void schneemodellklasse::InitTracerGrids(int& errorCode, int, const tracer_info*, StatisticsRegistry*, int) {
  errorCode = 0;
}

void schneemodellklasse::ReadLakeModelSection(const std::string& sectionName) {
  if (FindGridIndex("lake_codes") == 0) {
    *log << "INFO: no LAKE-grid was found in " << name << "\n"
         << "Lake modelling is switched off for " << name << "." << "[end-entry]";
    return;
  }
  OpenControlFile();
  FindSection(sectionName, true);
  ReadControlValue(controlFile, lakeSwitch, "flow control parameter for ");
  if (lakeSwitch != 0) {
    lakeCodes = (*gridMemory)[GetGridIndex("lake_codes")].grid;
    const int pond = PondingStorageIndex();
    if (pond == 0) {
      *log << "FATAL: \n\n=======================================\n" << "!!!! ERROR !!!! \n\n"
           << "\nLAKE-grid was found, but no POND-Grid. For using lakes,"
           << "\nboth grids as well as the MAXPOND grid must be present."
           << "\n\n=======================================\n" << "[end-entry]";
      throw exit_code::kOpenControlFile;
    }
    pondingStorage = (*gridMemory)[pond].grid;
  }
  CloseControlFile("FATAL: error closing ", "after reading initialization method for " + sectionName);
}

}  // namespace zentrova
