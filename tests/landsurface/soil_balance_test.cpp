// The per-cell physics of the soil model, against values worked out by hand.
#include "landsurface/soil_balance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zentrova::soil {
namespace {

constexpr double kTol = 1e-12;

TEST(SoilBalance, RecessionConstantsInMinutes) {
  EXPECT_DOUBLE_EQ(RecessionMinutes(0.0), 60.0);
  EXPECT_DOUBLE_EQ(RecessionMinutes(0.0005), 60.0);  // below 0.001 h
  EXPECT_DOUBLE_EQ(RecessionMinutes(0.001), 0.06);
  EXPECT_DOUBLE_EQ(RecessionMinutes(2.0), 120.0);
}

TEST(SoilBalance, TopmodelBaseFlow) {
  // Q0 = 6e7 dt Tkorr exp(-lambda) = 6e7 x 60 x 1e-4 x exp(-6).
  EXPECT_NEAR(BaseFlowConstant(60.0, 1e-4, 6.0), 892.350783599889, 1e-9);
  EXPECT_NEAR(BaseFlow(10.0, 30.0, 30.0), 10.0 / std::exp(1.0), kTol);
  EXPECT_NEAR(DeficitScaledFlux(2.0, 30.0, 30.0), 2.0 / std::exp(1.0), kTol);
  EXPECT_EQ(DeficitScaledFlux(2.0, -5.0, 30.0), 2.0);  // above saturation: no exponential factor
  EXPECT_EQ(DeficitScaledFlux(2.0, 0.0, 30.0), 2.0);
  EXPECT_DOUBLE_EQ(Percolation(2.0, 0.5, 0.0, 30.0, 10.0), 1.0);
  EXPECT_DOUBLE_EQ(Percolation(2.0, 0.5, 0.0, 30.0, 0.3), 0.3);  // at most the drainage store
}

TEST(SoilBalance, Reinfiltration) {
  EXPECT_DOUBLE_EQ(CapillaryReach(0.1, 0.5, 0.2), 10.0);
  EXPECT_EQ(Reinfiltration(0.5, 100.0, 10.0, 0.001, 0.5), 0.0);  // SHmax of 0.001 or below
  EXPECT_EQ(Reinfiltration(0.5, 0.0, 10.0, 20.0, 0.5), 0.0);     // no root-zone store
  // Free 50 mm: SIF of 10 mm gives Rrueck SIF^2 / SHmax, 60 mm free (SIF/SHmax) Rrueck.
  EXPECT_DOUBLE_EQ(Reinfiltration(0.5, 100.0, 10.0, 20.0, 0.5), 2.5);
  EXPECT_DOUBLE_EQ(Reinfiltration(0.5, 100.0, 60.0, 20.0, 0.5), 75.0);
}

struct CapillaryCase {
  const char* name;
  RootZone in;
  double lcap, sbOld, nfk;
  RootZone out;
};

class Capillary : public testing::TestWithParam<CapillaryCase> {};

TEST_P(Capillary, Rise) {
  const CapillaryCase& c = GetParam();
  const RootZone z = CapillaryRise(c.in, c.lcap, c.sbOld, c.nfk);
  EXPECT_NEAR(z.sd, c.out.sd, 1e-12);
  EXPECT_NEAR(z.sb, c.out.sb, 1e-12);
  EXPECT_NEAR(z.ssp, c.out.ssp, 1e-12);
  EXPECT_NEAR(z.nfkia, c.out.nfkia, 1e-12);
  EXPECT_NEAR(z.sbia, c.out.sbia, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    SoilBalance, Capillary,
    testing::Values(
        // In reach and saturated: filled to saturation, the deficit grows by the water taken up.
        CapillaryCase{"Saturated", {0.05, 0.6, 0.0, 0.0, 1.0}, 10.0, 0.6, 100.0, {40.05, 1.0, 1.0, 0.0, 1.0}},
        // The inactive part joins the saturated zone with its 5 mm of water.
        CapillaryCase{"SaturatedWithInactivePart", {0.05, 0.6, 0.0, 10.0, 0.5}, 10.0, 0.6, 100.0,
                      {35.05, 1.0, 1.0, 0.0, 1.0}},
        // M = 0.5 with SSP above: the evaporated water nFK M (SBold - SB) is replaced.
        CapillaryCase{"ContactShrinks", {5.0, 0.6, 0.8, 0.0, 1.0}, 10.0, 0.7, 100.0, {10.0, 0.65, 0.5, 0.0, 1.0}},
        // SSP 0.2 < M: k0 = 2, kap = 0.3 (40 - 2) / 0.8 + 2 = 16.25.
        CapillaryCase{"ContactGrows", {5.0, 0.6, 0.2, 0.0, 1.0}, 10.0, 0.7, 100.0, {21.25, 0.7625, 0.5, 0.0, 1.0}},
        // SSP 0 < M = 0.5: kap = 0.5 x 40 = 20. Out of reach the part in
        // contact is 0, never M below 0 (SSP -1 would have raised 27.5 mm).
        CapillaryCase{"BackInReachFromNoContact", {5.0, 0.6, 0.0, 0.0, 1.0}, 10.0, 0.7, 100.0,
                      {25.0, 0.8, 0.5, 0.0, 1.0}},
        // Out of reach, M = -1 above X = -1.5: the rising water table reaches
        // 250 - 100 = 150 mm of the inactive store, whose 60 mm join the
        // saturated zone; nFKia = 100, SSP 0.
        CapillaryCase{"OutOfReachInactive", {20.0, 0.6, 0.0, 250.0, 0.4}, 10.0, 0.6, 100.0,
                      {-40.0, 0.6, 0.0, 100.0, 0.4}},
        // Out of reach, M = -1 not above X = -0.5: nothing moves.
        CapillaryCase{"OutOfReach", {20.0, 0.6, 0.0, 150.0, 0.4}, 10.0, 0.6, 100.0, {20.0, 0.6, 0.0, 150.0, 0.4}},
        // No capillary reach: M = 1 = X, nothing moves.
        CapillaryCase{"NoReach", {20.0, 0.6, 0.3, 0.0, 1.0}, 0.0, 0.6, 100.0, {20.0, 0.6, 1.0, 0.0, 1.0}},
        // No capillary reach (root depth 0) with an inactive store: M = 1 is
        // above X = 0.5, but the store keeps its 50 mm instead of -100 mm.
        CapillaryCase{"NoReachKeepsTheInactiveStore", {20.0, 0.6, 0.3, 50.0, 0.4}, 0.0, 0.6, 100.0,
                      {20.0, 0.6, 1.0, 50.0, 0.4}},
        // No root-zone store: nothing taken up, SB unchanged.
        CapillaryCase{"NoStore", {0.05, 1.0, 0.0, 0.0, 1.0}, 10.0, 1.0, 0.0, {0.05, 1.0, 1.0, 0.0, 1.0}}),
    [](const testing::TestParamInfo<CapillaryCase>& p) { return p.param.name; });

// Water held by a cell's root zone and inactive part less its deficit (mm).
double CellWater(const RootZone& z, double nfk) { return z.sb * nfk + z.sbia * z.nfkia - z.sd; }

// What leaves the inactive part joins the saturated zone: the water of root
// zone, inactive part and saturated zone stays the same when the part joins
// in reach, when a rising water table reaches it out of reach, in every
// other case of the capillary rise, and when an overflow fills it up.
TEST(SoilBalance, RulesOfTheInactivePartKeepItsWater) {
  for (const CapillaryCase& c : std::vector<CapillaryCase>{
           {"join", {0.05, 0.6, 0.0, 10.0, 0.5}, 10.0, 0.6, 100.0, {}},
           {"reached", {20.0, 0.6, 0.0, 250.0, 0.4}, 10.0, 0.6, 100.0, {}},
           {"contact", {5.0, 0.6, 0.2, 30.0, 0.7}, 10.0, 0.7, 100.0, {}},
           {"noReach", {20.0, 0.6, 0.3, 50.0, 0.4}, 0.0, 0.6, 100.0, {}}}) {
    EXPECT_NEAR(CellWater(CapillaryRise(c.in, c.lcap, c.sbOld, c.nfk), c.nfk), CellWater(c.in, c.nfk), 1e-12)
        << c.name;
  }
  // An overflow that fills the inactive part: its 50 mm join the saturated zone.
  const Overflow o = RootZoneOverflow(1.2, 0.8, 50.0, 100.0);
  EXPECT_NEAR(o.toSaturatedZone, 50.0, 1e-12);
  EXPECT_NEAR(o.sb * 100.0 + o.sbia * o.nfkia + o.toDrainage + o.toSaturatedZone, 1.2 * 100.0 + 0.8 * 50.0, 1e-9);
}

TEST(SoilBalance, WaterInputAndOverflow) {
  const InputSplit equal = SplitWaterInput(5.0, 5.0, 0.5, 100.0);  // the test is strict
  EXPECT_DOUBLE_EQ(equal.sb, 0.55);
  EXPECT_EQ(equal.toDrainage, 0.0);
  const InputSplit above = SplitWaterInput(8.0, 5.0, 0.5, 100.0);
  EXPECT_DOUBLE_EQ(above.sb, 0.55);
  EXPECT_DOUBLE_EQ(above.toDrainage, 3.0);
  const InputSplit noStore = SplitWaterInput(8.0, 5.0, 1.0, 0.0);
  EXPECT_EQ(noStore.sb, 1.0);
  EXPECT_EQ(noStore.toDrainage, 8.0);

  const Overflow toDrainage = RootZoneOverflow(1.2, 1.0, 0.0, 100.0);
  EXPECT_EQ(toDrainage.sb, 1.0);
  EXPECT_NEAR(toDrainage.toDrainage, 20.0, kTol);
  const Overflow intoInactive = RootZoneOverflow(1.2, 0.5, 50.0, 100.0);
  EXPECT_NEAR(intoInactive.sbia, 0.9, kTol);
  EXPECT_EQ(intoInactive.toDrainage, 0.0);
  const Overflow beyondInactive = RootZoneOverflow(1.2, 0.8, 50.0, 100.0);
  EXPECT_EQ(beyondInactive.sbia, 1.0);
  EXPECT_EQ(beyondInactive.nfkia, 0.0);
  EXPECT_NEAR(beyondInactive.toDrainage, 10.0, 1e-9);
  EXPECT_EQ(beyondInactive.toSaturatedZone, 50.0);
  EXPECT_EQ(intoInactive.toSaturatedZone, 0.0);
}

TEST(SoilBalance, InterflowStore) {
  const InterflowFill deep = FillInterflowStore(30.0, 5.0, 40.0, 20.0);
  EXPECT_EQ(deep.suz, 20.0);
  EXPECT_EQ(deep.sif, 15.0);
  EXPECT_EQ(deep.directFlow, 0.0);
  // SD below SHmax: all of SUZ moves, the store above SHmax is direct flow.
  const InterflowFill shallow = FillInterflowStore(30.0, 5.0, 10.0, 20.0);
  EXPECT_EQ(shallow.suz, 0.0);
  EXPECT_EQ(shallow.sif, 20.0);
  EXPECT_EQ(shallow.directFlow, 15.0);
}

TEST(SoilBalance, SlopeStability) {
  // Deep water table: Hw = 0.
  EXPECT_NEAR(SlopeStabilityIndex(5.0, 5.0, 1.0, 2000.0, 30.0, 0.5, 2000.0, 0.1), 0.947243036702671, 1e-9);
  // SD 50 mm, n_d 0.1: Hw = 1 - 0.5 = 0.5 m.
  EXPECT_NEAR(SlopeStabilityIndex(5.0, 5.0, 1.0, 2000.0, 30.0, 0.5, 50.0, 0.1), 0.7107580863001178, 1e-9);
  EXPECT_EQ(SlopeStabilityIndex(5.0, 5.0, 1.0, 2000.0, 0.0, 0.5, 50.0, 0.1), -1.0);
  EXPECT_EQ(SlopeStabilityIndex(5.0, 5.0, 1.0, 2000.0, 90.0, 0.5, 50.0, 0.1), -1.0);
  EXPECT_EQ(SlopeStabilityIndex(5.0, 5.0, 0.0, 2000.0, 30.0, 0.5, 50.0, 0.1), -1.0);
  EXPECT_EQ(SlopeStabilityIndex(5.0, 5.0, 1.0, 0.0, 30.0, 0.5, 50.0, 0.1), -1.0);
}

TEST(SoilBalance, GreenAmptExcess) {
  // P = K: no excess, marker 0.
  const InfiltrationExcess equal = GreenAmptExcess(1.0, 1.0, 0.1, 5.0, false, 0.0);
  EXPECT_EQ(equal.excess, 0.0);
  EXPECT_FALSE(equal.saturated);
  // P = 2K, S = 0.5: I = 0.25, F = 0.375 + sqrt(1.515625).
  const InfiltrationExcess first = GreenAmptExcess(2.0, 1.0, 0.1, 5.0, false, 0.25);
  EXPECT_NEAR(first.excess, 0.393892774775487 * 0.75, 1e-12);
  EXPECT_NEAR(first.input, 1.606107225224513 + 0.393892774775487 * 0.25, 1e-12);
  EXPECT_TRUE(first.saturated);
  // Saturated before: I = 0, F = 0.5 + sqrt(1.25).
  const InfiltrationExcess next = GreenAmptExcess(2.0, 1.0, 0.1, 5.0, true, 0.0);
  EXPECT_NEAR(next.excess, 2.0 - 1.618033988749895, 1e-12);
  // I above 1: saturation after the step, input unchanged.
  const InfiltrationExcess late = GreenAmptExcess(2.0, 1.0, 0.1, 50.0, false, 0.0);
  EXPECT_EQ(late.excess, 0.0);
  EXPECT_EQ(late.input, 2.0);
  EXPECT_FALSE(late.saturated);
  // f = 1: the whole excess infiltrates through macropores.
  const InfiltrationExcess macro = GreenAmptExcess(2.0, 1.0, 0.1, 5.0, false, 1.0);
  EXPECT_EQ(macro.excess, 0.0);
  EXPECT_NEAR(macro.input, 2.0, 1e-12);
  EXPECT_DOUBLE_EQ(FillablePorosity(50.0, 10.0, 0.1, 0.5, 0.5, 100.0), 0.08 + 0.1);
  EXPECT_DOUBLE_EQ(FillablePorosity(-1.0, 10.0, 0.1, 0.0, 0.5, 100.0), 0.0);
}

}  // namespace
}  // namespace zentrova::soil
