#include "landsurface/interzeptionsmodellklasse.h"

#include <gtest/gtest.h>

#include "core/exit_codes.h"
#include "core/model_build.h"
#include "core/submodel_world.h"

namespace zentrova {
namespace {

using test::BuildModel;
using test::EntriesOfLevel;

TEST(Interception, SwitchedOffReadsAndCreatesNothing) {
  test::SubmodelWorld w(3, 4);
  // Nothing after the head is read.
  w.ControlFile("[interception_model]\n0 flow control\n1440 interval\nnot a method\n");
  const test::Built<interzeptionsmodellklasse> b = BuildModel<interzeptionsmodellklasse>(w.settings);
  ASSERT_EQ(b.thrown, 0);
  EXPECT_EQ(b.errorCode, 0);
  int tracerError = -1;
  b.model->InitTracerGrids(tracerError, 0, nullptr, nullptr, 0);
  EXPECT_EQ(tracerError, 0);
  b.model->RunTimeStep(ModelDate{24, 1, 1, 2000});
  b.model->FlushStatistics();
  b.model->FreeTracerGrids();
  b.model->ReleaseModule();
  EXPECT_TRUE(w.pool[2].IsFree());
  EXPECT_EQ(w.log.console().find("time of meteo data"), std::string::npos);
}

TEST(Interception, SwitchedOnIsNotAvailable) {
  test::SubmodelWorld w(3, 4);
  w.ControlFile("[interception_model]\n1\n1440\n1 method\n");
  const test::Built<interzeptionsmodellklasse> b = BuildModel<interzeptionsmodellklasse>(w.settings);
  EXPECT_EQ(b.thrown, exit_code::kOtherException);
  EXPECT_EQ(b.errorCode, exit_code::kOtherException);
  EXPECT_EQ(EntriesOfLevel(w.log, 0), std::vector<std::string>{test::NotAvailableEntry("interception_model")});
}

TEST(Interception, MissingSectionIsAControlFileError) {
  test::SubmodelWorld w(3, 4);
  w.ControlFile("[infiltration_model]\n0\n");
  const test::Built<interzeptionsmodellklasse> b = BuildModel<interzeptionsmodellklasse>(w.settings);
  EXPECT_EQ(b.thrown, exit_code::kControlFile);
  EXPECT_EQ(b.errorCode, exit_code::kControlFile);
}

}  // namespace
}  // namespace zentrova
