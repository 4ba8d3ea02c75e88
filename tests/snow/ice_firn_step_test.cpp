// The glacier part of the snow model's step: glacier cells of every method,
// the three linear storages and the runoff of the glacier subbasins, the
// firn layers and the yearly mass-balance evaluation, and the storage
// content section of a warm start.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/exit_codes.h"
#include "ice_firn_world.h"

namespace zentrova {
namespace {

using namespace test;

constexpr double kNodata = kGlacierNodata;
constexpr double kKeep1 = 0.36787944117144233;  // e^(-1/1)
constexpr double kKeep3 = 0.71653131057378925;  // e^(-1/3)

// One row of four cells: subbasin 1 (code 1) in columns 1 and 2, subbasin 2
// (code 2) in columns 3 and 4; daily steps at 5 degrees C without
// precipitation; degree-day snow (T0 0, CWH 0.1).
struct GlacierWorld {
  explicit GlacierWorld(const std::string& glacierGrid = "ice_firn") : w(1, 4), subbasins(w.Grid(1.0)) {
    subbasins[1][3] = subbasins[1][4] = 2.0;
    w.world.pool[3].grid = &subbasins;  // "zonegrid_soilmodel"
    w.grids["temperature"] = w.Grid(5.0);
    w.Add("temperature_night", 5.0);
    glacier = &w.Add(glacierGrid, glacierGrid == "ice_firn" ? kNodata : 0.0);
    snow.interval = 1440;
  }

  test::Built<schneemodellklasse> Build(const IceFirnSection& ice) {
    test::Built<schneemodellklasse> b = w.Build(snow, ice.Text());
    if (b.model) b.model->SetGlacierRunoffTarget(&runoff);
    runoff[0][1] = runoff[0][2] = 99.0;
    return b;
  }
  void SetSnow(int col, double solid) {
    w.Pool("snowstorage_solid")[1][col] = solid;
    w.Pool("snow_storage_total")[1][col] = solid;
  }
  double At(const std::string& grid, int col) { return w.Pool(grid)[1][col]; }

