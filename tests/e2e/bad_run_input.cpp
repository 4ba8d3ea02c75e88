/*
 * Runs the real program on an example basin that a case has altered, then checks how the run ended
 * and what it left in the output directory. ExpectRunEndsAsTheCaseSays drives this: it edits and
 * writes the basin, records the files already there, runs the program and compares status and
 * console with the case. The recorded files then go to the output scan, which uses them to tell
 * inputs from results, so they must be read after writing and before running.
 */
#include "e2e/bad_run_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "e2e/program_run.h"
#include "support/test_support.h"

namespace zentrova::test {
namespace {

// Output files that hold a storage (mm, m3 or m): a negative value in them
// is water that does not exist.
bool HoldsAStorage(const std::string& fileName) {
  // These are matched as prefixes of the file name, so "suz" covers suz.asc, and a short stem such
  // as "si" covers every name that begins with it.
  static const char* const kStorages[] = {"snow_storage", "snow_total", "snow_solid", "snow_liquid", "si",
                                          "suz", "sif", "sbia", "nfkia", "soil_storage", "ponding_storage",
                                          "firn"};
  return std::any_of(std::begin(kStorages), std::end(kStorages),
                     [&](const char* stem) { return fileName.rfind(stem, 0) == 0; });
}

bool IsNonFiniteWord(std::string word) {
  // Drops one sign, so that "-nan" and "+inf" are judged like "nan" and "inf".
  if (!word.empty() && (word.front() == '-' || word.front() == '+')) word.erase(0, 1);
  // The unsigned char parameter matters: std::tolower is undefined for negative values other than
  // EOF.
  std::transform(word.begin(), word.end(), word.begin(), [](unsigned char ch) { return std::tolower(ch); });
  // Whole words are compared, so "info" passes; only the form with a payload, such as nan(0x1), is
  // matched by its beginning.
  return word == "nan" || word == "inf" || word == "infinity" || word.rfind("nan(", 0) == 0;
}

bool IsText(const std::string& content) { return content.find('\0') == std::string::npos; }

}  // namespace

std::map<std::string, std::string> FilesBelow(const std::string& directory) {
  namespace fs = std::filesystem;
  // The keys begin with the directory as given, so two listings can be compared only if both were
  // made with the same spelling of it.
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(directory)) {
    if (entry.is_regular_file()) files[entry.path().string()] = ReadFile(entry.path().string());
  }
  return files;
}

void ExpectNoNonFiniteOrNegativeStorage(const std::string& outputDirectory,
                                        const std::map<std::string, std::string>& inputs) {
  for (const auto& [path, content] : FilesBelow(outputDirectory)) {
    const std::string name = std::filesystem::path(path).filename().string();
    // The hostile input itself and the preprocessed copy of the control file are no output.
    const auto input = inputs.find(path);
    // An input that the run has overwritten with other content no longer matches and is checked as
    // output.
    if ((input != inputs.end() && input->second == content) || name.find(".$$$") != std::string::npos) continue;
    if (!IsText(content)) continue;
    const bool storage = HoldsAStorage(name);
    std::istringstream words(content);
    std::string word;
    while (words >> word) {
      if (IsNonFiniteWord(word)) {
        ADD_FAILURE() << name << " holds the value " << word;
        // One failure per file is enough; the rest of it is not read.
        break;
      }
      if (!storage) continue;
      char* end = nullptr;
      const double value = std::strtod(word.c_str(), &end);
      // -9999 and below is nodata, not water.
      if (end != word.c_str() && *end == '\0' && value < 0.0 && value > -9999.0) {
        ADD_FAILURE() << name << " holds the negative storage " << word;
        break;
      }
    }
  }
}

std::function<void(ExampleBasin&)> Replacing(const std::string& from, const std::string& to) {
  // Captures copies of both texts, because the edit runs long after the caller's strings may be
  // gone.
  return [=](ExampleBasin& b) { b.Replace(from, to); };
}

std::function<void(ExampleBasin&)> ReplacingInCorrections(const std::string& from, const std::string& to) {
  return [=](ExampleBasin& b) {
    b.SwitchOnCorrections();
    b.Replace(from, to);
  };
}

void ExpectRunEndsAsTheCaseSays(const BadRunInput& c) {
  TempDir cwd;
  ExampleBasin basin(c.controlFile);
  c.edit(basin);
  // This hook is optional, and calling an empty std::function would throw.
  if (c.inWorkingDirectory) c.inWorkingDirectory(cwd.path());
  const std::string control = basin.Write();
  const std::map<std::string, std::string> inputs = FilesBelow(basin.out());
  const ProgramRun run = RunZentrova({control}, cwd.path());
  // The status keeps only the low 8 bits: code 1000 arrives as 232. Codes that share these bits
  // are told apart by the console line checked below.
  EXPECT_EQ(run.status, c.code % 256) << run.console;
  EXPECT_TRUE(Contains(run.console, c.message)) << run.console;
  if (c.code != 0) {
    EXPECT_TRUE(Contains(run.console, "Program aborted with exit code " + std::to_string(c.code))) << run.console;
  }
  // Also done after an aborted run, whose partly written files must meet the same rules.
  ExpectNoNonFiniteOrNegativeStorage(basin.out(), inputs);
}

std::string CaseName(const testing::TestParamInfo<BadRunInput>& info) { return info.param.name; }

TEST_P(BadRun, EndsAsTheCaseSays) { ExpectRunEndsAsTheCaseSays(GetParam()); }

}  // namespace zentrova::test
