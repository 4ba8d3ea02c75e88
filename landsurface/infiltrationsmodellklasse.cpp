#include "landsurface/infiltrationsmodellklasse.h"

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "core/not_available.h"

namespace zentrova {

infiltrationsmodellklasse::infiltrationsmodellklasse(int& errorCode, const SubmodelSettings& settings)
try : bodenmodellklasse(errorCode, settings) {
  if (zoneTable == nullptr) return;
  SetInitialized(0);
  *log << "initialisieren " << moduleName << "[end-entry]";
  ReadInfiltrationHead();
  if (flowControlParameter == 0 && infiltrationFlowControl == 1) {
    *log << "ERROR: ------------ Fehler in der Steuerdatei! ----------------\n"
         << "Das Infiltrationsmodell kann nur ausgefuehrt werden, wenn\n"
         << "auch das Bodenmodell ausgefuehrt wird. Da hier das Bodenmodell\n"
         << "nicht ausgefuehrt werden soll, kann das Modell nicht ordentlich\n"
         << "abgearbeitet werden. Ende..." << "[end-entry]";
    throw exit_code::kInfiltrationWithoutSoil;
  }
  if (infiltrationFlowControl != 0) {
    ModuleNotAvailable(*log, moduleName, "set the first value of its section [" + moduleName + "] to 0");
  }
  CloseInfiltrationSection();
} catch (...) {
  errorCode = CurrentFailureCode(exit_code::kOtherException, settings.log, "the infiltration model");
  throw errorCode;
}

void infiltrationsmodellklasse::ReadInfiltrationHead() {
  OpenControlFile("ERROR: error opening ");
  FindSection("[" + moduleName + "]", true);
  ReadControlValue(controlFile, infiltrationFlowControl,
                   "ignoranzparameter fuer Infiltrationsmodell, dem Vorfahr vom ");
}

void infiltrationsmodellklasse::CloseInfiltrationSection() { CloseControlFile("ERROR: error closing "); }

void infiltrationsmodellklasse::RunTimeStep(const ModelDate& date) {
  stepDate = date;
  bodenmodellklasse::RunTimeStep(date);
}

}  // namespace zentrova
