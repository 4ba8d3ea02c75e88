#include "meteo/meteointerpol.h"

#include <gtest/gtest.h>

#include "core/exit_codes.h"
#include "core/model_build.h"
#include "core/submodel_world.h"

namespace zentrova {
namespace {

using test::BuildModel;
using test::EntriesOfLevel;

test::Built<meteointerpol> BuildInterpolator(test::SubmodelWorld& w) {
  return BuildModel<meteointerpol>(w.settings, std::string("temperature"), 2, RegionTable{},
                                   ModelDate{24, 1, 1, 2000});
}

TEST(MeteoInterpolator, AnyInterpolatorEndsTheRunAsNotAvailable) {
  test::SubmodelWorld w(3, 4);
  w.ControlFile("[temperature]\n1 idw\nstations.dat\n");
  const test::Built<meteointerpol> b = BuildInterpolator(w);
  EXPECT_EQ(b.thrown, exit_code::kOtherException);
  EXPECT_EQ(b.errorCode, exit_code::kOtherException);
  EXPECT_NE(w.log.console().find("initializing interpolator for temperature"), std::string::npos);
  EXPECT_EQ(EntriesOfLevel(w.log, 0),
            std::vector<std::string>{"the module meteorological interpolation (interpolator for temperature) is "
                                     "not available yet in this version of Zentrova; set [meteo_data_count] to 0 "
                                     "and give no [meteo_names]!"});
  EXPECT_TRUE(w.pool[2].IsFree());
}

TEST(MeteoInterpolator, MissingSectionIsAControlFileError) {
  test::SubmodelWorld w(3, 4);
  w.ControlFile("[precipitation]\n1\n");
  const test::Built<meteointerpol> b = BuildInterpolator(w);
  EXPECT_EQ(b.thrown, exit_code::kControlFile);
  EXPECT_EQ(b.errorCode, exit_code::kControlFile);
  const std::vector<std::string> fatal = EntriesOfLevel(w.log, 0);
  ASSERT_EQ(fatal.size(), 1u);
  EXPECT_EQ(fatal[0].rfind("error in control file, [temperature]", 0), 0u) << fatal[0];
}

}  // namespace
}  // namespace zentrova
