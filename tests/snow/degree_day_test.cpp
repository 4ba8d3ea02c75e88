// Degree-day melt against values worked out by hand.
#include "snow/degree_day.h"

#include <gtest/gtest.h>

#include <string>

namespace zentrova::snow {
namespace {

// Each expected melt equals factor x (T - T0) / stepsPerDay. The six-hourly case gives 4 x (3 - 1)
// / 4 = 2.
struct DegreeDayCase {
  const char* name;
  double factor, T, T0, stepsPerDay;
  double melt;  // mm per step, by hand
};

class DegreeDay : public ::testing::TestWithParam<DegreeDayCase> {};

TEST_P(DegreeDay, MeltsTheFactorTimesTheDegreeDaysOfTheStep) {
  const DegreeDayCase& c = GetParam();
  EXPECT_NEAR(DegreeDayMelt(c.factor, c.T, c.T0, c.stepsPerDay), c.melt, 1e-12);
}

// The last case, 4 x (-1 - 0) / 2 = -2, fixes that the result is not cut off at zero below T0. A
// caller that wants no negative melt has to check the temperature itself. The other cases cover
// the threshold itself and steps of a day, six hours and an hour.
INSTANTIATE_TEST_SUITE_P(
    Cases, DegreeDay,
    ::testing::Values(DegreeDayCase{"DailyOneDegreeAboveTheThreshold", 4.0, 1.0, 0.0, 1.0, 4.0},
                      DegreeDayCase{"DailyFiveDegreesOnAGlacier", 3.0, 5.0, 0.0, 1.0, 15.0},
                      DegreeDayCase{"SixHourlyStep", 4.0, 3.0, 1.0, 4.0, 2.0},
                      DegreeDayCase{"HourlyStep", 6.0, 2.0, 0.0, 24.0, 0.5},
                      DegreeDayCase{"AtTheThreshold", 4.0, 0.5, 0.5, 1.0, 0.0},
                      DegreeDayCase{"BelowTheThresholdIsNegative", 4.0, -1.0, 0.0, 2.0, -2.0}),
    [](const testing::TestParamInfo<DegreeDayCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zentrova::snow
