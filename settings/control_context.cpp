/*
 * Logs where a control-file error happened, for a missing section or an unreadable value. Neither
 * function throws by itself, so ending the run is left to the caller.
 */
#include "settings/control_context.h"

#include "core/DiagLog.h"

namespace zentrova {

void LogMissingSection(DiagLog& log, const std::string& section, const std::string& fileName) {
  log << "ERROR: section " << section << " missing in control file " << fileName << "[end-entry]";
}

void LogUnreadableValue(DiagLog& log, const std::string& label, const std::string& section,
                        const std::string& fileName) {
  log << "ERROR: cannot read " << label << " in section " << section << " of control file " << fileName
      << "[end-entry]";
}

}  // namespace zentrova
