/*
 * Rescales a root zone to a new depth, balancing water as capacity times filling, and then adjusts
 * the saturated fraction.
 */
#include "landparams/root_zone.h"

#include <algorithm>

namespace zentrova {

double ExchangeRootZone(double oldDepth, double newDepth, RootZoneCell& cell) {
  // The negated comparisons also catch NaN, which leaves the cell unchanged.
  if (!(oldDepth >= 0.0) || !(newDepth >= 0.0)) return 0.0;
  const double oldCapacity = cell.capacity;
  double fromSaturatedZone = 0.0;
  const double newCapacity =
      oldCapacity * std::max(newDepth, kSmallestRootDepth) / std::max(oldDepth, kSmallestRootDepth);
  cell.capacity = newCapacity;
  double& s = cell.filling;
  double& a = cell.capacityBelow;
  double& b = cell.fillingBelow;
  if (newCapacity < oldCapacity) {
    const double released = oldCapacity - newCapacity;
    // The mixture needs the old capacity below, so it comes before a grows.
    b = (b * a + released * s) / (a + released);
    a += released;
  } else if (newCapacity > oldCapacity) {
    const double taken = newCapacity - oldCapacity;
    if (a + oldCapacity >= newCapacity) {
      s = (s * oldCapacity + taken * b) / newCapacity;
      a -= taken;
    } else {
      // Growing from 100 to 200 mm with 30 mm below leaves 70 mm to the saturated zone; with s = b
      // = 0.5, s becomes (50 + 15 + 70) / 200 = 0.675.
      fromSaturatedZone = newCapacity - oldCapacity - a;
      s = (s * oldCapacity + b * a + fromSaturatedZone) / newCapacity;
      a = 0.0;
      b = 1.0;
    }
  }
  // The unsaturated part keeps its volume, as far as the new root zone holds it.
  if (newCapacity != 0.0) {
    const double saturated = (cell.saturatedPartition - 1.0) * oldCapacity / newCapacity + 1.0;
    cell.saturatedPartition = std::clamp(saturated, 0.0, 1.0);
  }
  return fromSaturatedZone;
}

}  // namespace zentrova
