#include "landparams/root_zone.h"

#include <gtest/gtest.h>

namespace zentrova {
namespace {

struct ExchangeCase {
  const char* name;
  double oldDepth, newDepth;
  RootZoneCell before;  // capacity, filling, capacity below, filling below, saturated part
  RootZoneCell after;
  double fromSaturatedZone = 0.0;  // mm
};

void PrintTo(const ExchangeCase& c, std::ostream* os) { *os << c.name; }

class RootZoneExchange : public ::testing::TestWithParam<ExchangeCase> {};

// Values worked out by hand; the capacity follows the root depth:
// 100 mm at 0.5 m become 200 mm at 1 m.
const ExchangeCase kCases[] = {
    // Deeper roots, enough capacity below: S = (0.6 * 100 + 100 * 0.4) / 200.
    {"DeeperFromAmpleSoilBelow", 0.5, 1.0, {100, 0.6, 150, 0.4, 0.2}, {200, 0.5, 50, 0.4, 0.6}},
    // Deeper roots, 50 mm below only: the roots reach into the saturated
    // zone for the other 50 mm, S = (0.6 * 100 + 0.4 * 50 + 50) / 200.
    {"DeeperUsesUpTheSoilBelow", 0.5, 1.0, {100, 0.6, 50, 0.4, 0.2}, {200, 0.65, 0, 1, 0.6}, 50.0},
    // Nothing below: all of the 100 mm more come from the saturated zone.
    {"DeeperWithoutSoilBelow", 0.5, 1.0, {100, 0.6, 0, 1, 0.2}, {200, 0.8, 0, 1, 0.6}, 100.0},
    // Shallower roots: 50 mm with filling 0.6 join 50 mm with 0.4 below.
    {"ShallowerGivesCapacityDown", 1.0, 0.5, {100, 0.6, 50, 0.4, 0.8}, {50, 0.6, 100, 0.5, 0.6}},
    // The unsaturated 80 mm do not fit into 50 mm: the saturated part stays 0.
    {"ShallowerKeepsTheSaturatedPartWithin", 1.0, 0.5, {100, 0.6, 50, 0.4, 0.2}, {50, 0.6, 100, 0.5, 0.0}},
    {"UnchangedDepth", 0.7, 0.7, {100, 0.6, 50, 0.4, 0.5}, {100, 0.6, 50, 0.4, 0.5}},
    // A root depth of 0 counts as the shallowest root zone of 0.01 m, so
    // the capacity of a frozen root zone comes back when the ground thaws:
    // 1.8 mm at 0 m become 3.6 mm at 0.02 m, S = (0.6 * 1.8 + 1.8 * 0.4) / 3.6.
    {"ZeroOldDepthCountsAsTheShallowestRootZone", 0.0, 0.02, {1.8, 0.6, 50, 0.4, 0.2}, {3.6, 0.5, 48.2, 0.4, 0.6}},
    // 90 mm at 0.5 m keep 1.8 mm at 0 m; 88.2 mm with 0.6 join 50 mm with 0.4.
    {"ZeroNewDepthKeepsTheShallowestRootZone", 0.5, 0.0, {90, 0.6, 50, 0.4, 0.2},
     {1.8, 0.6, 138.2, (50 * 0.4 + 88.2 * 0.6) / 138.2, 0.0}},
    {"NodataOldDepth", -9999.0, 0.7, {100, 0.6, 50, 0.4, 0.2}, {100, 0.6, 50, 0.4, 0.2}},
    {"NodataNewDepth", 0.7, -9999.0, {100, 0.6, 50, 0.4, 0.2}, {100, 0.6, 50, 0.4, 0.2}},
    // Without capacity there is nothing to move, and no 0/0 for the saturated part.
    {"NoCapacity", 0.5, 1.0, {0, 0.6, 50, 0.4, 0.3}, {0, 0.6, 50, 0.4, 0.3}},
};

TEST_P(RootZoneExchange, MovesCapacityWithItsWater) {
  const ExchangeCase& c = GetParam();
  RootZoneCell cell = c.before;
  const double fromSaturatedZone = ExchangeRootZone(c.oldDepth, c.newDepth, cell);
  EXPECT_NEAR(fromSaturatedZone, c.fromSaturatedZone, 1e-12);
  EXPECT_NEAR(cell.capacity, c.after.capacity, 1e-12);
  EXPECT_NEAR(cell.filling, c.after.filling, 1e-12);
  EXPECT_NEAR(cell.capacityBelow, c.after.capacityBelow, 1e-12);
  EXPECT_NEAR(cell.fillingBelow, c.after.fillingBelow, 1e-12);
  EXPECT_NEAR(cell.saturatedPartition, c.after.saturatedPartition, 1e-12);
  // The water of root zone and soil below stays, with what came from the saturated zone.
  EXPECT_NEAR(cell.capacity * cell.filling + cell.capacityBelow * cell.fillingBelow,
              c.before.capacity * c.before.filling + c.before.capacityBelow * c.before.fillingBelow +
                  fromSaturatedZone,
              1e-9);
}

INSTANTIATE_TEST_SUITE_P(Cases, RootZoneExchange, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ExchangeCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zentrova
