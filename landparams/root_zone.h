// Soil water of one cell when the root depth of its vegetation changes: the
// usable field capacity moves between the root zone and the soil below it,
// and with it the water that fills it.
#pragma once

namespace zentrova {

// The shallowest root zone the vegetation parameters give (m): root depths
// are raised to it, and a root zone of depth 0 (frozen ground above the
// permafrost) keeps the capacity of this depth.
inline constexpr double kSmallestRootDepth = 0.01;

// The root zone and the soil below it in one cell. Capacities in mm of
// usable field capacity, fillings and the saturated part as fractions 0..1.
struct RootZoneCell {
  double capacity = 0.0;            // "available_soil_moisture" of the root zone
  double filling = 0.0;             // "soil_storage": relative filling of the root zone
  double capacityBelow = 0.0;       // "inaktive_field_capacity" below the root zone
  double fillingBelow = 0.0;        // "inaktive_soil_moisture": relative filling below
  double saturatedPartition = 0.0;  // "saturated_soil_partition": saturated part of the soil column
};

// The root depth changes from oldDepth to newDepth (m). The capacity of the
// root zone is proportional to the root depth: it becomes capacity x
// newDepth / oldDepth. Capacity given up goes below the root zone with its
// water; capacity gained is taken from below with its water, and when the
// soil below holds too little, it is used up and the roots reach into the
// saturated zone: the rest of the new capacity is filled from there. The
// unsaturated part of the column keeps its volume (its fraction scales with
// the old over the new capacity), the saturated part staying within 0..1. A
// depth below kSmallestRootDepth counts as that depth, so that a root depth
// that falls to 0 and grows again gets its capacity back. Nothing changes
// when oldDepth or newDepth is below 0 (nodata), and the saturated part
// stays when the new capacity is 0. Returns the water taken from the
// saturated zone (mm).
double ExchangeRootZone(double oldDepth, double newDepth, RootZoneCell& cell);

}  // namespace zentrova
