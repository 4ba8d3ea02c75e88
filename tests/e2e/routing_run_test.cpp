// End-to-end tests of discharge routing: the real program on the example
// basin with the soil model and its routing section switched on, twelve
// hours of hourly station data.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "e2e/program_run.h"
#include "support/example_basin.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using test::ExampleBasin;

// The first twelve hours of January 2000.
constexpr const char* kTwelveHours = "0\n1\n1\n2000\n11\n1\n1\n2000";

// The example's routing section with its flow control parameter.
std::string ExampleRouting(int flowControl) {
  const std::string text = test::ReadFile(test::SourceDir() + "/examples/luxembourg/luxembourg.ctl");
  const std::size_t begin = text.find("[routing_model]\n") + 16;
  std::string body = text.substr(begin, text.find("\n[", begin) - begin);
  std::string section = std::to_string(flowControl);
  section.append(body, body.find('\n'));
  return section;
}

// A grid of the example's geometry holding value on every cell of the basin.
std::string ConstantGrid(double value) {
  std::istringstream zones(test::ReadFile(test::SourceDir() + "/examples/luxembourg/grids/zones.asc"));
  std::ostringstream grid;
  std::string line;
  for (int k = 0; k < 6 && std::getline(zones, line); ++k) grid << line << "\n";
  std::string word;
  while (std::getline(zones, line)) {
    std::istringstream cells(line);
    while (cells >> word) grid << (word == "-9999" ? word : std::to_string(value)) << "\t";
    grid << "\n";
  }
  return grid.str();
}

// The soil model on the four subbasins, the state grids it needs as
// standard grids, and the storage content file under an absolute name.
void SoilModelOn(ExampleBasin& basin, const std::string& storage, int readFlag) {
  test::WriteFile(basin.file("topo.asc"), ConstantGrid(6.0));
  test::WriteFile(basin.file("moisture.asc"), ConstantGrid(0.5));
  basin.SetSection("[standard_grids]",
                   "6\nlanduse.asc   landuse   fillcode = 0   writecode = 0\n"
                   "albedo.asc    albedo    fillcode = 0   readcode = 0   defaultValue = 0.2\n"
                   "soils.asc     soil_types   fillcode = 0\n"
                   "regions.asc   regression_regions   fillcode = 0\n"
                   "zones.asc     zonegrid_soilmodel   fillcode = 0\n" +
                       basin.file("topo.asc") + " topographic_faktor fillcode = 0");
  basin.SetSection("[variable_grids]", "1\n" + basin.file("moisture.asc") + " soil_storage 0 0.5\n0\n0");
  std::ostringstream soil;
  soil << "1\n60\n2 method\n";
  for (const char* g : {"sd", "suz", "sif", "sbia", "nfkia", "ssp", "qd", "qi"}) soil << g << ".asc\n0\n";
  soil << "peak.asc\n";
  for (const char* f : {"qd", "qi", "qb", "qbb", "qg", "sb", "suz", "sif", "sd"}) soil << f << ".stat 1000\n";
  soil << "10\t20\t30\t40\t codes\n";
  const double row[14] = {0.03, 1e-8, 1.0, 2.0, 20.0, 5.0, 50.0, 0.0, 0.0, 0.0, 0.3, 5.0, 0.0, 0.0};
  for (double v : row) soil << v << "\t" << v << "\t" << v << "\t" << v << "\t row\n";
  soil << readFlag << " read flag\n" << storage;
  basin.SetSection("[soil_model]", soil.str());
  basin.SetSection("[model_time]", kTwelveHours);
}

class RoutingRun : public testing::Test {
 protected:
  test::TempDir cwd;
};

