// Program entry: reads the diagnostics options, writes the banner and runs
// every control file named on the command line through its own application,
// one after the other. The exit code is that of the last run, or the
// integer of a fatal error.
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/ModellApplication.h"
#include "app/command_line.h"
#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "core/signals.h"

using zentrova::DiagLog;
using zentrova::ModellApplication;

namespace {

void WriteBanner(DiagLog& log) {
  log << std::string(76, '-').c_str() << "[end-entry]";
  log << "Zentrova (OpenMP) " << "[end-entry]";
  log << "64-bit Version on Linux " << "[end-entry]";
  log << zentrova::VersionLine().c_str() << "[end-entry]";
  log << zentrova::kNoticeText << "[end-entry]";
}

// Makes an application the one whose Ctrl-C state the handler sets, for as
// long as it exists (also when a fatal error unwinds past it).
class CurrentApplication {
 public:
  explicit CurrentApplication(ModellApplication& application) { zentrova::SetCtrlCState(application.CtrlCState()); }
  ~CurrentApplication() { zentrova::SetCtrlCState(nullptr); }
  CurrentApplication(const CurrentApplication&) = delete;
  CurrentApplication& operator=(const CurrentApplication&) = delete;
};

// Runs one control file; returns the result of its time loop.
int RunControlFile(DiagLog& log, int argc, char** argv, int index) {
  ModellApplication application;
  application.init(&log, argc, argv, index);
  const CurrentApplication current(application);
  zentrova::InstallCtrlCHandler();
  const int result = application.run();
  application.ClearMemory();
  return result;
}

// The fatal end: the two fatal lines, the log closed, the code returned.
int AbortRun(std::unique_ptr<DiagLog> log, int code) {
  *log << "FATAL: Execption " << code << " caught at top level!" << "[end-entry]";
  *log << "FATAL: Program aborted with exit code " << code << "[end-entry]";
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  const zentrova::CommandLine commandLine = zentrova::ParseCommandLine(argc, argv);
  if (const std::string control = zentrova::ControlFileAsDiagnosticsFile(commandLine, argv); !control.empty()) {
    std::cout << "FATAL: the diagnostics file would overwrite the control file " << control
              << "; give another name with -diagfile:\n";
    return zentrova::exit_code::kUsage;
  }
  std::unique_ptr<DiagLog> log;
  try {
    log = std::make_unique<DiagLog>(commandLine.diagnosticsFile, commandLine.diagnosticsLevel);
  } catch (int code) {
    return code;
  }
  int exitCode = 0;
  try {
    WriteBanner(*log);
    if (argc < 2) RunControlFile(*log, argc, argv, 0);
    for (int index : commandLine.controlFileIndexes) exitCode = RunControlFile(*log, argc, argv, index);
  } catch (int code) {
    return AbortRun(std::move(log), code);
  } catch (const std::exception& e) {
    // Not a failure the model reports itself (for example memory that runs
    // out outside an allocation of the model): still a clear end, not a crash.
    *log << "FATAL: unexpected failure: " << e.what() << "[end-entry]";
    return AbortRun(std::move(log), zentrova::exit_code::kOtherException);
  }
  *log << "exitcode " << exitCode << "[end-entry]";
  *log << "o.k.\n\nthe end." << "[end-entry]";
  return exitCode;
}
