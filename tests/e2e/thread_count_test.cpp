// The example basins give the same output files, byte for byte, with one
// and with four OpenMP threads: the January example (corrections,
// evapotranspiration, interception, infiltration, soil, routing with a
// diversion and a lake), the year of every submodel (snow included) and the
// glacierized basin through one yearly glacier update.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "e2e/program_run.h"
#include "support/example_basin.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

// Every file the run wrote into its output directory, by name, with the
// directory's own name (which the headers name) replaced by "OUT".
std::map<std::string, std::string> OutputFiles(const std::string& directory) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    if (name == "basin.ctl") continue;  // the control file itself
    std::string content = test::ReadFile(entry.path().string());
    for (std::size_t at = content.find(directory); at != std::string::npos; at = content.find(directory, at)) {
      content.replace(at, directory.size(), "OUT");
    }
    files[name] = content;
  }
  return files;
}

struct ThreadCase {
  const char* name;
  const char* controlFile;  // below examples/luxembourg/
  const char* period;       // "[model_time]"
};

std::map<std::string, std::string> RunWithThreads(const ThreadCase& c, const std::string& threads) {
  test::ExampleBasin basin(c.controlFile);
  basin.SwitchOnCorrections();
  basin.SetSection("[model_time]", c.period);
  test::TempDir cwd;
  setenv("OMP_NUM_THREADS", threads.c_str(), 1);
  const ProgramRun run = RunZentrova({basin.Write()}, cwd.path());
  unsetenv("OMP_NUM_THREADS");
  EXPECT_EQ(run.status, 0) << run.console;
  EXPECT_TRUE(Contains(run.console, "end of simulation reached successfully!")) << run.console;
  return OutputFiles(basin.out());
}

class ThreadCount : public ::testing::TestWithParam<ThreadCase> {};

TEST_P(ThreadCount, OutputsAreIdenticalForOneAndFourThreads) {
  const std::map<std::string, std::string> one = RunWithThreads(GetParam(), "1");
  const std::map<std::string, std::string> four = RunWithThreads(GetParam(), "4");
  ASSERT_FALSE(one.empty());
  ASSERT_EQ(one.size(), four.size());
  for (const auto& [name, content] : one) {
    const auto other = four.find(name);
    ASSERT_NE(other, four.end()) << name << " is missing with four threads";
    EXPECT_TRUE(content == other->second) << name << " differs between one and four threads";
  }
}

INSTANTIATE_TEST_SUITE_P(
    ExampleBasins, ThreadCount,
    ::testing::Values(ThreadCase{"January", "luxembourg.ctl", "0\n1\n1\n2000\n23\n2\n1\n2000"},  // two hourly days
                      ThreadCase{"Year", "year.ctl", "0\n1\n1\n2000\n0\n29\n2\n2000"},  // snowy winter, daily
                      ThreadCase{"Glacier", "../glacier/glacier.ctl", "0\n1\n10\n2000\n0\n2\n10\n2001"}),
    [](const ::testing::TestParamInfo<ThreadCase>& caseInfo) { return std::string(caseInfo.param.name); });

}  // namespace
}  // namespace zentrova