TEST_F(RoutingRun, SwitchedOnWithoutTheSoilModelEndsWith43) {
  ExampleBasin basin;
  for (const char* submodel : {"[soil_model]", "[infiltration_model]"}) basin.SwitchOff(submodel);
  basin.SetSection("[routing_model]", ExampleRouting(1));
  const ProgramRun run = RunZentrova({basin.Write()}, cwd.path());
  EXPECT_EQ(run.status, 43);
  EXPECT_TRUE(Contains(run.console, "No valid discharges for discharge routing!")) << run.console;
  EXPECT_TRUE(Contains(run.console, "Program aborted with exit code 43"));
  EXPECT_EQ(test::SchemaErrors(cwd.file("Zentrova_Diag.xml")), "");
  EXPECT_FALSE(test::FileExists(basin.file("storage.ftz")));
}

TEST_F(RoutingRun, ExampleBasinRoutesItsSubbasinsToTheOutletAndStartsWarm) {
  ExampleBasin basin;
  const std::string storage = basin.file("state.ftz");
  SoilModelOn(basin, storage, 0);
  basin.SetSection("[routing_model]", ExampleRouting(1));
  const ProgramRun run = RunZentrova({basin.Write()}, cwd.path());
  ASSERT_EQ(run.status, 0) << run.console.substr(run.console.size() > 3000 ? run.console.size() - 3000 : 0);
  EXPECT_TRUE(Contains(run.console, "number inbetween areas (routings)    : 3"));
  EXPECT_TRUE(Contains(run.console, "routing the initialization discharges ("));

  const std::string stat = test::ReadFile(basin.file("routed_discharge.stat"));
  EXPECT_EQ(stat.rfind("YY\tMM\tDD\tHH\t\"10\"\t\"20\"\t\"30\"\t\"40\"\n", 0), 0u) << stat.substr(0, 200);
  EXPECT_TRUE(Contains(stat, "routed discharge [ m3 per sec ] _submodel:routing_model"));
  EXPECT_TRUE(Contains(stat, "\n2000\t 1\t 1\t11\t")) << stat;
  EXPECT_TRUE(Contains(stat, "LIN. R-SQUARE\t0\t"));
  EXPECT_TRUE(Contains(stat, "coeff.var.log\t10\t"));
  for (const char* table : {"wq_table.004", "wq_table.003", "wq_table.002"}) {
    EXPECT_TRUE(test::FileExists(cwd.file(table))) << table;
  }
  const std::string state = test::ReadFile(storage);
  ASSERT_EQ(state.rfind("[routing_model]\n30 (routing subbasin with tributaries 40\n", 0), 0u) << state.substr(0, 200);
  EXPECT_LT(state.find("[routing_model]"), state.find("[soil_model]"));

  // A second run of the same days starts from the storage file: no routing
  // of initial discharges, and the routing section written again.
  ExampleBasin warm;
  test::WriteFile(warm.file("state.ftz"), state);
  SoilModelOn(warm, warm.file("state.ftz"), 3);
  warm.SetSection("[routing_model]", ExampleRouting(1));
  const ProgramRun again = RunZentrova({warm.Write()}, cwd.path());
  ASSERT_EQ(again.status, 0) << again.console.substr(again.console.size() > 3000 ? again.console.size() - 3000 : 0);
  EXPECT_FALSE(Contains(again.console, "routing the initialization discharges ("));
  EXPECT_EQ(test::ReadFile(warm.file("state.ftz")).rfind("[routing_model]\n30 (routing", 0), 0u);

  // The same file with another first routing subbasin: another basin.
  ExampleBasin other;
  std::string foreign = state;
  foreign.replace(0, 18, "[routing_model]\n99");
  test::WriteFile(other.file("state.ftz"), foreign);
  SoilModelOn(other, other.file("state.ftz"), 3);
  other.SetSection("[routing_model]", ExampleRouting(1));
  const ProgramRun refused = RunZentrova({other.Write()}, cwd.path());
  EXPECT_EQ(refused.status, 71);
  EXPECT_TRUE(Contains(refused.console,
                       "error reading subbasin code in file " + other.file("state.ftz") + " (position 1)"));
}

}  // namespace
}  // namespace zentrova
