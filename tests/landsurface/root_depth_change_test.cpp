// A permafrost cell whose root depth goes 0.5 m -> 0 m (the ground refreezes)
// -> 0.3 m (it thaws under a shallower vegetation): the usable field capacity
// of the root zone (180 mm per metre of root depth) moves into the inactive
// store below it and back with its water, and the soil step of the frozen
// cell, which has no capillary reach, leaves the inactive store as it is.
// Values worked out by hand.
#include <gtest/gtest.h>

#include "landparams/root_zone.h"
#include "landsurface/soil_balance.h"

namespace zentrova {
namespace {

// Water of the root zone and the inactive store (mm).
double StoredWater(const RootZoneCell& c) { return c.capacity * c.filling + c.capacityBelow * c.fillingBelow; }

TEST(RootDepthChange, FreezeAndThawMoveCapacityAndWaterThroughTheInactiveStore) {
  // 0.5 m: 90 mm filled to 0.6; below it 10 mm filled to 0.9; 63 mm of water.
  RootZoneCell cell{90.0, 0.6, 10.0, 0.9, 0.0};

  // Refreezing: the root zone keeps the 1.8 mm of 0.01 m; 88.2 mm with a
  // filling of 0.6 join the 10 mm below: B = (9 + 52.92) / 98.2.
  ExchangeRootZone(0.5, 0.0, cell);
  const double mixed = 61.92 / 98.2;
  EXPECT_NEAR(cell.capacity, 1.8, 1e-12);
  EXPECT_NEAR(cell.filling, 0.6, 1e-12);
  EXPECT_NEAR(cell.capacityBelow, 98.2, 1e-12);
  EXPECT_NEAR(cell.fillingBelow, mixed, 1e-12);
  EXPECT_NEAR(StoredWater(cell), 63.0, 1e-9);

  // The soil step of the frozen cell: no capillary reach (Lcap 0), a deficit
  // of 20 mm. The inactive store stays 98.2 mm (the rule of the reach
  // M = 1 would have made it -1.8 mm); the cell counts as in full contact.
  const soil::RootZone frozen =
      soil::CapillaryRise({20.0, cell.filling, cell.saturatedPartition, cell.capacityBelow, cell.fillingBelow},
                          soil::CapillaryReach(0.2, 0.0, 0.2), cell.filling, cell.capacity);
  EXPECT_EQ(frozen.nfkia, 98.2);
  EXPECT_EQ(frozen.sbia, mixed);
  EXPECT_EQ(frozen.sd, 20.0);
  EXPECT_EQ(frozen.ssp, 1.0);
  cell.saturatedPartition = frozen.ssp;

  // Thawing to 0.3 m: 54 mm, of which 52.2 mm come from below with their
  // water: S = (1.08 + 52.2 B) / 54; 98.2 - 52.2 = 46 mm stay below, the
  // (0.5 - 0.3) x 180 = 36 mm the shallower roots left plus the 10 mm.
  ExchangeRootZone(0.0, 0.3, cell);
  EXPECT_NEAR(cell.capacity, 54.0, 1e-12);
  EXPECT_NEAR(cell.filling, (1.08 + 52.2 * mixed) / 54.0, 1e-12);
  EXPECT_NEAR(cell.capacityBelow, 46.0, 1e-12);
  EXPECT_NEAR(cell.fillingBelow, mixed, 1e-12);
  EXPECT_NEAR(cell.saturatedPartition, 1.0, 1e-12);
  EXPECT_NEAR(StoredWater(cell), 63.0, 1e-9);
}

}  // namespace
}  // namespace zentrova
