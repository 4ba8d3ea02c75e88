// The command line of the program: the diagnostics options "-diaglevel:"
// and "-diagfile:" (wherever they stand, the last occurrence counting) and
// the control files, run in command-line order.
#pragma once

#include <string>
#include <vector>

namespace zentrova {

struct CommandLine {
  std::string diagnosticsFile;   // empty: the default name
  int diagnosticsLevel = 4;      // 0 FATAL .. 4 DEBUG
  std::vector<int> controlFileIndexes;  // argument indexes of the control files
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

// The control file that the diagnostics file would overwrite (the same file,
// whatever its name), or the empty text when there is none.
std::string ControlFileAsDiagnosticsFile(const CommandLine& commandLine, const char* const* argv);

// The level of a "-diaglevel:" value: FATAL 0, ERROR 1, WARNING 2, INFO 3,
// any other word (DEBUG and an empty one included) 4; letters a to z are
// compared as capitals.
int DiagnosticsLevel(const std::string& value);

// "Version: " and the version text of the build, its revision markers "$"
// removed.
std::string VersionLine();

extern const char* const kNoticeText;

}  // namespace zentrova
