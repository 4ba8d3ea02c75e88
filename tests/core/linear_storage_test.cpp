// The linear storage against its analytic solution.
#include "core/linear_storage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zentrova {
namespace {

TEST(LinearStorage, FactorIsTheDecayOfOneStep) {
  // k = dt: e^-1 = 0.368 of the outflow stays, 1 - e^-1 = 0.632 of the inflow arrives.
  EXPECT_NEAR(LinearStorageFactor(60.0, 60.0), 0.36787944, 1e-8);
  EXPECT_DOUBLE_EQ(LinearStorageFactor(1.0, 1.0), std::exp(-1.0));
  EXPECT_DOUBLE_EQ(LinearStorageFactor(30.0, 60.0), LinearStorageFactor(1.0, 2.0));
  // Without storage (k = 0) the inflow passes in the same step.
  EXPECT_DOUBLE_EQ(LinearStorageFactor(1.0, 0.0), 0.0);
  EXPECT_DOUBLE_EQ(LinearStorageOutflow(3.0, 4.0, LinearStorageFactor(1.0, 0.0)), 3.0);
  EXPECT_NEAR(LinearStorageOutflow(5.0, 2.0, LinearStorageFactor(1.0, 1.0)), 0.36787944 * 2.0 + 0.63212056 * 5.0,
              1e-8);
}

// Without inflow the outflow decays by exp(-dt/k) a step, and the outflow of
// an impulse sums to the impulse; the sum does not depend on how the time is
// cut into steps.
TEST(LinearStorage, ImpulseResponseDecaysByTheFactorAndSumsToTheInput) {
  for (double k : {0.5, 3.0, 20.0}) {
    SCOPED_TRACE(k);
    const double e = LinearStorageFactor(1.0, k);
    double Q = LinearStorageOutflow(10.0, 0.0, e);
    double sum = Q;
    for (int t = 1; t <= 2000; ++t) {
      const double next = LinearStorageOutflow(0.0, Q, e);
      EXPECT_NEAR(next, 10.0 * (1.0 - e) * std::exp(-t / k), 1e-12);
      Q = next;
      sum += Q;
    }
    EXPECT_NEAR(sum, 10.0, 1e-9);
  }
}

TEST(LinearStorage, ConstantInflowReachesItAsTheSteadyState) {
  const double e = LinearStorageFactor(60.0, 600.0);
  double Q = 0.0;
  for (int t = 1; t <= 50; ++t) {
    Q = LinearStorageOutflow(2.0, Q, e);
    EXPECT_NEAR(Q, 2.0 * (1.0 - std::pow(e, t)), 1e-12);
  }
  EXPECT_DOUBLE_EQ(LinearStorageOutflow(2.0, 2.0, e), 2.0);
}

TEST(LinearStorage, SplitStoragesAreTwoStoragesSideBySide) {
  const double e1 = LinearStorageFactor(1.0, 2.0), e2 = LinearStorageFactor(1.0, 8.0);
  // A share that stays the same splits the flow into two independent storages.
  const double P = 0.3, I = 5.0, Q0 = 2.0;
  const double both = LinearStorageOutflow((1.0 - P) * I, (1.0 - P) * Q0, e1) + LinearStorageOutflow(P * I, P * Q0, e2);
  EXPECT_NEAR(SplitLinearStoragesOutflow(I, Q0, P, P, e1, e2), both, 1e-12);
  // All in the first storage, or all in the second.
  EXPECT_NEAR(SplitLinearStoragesOutflow(I, Q0, 0.0, 0.0, e1, e2), LinearStorageOutflow(I, Q0, e1), 1e-12);
  EXPECT_NEAR(SplitLinearStoragesOutflow(I, Q0, 1.0, 1.0, e1, e2), LinearStorageOutflow(I, Q0, e2), 1e-12);
  // The previous share weights the previous outflow: the flow that moved to the
  // flood plain in the step before drains from there.
  EXPECT_NEAR(SplitLinearStoragesOutflow(0.0, Q0, 0.0, 1.0, e1, e2), e2 * Q0, 1e-12);
  // Steady: inflow equals outflow in both storages.
  EXPECT_NEAR(SplitLinearStoragesOutflow(I, I, P, P, e1, e2), I, 1e-12);
}

}  // namespace
}  // namespace zentrova
