// Modules that this version of the model does not compute yet. A control
// file may contain their sections, but only switched off: a module that
// would have to compute ends the run at its construction with one FATAL
// entry that names it and says how to switch it off.
#pragma once

#include <string>

namespace zentrova {

class DiagLog;

// Logs "FATAL: the module <module> is not available yet in this version of
// Zentrova; <howToSwitchOff>!" and throws 103.
[[noreturn]] void ModuleNotAvailable(DiagLog& log, const std::string& module, const std::string& howToSwitchOff);

// The same for a submodel that is switched on by the flow control parameter
// of its section "[module]".
[[noreturn]] void SubmodelNotAvailable(DiagLog& log, const std::string& module);

}  // namespace zentrova
