// Where a control-file error happened: the entry logged right before the
// fatal one names the section and the file.
#pragma once

#include <string>

namespace zentrova {

class DiagLog;

void LogMissingSection(DiagLog& log, const std::string& section, const std::string& fileName);
void LogUnreadableValue(DiagLog& log, const std::string& label, const std::string& section,
                        const std::string& fileName);

}  // namespace zentrova
