#include "meteo/RegionalSuperposition.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/exit_codes.h"
#include "core/model_build.h"
#include "core/submodel_world.h"

namespace zentrova {
namespace {

using test::EntriesOfLevel;
using test::ThrownCode;

std::unique_ptr<RegionalSuperposition> Build(test::SubmodelWorld& w) {
  const std::vector<int> regionMap{0, 1};
  return std::make_unique<RegionalSuperposition>(w.settings, 1, 1, &regionMap);
}

TEST(RegionalSuperposition, SwitchedOffReadsNothingAfterTheHead) {
  test::SubmodelWorld w(3, 4);
  // Nothing after the head is read: a missing "NumberOfEntities" is no error.
  w.ControlFile("[RegionalSuperposition]\n0 flow control\n1440 interval\nno keyword here\n");
  const std::unique_ptr<RegionalSuperposition> r = Build(w);
  EXPECT_EQ(r->GetFlowControlParameter(), 0);
  r->RunTimeStep(ModelDate{24, 2, 1, 2000});
  EXPECT_EQ(r->GetStepDate(), (ModelDate{24, 2, 1, 2000}));
  r->WriteSuperpositionResults();
  r->FlushStatistics();
  r->ReleaseModule();
  EXPECT_TRUE(w.pool[2].IsFree());
  EXPECT_TRUE(EntriesOfLevel(w.log, 0).empty());
}

TEST(RegionalSuperposition, SwitchedOnThrowsNotAvailable) {
  test::SubmodelWorld w(3, 4);
  w.ControlFile("[RegionalSuperposition]\n1\n1440\nNumberOfEntities = 1;\n");
  EXPECT_EQ(ThrownCode([&] { Build(w); }), exit_code::kOtherException);
  EXPECT_EQ(EntriesOfLevel(w.log, 0), std::vector<std::string>{test::NotAvailableEntry("RegionalSuperposition")});
}

TEST(RegionalSuperposition, MissingSectionIsAControlFileError) {
  test::SubmodelWorld w(3, 4);
  w.ControlFile("[radiation_correction]\n0\n1440\n");
  EXPECT_EQ(ThrownCode([&] { Build(w); }), exit_code::kControlFile);
}

}  // namespace
}  // namespace zentrova
