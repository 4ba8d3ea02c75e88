// Melt on glacier cells, against values worked out by hand.
#include "snow/ice_melt.h"

#include <gtest/gtest.h>

#include <array>

#include "snow/snow_methods.h"

namespace zentrova::snow {
namespace {

constexpr double kNodata = -9999.0;

GlacierParameters Parameters(int method, double stepsPerDay = 1.0) {
  GlacierParameters p;
  p.method = method;
  p.DDFice = 6.0;
  p.DDFfirn = 4.0;
  p.DDFsnow = 3.0;
  p.MF = 2.4;
  p.T0 = 0.0;
  p.stepsPerDay = stepsPerDay;
  return p;
}

GlacierCellInput Cell(double T, double glacier, double firn = 0.0) {
  GlacierCellInput c;
  c.T = T;
  c.glacier = glacier;
  c.firnTotal = firn;
  c.radiation = 600.0;
  c.Asnow = 0.0005;
  c.Aice = 0.001;
  return c;
}

// Degree-day glacier, daily steps, T - T0 = 5: DDFsnow 3 gives a potential
// snow melt of 15 mm. 20 mm of old snow keep 5 mm; 10 mm melt away and the
// ice melts DDFice x 5 - 10 = 20 mm.
TEST(GlacierMelt, DegreeDaySnowThenIce) {
  const GlacierParameters p = Parameters(1);
  EXPECT_DOUBLE_EQ(GlacierSnowMelt(p, 5.0, 20.0, 0.0, 0.0), 15.0);
  SnowState deep{20.0, 0.0, 0.0, 0.0};
  EXPECT_DOUBLE_EQ(ReleaseMelt(0.0, 15.0, deep).melt, 15.0);
  EXPECT_DOUBLE_EQ(deep.solid, 5.0);
  SnowState thin{10.0, 0.0, 0.0, 0.0};
  const MeltRelease r = ReleaseMelt(0.0, 15.0, thin);
  EXPECT_DOUBLE_EQ(r.melt, 10.0);
  EXPECT_DOUBLE_EQ(r.outflow, 10.0);
  EXPECT_DOUBLE_EQ(thin.solid, 0.0);
  const IceFirnMelt m = GlacierIceFirnMelt(p, Cell(5.0, 1.0), r.melt);
  EXPECT_DOUBLE_EQ(m.ice, 20.0);
  EXPECT_DOUBLE_EQ(m.firn, 0.0);
  // A firn cell (value 2) melts firn: DDFfirn x 5 - 10.
  const IceFirnMelt f = GlacierIceFirnMelt(p, Cell(5.0, 2.0), r.melt);
  EXPECT_DOUBLE_EQ(f.ice, 0.0);
  EXPECT_DOUBLE_EQ(f.firn, 10.0);
}

// Fresh snow does not melt in its first step, nor at T0.
TEST(GlacierMelt, NoSnowMeltWithoutOldSnowOrAtTheThreshold) {
  for (int method : {1, 2, 11, 12}) {
    SCOPED_TRACE(method);
    const GlacierParameters p = Parameters(method);
    EXPECT_EQ(GlacierSnowMelt(p, 5.0, 0.0, 600.0, 0.0005), 0.0);
    EXPECT_EQ(GlacierSnowMelt(p, 0.0, 30.0, 600.0, 0.0005), 0.0);
  }
}

// Radiation-corrected index (Hock 1999), hourly steps, T - T0 = 3, I = 600
// W/m2: snow (MF/24 + Asnow I) x 3 = (0.1 + 0.3) x 3 = 1.2 mm; ice with a
// debris factor 1.2: 1.2 x (0.1 + 0.6) x 3 - m; firn (0.1 + 0.3) x 3 - m.
TEST(GlacierMelt, RadiationCorrectedIndex) {
  const GlacierParameters p = Parameters(2, 24.0);
  EXPECT_NEAR(GlacierSnowMelt(p, 3.0, 5.0, 600.0, 0.0005), 1.2, 1e-12);
  GlacierCellInput ice = Cell(3.0, 1.0);
  ice.debris = 1.5 * 0.8;
  EXPECT_NEAR(GlacierIceFirnMelt(p, ice, 0.5).ice, 2.52 - 0.5, 1e-12);
  EXPECT_NEAR(GlacierIceFirnMelt(p, Cell(3.0, 2.0), 0.5).firn, 1.2 - 0.5, 1e-12);
  // The dynamic methods 12 and 13 melt firn while the cell has firn.
  for (int method : {12, 13}) {
    const GlacierParameters d = Parameters(method, 24.0);
    EXPECT_NEAR(GlacierIceFirnMelt(d, Cell(3.0, 0.4, 50.0), 0.0).firn, 1.2, 1e-12);
    EXPECT_NEAR(GlacierIceFirnMelt(d, Cell(3.0, 0.4, 0.0), 0.0).ice, 2.1, 1e-12);
  }
}

// Dynamic degree-day glacier: firn while the cell has firn, ice otherwise
// (the fraction decides nothing), the debris factor on the ice only.
TEST(GlacierMelt, DynamicDegreeDayFollowsTheFirn) {
  const GlacierParameters p = Parameters(11);
  GlacierCellInput withFirn = Cell(2.0, 0.3, 15.0);
  withFirn.debris = 0.5;
  const IceFirnMelt a = GlacierIceFirnMelt(p, withFirn, 1.0);
  EXPECT_DOUBLE_EQ(a.firn, 4.0 * 2.0 - 1.0);
  EXPECT_DOUBLE_EQ(a.ice, 0.0);
  GlacierCellInput bare = Cell(2.0, 0.3, 0.0);
  bare.debris = 0.5;
  const IceFirnMelt b = GlacierIceFirnMelt(p, bare, 1.0);
  EXPECT_DOUBLE_EQ(b.ice, 0.5 * 6.0 * 2.0 - 1.0);
  EXPECT_DOUBLE_EQ(b.firn, 0.0);
  // The melt is not limited to be positive.
  EXPECT_DOUBLE_EQ(GlacierIceFirnMelt(Parameters(1), Cell(1.0, 1.0), 10.0).ice, -4.0);
}

TEST(GlacierMelt, FirnCells) {
  struct Case {
    int method;
    double glacier, firn;
    bool firnCell;
  };
  for (const Case& c : {Case{1, 2.0, 0.0, true}, Case{1, 1.0, 0.0, false}, Case{2, 2.0, 0.0, true},
                        Case{1, 1.0, 30.0, false}, Case{11, 0.5, 30.0, true}, Case{11, 0.5, 0.0, false},
                        Case{13, 1.0, 0.001, true}}) {
    EXPECT_EQ(IsFirnCell(Parameters(c.method), Cell(0.0, c.glacier, c.firn)), c.firnCell)
        << c.method << " " << c.glacier << " " << c.firn;
  }
}

// Firn of 10, 5 and 0 mm in the three yearly layers.
TEST(FirnLayers, MeltTakesTheYoungestLayersFirstAndTheRestMeltsIce) {
  struct Case {
    double melt;
    std::array<double, 4> after;  // level 0 (total), 1, 2, 3
    double rest;
  };
  for (const Case& c : {Case{12.0, {3.0, 0.0, 3.0, 0.0}, 0.0}, Case{20.0, {0.0, 0.0, 0.0, 0.0}, 5.0},
                        Case{4.0, {11.0, 6.0, 5.0, 0.0}, 0.0}, Case{0.0, {15.0, 10.0, 5.0, 0.0}, 0.0},
                        Case{-2.0, {17.0, 12.0, 5.0, 0.0}, 0.0}}) {
    SCOPED_TRACE(c.melt);
    std::array<double, 4> levels{15.0, 10.0, 5.0, 0.0};
    EXPECT_DOUBLE_EQ(TakeFromFirnLayers(levels.data(), 3, c.melt, kNodata), c.rest);
    for (std::size_t l = 0; l < 4; ++l) EXPECT_DOUBLE_EQ(levels[l], c.after[l]) << "level " << l;
  }
}

TEST(FirnLayers, NodataLayersCountAsEmptyAndNoLayerMeltsIce) {
  std::array<double, 3> levels{kNodata, kNodata, kNodata};
  EXPECT_DOUBLE_EQ(TakeFromFirnLayers(levels.data(), 2, 0.0, kNodata), 0.0);
  EXPECT_EQ(levels, (std::array<double, 3>{0.0, 0.0, 0.0}));
  std::array<double, 1> none{7.0};
  EXPECT_DOUBLE_EQ(TakeFromFirnLayers(none.data(), 0, 3.0, kNodata), 3.0);
  EXPECT_DOUBLE_EQ(none[0], 0.0);
}

}  // namespace
}  // namespace zentrova::snow
