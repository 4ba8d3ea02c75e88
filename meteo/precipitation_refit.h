// The re-fit of the elevation regression of precipitation after the gauge
// correction: each line of a regression set (P = a + b z, line 1 below
// zlow, line 2 up to zup, line 3 above) is sampled at heights in its range,
// every sample is corrected by the factor at that height, and the line
// becomes the least-squares line through the corrected samples; then the
// lines are made to meet again.
#pragma once

#include <functional>

#include "meteo/elevation_regression.h"

namespace zentrova {

// At most this many samples per line; the sampled range stays the same.
inline constexpr int kMaxRefitSamples = 1001;
// Lines whose gradients differ by less are taken as parallel.
inline constexpr double kParallelGradients = 0.0001;

// Samples of a line: count heights start, start + step, ... (m).
struct HeightSamples {
  double start = 0.0;
  double step = 0.0;
  int count = 0;
};

// start, end, step [m] -> the heights start + i step up to end (a step not
// above 0 gives start alone), at most kMaxRefitSamples of them spread over
// the same range
HeightSamples SampleHeights(double start, double end, double step);

// The least-squares line through the samples of values(z) [mm] at the heights;
// with fewer than two distinct heights the gradient b stays and only the
// intercept a is fitted. a, b: intercept [mm], gradient [mm/m].
void FitLine(const HeightSamples& heights, const std::function<double(double)>& values, double& a, double& b);

// Re-fits lines 1 to 3 and zup of the set; factorAt(z) is the correction
// factor at height z [-], highestElevation the top of the elevation model
// [m], stationNodata N (a set whose a1 is below -N is missing and stays).
void RefitCorrectedRegression(RegressionParameters& p, const std::function<double(double)>& factorAt,
                              double highestElevation, double stationNodata);

}  // namespace zentrova
