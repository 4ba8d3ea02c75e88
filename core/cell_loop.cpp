/*
 * Serialises log entries from parallel threads and reduces whatever a loop body threw to one
 * integer.
 */
#include "core/cell_loop.h"

#include <exception>

namespace zentrova {

// Must not be called inside another unnamed critical section, such as that of
// FirstFailure::Record: the thread would deadlock.
void LogInCriticalSection(DiagLog& log, const std::string& text) {
#pragma omp critical
  { log << text << DiagLog::kEndMark; }
}

namespace cell_loop_detail {

int CurrentCode(DiagLog& log) {
  try {
    // Rethrows the exception being handled; outside a catch block this terminates the program.
    throw;
  } catch (int code) {
    return code;
  } catch (const std::exception& e) {
    LogInCriticalSection(log, std::string("FATAL: unexpected failure in a cell loop: ") + e.what());
  } catch (...) {
    LogInCriticalSection(log, "FATAL: unexpected failure in a cell loop");
  }
  return exit_code::kOtherException;
}

}  // namespace cell_loop_detail
}  // namespace zentrova
