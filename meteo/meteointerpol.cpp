#include "meteo/meteointerpol.h"

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "core/not_available.h"

namespace zentrova {

meteointerpol::meteointerpol(int& errorCode, const SubmodelSettings& settings, const std::string& variableName,
                             int /*firstFreeEntry*/, const RegionTable& /*regions*/, const ModelDate& /*startDate*/)
try : modelobject(settings.log, settings.controlFileName, settings.WriteAsciiGrids, settings.WriteDoubleGrids,
                  settings.InitialStateDirectory, settings.DefaultOutputDirectory, settings.processRegionTables) {
  errorCode = 0;
  *log << "file " << "meteoint" << ", compiled at " << __DATE__ << ", " << __TIME__ << "[end-entry]";
  name = variableName;
  *log << "DEBUG: initializing interpolator for " << name << "[end-entry]";
  OpenControlFile();
  FindSection("[" + name + "]", true);
  NotAvailable();
} catch (...) {
  errorCode = CurrentFailureCode(exit_code::kOtherException, settings.log, "the interpolator for " + variableName);
  throw errorCode;
}

void meteointerpol::NotAvailable() {
  ModuleNotAvailable(*log, "meteorological interpolation (interpolator for " + name + ")",
                     "set [meteo_data_count] to 0 and give no [meteo_names]");
}

void meteointerpol::InterpolateTimeStep(const ModelDate&) { NotAvailable(); }

void meteointerpol::ReadNextTimeStep() { NotAvailable(); }

void meteointerpol::CalcEDRParameters(int) { NotAvailable(); }

void meteointerpol::WriteResultGrid() { NotAvailable(); }

void meteointerpol::SetEndDateToActual() {
  SetEndDate(actualDate.year, actualDate.month, actualDate.day, actualDate.hour);
}

void meteointerpol::ReleaseModule() {
  *log << "DEBUG: deleting interpolator for " << name << "[end-entry]";
  modelobject::ReleaseModule();
}

}  // namespace zentrova
