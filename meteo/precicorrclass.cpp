#include "meteo/precicorrclass.h"

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "core/not_available.h"

namespace zentrova {
namespace {

constexpr const char* kModule = "precipitation_correction";

}  // namespace

precicorrclass::precicorrclass(int& errorCode, const SubmodelSettings& settings,
                               const std::vector<meteointerpol*>& /*interpolators*/,
                               const std::vector<std::string>& /*variableNames*/, int /*regionCount*/)
try : modelobject(settings.log, settings.controlFileName, settings.WriteAsciiGrids, settings.WriteDoubleGrids,
                  settings.InitialStateDirectory, settings.DefaultOutputDirectory, settings.processRegionTables) {
  errorCode = 0;
  name = kModule;
  ReadSection();
  if (do_it != 0) {
    ModuleNotAvailable(*log, kModule, "set do_it (the first value of [precipitation_correction]) to 0");
  }
} catch (...) {
  errorCode = CurrentFailureCode(exit_code::kOtherException, settings.log, "the precipitation correction");
  throw errorCode;
}

void precicorrclass::ReadSection() {
  OpenControlFile();
  FindSection("[precipitation_correction]", true);
  ReadControlValue(controlFile, do_it, "do_it fuer ");
  ReadControlValue(controlFile, thresholdTemperature, "Grenztemperatur fuer ");
  ReadControlValue(controlFile, rainConstant, "Konstante Regen fuer ");
  ReadControlValue(controlFile, rainSlope, "Anstieg Regen fuer ");
  ReadControlValue(controlFile, snowConstant, "Konstante Schnee fuer ");
  ReadControlValue(controlFile, snowSlope, "Anstieg Schnee fuer ");
  CloseControlFile("FATAL: error closing");
}

}  // namespace zentrova
