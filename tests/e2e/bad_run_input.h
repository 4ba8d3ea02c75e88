// Hostile input to a simulation: an example basin with one section, station
// file, routing description or warm-start file changed so that it shows a
// fault, run through the real program. A case names the full exit code it
// must end with and the cause its FATAL line must name (code 0: the run must
// end normally, and the message is the WARNING it must give). Whatever the
// run wrote must hold no NaN, no infinite value and no negative storage.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>

#include "support/example_basin.h"

namespace zentrova::test {

struct BadRunInput {
  const char* name;
  // Changes the basin (sections, files beside it) into the hostile one.
  std::function<void(ExampleBasin&)> edit;
  int code;             // the full exit code; the status keeps its low 8 bits
  std::string message;  // a part of the FATAL line (or of the WARNING, for code 0)
  // The control file the basin starts from (see ExampleBasin).
  std::string controlFile = ExampleBasin::kDefaultControlFile;
  // Prepares the working directory of the run (given as its path), which
  // gets the files written without a directory; nothing when empty.
  std::function<void(const std::string&)> inWorkingDirectory = nullptr;
};

inline void PrintTo(const BadRunInput& c, std::ostream* os) { *os << c.name; }

// The one test of every table: each kind's file instantiates it with its
// cases under the kind's name (INSTANTIATE_TEST_SUITE_P(Kind, BadRun,
// testing::ValuesIn(Cases()), test::CaseName)); the test runs the case with
// ExpectRunEndsAsTheCaseSays.
class BadRun : public testing::TestWithParam<BadRunInput> {};

// The case's name as the name of its test.
std::string CaseName(const testing::TestParamInfo<BadRunInput>& info);

// An edit that replaces the first occurrence of a text of the control file.
std::function<void(ExampleBasin&)> Replacing(const std::string& from, const std::string& to);
// The same with the corrections of the example (radiation, precipitation,
// superposition) switched on first.
std::function<void(ExampleBasin&)> ReplacingInCorrections(const std::string& from, const std::string& to);

// Runs the case in a working directory of its own and checks its status,
// its full code in the line "Program aborted with exit code", its message,
// and every file of the basin's output directory.
void ExpectRunEndsAsTheCaseSays(const BadRunInput& c);

// The path and content of every file below the directory.
std::map<std::string, std::string> FilesBelow(const std::string& directory);

// Every text file below the directory that is not one of the inputs (path
// and content as before the run) nor a preprocessed control file: no word
// "nan" or "inf" (in any case of letters, with or without a sign), and no
// negative value in the statistics and grids of storages. Adds a test
// failure per file at fault.
void ExpectNoNonFiniteOrNegativeStorage(const std::string& outputDirectory,
                                        const std::map<std::string, std::string>& inputs);

}  // namespace zentrova::test
