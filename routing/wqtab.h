// The waterlevel-discharge table of one routing channel and the translation
// structure derived from it.
//
// The cross-section is a rectangular mean channel with rectangular flood
// plains beside it. For specific discharges spaced logarithmically from qmin
// to qmax the table gives flow depths, velocities (Gauckler-Manning-
// Strickler) and travel times; from the travel times follow the number N of
// sub-channels in series, the translation delay of every row in time
// sub-intervals and the length of the channel's translation queue.
//
// Units: q in l/s/km2, q mm in millimetres per time step, Q in m3/s, depths
// and radii in m, velocities in m/s, travel times in h, delays in time
// sub-intervals. Rows are 1..rows (row 1 the smallest discharge); arrays hold
// rows 0..rows.
#pragma once

#include <string>
#include <vector>

#include "core/matrix.h"
#include "core/units.h"

namespace zentrova {

// The conversions of discharge in routing.
// 1 l/s/km2 over dt minutes is 0.0036 * dt / 60 mm.
inline constexpr double kSpecificToMMPerHour = 0.0036;
// mm per step over 1 km2 and dt minutes -> l/s/km2: 1e6 l / (60 s) per mm, / dt.
inline constexpr double kMMToSpecificPerMinute = 16666.668;
inline constexpr double kLitresPerCubicMetre = 1000.0;
// Discharges of 0 and below are looked up as this specific discharge (l/s/km2).
inline constexpr double kSmallestLookupDischarge = 1e-7;

// The ten values of a channel in a routing description, in their order.
struct ChannelValues {
  double kh = 0.0;            // storage constant of the mean channel [h]
  double kv = 0.0;            // storage constant of the flood plain [h]
  double meanWidth = 0.0;     // [m]
  double floodWidth = 0.0;    // [m]
  double meanDepth = 0.0;     // [m]
  double manningMean = 0.0;   // Strickler coefficient kSt of the mean channel [m^(1/3)/s]
  double manningFlood = 0.0;  // of the flood plain
  double slope = 0.0;         // [1/1]; held as its square root once the defaults are applied
  double length = 0.0;        // [m]
  double catchmentArea = 0.0; // [km2]
};
inline constexpr int kChannelValueCount = 10;

// Values not above 0 take their defaults; the slope becomes its square root.
ChannelValues WithChannelDefaults(ChannelValues v);
// The values as written that are below 0, as "kh -2, L -500" (empty when
// none is): they take their defaults too.
std::string NegativeChannelValues(const ChannelValues& v);

// The values of the section head that shape every table.
struct TableHead {
  double qmin = 0.0;  // smallest specific discharge [l/s/km2]
  double qmax = 0.0;  // largest specific discharge [l/s/km2]
  double nInt = 0.0;  // number of intervals; rows 1..(int)nInt + 1
  int nSub = 1;       // time sub-intervals per step
  double dt = 60.0;   // time interval [min]
};

// Gauckler-Manning-Strickler in a rectangular section: depth, hydraulic
// radius and velocity of a discharge.
struct ManningFlow {
  double depth = 0.0;     // [m]
  double radius = 0.0;    // [m]
  double velocity = 0.0;  // [m/s]
};
inline constexpr double kManningExponent = 0.66667;  // 2/3 of v = kSt R^(2/3) S^(1/2) (Strickler 1923)
inline constexpr double kManningTolerance = 0.005;   // m/s
inline constexpr int kManningIterations = 50;
// Fixed-point iteration v -> kSt R(Q/v)^(2/3) sqrt(S) from startVelocity;
// stops when two velocities differ by at most tolerance, or after the
// iteration limit. Q [m3/s], width [m], kSt [m^(1/3)/s], rootSlope [-].
ManningFlow SolveManningVelocity(double discharge, double width, double startVelocity, double manning,
                                 double rootSlope, double tolerance, int iterations);

// One channel's table and the state of its translation and retention.
struct wqtab {
  int rows = 0;
  double logStep = 0.0;  // ln(qmax / qmin) / nInt
  double qmin = 0.0;
  double dt = 0.0;
  int nSub = 1;
  std::vector<double> q, qmm, Q, v, vm, vf, t, Rm, Rf, dm, df, floodShare;
  std::vector<int> delay;
  int N = 1;                 // sub-channels
  int storageCount = 0;      // (nSub + largest delay) * N
  double meanFactor = 0.0;   // exp(-1 / kh)
  double floodFactor = 0.0;  // exp(-1 / kv)

  // Per sub-channel 0..N+1.
  std::vector<int> queuePosition;
  std::vector<double> account;  // water written into or taken out of the queue outside the normal flow
  std::vector<double> qvzuq;    // flood share of the previous step
  Matrix2D Qaus;                // rows 0..N+1, columns 0..nSub+1: outflow of the retention

  // The queue stride: nSub + the delay of row 1.
  int Stride() const { return nSub + delay[1]; }
  // The row of a discharge in mm per step: the row whose q is the largest
  // one below it; row 1 below qmin, the top row above qmax.
  int FindTableIndex(double mm) const;
};

// The longest travel time a channel may have at the smallest discharge of
// its table, in time steps: the routing of the initial discharges repeats
// every routing step once per step of it, and the translation queue holds
// nSub positions per step of it.
inline constexpr double kMaxTravelSteps = 10000.0;
// The most positions a translation queue can keep (128 MiB of discharges).
inline constexpr double kMaxQueueLength = 16777216.0;

// Builds the table of a channel (values with their defaults applied).
// Returns the table even when a row is unusable; FirstBadRow tells.
wqtab BuildWQTable(const ChannelValues& values, const TableHead& head);
// The first row whose mean velocity or travel time is not a finite
// positive number; 0 when every row is usable.
int FirstBadRow(const wqtab& table);
// The travel time of the smallest discharge (row 1) in time steps.
double TravelSteps(const wqtab& table);
// The positions of the translation queue of a table of usable rows whose
// travel time spans at most kMaxTravelSteps: storage count + nSub.
double QueueLength(const wqtab& table);
// Sub-channels, delays and the retention state; call only for a table
// whose queue length is at most kMaxQueueLength.
void BuildTranslation(wqtab& table);

// The text of the table file after its first line.
std::string FormatWQTable(const wqtab& table, const ChannelValues& values, const TableHead& head);

}  // namespace zentrova
