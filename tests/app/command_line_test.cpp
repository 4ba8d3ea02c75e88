/*
 * Runs words and argument lists through the command line functions and compares what comes back.
 * Each parsing case puts the program name before its own arguments, parses the list once and
 * checks file name, level and control file positions together.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace zentrova {
namespace {

TEST(DiagnosticsLevel, WordsAreComparedInCapitals) {
  // Any word outside the five names gives 4, the same as DEBUG; a trailing blank is enough to miss
  // the match.
  const std::vector<std::pair<std::string, int>> cases{
      {"FATAL", 0}, {"error", 1}, {"Warning", 2}, {"iNfO", 3}, {"DEBUG", 4}, {"Debug", 4}, {"", 4}, {"loud", 4},
      {"INFO ", 4}, {"\xe4rror", 4}};
  for (const auto& [word, level] : cases) EXPECT_EQ(DiagnosticsLevel(word), level) << word;
}

struct CommandLineCase {
  const char* name;
  std::vector<const char*> arguments;  // after the program name
  std::string file;
  int level;
  // Positions in argv with the program name at 0, so a.ctl between two options has position 2.
  std::vector<int> controlFiles;
};

// GoogleTest finds this through the namespace of the type and prints the case name on a failure.
void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.name; }

class ParseCommandLineTest : public testing::TestWithParam<CommandLineCase> {};

TEST_P(ParseCommandLineTest, OptionsAnywhereLastOneCounts) {
  const CommandLineCase& c = GetParam();
  std::vector<const char*> argv{"zentrova"};
  argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
  const CommandLine parsed = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  EXPECT_EQ(parsed.diagnosticsFile, c.file);
  EXPECT_EQ(parsed.diagnosticsLevel, c.level);
  EXPECT_EQ(parsed.controlFileIndexes, c.controlFiles);
}

// An argument that does not begin with the option word in small letters counts as a control file.
// The case names become part of the test names, so they must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseCommandLineTest,
    testing::Values(CommandLineCase{"Nothing", {}, "", 4, {}},
                    CommandLineCase{"OnlyAnOption", {"-diaglevel:INFO"}, "", 3, {}},
                    CommandLineCase{"OptionsAroundAControlFile",
                                    {"-diaglevel:ERROR", "a.ctl", "-diaglevel:INFO"}, "", 3, {2}},
                    CommandLineCase{"CapitalOptionIsAControlFile", {"-DIAGLEVEL:INFO", "-Diagfile:x"}, "", 4, {1, 2}},
                    CommandLineCase{"EmptyFileNameMeansTheDefault", {"-diagfile:"}, "", 4, {}},
                    CommandLineCase{"RepeatedFile", {"-diagfile:a.xml", "b.ctl", "-diagfile:c.xml", "d.ctl"},
                                    "c.xml", 4, {2, 4}},
                    CommandLineCase{"OptionWordInsideIsNoOption", {"x-diaglevel:INFO"}, "", 4, {1}}),
    [](const testing::TestParamInfo<CommandLineCase>& p) { return p.param.name; });

TEST(VersionLine, HasNoRevisionMarkers) {
  const std::string line = VersionLine();
  // Searching backwards from position 0 can only match at the very start.
  EXPECT_EQ(line.rfind("Version: ", 0), 0u);
  EXPECT_EQ(line.find('$'), std::string::npos);
  EXPECT_NE(line.find("Zentrova"), std::string::npos);
}

}  // namespace
}  // namespace zentrova
