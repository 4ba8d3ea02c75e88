// End-to-end tests of discharge routing: the real program on the example
// basin with the soil model and its routing section switched on, twelve
// hours of hourly station data.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "e2e/program_run.h"
#include "e2e/routing_basin.h"
#include "support/example_basin.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using test::ExampleBasin;
using test::ExampleRouting;
using test::SoilModelOn;

// Runs the real program on the example basin with a routing section taken from the shipped control
// file, and checks its exit status, console text and output files. The fixture's temporary
// directory is the working directory of the runs in a test, while the basin objects name the input
// and result files. One test lacks the soil model that routing needs. The other chains three runs:
// a cold one, whose storage file is kept in memory, and two that start from a copy of it, one
// unchanged and one altered.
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
  // The abort has to come before the storage file is created, so no file is left that a later warm
  // start could read.
  EXPECT_FALSE(test::FileExists(basin.file("storage.ftz")));
}

TEST_F(RoutingRun, ExampleBasinRoutesItsSubbasinsToTheOutletAndStartsWarm) {
  ExampleBasin basin;
  const std::string storage = basin.file("state.ftz");
  SoilModelOn(basin, storage, 0);
  basin.SetSection("[routing_model]", ExampleRouting(1));
  const ProgramRun run = RunZentrova({basin.Write()}, cwd.path());
  // ASSERT, because what follows reads files of this run; on failure the last 3000 characters of
  // the console are shown.
  ASSERT_EQ(run.status, 0) << run.console.substr(run.console.size() > 3000 ? run.console.size() - 3000 : 0);
  EXPECT_TRUE(Contains(run.console, "number inbetween areas (routings)    : 3"));
  EXPECT_TRUE(Contains(run.console, "routing the initialization discharges ("));

  const std::string stat = test::ReadFile(basin.file("routed_discharge.stat"));
  EXPECT_EQ(stat.rfind("YY\tMM\tDD\tHH\t\"10\"\t\"20\"\t\"30\"\t\"40\"\n", 0), 0u) << stat.substr(0, 200);
  EXPECT_TRUE(Contains(stat, "routed discharge [ m3 per sec ] _submodel:routing_model"));
  EXPECT_TRUE(Contains(stat, "\n2000\t 1\t 1\t11\t")) << stat;
  EXPECT_TRUE(Contains(stat, "LIN. R-SQUARE\t0\t"));
  EXPECT_TRUE(Contains(stat, "coeff.var.log\t10\t"));
  // These tables land in the working directory, which the later runs share, so they are checked
  // before another run could write them.
  for (const char* table : {"wq_table.004", "wq_table.003", "wq_table.002"}) {
    EXPECT_TRUE(test::FileExists(cwd.file(table))) << table;
  }
  const std::string state = test::ReadFile(storage);
  ASSERT_EQ(state.rfind("[routing_model]\n30 (routing subbasin with tributaries 40\n", 0), 0u) << state.substr(0, 200);
  EXPECT_LT(state.find("[routing_model]"), state.find("[soil_model]"));

  // A second run of the same days starts from the storage file: no routing
  // of initial discharges, and the routing section written again.
  ExampleBasin warm;
  // The run rewrites its storage file, so each warm start gets its own copy and the text in state
  // stays as the first run left it.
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
  // The 18 characters replaced are the 16 of the header line with its newline plus the two digits
  // of 30, so only the code becomes 99 and the rest still parses.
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