  SnowWorld w;
  Matrix2D subbasins;
  Matrix2D* glacier = nullptr;
  Matrix2D runoff{1, 3};
  SnowSection snow;
};

ModelDate Day(int day, int month = 7) { return ModelDate{24, day, month, 2000}; }

// An ice cell with 10 mm of old snow, DDFsnow 3, DDFice 6, T - T0 = 5: the
// snow melts away (10 mm leave the snow cover) and the ice melts 30 - 10 =
// 20 mm. Subbasin 1 is half glacier: per unit of glacier area 20 mm of ice
// melt and 10 mm of snow melt enter the storages (kice 1, ksnow 3 steps),
// whose outflow over half the subbasin is its runoff. In the second step
// the bare ice melts 30 mm (30 mm per unit of glacier area).
TEST(GlacierStep, IceCellFeedsTheStoragesOfItsSubbasin) {
  GlacierWorld g;
  (*g.glacier)[1][1] = 1.0;
  IceFirnSection ice;
  ice.statisticsCode = 2001;
  auto b = g.Build(ice);
  ASSERT_EQ(b.thrown, 0) << g.w.world.log.console();
  g.SetSnow(1, 10.0);
  b.model->RunTimeStep(Day(1));
  EXPECT_DOUBLE_EQ(g.At("snowstorage_solid", 1), 0.0);
  EXPECT_DOUBLE_EQ(g.At("snowcover_outflow", 1), 10.0);
  EXPECT_DOUBLE_EQ(g.At("melt_from_ice", 1), 20.0);
  EXPECT_DOUBLE_EQ(g.At("melt_from_firn", 1), 0.0);
  EXPECT_DOUBLE_EQ(g.At("melt_from_ice", 2), 0.0);
  double Qice = (1.0 - kKeep1) * 20.0;
  double Qsnow = (1.0 - kKeep3) * 10.0;
  EXPECT_NEAR(b.model->GetQice(1), 12.642411176571153, 1e-12);
  EXPECT_NEAR(b.model->GetQsnow(1), 2.8346868942621073, 1e-12);
  EXPECT_EQ(b.model->GetQfirn(1), 0.0);
  EXPECT_NEAR(g.runoff[0][1], (Qice + Qsnow) * 0.5, 1e-12);
  EXPECT_EQ(g.runoff[0][2], 99.0);  // no glacier: the soil model's element
  EXPECT_EQ(b.model->GetQice(2), 0.0);

  b.model->RunTimeStep(Day(2));
  EXPECT_DOUBLE_EQ(g.At("melt_from_ice", 1), 30.0);
  EXPECT_DOUBLE_EQ(g.At("snowcover_outflow", 1), 0.0);
  Qice = kKeep1 * Qice + (1.0 - kKeep1) * 30.0;
  Qsnow = kKeep3 * Qsnow;
  EXPECT_NEAR(b.model->GetQice(1), Qice, 1e-12);
  EXPECT_NEAR(g.runoff[0][1], (Qice + Qsnow) * 0.5, 1e-12);
  b.model->ReleaseModule();

  // The statistics: means over the subbasin; the runoff of subbasin 2 is 0.
  const auto row = [&](const char* file, int line) {
    std::istringstream in(test::ReadFile(g.w.world.dir.file(file)));
    std::string text;
    for (int k = 0; k < line; ++k) std::getline(in, text);
    std::istringstream fields(text);
    std::vector<double> values;
    double v = 0.0;
    while (fields >> v) values.push_back(v);
    return values;
  };
  const std::vector<double> ice1 = row("qice.txt", 4);
  ASSERT_EQ(ice1.size(), 7u);  // date, two subbasins, total
  EXPECT_NEAR(ice1[4], 10.0, 1e-5);
  EXPECT_NEAR(ice1[5], 0.0, 1e-5);
  const std::vector<double> runoff2 = row("qglac.txt", 5);
  ASSERT_EQ(runoff2.size(), 7u);
  EXPECT_NEAR(runoff2[4], (Qice + Qsnow) * 0.5, 1e-5);
  EXPECT_NEAR(runoff2[5], 0.0, 1e-5);
  // The snow on the glacier, named after the runoff statistics.
  EXPECT_NEAR(row("qglac_qsgl_.txt", 4).at(4), 5.0, 1e-5);
}

struct CellCase {
  const char* what;
  double glacierValue;
  double oldSnow;     // mm
  double T;           // degrees C
  double P;           // mm
  double debris;      // the cell's debris factor; 0: no debris grid
  double solid, outflow, firnMelt, iceMelt;  // after the step
};

class GlacierCell : public testing::TestWithParam<CellCase> {};

// Degree-day glacier, daily steps, DDFsnow 3, DDFfirn 4, DDFice 6, T0 0,
// T0R 1 with transzone 1, CWH 0.1.
TEST_P(GlacierCell, DegreeDay) {
  const CellCase& c = GetParam();
  GlacierWorld g;
  (*g.glacier)[1][1] = c.glacierValue;
  g.w.grids["temperature"][1][1] = c.T;
  g.w.grids["temperature_night"][1][1] = c.T;
  g.w.grids["precipitation"][1][1] = c.P;
  if (c.debris > 0.0) g.w.Add("debris_on_glaciers", kNodata)[1][1] = c.debris;
  auto b = g.Build(IceFirnSection{});
  ASSERT_EQ(b.thrown, 0) << g.w.world.log.console();
  g.SetSnow(1, c.oldSnow);
  b.model->RunTimeStep(Day(1));
  EXPECT_NEAR(g.At("snowstorage_solid", 1), c.solid, 1e-12);
  EXPECT_NEAR(g.At("snowcover_outflow", 1), c.outflow, 1e-12);
  EXPECT_NEAR(g.At("melt_from_firn", 1), c.firnMelt, 1e-12);
  EXPECT_NEAR(g.At("melt_from_ice", 1), c.iceMelt, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GlacierCell,
    testing::Values(
        // 20 mm of snow: 15 mm melt, 5 mm stay with 0.5 mm of water; no ice melts.
        CellCase{"DeepSnowOnIce", 1.0, 20.0, 5.0, 0.0, 0.0, 5.0, 14.5, 0.0, 0.0},
        // Debris 0.5: the ice melts 0.5 x 30 - 10 mm.
        CellCase{"DebrisOnIce", 1.0, 10.0, 5.0, 0.0, 0.5, 0.0, 10.0, 0.0, 5.0},
        // Firn: the snow's 10 mm are firn melt, and the firn melts 20 - 10 mm.
        CellCase{"SnowOnFirn", 2.0, 10.0, 5.0, 0.0, 0.0, 0.0, 0.0, 20.0, 0.0},
        // Fresh snow (0.75 of 10 mm at 0.5 degrees C) on bare ice neither
        // melts nor lets the ice melt; the rain leaves the snow cover.
        CellCase{"FreshSnowOnBareIce", 1.0, 0.0, 0.5, 10.0, 0.0, 7.5, 2.5 - 0.75, 0.0, 0.0},
        // Rain on bare ice passes, and the ice melts 6 x 2.5 mm.
        CellCase{"RainOnBareIce", 1.0, 0.0, 2.5, 2.0, 0.0, 0.0, 2.0, 0.0, 15.0},
        // Snow on cold ice stays.
        CellCase{"SnowOnColdIce", 1.0, 4.0, -1.0, 2.0, 0.0, 6.0, 0.0, 0.0, 0.0}),
    [](const testing::TestParamInfo<CellCase>& i) { return std::string(i.param.what); });

// The radiation-corrected index on an ice cell with 10 mm of old snow, MF
// 2.4, radiation 100 W/m2: method 2 (daily steps, "Ieff_max") melts the
// snow with (2.4 + Asnow x 100) x 5 = 12.25 mm, and the ice with the
// seasonal Aice of 1 July (0.001 + 0.001 sin((182 - 80) x 0.017214206)),
// less the 10 mm of snow. Method 13 (12-hourly, "global_radiation") melts
// the snow by the snow model's degree-day method, C0 4 x 10 / 2 = 20 mm,
// so all 10 mm, and the ice (1.2 + 0.001 x 100) x 10 - 10 mm.
TEST(GlacierStep, RadiationIndexMethods) {
  const double aice = 0.001 + 0.001 * std::sin((182.0 - 80.0) * 0.017214206);
  struct Case {
    const char* method;
    const char* radiationGrid;
    double interval, T, iceMelt;
  };
  for (const Case& c : {Case{"2", "Ieff_max", 1440, 5.0, (2.4 + aice * 100.0) * 5.0 - 10.0},
                        Case{"13", "global_radiation", 720, 10.0, (1.2 + 0.001 * 100.0) * 10.0 - 10.0}}) {
    SCOPED_TRACE(c.method);
    const bool dynamic = std::string(c.method) == "13";
    GlacierWorld g(dynamic ? "GlacierizedCells" : "ice_firn");
    g.snow.interval = c.interval;
    (*g.glacier)[1][1] = 1.0;
    if (dynamic) g.w.Add("GlacierCodes", kNodata)[1][1] = 4.0;
    g.w.Add(c.radiationGrid, 100.0);
    g.w.grids["temperature"] = g.w.Grid(c.T);
    g.w.grids["temperature_night"] = g.w.Grid(c.T);
    IceFirnSection ice;
    ice.method = c.method;
    ice.Aice_min = dynamic ? "0.001" : "0";
    ice.Aice_max = dynamic ? "0.001" : "0.002";
    auto b = g.Build(ice);
    ASSERT_EQ(b.thrown, 0) << g.w.world.log.console();
    g.SetSnow(1, 10.0);
    b.model->RunTimeStep(Day(1));
    EXPECT_DOUBLE_EQ(g.At("snowstorage_solid", 1), 0.0);
    EXPECT_NEAR(g.At("snowcover_outflow", 1), 10.0, 1e-12);
    EXPECT_NEAR(g.At("melt_from_ice", 1), c.iceMelt, 1e-12);
  }
}

// Dynamic degree-day glacier with firn layers 10, 5 and 0 mm: a firn melt
// of 12 mm (DDFfirn 4 x 3 degrees) empties layer 1 and leaves 3 mm in
// layer 2; one of 20 mm (4 x 5) empties all layers and the last 5 mm melt
// ice: 15 mm count as firn melt and 5 mm as ice melt.
TEST(GlacierStep, FirnLayersGiveTheirMeltYoungestFirst) {
  struct Case {
    double T, firnMelt, iceMelt, total;
    std::vector<double> levels;
  };
  for (const Case& c : {Case{3.0, 12.0, 0.0, 3.0, {0.0, 3.0, 0.0}}, Case{5.0, 15.0, 5.0, 0.0, {0.0, 0.0, 0.0}}}) {
    SCOPED_TRACE(c.T);
    GlacierWorld g("GlacierizedCells");
    (*g.glacier)[1][1] = 1.0;
    g.w.Add("GlacierCodes", kNodata)[1][1] = 3.0;
    g.w.grids["temperature"][1][1] = c.T;
    g.w.grids["temperature_night"][1][1] = c.T;
    IceFirnSection ice;
    ice.method = "11";
    auto b = g.Build(ice);
    ASSERT_EQ(b.thrown, 0) << g.w.world.log.console();
    GridMemoryEntry* firn = &PoolEntry(g.w, "firn_WE_stack");
    double* levels = (*firn->stack)[1][1];
    levels[0] = (*firn->grid)[1][1] = 15.0;
    levels[1] = 10.0;
    levels[2] = 5.0;
    levels[3] = 0.0;
    b.model->RunTimeStep(Day(1));
    EXPECT_DOUBLE_EQ(g.At("melt_from_firn", 1), c.firnMelt);
    EXPECT_DOUBLE_EQ(g.At("melt_from_ice", 1), c.iceMelt);
    EXPECT_DOUBLE_EQ((*firn->grid)[1][1], c.total);
    EXPECT_DOUBLE_EQ(levels[0], c.total);
    for (int l = 1; l <= 3; ++l) EXPECT_DOUBLE_EQ(levels[l], c.levels[static_cast<std::size_t>(l - 1)]);
    // The mass balance lost the melt: P 0 - outflow 0 - firn - ice.
    EXPECT_DOUBLE_EQ(g.At("GlacierMassBalance", 1), -(c.firnMelt + c.iceMelt));
  }
}

// GMBEvalDay 30, GMBEvalMonth 9: the last step of 30 September moves the
// firn layers one year down, turns the snow into the youngest layer and
// starts the mass balance anew; hourly steps evaluate at hour 24 only.
TEST(GlacierStep, YearlyEvaluationAtTheLastStepOfTheDate) {
  struct Case {
    double interval;
    ModelDate date;
    bool evaluated;
  };
  for (const Case& c : {Case{1440, ModelDate{24, 30, 9, 2000}, true}, Case{1440, ModelDate{24, 29, 9, 2000}, false},
                        Case{1440, ModelDate{24, 30, 8, 2000}, false}, Case{60, ModelDate{23, 30, 9, 2000}, false},
                        Case{60, ModelDate{24, 30, 9, 2000}, true}}) {
    SCOPED_TRACE(std::to_string(c.interval) + " " + std::to_string(c.date.day) + "." +
                 std::to_string(c.date.month) + " " + std::to_string(c.date.hour));
    GlacierWorld g("GlacierizedCells");
    g.snow.interval = c.interval;
    (*g.glacier)[1][1] = 1.0;
    g.w.Add("GlacierCodes", kNodata)[1][1] = 3.0;
    g.w.grids["temperature"] = g.w.Grid(-5.0);
    g.w.grids["temperature_night"] = g.w.Grid(-5.0);
    IceFirnSection ice;
    ice.method = "11";
    ice.firnGroup = "2 0 0.01";  // 1000 m: 10 mm per layer
    g.w.elevation[1][1] = 1000.0;
    auto b = g.Build(ice);
    ASSERT_EQ(b.thrown, 0) << g.w.world.log.console();
    g.SetSnow(1, 40.0);
    g.w.Pool("GlacierMassBalance")[1][1] = 25.0;
    b.model->RunTimeStep(c.date);
    const GridMemoryEntry* firn = &PoolEntry(g.w, "firn_WE_stack");
    const double* levels = (*firn->stack)[1][1];
    if (c.evaluated) {
      EXPECT_DOUBLE_EQ(levels[1], 40.0);
      EXPECT_DOUBLE_EQ(levels[2], 10.0);
      EXPECT_DOUBLE_EQ(levels[0], 50.0);
      EXPECT_DOUBLE_EQ((*firn->grid)[1][1], 50.0);
      EXPECT_EQ(g.At("snow_storage_total", 1), 0.0);
      EXPECT_EQ(g.At("snowstorage_solid", 1), 0.0);
      EXPECT_DOUBLE_EQ(g.At("OldGlacierMassBalance", 1), 25.0);
      EXPECT_EQ(g.At("OldGlacierMassBalance", 2), 0.0);
    } else {
      EXPECT_DOUBLE_EQ(levels[0], 20.0);
      EXPECT_DOUBLE_EQ(g.At("snow_storage_total", 1), 40.0);
      EXPECT_EQ(g.At("OldGlacierMassBalance", 1), 0.0);
    }
  }
}

// The outflows of the three storages go into the storage content file at
// the end of one run and start the storages of the next.
TEST(GlacierStep, StorageSectionWarmStartsTheStorages) {
  GlacierWorld first;
  (*first.glacier)[1][1] = 1.0;
  IceFirnSection ice;
  ice.Qice = "1.25";
  ice.Qfirn = "0.5";
  ice.Qsnow = "2";
  auto a = first.Build(ice);
  ASSERT_EQ(a.thrown, 0) << first.w.world.log.console();
  a.model->ReadStorageContent(std::string("state.ftz"), 0);
  a.model->RunTimeStep(Day(1));
  const double Qice = a.model->GetQice(1), Qfirn = a.model->GetQfirn(1), Qsnow = a.model->GetQsnow(1);
  EXPECT_NEAR(Qice, kKeep1 * 1.25 + (1.0 - kKeep1) * 30.0, 1e-12);
  EXPECT_EQ(a.model->GetQice(2), 1.25);  // no glacier: the initial outflow stays
  a.model->WriteStorageContent(false);
  const std::string section = test::ReadFile(first.w.world.dir.file("state.ftz"));
  EXPECT_EQ(section.rfind("[snow_model]\n2 (number of subasins)\n1\t", 0), 0u) << section;

  GlacierWorld second;
  (*second.glacier)[1][1] = 1.0;
  test::WriteFile(second.w.world.dir.file("state.ftz"), section);
  auto b = second.Build(IceFirnSection{});
  ASSERT_EQ(b.thrown, 0);
  b.model->ReadStorageContent(std::string("state.ftz"), 1);
  EXPECT_NEAR(b.model->GetQice(1), Qice, 1e-6);
  EXPECT_NEAR(b.model->GetQfirn(1), Qfirn, 1e-6);
  EXPECT_NEAR(b.model->GetQsnow(1), Qsnow, 1e-6);
  EXPECT_EQ(b.model->GetQice(2), 1.25);
  EXPECT_EQ(b.model->GetQsnow(2), 2.0);
  EXPECT_TRUE(EntriesOfLevel(second.w.world.log, 2).empty());
}

}  // namespace
}  // namespace zentrova
