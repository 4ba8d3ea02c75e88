/*
 * Ends the run for a module that cannot be computed: the submodel form builds the switch-off hint
 * from the section name and passes it on, and neither function returns.
 */
#include "core/not_available.h"

#include "core/DiagLog.h"
#include "core/exit_codes.h"

namespace zentrova {

void ModuleNotAvailable(DiagLog& log, const std::string& module, const std::string& howToSwitchOff) {
  log << "FATAL: the module " << module << " is not available yet in this version of Zentrova; " << howToSwitchOff
      << "!" << "[end-entry]";
  throw exit_code::kOtherException;
}

void SubmodelNotAvailable(DiagLog& log, const std::string& module) {
  ModuleNotAvailable(log, module, "set the flow control parameter (the first value of its section [" + module +
                                      "]) to 0");
}

}  // namespace zentrova
