#include "landsurface/verdunstungsmodellklasse.h"

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "core/not_available.h"

namespace zentrova {

verdunstungsmodellklasse::verdunstungsmodellklasse(int& errorCode, const SubmodelSettings& settings)
try : teilmodellklasse(settings, "evapotranspiration", 1, true) {
  errorCode = 0;
  if (flowControlParameter != 0) SubmodelNotAvailable(*log, name);
} catch (...) {
  errorCode = CurrentFailureCode(exit_code::kOtherException, settings.log, "the evapotranspiration model");
  throw errorCode;
}

void verdunstungsmodellklasse::ReadLakeModelSection(const std::string& sectionName) {
  if (FindGridIndex("lake_codes") == 0) {
    *log << "INFO: no LAKE-grid was found in " << name << "\n"
         << "Lake modelling is switched off for " << name << ".\n" << "[end-entry]";
    return;
  }
  OpenControlFile();
  FindSection(sectionName, true);
  ReadControlValue(controlFile, lakeFlowControlParameter, "flow control parameter for ");
  if (lakeFlowControlParameter == 0) {
    CloseLakeSection(sectionName);
    return;
  }
  ReadControlValue(controlFile, lakeInitializationMethod, "initialization method for ");
  ReadControlValue(controlFile, albedoOpenWater, "Albedo_OpenWater for ");
  ReadControlValue(controlFile, z0OpenWater, "z0_OpenWater for ");
  lakeCodes = (*gridMemory)[GetGridIndex("lake_codes")].grid;
  const int pond = PondingStorageIndex();
  if (pond == 0) {
    *log << "FATAL: \n=======================================\n" << "!!!! ERROR !!!! \n\n"
         << "\nLAKE-grid was found, but no POND-Grid. For using lakes,"
         << "\nboth grids as well as the MAXPOND grid must be present."
         << "\n\n=======================================\n" << "[end-entry]";
    throw exit_code::kOpenControlFile;
  }
  pondingStorage = (*gridMemory)[pond].grid;
  if (lakeInitializationMethod != 1 && lakeInitializationMethod != 2) {
    *log << "FATAL: \n=======================================\n" << "!!!! ERROR !!!! \n\n "
         << "Error in initialization method for " << sectionName << ".\n"
         << "Allowed values are 1 (no change of grids) or 2 (adjust DEM, SLOPE, DRAIN).\n"
         << "In either case, theta_soil will be set to saturated, if the cell is marked as lake and POND is > 0."
         << "\n\n=======================================\n" << "[end-entry]";
    throw exit_code::kLakeInitMethod;
  }
  CloseLakeSection(sectionName);
}

void verdunstungsmodellklasse::CloseLakeSection(const std::string& sectionName) {
  CloseControlFile("FATAL: error closing ", "after reading initialization method for " + sectionName);
}

}  // namespace zentrova
