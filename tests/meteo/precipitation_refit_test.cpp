/*
 * Checks how regression lines over elevation are fitted again once precipitation has been
 * corrected by a height-dependent factor. SampleHeights spreads heights evenly over a range,
 * FitLine puts a line through the values there, and RefitCorrectedRegression changes a parameter
 * set in place.
 */
#include "meteo/precipitation_refit.h"

#include <gtest/gtest.h>

namespace zentrova {
namespace {

// Values below -kN count as missing.
constexpr double kN = 9999.0;

TEST(SampleHeights, TheExampleLineAboveZupTakesTwentyOneSamples) {
  // zup 1000 m, highest elevation 1500 m: steps of 50 m up to 2 zup.
  const HeightSamples s = SampleHeights(1000.0, 2000.0, 50.0);
  EXPECT_EQ(s.count, 21);
  EXPECT_DOUBLE_EQ(s.start + (s.count - 1) * s.step, 2000.0);
  EXPECT_EQ(SampleHeights(0.0, 500.0, 50.0).count, 11);
}

// A step of 0.0001 m would need ten million samples; the cap widens the step so that the last
// sample still reaches the end. An end below the start gives no samples.
TEST(SampleHeights, AZeroStepGivesOneSampleAndATinyStepIsCapped) {
  EXPECT_EQ(SampleHeights(0.0, 0.0, 0.0).count, 1);
  const HeightSamples s = SampleHeights(1000.0, 2000.0, 0.0001);
  EXPECT_EQ(s.count, kMaxRefitSamples);
  EXPECT_DOUBLE_EQ(s.start + (s.count - 1) * s.step, 2000.0);
  EXPECT_EQ(SampleHeights(500.0, 100.0, 10.0).count, 0);
}

TEST(FitLine, RecoversAStraightLineAndKeepsTheGradientOfASingleHeight) {
  double a = 0.0;
  double b = 0.0;
  FitLine(SampleHeights(0.0, 1000.0, 100.0), [](double z) { return 3.0 + 0.002 * z; }, a, b);
  EXPECT_NEAR(a, 3.0, 1e-12);
  EXPECT_NEAR(b, 0.002, 1e-15);
  // One height cannot determine a gradient, so b is also an input here and a becomes 7 - 100 =
  // -93.
  b = 0.5;
  FitLine(SampleHeights(200.0, 200.0, 0.0), [](double) { return 7.0; }, a, b);
  EXPECT_EQ(b, 0.5);
  EXPECT_DOUBLE_EQ(a, 7.0 - 0.5 * 200.0);
}

RegressionParameters Set(double zlow, double zup) {
  RegressionParameters p;
  p.zlow = zlow;
  p.zup = zup;
  p.a = {0.0, 0.5, 1.0, 2.0, 0.0};
  p.b = {0.0, 0.004, 0.002, 0.001, 0.0};
  return p;
}

TEST(RefitCorrectedRegression, AConstantFactorScalesTheLinesAndZupMovesToTheirCrossing) {
  RegressionParameters p = Set(0.0, 900.0);
  RefitCorrectedRegression(p, [](double) { return 1.1; }, 1500.0, kN);
  EXPECT_NEAR(p.a[2], 1.1, 1e-12);
  EXPECT_NEAR(p.b[2], 0.0022, 1e-15);
  EXPECT_NEAR(p.a[3], 2.2, 1e-12);
  EXPECT_NEAR(p.b[3], 0.0011, 1e-15);
  EXPECT_NEAR(p.zup, 1000.0, 1e-9);  // (1.1 - 2.2) / (0.0011 - 0.0022)
  EXPECT_EQ(p.a[1], 0.5);            // line 1 is not re-fitted with zlow 0
}

TEST(RefitCorrectedRegression, WithALowerZoneLineTwoJoinsLinesOneAndThree) {
  RegressionParameters p = Set(200.0, 800.0);
  RefitCorrectedRegression(p, [](double) { return 2.0; }, 1500.0, kN);
  EXPECT_NEAR(p.a[1], 1.0, 1e-12);
  EXPECT_NEAR(p.b[1], 0.008, 1e-15);
  const double atLow = p.a[1] + p.b[1] * 200.0;
  const double atUp = p.a[3] + p.b[3] * 800.0;
  EXPECT_NEAR(p.a[2] + p.b[2] * 200.0, atLow, 1e-12);
  EXPECT_NEAR(p.a[2] + p.b[2] * 800.0, atUp, 1e-12);
  EXPECT_EQ(p.zup, 800.0);
}

TEST(RefitCorrectedRegression, EdgeCasesEndAndKeepTheirLines) {
  // zup 0: one sample at 0 m; only the intercept of line 2 is fitted.
  RegressionParameters p = Set(0.0, 0.0);
  RefitCorrectedRegression(p, [](double) { return 1.5; }, 1500.0, kN);
  EXPECT_DOUBLE_EQ(p.a[2], 1.5);
  EXPECT_EQ(p.b[2], 0.002);
  // zup just below the highest elevation: the samples of line 3 are capped.
  p = Set(0.0, 1000.0);
  RefitCorrectedRegression(p, [](double) { return 1.0; }, 1000.000001, kN);
  EXPECT_NEAR(p.a[3], 2.0, 1e-9);
  EXPECT_NEAR(p.b[3], 0.001, 1e-12);
  // zlow equal to zup: line 2 keeps its values.
  p = Set(500.0, 500.0);
  RefitCorrectedRegression(p, [](double) { return 1.0; }, 1500.0, kN);
  EXPECT_NEAR(p.a[2], 1.0, 1e-12);
  EXPECT_NEAR(p.b[2], 0.002, 1e-15);
  // A missing set stays as it is.
  p = Set(0.0, 900.0);
  // One missing intercept is enough to leave the whole set alone, zup included.
  p.a[1] = -kN - 1.0;
  RefitCorrectedRegression(p, [](double) { return 3.0; }, 1500.0, kN);
  EXPECT_EQ(p.a[2], 1.0);
  EXPECT_EQ(p.zup, 900.0);
}

}  // namespace
}  // namespace zentrova
