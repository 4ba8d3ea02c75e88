// Program entry: reads the diagnostics options, writes the banner and runs
// every control file named on the command line through its own application,
// one after the other. The exit code is that of the last run, or the
// integer of a fatal error.
#include <memory>
#include <string>
#include <vector>

#include "app/ModellApplication.h"
#include "app/command_line.h"
#include "core/DiagLog.h"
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

// Runs one control file; returns the result of its time loop.
int RunControlFile(DiagLog& log, int argc, char** argv, int index) {
  auto application = std::make_unique<ModellApplication>();
  application->init(&log, argc, argv, index);
  zentrova::SetCtrlCState(application->CtrlCState());
  zentrova::InstallCtrlCHandler();
  const int result = application->run();
  application->ClearMemory();
  application.reset();
  zentrova::SetCtrlCState(nullptr);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const zentrova::CommandLine commandLine = zentrova::ParseCommandLine(argc, argv);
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
    *log << "FATAL: Execption " << code << " caught at top level!" << "[end-entry]";
    *log << "FATAL: Program aborted with exit code " << code << "[end-entry]";
    log.reset();
    return code;
  }
  *log << "exitcode " << exitCode << "[end-entry]";
  *log << "o.k.\n\nthe end." << "[end-entry]";
  return exitCode;
}
