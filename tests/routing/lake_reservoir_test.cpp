// A reservoir that is a lake: its step takes the water the other submodels
// left on its cells, and its balance file shows that nothing is lost.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/ControlFileStream.h"
#include "routing/SP_class.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

constexpr double kNodata = -9999.0;
constexpr double kHour = 60.0;  // dt [min]
constexpr ModelDate kNoon{12, 1, 7, 2000};

// Three flat cells of 100 m2 at 250 m with 2 m of maximum ponding storage
// (lake 1 of subbasin 10) and a cell of land; the lake releases 1e-4 of its
// volume per second, in one sub-step per hour.
class LakeReservoir : public testing::Test {
 protected:
  LakeReservoir()
      : lakeCodes(1, 4), ponding(1, 4), maxPonding(1, 4), zoneGrid(1, 4), elevation(1, 4), transpiration(1, 4),
        input(1, 4), previous(std::filesystem::current_path()) {
    for (int j = 1; j <= 4; ++j) {
      lakeCodes[1][j] = j <= 3 ? 1.0 : kNodata;
      maxPonding[1][j] = 2000.0;
      zoneGrid[1][j] = 10.0;
      elevation[1][j] = 250.0;
    }
    ranges.assign(2, RowRange{1, 4});
    zones.zones.resize(2);
    zones.zoneCount = 1;
    zones.highestCode = 10;
    zones.zoneMap.assign(11, 0);
    zones.zoneMap[10] = 1;
    grids = {&lakeCodes, &ponding, &maxPonding, &zoneGrid, &elevation, &transpiration, nullptr, nullptr, &input, {}};
    std::filesystem::current_path(dir.path());
    ReservoirContext c;
    c.log = &log.log();
    c.subbasinCode = 10;
    c.elementNumber = 1;
    c.zones = &zones;
    c.rowRanges = &ranges;
    c.cellSize = 10.0;
    c.ncols = 4;
    c.nrows = 1;
    c.lakeFlag = 1;
    c.lakeGrids = &grids;
    c.outputDirectory = dir.path() + "/";
    const std::string description = "SP 1 file = lake.txt V0 = 150 C0 = 0 dTmin = 3600";
    sp.InitReservoir(c);
    sp.ReadReservoirParams(1, description, 4, description.size());
    sp.BuildLakeLevelVolumeTable();
    sp.OpenBalanceFile();
    control.OpenText("[abstraction_rule_reservoir_1]\n2\n0 0\n1e6 100\n");
    sp.ReadReservoirRule(control);
    sp.SetLakeLevel(sp.GetVolume());
  }
  ~LakeReservoir() override { std::filesystem::current_path(previous); }

  // What the soil and evapotranspiration models do to the lake cells in a
  // step: rain joins the ponding storage, evaporation leaves it.
  void RainAndEvaporation(double rain, double evaporation) {
    for (int j = 1; j <= 3; ++j) {
      input[1][j] = rain;
      ponding[1][j] += rain;
      transpiration[1][j] = evaporation;
      ponding[1][j] -= evaporation;
    }
  }
  void Step() {
    const double noInflow = 0.0;
    sp.ReservoirTimeStep(nullptr, std::span<const double>(&noInflow, 1), {}, kHour, 0.0, 0.0, kNoon);
  }
  double m3(SP_class::Term t) const { return sp.BalanceTerm(t, SP_class::CubicMetres); }

  test::TempDir dir;
  test::CapturedLog log;
  Matrix2D lakeCodes, ponding, maxPonding, zoneGrid, elevation, transpiration, input;
  std::vector<RowRange> ranges;
  ZoneTable zones;
  LakeGrids grids;
  ControlFileStream control;
  SP_class sp;

 private:
  std::filesystem::path previous;
};

TEST_F(LakeReservoir, StartsWithItsV0SpreadOverTheCells) {
  ASSERT_TRUE(sp.IsLake());
  for (int j = 1; j <= 3; ++j) EXPECT_NEAR(ponding[1][j], 500.0, 1e-9);  // 150 m3 over 300 m2
  EXPECT_EQ(ponding[1][4], 0.0);
  EXPECT_NEAR(sp.LevelFromVolume(150.0), 250.5, 1e-12);
  EXPECT_NEAR(sp.VolumeFromLevel(251.0), 300.0, 1e-9);
  EXPECT_TRUE(test::FileExists(dir.file("W_V_Table_01.dat")));
}

