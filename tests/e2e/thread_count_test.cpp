// The example basins and the benchmark basin give the same output files,
// byte for byte, with 1, 2, 4 and 8 OpenMP threads: the January example
// (corrections, evapotranspiration, interception, infiltration, soil,
// routing with a diversion and a lake), the year of every submodel (snow
// included), the glacierized basin through one yearly glacier update, and
// a small benchmark basin whose ridges shade their northern slopes in the
// low winter sun.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/full_model_basin.h"
#include "e2e/program_run.h"
#include "support/example_basin.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

// Every file the run wrote into its output directory, by name, with the
// directory's own name (which the headers name) replaced by "OUT".
std::map<std::string, std::string> OutputFiles(const std::string& directory, const std::string& controlFile) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    if (name == controlFile) continue;
    std::string content = test::ReadFile(entry.path().string());
    for (std::size_t at = content.find(directory); at != std::string::npos; at = content.find(directory, at)) {
      content.replace(at, directory.size(), "OUT");
    }
    files[name] = content;
  }
  return files;
}

// Runs a basin with OMP_NUM_THREADS set; returns its output files.
std::map<std::string, std::string> RunWithThreads(const std::string& controlFile, const std::string& outputDirectory,
                                                  int threads) {
  test::TempDir cwd;
  setenv("OMP_NUM_THREADS", std::to_string(threads).c_str(), 1);
  const ProgramRun run = RunZentrova({controlFile}, cwd.path());
  unsetenv("OMP_NUM_THREADS");
  EXPECT_EQ(run.status, 0) << run.console;
  EXPECT_TRUE(Contains(run.console, "end of simulation reached successfully!")) << run.console;
  return OutputFiles(outputDirectory, std::filesystem::path(controlFile).filename().string());
}

// The outputs with 2, 4 and 8 threads are those with 1 thread.
void ExpectSameOutputsForAnyThreadCount(const std::function<std::map<std::string, std::string>(int)>& run) {
  const std::map<std::string, std::string> one = run(1);
  ASSERT_FALSE(one.empty());
  for (int threads : {2, 4, 8}) {
    const std::map<std::string, std::string> other = run(threads);
    ASSERT_EQ(one.size(), other.size()) << threads << " threads";
    for (const auto& [name, content] : one) {
      const auto found = other.find(name);
      ASSERT_NE(found, other.end()) << name << " is missing with " << threads << " threads";
      EXPECT_TRUE(content == found->second) << name << " differs between 1 and " << threads << " threads";
    }
  }
}

struct ThreadCase {
  const char* name;
  const char* controlFile;  // below examples/luxembourg/
  const char* period;       // "[model_time]"
};

class ThreadCount : public ::testing::TestWithParam<ThreadCase> {};

TEST_P(ThreadCount, OutputsAreIdenticalForOneTwoFourAndEightThreads) {
  ExpectSameOutputsForAnyThreadCount([](int threads) {
    test::ExampleBasin basin(GetParam().controlFile);
    basin.SwitchOnCorrections();
    basin.SetSection("[model_time]", GetParam().period);
    return RunWithThreads(basin.Write(), basin.out(), threads);
  });
}

INSTANTIATE_TEST_SUITE_P(
    ExampleBasins, ThreadCount,
    ::testing::Values(ThreadCase{"January", "luxembourg.ctl", "0\n1\n1\n2000\n23\n2\n1\n2000"},  // two hourly days
                      ThreadCase{"Year", "year.ctl", "0\n1\n1\n2000\n0\n29\n2\n2000"},  // snowy winter, daily
                      ThreadCase{"Glacier", "../glacier/glacier.ctl", "0\n1\n10\n2000\n0\n2\n10\n2001"}),
    [](const ::testing::TestParamInfo<ThreadCase>& caseInfo) { return std::string(caseInfo.param.name); });

// The benchmark basin in 80 x 80 cells, with the sum of its shadow grids
// over the run written (write code 10): the number of sunlit sub-steps in
// which a cell lay in the shadow.
TEST(ThreadCountBenchmarkBasin, OutputsAreIdenticalForOneTwoFourAndEightThreads) {
  constexpr int kSide = 80;
  std::string shadowSum;
  ExpectSameOutputsForAnyThreadCount([&](int threads) {
    test::TempDir dir;
    const bench::FullModelBasin basin(dir.path(), kSide, 10);
    std::map<std::string, std::string> files = RunWithThreads(basin.ControlFile(), dir.path(), threads);
    shadowSum = files["shadow.sum"];
    return files;
  });
  // After the six header lines: the ridges shade cells in some sub-steps
  // and not in others, some in none.
  std::istringstream grid(shadowSum);
  std::string word;
  for (int header = 0; header < 12; ++header) grid >> word;
  std::vector<double> counts;
  for (double v = 0.0; grid >> v;) counts.push_back(v);
  ASSERT_EQ(counts.size(), static_cast<std::size_t>(kSide * kSide)) << shadowSum.substr(0, 200);
  const double all = *std::max_element(counts.begin(), counts.end());
  EXPECT_GT(std::count_if(counts.begin(), counts.end(), [&](double v) { return v > 0.0 && v < all; }), kSide);
  EXPECT_GT(std::count(counts.begin(), counts.end(), 0.0), kSide);
}

}  // namespace
}  // namespace zentrova
