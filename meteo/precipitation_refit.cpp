/*
 * Corrects a set of elevation lines in place. RefitCorrectedRegression chooses the height range of
 * a line, SampleHeights spreads samples over it, and RefitLine fits a new line through the old one
 * times the factor. The joins come last because they read the new coefficients.
 */
#include "meteo/precipitation_refit.h"

#include <cmath>

namespace zentrova {
namespace {

// Samples per zone width of lines 1 and 2, and per step of line 3.
constexpr double kStepsPerRange = 10.0;
// Heights within this fraction of a step of the end still count.
constexpr double kEndTolerance = 1e-9;

void RefitLine(RegressionParameters& p, int line, const HeightSamples& heights,
               const std::function<double(double)>& factorAt) {
  const double a = p.a[static_cast<std::size_t>(line)];
  const double b = p.b[static_cast<std::size_t>(line)];
  FitLine(heights, [&](double z) { return factorAt(z) * (a + b * z); }, p.a[static_cast<std::size_t>(line)],
          p.b[static_cast<std::size_t>(line)]);
}

}  // namespace

HeightSamples SampleHeights(double start, double end, double step) {
  if (!(step > 0.0) || end < start) return HeightSamples{start, 0.0, end < start ? 0 : 1};
  // The tolerance keeps the end height when the division rounds to just below a whole number: 0 to
  // 700 in steps of 70 gives 10 steps, so 11 samples.
  const double steps = std::floor((end - start) / step + kEndTolerance);
  if (steps + 1.0 <= kMaxRefitSamples) return HeightSamples{start, step, static_cast<int>(steps) + 1};
  return HeightSamples{start, (end - start) / (kMaxRefitSamples - 1), kMaxRefitSamples};
}

void FitLine(const HeightSamples& heights, const std::function<double(double)>& values, double& a, double& b) {
  if (heights.count <= 0) return;
  const double n = heights.count;
  double sz = 0.0, sp = 0.0, szp = 0.0, szz = 0.0;
  for (int i = 0; i < heights.count; ++i) {
    const double z = heights.start + i * heights.step;
    const double v = values(z);
    sz += z;
    sp += v;
    szp += z * v;
    szz += z * z;
  }
  const double denominator = n * szz - sz * sz;
  // b comes first because a uses it: values 1 and 3 at heights 0 and 10 give b = (60 - 40) / 100 =
  // 0.2 and a = (4 - 2) / 2 = 1.
  if (heights.count >= 2 && heights.step > 0.0 && denominator != 0.0) b = (n * szp - sz * sp) / denominator;
  a = (sp - b * sz) / n;
}

void RefitCorrectedRegression(RegressionParameters& p, const std::function<double(double)>& factorAt,
                              double highestElevation, double stationNodata) {
  if (p.a[1] < -stationNodata) return;
  if (p.zlow > 0.0 && p.b[1] != 0.0) {
    RefitLine(p, 1, SampleHeights(0.0, p.zlow, p.zlow / kStepsPerRange), factorAt);
  } else if (p.zup >= 0.0) {
    RefitLine(p, 2, SampleHeights(0.0, p.zup, p.zup / kStepsPerRange), factorAt);
  }
  if (p.b[3] != 0.0 && p.zup < highestElevation) {
    const double end = std::max(2.0 * p.zup, highestElevation);
    // With zup 500 and a top of 800 the step is 30 and the end 1000, giving 17 samples up to 980.
    RefitLine(p, 3, SampleHeights(p.zup, end, (highestElevation - p.zup) / kStepsPerRange), factorAt);
  }
  if (p.zlow > 0.0) {
    if (p.zup != p.zlow) {
      p.b[2] = ((p.b[3] * p.zup + p.a[3]) - (p.b[1] * p.zlow + p.a[1])) / (p.zup - p.zlow);
      p.a[2] = (p.b[1] - p.b[2]) * p.zlow + p.a[1];
    }
  } else if (std::fabs(p.b[3] - p.b[2]) > kParallelGradients) {
    p.zup = (p.a[2] - p.a[3]) / (p.b[3] - p.b[2]);
  }
}

}  // namespace zentrova
