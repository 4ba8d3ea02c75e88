// The linear storage: a store whose outflow is proportional to its content,
// Q = S / k, over one time step with constant inflow I. The exact solution
// of dS/dt = I - S / k carries the outflow from step to step as
// Q1 = e Q0 + (1 - e) I with the factor e = exp(-dt / k) (Chow, Maidment
// and Mays 1988, Applied Hydrology, 8.4). The soil model's direct flow and
// delayed base flow, its interflow factor, the glacier runoff storages and
// routing's mean channel and flood plain are such storages.
//
// Units: dt and k in one unit of time (minutes, hours or steps, as the
// caller keeps them); inflow and outflow in one unit per step (mm or m3/s).
#pragma once

#include <cmath>

namespace zentrova {

// time step dt, storage constant k [one unit of time] -> factor exp(-dt / k) [-]; k of 0 gives 0
inline double LinearStorageFactor(double dt, double k) { return std::exp(-dt / k); }

// inflow I, outflow of the previous step Q0 [per step], factor e [-] -> outflow (1 - e) I + e Q0 [per step]
inline double LinearStorageOutflow(double inflow, double previous, double e) {
  return (1.0 - e) * inflow + e * previous;
}

// Two linear storages side by side that share one inflow and one outflow
// (routing's mean channel with factor e1 and flood plain with factor e2):
// the share P of the inflow enters the second storage in this step, the
// share P0 entered it in the step before. inflow I, outflow of the previous
// step Q0 [per step], P, P0, e1, e2 [-] -> outflow of both [per step]
// (1 - e1)(1 - P) I + e1 (1 - P0) Q0 + (1 - e2) P I + e2 P0 Q0.
inline double SplitLinearStoragesOutflow(double inflow, double previous, double share, double previousShare,
                                         double e1, double e2) {
  return (1.0 - e1) * (1.0 - share) * inflow + e1 * (1.0 - previousShare) * previous +
         (1.0 - e2) * share * inflow + e2 * previousShare * previous;
}

}  // namespace zentrova