// 10 mm of rain and 2 mm of evaporation on each cell: 3 m3 in, 0.6 m3 out;
// the rule releases 1e-4 / s of the 152.4 m3 then on the cells for an hour.
TEST_F(LakeReservoir, FedByRainAloneLosesNothing) {
  RainAndEvaporation(10.0, 2.0);
  Step();
  EXPECT_NEAR(m3(SP_class::PREC), 3.0, 1e-12);
  EXPECT_NEAR(m3(SP_class::ETR), 0.6, 1e-12);
  EXPECT_EQ(m3(SP_class::Qin), 0.0);
  EXPECT_EQ(m3(SP_class::QGW), 0.0);
  const double release = 152.4 * 1e-4 * 3600.0;
  EXPECT_NEAR(m3(SP_class::Qout), release, 1e-9);
  EXPECT_NEAR(sp.GetVolume(), 150.0 + 3.0 - 0.6 - release, 1e-9);
  EXPECT_NEAR(m3(SP_class::dV), 3.0 - 0.6 - release, 1e-9);
  EXPECT_NEAR(m3(SP_class::Err), 0.0, 1e-9);
  EXPECT_NEAR(sp.BalanceTerm(SP_class::PREC, SP_class::Millimetres), 10.0, 1e-9);  // over the 300 m2 of water
  // The new volume stands on the cells again.
  for (int j = 1; j <= 3; ++j) EXPECT_NEAR(ponding[1][j], sp.GetVolume() / 300.0 * 1000.0, 1e-9);

  // The balance file row: level, area, volume and the closed balance.
  sp.BufferBalanceRow(kNoon);
  sp.FlushBalanceBuffer(1);
  std::ifstream file(dir.file("lake.txt"));
  std::string line;
  for (int k = 0; k < 4; ++k) std::getline(file, line);
  std::istringstream row(line);
  std::vector<double> values;
  for (double v; row >> v;) values.push_back(v);
  ASSERT_EQ(values.size(), 34u);
  EXPECT_NEAR(values[4], 250.0 + sp.GetVolume() / 300.0, 1e-3);  // W, six digits
  EXPECT_EQ(values[5], 300.0);                                   // A
  EXPECT_NEAR(values[22], 3.0, 1e-9);                            // PREC [m3]
  EXPECT_NEAR(values[31], 0.0, 1e-9);                            // Err [m3]
}

// Water taken from the cells between two steps counts as the lake's loss
// only where a flux explains it: an unexplained loss shows in Err.
TEST_F(LakeReservoir, WaterLostOutsideTheFluxesShowsInTheError) {
  Step();
  EXPECT_NEAR(m3(SP_class::Err), 0.0, 1e-9);
  const double before = sp.GetVolume();
  for (int j = 1; j <= 3; ++j) ponding[1][j] -= 10.0;  // 3 m3 gone without a flux
  Step();
  EXPECT_NEAR(m3(SP_class::Err), -3.0, 1e-9);
  EXPECT_LT(sp.GetVolume(), before);
}

// The rule ends at 100 m3 (level 250.333 m); 0.5 m higher, at 250 m3, the
// lake overflows. The 150 m3 of the lake and the step's inflow lie above the
// table: the release follows the table's last slope (0.01 m3/s plus 1e-4
// per m3 above 100 m3), and at least the inflow once the lake overflows.
TEST_F(LakeReservoir, AboveItsRuleReleasesByTheLastSlopeAndOverflowsHalfAMetreHigher) {
  control.OpenText("[abstraction_rule_reservoir_1]\n2\n0 0\n100 0.01\n");
  sp.ReadReservoirRule(control);
  // 150 + 0.001 * 3600 m3: level 250.512 m, below the overflow.
  EXPECT_NEAR(sp.RuleRelease(nullptr, {}, kNoon, 0.001, kHour), 0.01 + 1e-4 * 53.6, 1e-12);
  // 150 + 0.05 * 3600 m3: level 251.1 m; the table gives 0.033 m3/s.
  EXPECT_NEAR(sp.RuleRelease(nullptr, {}, kNoon, 0.05, kHour), 0.05, 1e-12);
  // Without inflow the lake stays at 250.5 m, below the overflow: the table.
  EXPECT_NEAR(sp.RuleRelease(nullptr, {}, kNoon, 0.0, kHour), 0.01 + 1e-4 * 50.0, 1e-12);
}

