// The routing model's lakes: its lake settings, the lake grids it looks up
// and the count of lake cells.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>

#include "core/exit_codes.h"
#include "routing/routing_world.h"

namespace zentrova {
namespace {

using test::EntriesOfLevel;

// Two subbasins of one cell each, one routing element; the lake grids are
// registered unless a test leaves one out.
class LakeRouting {
 public:
  explicit LakeRouting(std::set<std::string> missing = {}) : w({10, 20}) {
    const auto add = [&](const std::string& name, Matrix2D& grid, double value) {
      grid = Matrix2D(1, 2);
      for (int j = 1; j <= 2; ++j) grid[1][j] = value;
      if (missing.count(name) == 0) w.Register(next++, name, &grid);
    };
    add("elevation", elevation, 200.0);
    add("zonegrid_soilmodel", zones, 0.0);
    zones[1][1] = 10.0;
    zones[1][2] = 20.0;
    add("lake_codes", lakeCodes, -9999.0);
    lakeCodes[1][2] = 1.0;
    add("ponding_storage", ponding, 0.0);
    add("ponding_storage_top", pondingTop, 0.0);
    add("max_ponding_storage", maxPonding, 1000.0);
    add("real_transpiration1", transpiration, 0.0);
    add("precipitation", precipitation, 0.0);
  }
  // The routing section with the reservoir part of subbasin 20's element
  // (and its rule section), then the lake section.
  void Control(const std::string& lakeSection, const std::string& reservoir = "") {
    w.Routing("1 flow control\n60 interval\n1 1000 20 2 head\nqstat.txt 2001 statistics\nobserved.txt observed\n"
              "0 column descriptors\n0 offset\nTG 20 A=0.02 f=1 OL 10 kh=1 kv=5 bm=10 bf=50 dm=2 mm=30 mf=15 "
              "s=0.001 l=5000 ac=100 " + reservoir + "\nend of the descriptions\n" +
              (reservoir.empty() ? "" : "[abstraction_rule_reservoir_1]\n2\n0 0\n1e6 100\n") + lakeSection);
  }

  test::RoutingWorld w;
  Matrix2D elevation, zones, lakeCodes, ponding, pondingTop, maxPonding, transpiration, precipitation;

 private:
  int next = 2;
};

TEST(LakeRoutingModel, NoLakeGridKeepsLakesOff) {
  LakeRouting r({"lake_codes"});
  r.Control("");  // no section needed
  const auto b = r.w.Build(3);
  ASSERT_EQ(b.thrown, 0) << r.w.log.console();
  EXPECT_EQ(b.model->GetLakeFlowControlParameter(), 0);
  EXPECT_EQ(b.model->GetLakeStartFlag(), 3);  // the storage read flag
  const std::vector<std::string> info = EntriesOfLevel(r.w.log, 3);
  EXPECT_NE(std::find(info.begin(), info.end(),
                      "no LAKE-grid was found in routing_model;Lake modelling is switched off for routing_model.;"),
            info.end());
}

// Lakes off still reads the readgrids value of line 5; no lake grid is
// needed then.
TEST(LakeRoutingModel, SwitchedOffReadsLineFiveAndNeedsNoGrids) {
  LakeRouting r({"max_ponding_storage", "real_transpiration1"});
  r.Control("[lake_model]\n0 lakes\n1 method\n0.1 albedo\n0.001 z0\n1 readgrids\n");
  const auto b = r.w.Build();
  ASSERT_EQ(b.thrown, 0) << r.w.log.console();
  EXPECT_EQ(b.model->GetLakeFlowControlParameter(), 0);
  EXPECT_EQ(b.model->GetLakeStartFlag(), 1);
}

TEST(LakeRoutingModel, SwitchedOnTakesTheLakeGridsAndCountsTheLakeCells) {
  LakeRouting r;
  r.Control("[lake_model]\n2 lakes\n1 method\n0.1 albedo\n0.001 z0\n0 readgrids\n");
  const auto b = r.w.Build(1);
  ASSERT_EQ(b.thrown, 0) << r.w.log.console();
  EXPECT_EQ(b.model->GetLakeFlowControlParameter(), 2);
  EXPECT_EQ(b.model->GetLakeStartFlag(), 0);
  const LakeGrids& g = b.model->GetLakeGrids();
  EXPECT_EQ(g.ponding, &r.ponding);  // before "ponding_storage_top"
  EXPECT_EQ(g.waterInput, &r.precipitation);
  EXPECT_EQ(g.elevation, &r.elevation);
  EXPECT_EQ(g.qDown, nullptr);
  EXPECT_EQ(g.baseflow, nullptr);
  b.model->InitLakeModel();
  // The lake cell of code 1 has no reservoir "SP 1".
  const std::vector<std::string> warnings = EntriesOfLevel(r.w.log, 2);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].rfind("the cells of lake code 1 in &quot;lake_codes&quot; belong to no reservoir", 0), 0u)
      << warnings[0];
  const std::vector<std::string> debug = EntriesOfLevel(r.w.log, 4);
  EXPECT_NE(std::find(debug.begin(), debug.end(), "lakeCellsPerMPIRank[0] 1"), debug.end());
}

