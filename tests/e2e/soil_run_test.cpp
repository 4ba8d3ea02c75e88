// End-to-end runs of the soil and infiltration model on the example basin:
// the runoff and statistics files, "modell.log", the storage section and a
// warm start that reads it back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/program_run.h"
#include "support/example_basin.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using test::ExampleBasin;

// The body of a section of the basin's control file.
std::string Body(const ExampleBasin& basin, const std::string& section) {
  const std::string& t = basin.text();
  const std::size_t begin = t.find("\n" + section + "\n") + section.size() + 2;
  return t.substr(begin, t.find("\n[", begin - 1) + 1 - begin);
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Hours 0 to lastHour of 1 January 2000.
std::string Hours(int firstHour, int lastHour) {
  return std::to_string(firstHour) + "\n1\n1\n2000\n" + std::to_string(lastHour) + "\n1\n1\n2000";
}

class SoilRun : public testing::Test {
 protected:
  test::TempDir cwd;
};

TEST_F(SoilRun, ProducesSubbasinRunoffStatisticsAndTheStorageSection) {
  ExampleBasin basin;
  basin.SetSection("[model_time]", Hours(0, 11));
  const ProgramRun run = RunZentrova({basin.Write()}, cwd.path());
  ASSERT_EQ(run.status, 0) << run.console;
  EXPECT_EQ(test::SchemaErrors(cwd.file("Zentrova_Diag.xml")), "");

  const std::vector<std::vector<double>> qg = StatisticsRows(basin.file("qg.stat"));
  ASSERT_EQ(qg.size(), 12u);
  for (const std::vector<double>& row : qg) {
    ASSERT_EQ(row.size(), 5u);  // four subbasins and the mean
    for (double v : row) EXPECT_TRUE(std::isfinite(v) && v > 0.0) << v;
    EXPECT_NEAR(row[4], (row[0] + row[1] + row[2] + row[3]) / 4.0, 1e-4);
  }
  for (const char* f : {"qd.stat", "qi.stat", "qb.stat", "qbb.stat", "sb.stat", "suz.stat", "sif.stat", "sd.stat",
                        "infex.stat"}) {
    EXPECT_TRUE(test::FileExists(basin.file(f))) << f;
  }
  // The state grids and the largest direct flow at the end of the run.
  for (const char* f : {"sd.asc", "suz.asc", "sif.asc", "sbia.asc", "nfkia.asc", "ssp.asc", "peakflow.asc"}) {
    EXPECT_TRUE(test::FileExists(basin.file(f))) << f;
  }
  const std::string log = test::ReadFile(cwd.file("modell.log"));
  EXPECT_EQ(log.rfind("Fliesszeitverteilung:\nTG\t  10\t(  4\tZonen):", 0), 0u) << log;
  const std::string storage = test::ReadFile(basin.file("storage.ftz"));
  // Routing creates the file with its section, the soil section follows.
  EXPECT_EQ(storage.rfind("[routing_model]\n", 0), 0u) << storage;
  EXPECT_NE(storage.find("\n[soil_model]\n4 (number of subasins)\n10\t20\t30\t40\t(code)\n"), std::string::npos)
      << storage;
  EXPECT_NE(storage.find("4 5 (zone 4 and maxzeit)\n"), std::string::npos);
}

// The soil model alone on the water input: interception and
// evapotranspiration keep states of their own that the soil section does
// not carry, and the lake's evaporation needs the evapotranspiration model.
void SoilModelAlone(ExampleBasin& basin) {
  basin.SwitchOff("[evapotranspiration]");
  basin.SwitchOff("[interception_model]");
  basin.SetSection("[lake_model]", "0\n1\n0.08\n0.001\n0");
}

// 12 hours, then 12 more from the storage section and the state grids,
// against 24 continuous hours.
TEST_F(SoilRun, WarmStartContinuesTheRun) {
  ExampleBasin continuous;
  SoilModelAlone(continuous);
  continuous.SetSection("[model_time]", Hours(0, 23));
  ASSERT_EQ(RunZentrova({continuous.Write()}, cwd.path()).status, 0);

  ExampleBasin first;
  SoilModelAlone(first);
  first.SetSection("[model_time]", Hours(0, 11));
  ASSERT_EQ(RunZentrova({first.Write()}, cwd.path()).status, 0);

  ExampleBasin second;
  SoilModelAlone(second);
  second.SetSection("[model_time]", Hours(12, 23));
  std::string soil = Body(second, "[soil_model]");
  for (const char* grid : {"sd", "suz", "sif", "sbia", "nfkia", "ssp"}) {
    soil = Replaced(soil, std::string(grid) + ".asc ", first.file(std::string(grid) + ".asc") + " ");
  }
  soil = Replaced(soil, "0           read control parameter", "1           read control parameter");
  soil = Replaced(soil, "storage.ftz   storage", first.file("storage.ftz") + "   storage");
  second.SetSection("[soil_model]", soil);
  second.SetSection("[variable_grids]", "1\n" + first.file("soil_storage.asc") + "   soil_storage   0   0.6\n3\n1");
  const ProgramRun run = RunZentrova({second.Write()}, cwd.path());
  ASSERT_EQ(run.status, 0) << run.console;

  const std::vector<std::vector<double>> whole = StatisticsRows(continuous.file("qg.stat"));
  const std::vector<std::vector<double>> firstHalf = StatisticsRows(first.file("qg.stat"));
  const std::vector<std::vector<double>> secondHalf = StatisticsRows(second.file("qg.stat"));
  ASSERT_EQ(whole.size(), 24u);
  ASSERT_EQ(secondHalf.size(), 12u);
  for (std::size_t k = 0; k < 12; ++k) EXPECT_EQ(firstHalf[k], whole[k]);  // same inputs, same start
  double largest = 0.0, mean = 0.0;
  for (std::size_t k = 0; k < 12; ++k) {
    for (std::size_t z = 0; z < 4; ++z) {
      largest = std::max(largest, std::fabs(secondHalf[k][z] - whole[k + 12][z]));
      mean += whole[k + 12][z] / 48.0;
    }
  }
  RecordProperty("largest_difference_mm", std::to_string(largest));
  RecordProperty("mean_runoff_mm", std::to_string(mean));
  // The section holds the delayed base flow; the mean deficit and QB start
  // from the mean of the deficit grid, which holds each cell's deficit at
  // the end of the last step (six significant digits): the continued run
  // keeps to the whole one within two last printed decimals (measured:
  // equal).
  EXPECT_GT(mean, 0.05);
  EXPECT_LE(largest, 2.001e-5);
}

// The soil step runs in cell order on the main thread: the thread count of
// the parallel loops around it changes no result.
TEST_F(SoilRun, ResultsDoNotDependOnTheThreadCount) {
  std::vector<std::string> files;
  for (const char* threads : {"1", "4"}) {
    ExampleBasin basin;
    basin.SetSection("[model_time]", Hours(0, 5));
    setenv("OMP_NUM_THREADS", threads, 1);
    const ProgramRun run = RunZentrova({basin.Write()}, cwd.path());
    unsetenv("OMP_NUM_THREADS");
    ASSERT_EQ(run.status, 0) << run.console;
    files.push_back(test::ReadFile(basin.file("qg.stat")) + test::ReadFile(basin.file("storage.ftz")) +
                    test::ReadFile(basin.file("sd.asc")));
  }
  EXPECT_EQ(files[0], files[1]);
}

struct BadSoilRun {
  const char* name;
  const char* section;
  const char* from;
  const char* to;
  int code;
  const char* message;
};

void PrintTo(const BadSoilRun& c, std::ostream* os) { *os << c.name; }

class SoilRunError : public testing::TestWithParam<BadSoilRun> {
 protected:
  test::TempDir cwd;
};

TEST_P(SoilRunError, EndsWithItsCode) {
  const BadSoilRun& c = GetParam();
  ExampleBasin basin;
  basin.SetSection(c.section, Replaced(Body(basin, c.section), c.from, c.to));
  const ProgramRun run = RunZentrova({basin.Write()}, cwd.path());
  EXPECT_EQ(run.status, c.code % 256);
  EXPECT_TRUE(Contains(run.console, c.message)) << run.console;
  EXPECT_TRUE(Contains(run.console, "Program aborted with exit code " + std::to_string(c.code)));
  EXPECT_EQ(test::SchemaErrors(cwd.file("Zentrova_Diag.xml")), "");
}

INSTANTIATE_TEST_SUITE_P(
    SoilRun, SoilRunError,
    testing::Values(
        BadSoilRun{"NoStorageFile", "[soil_model]", "0           read control parameter",
                   "2           read control parameter", 64, "error opening storage content file "},
        BadSoilRun{"InfiltrationWithoutSoil", "[soil_model]", "1           flow control parameter",
                   "0           flow control parameter", 47, "Das Infiltrationsmodell kann nur ausgefuehrt werden"},
        BadSoilRun{"RecessionParameterZero", "[soil_model]", "0.02    0.03    m:", "0.02    0       m:", 1,
                   "recession parameter m for subbasin 40 is negative! (0)"},
        BadSoilRun{"CodeNotASubbasin", "[soil_model]", "10  40      subbasin codes", "10  25  40  subbasin codes",
                   10, "error! there is no code 25"}),
    [](const testing::TestParamInfo<BadSoilRun>& p) { return p.param.name; });

}  // namespace
}  // namespace zentrova
