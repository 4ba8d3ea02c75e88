// End-to-end tests: the real program on real files, its console text, its
// diagnostics file (validated against the PI schema), the files it writes
// and its exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/program_run.h"
#include "support/example_basin.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using test::ExampleBasin;

// Each test gets a fresh fixture object and so its own working directory. The program writes its
// default diagnostics file there, which keeps one test from reading what another left behind.
class Program : public testing::Test {
 protected:
  std::string Diag() const { return test::ReadFile(cwd.file("Zentrova_Diag.xml")); }
  // An empty string from SchemaErrors means that the file validates. Comparing with it, rather
  // than testing a flag, puts the schema messages into the test output on a mismatch.
  void ExpectValidDiag(const std::string& name = "Zentrova_Diag.xml") const {
    EXPECT_EQ(test::SchemaErrors(cwd.file(name)), "");
  }

  test::TempDir cwd;
};

// Even a run that ends before it reaches a control file must leave a complete diagnostics file.
// The number 2 appears in two level 0 entries there and is also the exit status.
TEST_F(Program, WithoutArgumentsPrintsUsageAndExits2) {
  const ProgramRun run = RunZentrova({}, cwd.path());
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(Contains(run.console, "usage: zentrova <1.cntrl-file> [<2.cntrl-file> ... [n.cntrl-file]]"));
  const std::string diag = Diag();
  EXPECT_TRUE(Contains(diag, "<line level=\"0\" description= \"Execption 2 caught at top level!\"/>"));
  EXPECT_TRUE(Contains(diag, "<line level=\"0\" description= \"Program aborted with exit code 2\"/>"));
  ExpectValidDiag();
}