constexpr const char* kReservoir = "SP 1 file = lake.txt V0 = 1000 C0 = 0";
constexpr const char* kLakesOn = "[lake_model]\n1 lakes\n1 method\n0.1 albedo\n0.001 z0\n0 readgrids\n";

// The reservoir of subbasin 20 is lake 1 on the cell of that subbasin
// (1 ha): its V0 of 1000 m3 stands 100 mm deep there.
TEST(LakeRoutingModel, ReservoirIsALakeThatStartsFromItsV0) {
  LakeRouting r;
  r.Control(kLakesOn, kReservoir);
  const auto b = r.w.Build();
  ASSERT_EQ(b.thrown, 0) << r.w.log.console();
  const SP_class& sp = b.model->GetElement(1).GetReservoir(1);
  EXPECT_TRUE(sp.IsLake());
  EXPECT_NEAR(r.ponding[1][2], 100.0, 1e-9);
  EXPECT_EQ(r.ponding[1][1], 0.0);
  EXPECT_NEAR(sp.LevelFromVolume(1000.0), 200.1, 1e-12);
  EXPECT_TRUE(test::FileExists(r.w.dir.file("W_V_Table_01.dat")));
  b.model->InitLakeModel();
  EXPECT_TRUE(EntriesOfLevel(r.w.log, 2).empty());  // every lake has its reservoir
}

TEST(LakeRoutingModel, WithReadgridsTheLakeStartsFromThePondingGrid) {
  LakeRouting r;
  r.ponding[1][2] = 300.0;
  r.Control("[lake_model]\n1 lakes\n1 method\n0.1 albedo\n0.001 z0\n1 readgrids\n", kReservoir);
  const auto b = r.w.Build();
  ASSERT_EQ(b.thrown, 0) << r.w.log.console();
  EXPECT_NEAR(b.model->GetElement(1).GetReservoir(1).GetVolume(), 3000.0, 1e-9);
  EXPECT_EQ(r.ponding[1][2], 300.0);
}

// The storage content file of three steps of the lake from its V0, and the
// lake's volume stored there.
struct StoredLake {
  std::string text;
  double volume = 0.0;
};

StoredLake StoreThreeStepsOfTheLake() {
  StoredLake stored;
  LakeRouting r;
  r.Control(kLakesOn, kReservoir);
  auto model = r.w.Start(std::string("state.ftz"), 0);
  EXPECT_TRUE(model) << r.w.log.console();
  if (!model) return stored;
  for (int step = 0; step < 3; ++step) {
    r.w.SetRunoff(1, 20.0);
    r.w.SetRunoff(2, 20.0);
    model->RunTimeStep(test::HourlyStep(step));
  }
  model->ReleaseModule();
  stored.text = test::ReadFile(r.w.dir.file("state.ftz"));
  const std::size_t at = stored.text.find("1 (number of reservoirs)\n");
  EXPECT_NE(at, std::string::npos) << stored.text;
  if (at != std::string::npos) std::istringstream(stored.text.substr(at + 25)) >> stored.volume;
  EXPECT_GT(std::fabs(stored.volume - 1000.0), 1.0);  // the lake is no longer at its V0
  return stored;
}

// A warm start restores the lake's volume and spreads it over its cell (the
// ponding grid of the new run holds the level of V0 until then).
TEST(LakeRoutingModel, WarmStartSpreadsTheStoredVolumeOverTheLake) {
  const StoredLake s = StoreThreeStepsOfTheLake();
  ASSERT_FALSE(HasFailure());
  const std::string& stored = s.text;
  const double volume = s.volume;

  LakeRouting r;
  r.Control(kLakesOn, kReservoir);
  test::WriteFile(r.w.dir.file("state.ftz"), stored);
  auto model = r.w.Start(std::string("state.ftz"), 3);
  ASSERT_TRUE(model) << r.w.log.console();
  EXPECT_DOUBLE_EQ(model->GetElement(1).GetReservoir(1).GetVolume(), volume);
  EXPECT_NEAR(r.ponding[1][2], volume / 1e4 * 1000.0, 1e-6 * volume);  // one 1 ha cell
}

