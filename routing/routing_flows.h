// The discharge state the routing model shares with its routing elements.
//
// Discharge inside routing is millimetres per time step over an area: the
// runoff of a subbasin over the subbasin, the outflow of a routing element
// over its reference area A / f, an inflow over its channel's catchment area.
// A flow index is a zone 1..nz or nz + the code of an inflow.
#pragma once

#include <vector>

#include "core/matrix.h"

namespace zentrova {

// m3/s and mm per step over area [km2] and dt [min]: Q * 60 dt / (1e6 area) * 1e3.
inline constexpr double kCubicMetresPerSecondToMM = 0.06;
// mm per step over 1 km2 and dt minutes in m3/s: 1e3 m3 / 60 s, / dt.
inline constexpr double kMMToCubicMetresPerSecond = 16.6666667;

// Per zone 0..nz: the share of the basin area (entry 0: the total area in
// km2) and the zone weight (1, or the area divisor f of the zone's routing
// element); both replaced for the zones of routing elements by the area
// check.
struct ZoneShares {
  std::vector<double> share;
  std::vector<double> weight;
};

struct RoutingFlows {
  int nz = 0;           // zones
  int inflowTotal = 0;  // inflow codes 1..inflowTotal
  int nSub = 1;
  std::vector<double> F;               // per flow index: the discharge of the step
  Matrix2D G;                          // [sub-interval 1..nSub][flow index]
  std::vector<std::vector<double>> Q;  // per flow index: the translation queue of the channel it feeds
  // Per zone: the observed discharge that replaces the simulated inflow of
  // a channel in this step (mm over the zone), or -1 when there is none.
  std::vector<double> observedRunoff;

  int InflowIndex(int code) const { return nz + code; }
};

}  // namespace zentrova
