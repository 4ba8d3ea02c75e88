// End-to-end tests of discharge routing: the real program on the example
// basin with its routing section switched on.
#include <gtest/gtest.h>

#include <string>

#include "e2e/program_run.h"
#include "support/example_basin.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using test::ExampleBasin;

class RoutingRun : public testing::Test {
 protected:
  test::TempDir cwd;
};

// The head and one description routing subbasin 10 to subbasin 20.
constexpr const char* kRoutingOn =
    "1\n60\n1 1000 20 2\nqstat.txt 2001\nobserved.txt\n0\n0\n"
    "TG 20 A=100 f=1 OL 10 kh=1 kv=5 bm=10 bf=50 dm=2 mm=30 mf=15 s=0.001 l=5000 ac=100\n\n";

TEST_F(RoutingRun, SwitchedOnWithoutTheSoilModelEndsWith43) {
  ExampleBasin basin;
  basin.SetSection("[routing_model]", kRoutingOn);
  const ProgramRun run = RunZentrova({basin.Write()}, cwd.path());
  EXPECT_EQ(run.status, 43);
  EXPECT_TRUE(Contains(run.console, "No valid discharges for discharge routing!")) << run.console;
  EXPECT_TRUE(Contains(run.console, "Program aborted with exit code 43"));
  EXPECT_EQ(test::SchemaErrors(cwd.file("Zentrova_Diag.xml")), "");
  EXPECT_FALSE(test::FileExists(basin.file("storage.ftz")));
}

}  // namespace
}  // namespace zentrova
