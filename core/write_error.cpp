/*
 * Ends a failed write with a log entry; the exception is kWrite whatever code was passed.
 */
#include "core/write_error.h"

#include "core/DiagLog.h"
#include "core/exit_codes.h"

namespace zentrova {

void FatalWriteError(DiagLog& log, const std::string& fileName, int code) {
  log << "FATAL: write error " << fileName << " ! (" << code << ")" << "[end-entry]";
  throw exit_code::kWrite;
}

}  // namespace zentrova