// With readgrids the lake keeps the water of the ponding grid it read (here
// other water than the stored volume's), and its volume is the stored one:
// the grid is not overwritten, nor the stored volume replaced by the grid's.
TEST(LakeRoutingModel, WarmStartWithReadgridsKeepsThePondingGridAndTheStoredVolume) {
  const StoredLake s = StoreThreeStepsOfTheLake();
  ASSERT_FALSE(HasFailure());
  LakeRouting r;
  r.ponding[1][2] = 250.0;  // 2500 m3 on the 1 ha cell
  r.Control("[lake_model]\n1 lakes\n1 method\n0.1 albedo\n0.001 z0\n1 readgrids\n", kReservoir);
  test::WriteFile(r.w.dir.file("state.ftz"), s.text);
  auto model = r.w.Start(std::string("state.ftz"), 1);
  ASSERT_TRUE(model) << r.w.log.console();
  EXPECT_DOUBLE_EQ(model->GetElement(1).GetReservoir(1).GetVolume(), s.volume);
  EXPECT_EQ(r.ponding[1][2], 250.0);
}

// The lake's cell loses half its water to evaporation before the step; an
// abstraction that takes all the lake holds takes, and writes, what is left.
TEST(LakeRoutingModel, AbstractionTakesTheWaterOnTheLakeCellsNow) {
  LakeRouting r;
  r.Control(kLakesOn, std::string("AL 4 = extern out4.txt 0 1 1 m3/s ") + kReservoir);
  auto model = r.w.Start();
  ASSERT_TRUE(model) << r.w.log.console();
  ASSERT_NEAR(r.ponding[1][2], 100.0, 1e-9);  // V0: 1000 m3 on the 1 ha cell
  r.ponding[1][2] = 50.0;
  r.transpiration[1][2] = 50.0;
  model->RunTimeStep(test::HourlyStep(0));
  const SP_class& lake = model->GetElement(1).GetReservoir(1);
  EXPECT_NEAR(lake.BalanceTerm(SP_class::ETR, SP_class::CubicMetres), 500.0, 1e-9);
  EXPECT_NEAR(lake.BalanceTerm(SP_class::Abstr, SP_class::CubicMetres), 500.0, 1e-6);
  EXPECT_NEAR(lake.GetVolume(), 0.0, 1e-6);
  model->FlushRoutingOutput();
  const std::string written = test::ReadFile(r.w.dir.file("out4.txt"));
  EXPECT_NE(written.find("2000\t 1\t 1\t 0\t0.138889\n"), std::string::npos) << written;  // 500 m3 in the hour
}

TEST(LakeRoutingModel, LakesOffLeaveTheReservoirPlain) {
  LakeRouting r;
  r.Control("[lake_model]\n0 lakes\n1 method\n0.1 albedo\n0.001 z0\n0 readgrids\n", kReservoir);
  const auto b = r.w.Build();
  ASSERT_EQ(b.thrown, 0) << r.w.log.console();
  const SP_class& sp = b.model->GetElement(1).GetReservoir(1);
  EXPECT_FALSE(sp.IsLake());
  EXPECT_EQ(sp.LevelFromVolume(1000.0), 0.0);
  EXPECT_EQ(r.ponding[1][2], 0.0);
  EXPECT_FALSE(test::FileExists(r.w.dir.file("W_V_Table_01.dat")));
}

struct BadLakeSection {
  const char* name;
  std::set<std::string> missing;
  const char* section;
  int code;
  const char* text;
};

class LakeRoutingBadInput : public testing::TestWithParam<BadLakeSection> {};

TEST_P(LakeRoutingBadInput, EndsTheRunWithOneEntry) {
  LakeRouting r(GetParam().missing);
  if (std::string(GetParam().name).rfind("Lake", 0) == 0) {
    r.lakeCodes[1][1] = GetParam().code == exit_code::kLakeSubbasin ? 1.0 : -9999.0;
    r.lakeCodes[1][2] = GetParam().code == exit_code::kLakeSubbasin ? 1.0 : 2.0;
    r.Control(GetParam().section, kReservoir);
  } else {
    r.Control(GetParam().section);
  }
  const auto b = r.w.Build();
  EXPECT_EQ(b.thrown, GetParam().code);
  const std::vector<std::string> fatal = EntriesOfLevel(r.w.log, 0);
  ASSERT_EQ(fatal.size(), 1u);
  EXPECT_NE(fatal[0].find(GetParam().text), std::string::npos) << fatal[0];
}

INSTANTIATE_TEST_SUITE_P(
    Sections, LakeRoutingBadInput,
    testing::Values(BadLakeSection{"LakeEvaporationMissing", {"real_transpiration1"},
                                   "[lake_model]\n1\n1\n0.1\n0.001\n0\n", exit_code::kGridMissing,
                                   "real_transpiration1"},
                    // Lakes on, the reservoir of subbasin 20 is lake 1:
                    BadLakeSection{"LakeWithoutCells", {}, kLakesOn, exit_code::kLakeCells,
                                   "reservoir 1 (routing description 1, subbasin 20) has no lake cell"},
                    BadLakeSection{"LakeReachingIntoAnotherSubbasin", {}, kLakesOn, exit_code::kLakeSubbasin,
                                   "Lake 1 must be located completely within subbasin 20."}),
    [](const testing::TestParamInfo<BadLakeSection>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zentrova
