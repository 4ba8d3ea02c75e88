// End-to-end test of abstractions: the real program on the example basin
// with the soil model and routing on for twelve hours; the example's canal
// (an internal abstraction handed to an inflow downstream) and an external
// abstraction from a table, whose output file holds what it took.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "e2e/program_run.h"
#include "e2e/routing_basin.h"
#include "support/example_basin.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using test::ExampleBasin;

TEST(AbstractionRun, ExampleCanalAndATableAbstractionWriteWhatTheyTook) {
  test::TempDir cwd;
  ExampleBasin basin;
  test::SoilModelOn(basin, basin.file("state.ftz"), 0);
  // Hour h takes (h + 1) litres per second out of subbasin 20, far below its flow.
  std::string table = "YY MM DD HH Q\n";
  for (int h = 0; h < 12; ++h) table += "2000 1 1 " + std::to_string(h) + " " + std::to_string((h + 1) * 0.001) + "\n";
  test::WriteFile(basin.file("taken.in"), table);
  std::string routing = test::ExampleRouting(1);
  const std::size_t tg20 = routing.find("TG 20 A=1927 f=1") + 16;
  routing.insert(tg20, " AL 2 = from_file input_file = " + basin.file("taken.in") + " col = 0 out = taken.txt");
  basin.SetSection("[routing_model]", routing);

  const ProgramRun run = RunZentrova({basin.Write()}, cwd.path());
  ASSERT_EQ(run.status, 0) << run.console.substr(run.console.size() > 3000 ? run.console.size() - 3000 : 0);
  EXPECT_TRUE(Contains(run.console, "number of inflows              (ZL)  : 1"));
  EXPECT_TRUE(Contains(run.console, "number of abstractions         (AL)  : 2"));
  EXPECT_TRUE(Contains(run.console, "checking connection of internal inflows and abstractions"));
  EXPECT_FALSE(Contains(run.console, "WARNING")) << run.console;
  EXPECT_TRUE(test::FileExists(cwd.file("wq_tabZL.001")));

  std::string expected = "YY\tMM\tDD\tHH\tm^3/s\nabstraction_2\nYY\tMM\tDD\tHH\tm^3/s\n";
  for (int h = 0; h < 12; ++h) {
    char row[64];
    std::snprintf(row, sizeof row, "2000\t 1\t 1\t%2d\t%g\n", h, (h + 1) * 0.001);
    expected += row;
  }
  EXPECT_EQ(test::ReadFile(basin.file("taken.txt")), expected);
  // The storage content file holds the queue of the canal (flow index 4 + 1).
  EXPECT_TRUE(Contains(test::ReadFile(basin.file("state.ftz")), "0 5 (tracer/flow index and external inflow)\n"));
}

}  // namespace
}  // namespace zentrova
