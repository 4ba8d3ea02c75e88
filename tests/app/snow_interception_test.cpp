// The snow model and the interception model together: the water input of
// the vegetation layers is the outflow from the snow cover, so snowfall
// stays in the pack and reaches the layers only when it melts.
#include <gtest/gtest.h>

#include "landsurface/interzeptionsmodellklasse.h"
#include "snow/snow_world.h"

namespace zentrova {
namespace {

class SnowUnderVegetation : public ::testing::Test {
 protected:
  SnowUnderVegetation() : w(1, 1) {
    w.Add("leaf_area_index1", 2.0);
    w.Add("vegetation_coverage_degree1", 0.8);
    for (int k = 0; k <= 1; ++k) {
      w.Add("pot_transpiration" + std::to_string(k), 0.0);
      w.Add("potential_InterceptionEvap" + std::to_string(k), 0.0);
      w.Add("real_transpiration" + std::to_string(k), 0.0);
    }
    test::SnowSection section;
    section.CWH = 0.0;
    w.world.ControlFile(section.Text() +
                        "[interception_model]\n1 flow control\n60 interval\n1 method\nthroughfall.grd\n0\n"
                        "throughfall.stat 0\nei.grd\n0\nei.stat 0\nsi.grd\n0\nsi.stat 0\n0.25 SIdicke\n0 read flag\n");
    snow = test::BuildModel<schneemodellklasse>(w.world.settings);
    interception = test::BuildModel<interzeptionsmodellklasse>(w.world.settings);
  }

  // One step of both models; returns the throughfall below the layers.
  double Step(double T, double P) {
    w.grids["temperature"][1][1] = T;
    w.grids["precipitation"][1][1] = P;
    const ModelDate date{12, 10, 2, 2001};
    snow.model->RunTimeStep(date);
    interception.model->RunTimeStep(date);
    return w.Pool("throughfall0")[1][1];
  }

  test::SnowWorld w;
  test::Built<schneemodellklasse> snow;
  test::Built<interzeptionsmodellklasse> interception;
};

TEST_F(SnowUnderVegetation, SnowfallWaitsInThePackAndMeltReachesTheLayers) {
  ASSERT_EQ(snow.thrown, 0);
  ASSERT_EQ(interception.thrown, 0) << w.world.log.console();
  EXPECT_EQ(Step(-5.0, 6.0), 0.0);
  EXPECT_DOUBLE_EQ(w.Pool("snowstorage_solid")[1][1], 6.0);
  // 6 C: the degree-day melt of 4 x 6 / 24 = 1 mm leaves the pack; the
  // layer stores up to 0.5 mm of the 0.8 mm that it catches.
  const double throughfall = Step(6.0, 0.0);
  EXPECT_DOUBLE_EQ(w.Pool("snowcover_outflow")[1][1], 1.0);
  EXPECT_GT(throughfall, 0.0);
  EXPECT_LE(throughfall, 1.0);
  EXPECT_NEAR(throughfall + w.Pool("interception_storage0")[1][1], 1.0, 1e-12);
}

}  // namespace
}  // namespace zentrova