TEST_F(Program, OptionsOnlyRunNothingAndExit0) {
  const ProgramRun run = RunZentrova({"-diaglevel:INFO"}, cwd.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(Contains(run.console, "Zentrova (OpenMP) "));
  EXPECT_TRUE(Contains(run.console, "exitcode 0\no.k.\n\nthe end.\n"));
  EXPECT_FALSE(Contains(run.console, "compiled at"));  // no application was built
  // Level 3: the banner (level 4) stays on the console.
  const std::string diag = Diag();
  EXPECT_FALSE(Contains(diag, "OpenMP"));
  // The start and finish entries must be logged at level 3 or lower, otherwise -diaglevel:INFO
  // would filter them out of the file just as it does the banner.
  EXPECT_TRUE(Contains(diag, "Zentrova start at"));
  EXPECT_TRUE(Contains(diag, "Zentrova finished at"));
  ExpectValidDiag();
}

TEST_F(Program, RepeatedOptionsTheLastCountsAndCapitalsAreAControlFile) {
  ProgramRun run = RunZentrova({"-diagfile:first.xml", "-diaglevel:warning", "-diagfile:second.xml"}, cwd.path());
  EXPECT_EQ(run.status, 0);
  // The overridden name must not even be opened, since an empty first.xml would already fail this
  // check.
  EXPECT_FALSE(test::FileExists(cwd.file("first.xml")));
  EXPECT_FALSE(Contains(test::ReadFile(cwd.file("second.xml")), "exitcode"));  // level 4 left out
  ExpectValidDiag("second.xml");

  // Option names are matched with their case. In capitals the text is no option, so the run goes
  // on to open it as a file and ends with 28 instead of 0.
  run = RunZentrova({"-DIAGLEVEL:INFO"}, cwd.path());
  EXPECT_EQ(run.status, 28);  // taken as a control file that cannot be opened
  EXPECT_TRUE(Contains(run.console, "error opening -DIAGLEVEL:INFO"));

  run = RunZentrova({"-diagfile:"}, cwd.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(test::FileExists(cwd.file("Zentrova_Diag.xml")));
}

TEST_F(Program, ExampleBasinRunsAndWritesItsFiles) {
  ExampleBasin basin;
  // The diagnostics file goes to the basin's directory here, not to the working directory, so the
  // schema check at the end names it directly instead of calling ExpectValidDiag().
  const ProgramRun run = RunZentrova({"-diagfile:" + basin.file("diag.xml"), basin.Write()}, cwd.path());
  // A failed run would make the file checks below report one missing file after another, so the
  // test stops here and prints the console text instead.
  ASSERT_EQ(run.status, 0) << run.console;
  EXPECT_TRUE(Contains(run.console, "end of simulation reached successfully!"));
  EXPECT_TRUE(Contains(run.console, "exitcode 0\no.k.\n\nthe end.\n"));
  for (const char* name : {"basin.ctl_0.$$$", "zones.$csx", "zones.$csy", "zones.$rca", "zones.$cx", "zones.$cy",
                           "albedo.stat", "soil_types.$fk", "soil_types.$k", "soil_types.$na", "leaf_area_index1",
                           "leaf_area_index2", "root_depth1", "regression_regions.$rw1", "regression_regions.$r2",
                           "regression_regions.$w2"}) {
    EXPECT_TRUE(test::FileExists(basin.file(name))) << name;
  }
  // The preprocessed copy has every symbol replaced and no definition line.
  const std::string copy = test::ReadFile(basin.file("basin.ctl_0.$$$"));
  EXPECT_FALSE(Contains(copy, "$"));
  // An empty copy would pass the search for "$" above. This line also requires that the symbol in
  // the path was replaced by the real directory.
  EXPECT_TRUE(Contains(copy, "InitialStateDirectory = " + test::SourceDir() + "/examples/luxembourg/grids/"));
  EXPECT_EQ(test::SchemaErrors(basin.file("diag.xml")), "");
}

TEST_F(Program, MissingSectionEndsWith17) {
  ExampleBasin basin;
  // The section is removed before Write(), so the control file given to the program lacks it. The
  // search then runs to the end of the file, which the message reports as (EOF).
  basin.RemoveSection("[model_time]");
  const ProgramRun run = RunZentrova({basin.Write()}, cwd.path());
  EXPECT_EQ(run.status, 17);
  EXPECT_TRUE(Contains(run.console, "error in control file, [model_time]; (EOF)not found!"));
  EXPECT_TRUE(Contains(Diag(), "<line level=\"0\" description= \"exceptions in ModellApplication::init() caught!\"/>"));
  EXPECT_TRUE(Contains(run.console, "Program aborted with exit code 17"));
  ExpectValidDiag();
}

TEST_F(Program, AFailingControlFileStopsTheRestAndGivesItsCode) {
  ExampleBasin bad;
  bad.RemoveSection("[substance_transport]");
  ExampleBasin good;
  // The order of the arguments matters: the failing file comes first, so the exit status 17 can
  // only stay if the good file after it does not turn the result into 0.
  const ProgramRun run = RunZentrova({bad.Write(), good.Write()}, cwd.path());
  EXPECT_EQ(run.status, 17);
  EXPECT_TRUE(Contains(run.console, "[substance_transport]; (EOF)not found!"));
  EXPECT_TRUE(Contains(run.console, "Program aborted with exit code 17"));
  EXPECT_FALSE(test::FileExists(good.file("basin.ctl_0.$$$")));  // the second never ran
}

TEST_F(Program, TwoControlFilesRunInOrder) {
  ExampleBasin first;
  ExampleBasin second;
  const ProgramRun run = RunZentrova({first.Write(), second.Write()}, cwd.path());
  EXPECT_EQ(run.status, 0) << run.console;
  // The search text contains the full path of the control file, which tells the entries of the two
  // basins apart although both files are called basin.ctl.
  const std::size_t firstAt = run.console.find("compiling symbols in control file " + first.file("basin.ctl"));
  const std::size_t secondAt = run.console.find("compiling symbols in control file " + second.file("basin.ctl"));
  // find() returns npos, the largest size_t value, when the text is absent. Without these two
  // checks a missing second entry would satisfy the comparison below.
  ASSERT_NE(firstAt, std::string::npos);
  ASSERT_NE(secondAt, std::string::npos);
  EXPECT_LT(firstAt, secondAt);
}

}  // namespace
}  // namespace zentrova
