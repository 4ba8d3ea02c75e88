/*
 * Sorts the program arguments into a diagnostics level, a diagnostics file name and the argv
 * positions of the control files, and supplies the notice and version texts.
 * ControlFileAsDiagnosticsFile takes the result of ParseCommandLine and needs the same argv,
 * because the result holds positions instead of names. No file is opened here; only file status is
 * queried.
 */
#include "app/command_line.h"

#include <sys/stat.h>

#include <algorithm>

#include "core/DiagLog.h"

namespace zentrova {
namespace {

constexpr std::string_view kLevelOption = "-diaglevel:";
constexpr std::string_view kFileOption = "-diagfile:";

// The version text carries the markers of a revision-control keyword.
constexpr const char* kVersionText = "$Revision: Zentrova " ZENTROVA_VERSION " $ $Date: 2026-12-27 $ built "
                                     __DATE__ " " __TIME__;

}  // namespace

const char* const kNoticeText =
    "Zentrova - grid-based, spatially distributed hydrological model of river basins\n"
    "water balance, snow, glaciers and permafrost, soil water by topographic index,\n"
    "discharge routing through channels, reservoirs and lakes\n"
    "This program is distributed in the hope that it will be useful, but WITHOUT\n"
    "ANY WARRANTY; without even the implied warranty of MERCHANTABILITY or FITNESS\n"
    "FOR A PARTICULAR PURPOSE. Results depend on the quality of the input data and\n"
    "on the calibration of the model; check them before you use them.\n"
    "---------------------------------------------------------------------------";

int DiagnosticsLevel(const std::string& value) {
  std::string upper = value;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
  // Any other word, an empty one included, gives 4: "info" yields 3, but "2" yields 4.
  if (upper == "FATAL") return 0;
  if (upper == "ERROR") return 1;
  if (upper == "WARNING") return 2;
  if (upper == "INFO") return 3;
  return 4;
}

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine result;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    // substr shortens its count to the text's length, so an argument shorter than the option just
    // compares unequal. If an option is repeated, the last one wins.
    if (argument.substr(0, kLevelOption.size()) == kLevelOption) {
      result.diagnosticsLevel = DiagnosticsLevel(std::string(argument.substr(kLevelOption.size())));
    } else if (argument.substr(0, kFileOption.size()) == kFileOption) {
      result.diagnosticsFile = std::string(argument.substr(kFileOption.size()));
    } else {
      // A misspelled option also lands here and counts as a control file.
      result.controlFileIndexes.push_back(i);
    }
  }
  return result;
}

std::string ControlFileAsDiagnosticsFile(const CommandLine& commandLine, const char* const* argv) {
  const std::string& name = commandLine.diagnosticsFile;
  struct stat diagnostics {};
  // A diagnostics file that does not exist yet cannot be one of the control files.
  if (stat(name.empty() ? DiagLog::kDefaultFileName : name.c_str(), &diagnostics) != 0) return "";
  for (int index : commandLine.controlFileIndexes) {
    struct stat control {};
    // Device and inode identify the file itself, so "run.ctl" and "./run.ctl" match, as do links.
    if (stat(argv[index], &control) == 0 && control.st_dev == diagnostics.st_dev &&
        control.st_ino == diagnostics.st_ino) {
      return argv[index];
    }
  }
  return "";
}

std::string VersionLine() {
  std::string text = kVersionText;
  text.erase(std::remove(text.begin(), text.end(), '$'), text.end());
  return "Version: " + text;
}

}  // namespace zentrova
