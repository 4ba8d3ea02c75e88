// The application object on the example basin: construction in its order,
// the single step of a run of the first hour of the station data, the interrupt
// menu (answered from a stream) and the end of the run.
#include "app/ModellApplication.h"

#include <gtest/gtest.h>

#include <sstream>

#include "core/exit_codes.h"
#include "core/signals.h"
#include "support/example_basin.h"

namespace zentrova {
namespace {

using test::CapturedLog;
using test::ExampleBasin;

class Application : public testing::Test {
 protected:
  // Builds the application on the basin's control file.
  int Init() {
    control = basin.Write();
    argv = {const_cast<char*>("zentrova"), control.data()};
    return test::ThrownCode([&] { app.init(&captured.log(), 2, argv.data(), 1); });
  }

  // Runs with a Ctrl-C pressed before the first step and the menu answered
  // from answers; returns the run's result or the thrown code.
  int RunWithMenu(const std::string& answers) {
    menu = std::istringstream(answers);
    app.SetMenuInput(&menu);
    *app.CtrlCState() = 1;
    int result = 0;
    const int thrown = test::ThrownCode([&] { result = app.run(); });
    return thrown >= 0 ? thrown : result;
  }

  ExampleBasin basin;
  CapturedLog captured{4};
  ModellApplication app;
  std::string control;
  std::vector<char*> argv;
  std::istringstream menu;
};

TEST_F(Application, ExampleBasinRunsOneStepAndWritesEverything) {
  ASSERT_EQ(Init(), -1) << captured.console();
  EXPECT_EQ(app.run(), 0);
  app.ClearMemory();
  const std::string console = captured.console();
  // Every model object is built, then released in the binding order.
  const std::vector<std::string> order{"initializing module RegionalSuperposition",
                                       "initializing module radiation_correction",
                                       "initializing module evapotranspiration",
                                       "initializing module snow_model",
                                       "initializing module interception_model",
                                       "initializing module soil_model",
                                       "initializing module special_output",
                                       "end of simulation reached successfully!",
                                       "deleting module routing_model",
                                       "deleting module soil_model",
                                       "deleting module interception_model",
                                       "deleting module snow_model",
                                       "deleting module evapotranspiration",
                                       "deleting module radiation_correction",
                                       "deleting module RegionalSuperposition",
                                       "deleting module precipitation_correction",
                                       "deleting module special_output",
                                       "deleting module defaults",
                                       "now removing modules...o.k.\n\nthe end.\n"};
  std::size_t at = 0;
  for (const std::string& line : order) {
    const std::size_t found = console.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << console;
    at = found + line.size();
  }
  EXPECT_TRUE(test::FileExists(basin.file("basin.ctl_0.$$$")));
  EXPECT_TRUE(test::FileExists(basin.file("zones.$rca")));
  // The statistics of the albedo grid: one row of zone means. The grid holds
  // the albedo of each cell's layer-1 land use (grassland 0.20, arable land
  // 0.18, forest 0.12); counted over the example's grids, zone 10 has 785
  // grassland and 1779 arable cells ((785 * 0.20 + 1779 * 0.18) / 2564 =
  // 0.18612), zone 20 only arable land, zone 30 2447 arable and 120 forest
  // cells, zone 40 only forest; the basin mean over 10272 cells is 0.16582.
  const std::string stat = test::ReadFile(basin.file("albedo.stat"));
  EXPECT_NE(stat.find("2000\t 1\t 1\t 0\t0.18612\t0.18000\t0.17720\t0.12000\t0.16582\n"),
            std::string::npos)
      << stat;
}

TEST_F(Application, MenuAnswersThatContinue) {
  for (const char* answer : {"0", "abc", "4", "99", "-1", "3", "3x"}) {
    ModellApplication application;
    std::istringstream answers(answer);
    const std::string file = basin.Write();
    char* args[] = {const_cast<char*>("zentrova"), const_cast<char*>(file.c_str())};
    application.init(&captured.log(), 2, args, 1);
    application.SetMenuInput(&answers);
    *application.CtrlCState() = 1;
    EXPECT_EQ(application.run(), 0) << answer;
    application.ClearMemory();
  }
  const std::string console = captured.console();
  EXPECT_NE(console.find("Ctrl-C: cancel the model?"), std::string::npos);
  // The menu is a SKIP entry: console only.
  EXPECT_EQ(captured.Finish().find("cancel the model"), std::string::npos);
}

TEST_F(Application, MenuChoiceOneEndsTheRunWith99AndWritesEverything) {
  ASSERT_EQ(Init(), -1) << captured.console();
  EXPECT_EQ(RunWithMenu("1"), ModellApplication::kCancelAfterStep);
  app.ClearMemory();
  EXPECT_NE(captured.console().find("end of simulation reached successfully!"), std::string::npos);
  EXPECT_NE(test::ReadFile(basin.file("albedo.stat")).find("0.16582"), std::string::npos);
}

TEST_F(Application, MenuChoiceTwoThrows98WithAWarning) {
  ASSERT_EQ(Init(), -1) << captured.console();
  EXPECT_EQ(RunWithMenu("2"), exit_code::kManualKill);
  const std::string console = captured.console();
  EXPECT_NE(console.find("program manually killed by pressing Ctrl-C and selecting 2!"), std::string::npos);
  EXPECT_NE(console.find("Exception in Modellapplication::run() caught!"), std::string::npos);
  // Nothing buffered is written.
  EXPECT_EQ(test::ReadFile(basin.file("albedo.stat")).find("0.16582"), std::string::npos);
}

TEST_F(Application, OnlyTheFirstWordOfAnAnswerCounts) {
  ASSERT_EQ(Init(), -1) << captured.console();
  EXPECT_EQ(RunWithMenu("3 2"), 0);
  std::string rest;
  menu >> rest;
  EXPECT_EQ(rest, "2");
  app.ClearMemory();
}

// A real SIGINT reaches the handler, which records it once; the menu then
// answers it at the start of the next step.
TEST_F(Application, KeyPressIsAnsweredByTheMenuAtTheNextStep) {
  ASSERT_EQ(Init(), -1) << captured.console();
  SetCtrlCState(app.CtrlCState());
  InstallCtrlCHandler();
  std::raise(SIGINT);
  std::raise(SIGINT);  // ignored until the menu installs the handler again
  EXPECT_EQ(*app.CtrlCState(), 1);
  menu = std::istringstream("0");
  app.SetMenuInput(&menu);
  EXPECT_EQ(app.run(), 0);
  EXPECT_NE(captured.console().find("choose one of the above options: "), std::string::npos);
  app.ClearMemory();
  SetCtrlCState(nullptr);
  RestoreCtrlCDefault();
}

TEST_F(Application, NoControlFileEndsWithUsageAnd2) {
  char* args[] = {const_cast<char*>("zentrova")};
  EXPECT_EQ(test::ThrownCode([&] { app.init(&captured.log(), 1, args, 0); }), exit_code::kUsage);
  EXPECT_NE(captured.console().find("usage: zentrova <1.cntrl-file>"), std::string::npos);
}

TEST_F(Application, FailingConstructorEndsInitWithItsCode) {
  basin.RemoveSection("[precipitation_correction]");
  EXPECT_EQ(Init(), exit_code::kControlFile);
  const std::string console = captured.console();
  EXPECT_NE(console.find("[precipitation_correction]; (EOF)not found!"), std::string::npos);
  EXPECT_NE(console.find("exceptions in ModellApplication::init() caught!"), std::string::npos);
}

}  // namespace
}  // namespace zentrova
