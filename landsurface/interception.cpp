/*
 * Runs one step of a single vegetation store: filling, overflow, then evaporation of at most what
 * is stored.
 */
#include "landsurface/interception.h"

#include <algorithm>

namespace zentrova::interception {

LayerFluxes InterceptLayer(double input, double coverage, double capacity, Method method, double transpiration,
                           double interceptionDemand, double& storage) {
  LayerFluxes f;
  f.throughfall = (1.0 - coverage) * input;
  storage += coverage * input;
  // With input 10, coverage 0.8, capacity 3 and 1 mm stored, 2 mm fall through, the store rises to
  // 9 and its surplus of 6 makes the throughfall 8.
  if (storage > capacity) {
    f.throughfall += storage - capacity;
    storage = capacity;
  }
  // A demand below 0 (nodata) asks for nothing.
  const double etp = std::max(0.0, transpiration);
  switch (method) {
    case Method::PotentialTranspiration:
      f.evaporation = std::min(storage, etp);
      f.transpirationTaken = f.evaporation;
      break;
    case Method::InterceptionEvaporation:
      f.evaporation = std::min(storage, std::max(0.0, interceptionDemand));
      f.transpirationTaken = std::min(etp, f.evaporation);
      break;
    default:
      break;
  }
  storage -= f.evaporation;
  return f;
}

}  // namespace zentrova::interception
