// The fatal end of a failed write to an output file.
#pragma once

#include <string>

namespace zentrova {

class DiagLog;

// Logs "FATAL: write error <file> ! (<code>)" and throws 18; code tells
// which write of the file failed.
[[noreturn]] void FatalWriteError(DiagLog& log, const std::string& fileName, int code);

}  // namespace zentrova
