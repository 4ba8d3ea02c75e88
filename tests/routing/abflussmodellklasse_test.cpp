#include "routing/abflussmodellklasse.h"

#include <gtest/gtest.h>

#include "core/exit_codes.h"
#include "core/model_build.h"
#include "core/submodel_world.h"

namespace zentrova {
namespace {

using test::BuildModel;
using test::EntriesOfLevel;

constexpr ModelDate kStart{24, 1, 1, 1999};

test::Built<abflussmodellklasse> Build(test::SubmodelWorld& w, const ZoneTable* soilZones) {
  return BuildModel<abflussmodellklasse>(w.settings, soilZones, kStart, 0);
}

TEST(Routing, SwitchedOffReadsNothingAfterTheHeadAndSetsUpNothing) {
  test::SubmodelWorld w(3, 4);
  w.ControlFile("[routing_model]\n0 flow control\n60 interval\nno head values\n");
  const test::Built<abflussmodellklasse> b = Build(w, &w.zones);
  ASSERT_EQ(b.thrown, 0);
  EXPECT_EQ(b.errorCode, 0);
  abflussmodellklasse& r = *b.model;
  EXPECT_EQ(r.GetFlowControlParameter(), 0);
  // Routing keeps the start of the model period where the others keep its end.
  EXPECT_EQ(r.GetEndDate(), kStart);
  r.InitLakeModel();
  r.SetRunoffInput(nullptr);
  r.RunTimeStep(ModelDate{24, 1, 1, 1999});
  r.FlushRoutingOutput();
  r.ReleaseModule();
  EXPECT_TRUE(w.pool[2].IsFree());
  EXPECT_EQ(w.log.console().find("time of meteo data"), std::string::npos);
  EXPECT_TRUE(EntriesOfLevel(w.log, 0).empty());
}

TEST(Routing, WithoutSoilSubbasinsRoutingStaysOffUnread) {
  test::SubmodelWorld w(3, 4);
  w.ControlFile("[routing_model]\n1\n60\n");
  const test::Built<abflussmodellklasse> b = Build(w, nullptr);
  ASSERT_EQ(b.thrown, 0);
  EXPECT_EQ(b.model->GetFlowControlParameter(), 0);
}

TEST(Routing, SwitchedOnIsNotAvailable) {
  test::SubmodelWorld w(3, 4);
  w.ControlFile("[routing_model]\n1\n60\n0.1 10 50 2\n");
  const test::Built<abflussmodellklasse> b = Build(w, &w.zones);
  EXPECT_EQ(b.thrown, exit_code::kOtherException);
  EXPECT_EQ(b.errorCode, exit_code::kOtherException);
  EXPECT_EQ(EntriesOfLevel(w.log, 0), std::vector<std::string>{test::NotAvailableEntry("routing_model")});
}

TEST(Routing, MissingSectionIsAControlFileError) {
  test::SubmodelWorld w(3, 4);
  w.ControlFile("[soil_model]\n0\n60\n");
  const test::Built<abflussmodellklasse> b = Build(w, &w.zones);
  EXPECT_EQ(b.thrown, exit_code::kControlFile);
  EXPECT_EQ(b.errorCode, exit_code::kControlFile);
}

}  // namespace
}  // namespace zentrova