// A rule whose table, continued above its largest key, asks for more than
// the doubles hold, or for less than nothing: the lake releases what it
// has, at most, and never less than nothing.
struct SteepRule {
  const char* name;
  const char* table;  // the section's lines
  ModelDate date;
  double release;     // m3/s
};

void PrintTo(const SteepRule& c, std::ostream* os) { *os << c.name; }

class LakeAboveASteepRule : public LakeReservoir, public testing::WithParamInterface<SteepRule> {};

// The lake holds 150 m3 (level 250.5 m), above every table's largest key;
// one sub-step of an hour.
TEST_P(LakeAboveASteepRule, ReleasesAFiniteRateWithinTheWaterItHolds) {
  control.OpenText(std::string("[abstraction_rule_reservoir_1]\n") + GetParam().table);
  sp.ReadReservoirRule(control);
  const double release = sp.RuleRelease(nullptr, {}, GetParam().date, 0.0, kHour);
  EXPECT_NEAR(release, GetParam().release, 1e-12);
  Step();
  EXPECT_TRUE(std::isfinite(sp.GetRelease()));
  EXPECT_GE(sp.GetVolume(), 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LakeAboveASteepRule,
    testing::Values(
        // 1e308 at 1 m3, continued to 150 m3: beyond the doubles; all 150 m3
        // leave in the hour.
        SteepRule{"BeyondTheDoubles", "2\n0 0\n1 1e308\n", kNoon, 150.0 / 3600.0},
        // 1.5e302 m3/s, finite, but far more than the lake holds.
        SteepRule{"FarMoreThanTheLakeHolds", "2\n0 0\n1 1e300\n", kNoon, 150.0 / 3600.0},
        // June 30 (day 181) lies before the start day 182 of the summer: the
        // winter table, which releases nothing, applies alone.
        SteepRule{"BeyondTheDoublesInTheOtherPeriod", "2 1 182\n0 0 0\n1 0 1e308\n", ModelDate{12, 30, 6, 2000},
                  0.0},
        // Falling by 2e-4 m3/s per m3 above 50 m3: -0.01 m3/s at 150 m3.
        SteepRule{"FallingBelowNothing", "3\n0 0\n50 0.01\n100 0\n", kNoon, 0.0}),
    [](const testing::TestParamInfo<SteepRule>& p) { return std::string(p.param.name); });

// An abstraction from the lake that asks for more than the lake holds.
class TakeAll : public ReservoirAbstraction {
 public:
  double ReservoirRuleAbstraction(const RoutingFlows*, const ModelDate&, double) override { return 1.0; }
  void SetReservoirAmount(double a) override { amount = a; }
  double GetReservoirAmount() const override { return amount; }
  double amount = 0.0;
};

// Where the rule falls below 0 above its largest key, the release of the
// sub-step is none, not a negative one that would add water the
// abstraction could then take.
TEST_F(LakeReservoir, AbstractionFromAFallingRuleTakesOnlyTheWaterThere) {
  control.OpenText("[abstraction_rule_reservoir_1]\n3\n0 0\n50 0.01\n100 0\n");
  sp.ReadReservoirRule(control);
  TakeAll a;
  ReservoirAbstraction* abstractions[] = {&a};
  const double noInflow = 0.0;
  sp.ReservoirTimeStep(nullptr, std::span<const double>(&noInflow, 1), abstractions, kHour, 0.0, 0.0, kNoon);
  EXPECT_NEAR(a.amount * 3600.0, 150.0, 1e-9);
  EXPECT_NEAR(m3(SP_class::Abstr), 150.0, 1e-9);
  EXPECT_EQ(sp.GetRelease(), 0.0);
  EXPECT_EQ(sp.GetVolume(), 0.0);
}

}  // namespace
}  // namespace zentrova
