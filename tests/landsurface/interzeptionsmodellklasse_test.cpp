/*
 * Checks how vegetation layers hold back rain and evaporate it, first with the formulas for one
 * layer, then with the model built from a control file on a small world of grids. In a model step
 * the water runs down from layer 1: the throughfall of a layer is the input of the next, and grids
 * ending in 0 hold the totals. The model finds its input grids by name, so a test adds them before
 * it builds the model. The water balance, input = throughfall + evaporation + storage change, ties
 * most of the numbers together.
 */
#include "landsurface/interzeptionsmodellklasse.h"

#include <gtest/gtest.h>

#include "core/exit_codes.h"
#include "core/model_build.h"
#include "evapotranspiration_world.h"
#include "landsurface/interception.h"

namespace zentrova {
namespace {

using test::BuildModel;
using test::EntriesOfLevel;

// With flow control 0 the unreadable method line must do no harm, and the calls below must work on
// a model that has set up no grids.
TEST(Interception, SwitchedOffReadsAndCreatesNothing) {
  test::SubmodelWorld w(3, 4);
  // Nothing after the head is read.
  w.ControlFile("[interception_model]\n0 flow control\n1440 interval\nnot a method\n");
  const test::Built<interzeptionsmodellklasse> b = BuildModel<interzeptionsmodellklasse>(w.settings);
  ASSERT_EQ(b.thrown, 0);
  EXPECT_EQ(b.errorCode, 0);
  // Starts at -1 so that the 0 checked below can only come from the call.
  int tracerError = -1;
  b.model->InitTracerGrids(tracerError, 0, nullptr, nullptr, 0);
  EXPECT_EQ(tracerError, 0);
  b.model->RunTimeStep(ModelDate{24, 1, 1, 2000});
  b.model->FlushStatistics();
  b.model->FreeTracerGrids();
  b.model->ReleaseModule();
  EXPECT_TRUE(w.pool[2].IsFree());
  EXPECT_EQ(w.log.console().find("time of meteo data"), std::string::npos);
}

TEST(Interception, MissingSectionIsAControlFileError) {
  test::SubmodelWorld w(3, 4);
  w.ControlFile("[infiltration_model]\n0\n");
  const test::Built<interzeptionsmodellklasse> b = BuildModel<interzeptionsmodellklasse>(w.settings);
  EXPECT_EQ(b.thrown, exit_code::kControlFile);
  EXPECT_EQ(b.errorCode, exit_code::kControlFile);
}

// ------------------------------------------------------------- one layer

using interception::InterceptLayer;
using interception::Method;

// With coverage 0 the store is left alone as well: its 1 mm neither grows nor evaporates, although
// there is room up to 3 mm.
TEST(InterceptLayer, WithoutCoverageAllWaterFallsThrough) {
  double storage = 1.0;
  const interception::LayerFluxes f = InterceptLayer(5.0, 0.0, 3.0, Method::None, 0.0, 0.0, storage);
  EXPECT_EQ(f.throughfall, 5.0);
  EXPECT_EQ(storage, 1.0);
}

// Leaf area 0 gives capacity 0. Of the 4 mm, 1 mm falls past the leaves and the 3 mm caught on
// 0.75 of the area spill. Spilling comes before evaporation, so the demand of 2 mm finds nothing
// to take.
TEST(InterceptLayer, WithoutCapacityTheStoreSpillsAtOnce) {
  double storage = 0.0;
  const interception::LayerFluxes f =
      InterceptLayer(4.0, 0.75, interception::LayerCapacity(-1.0, 0.0, 0.2), Method::PotentialTranspiration, 2.0,
                     2.0, storage);
  EXPECT_EQ(f.throughfall, 4.0);
  EXPECT_EQ(f.evaporation, 0.0);
  EXPECT_EQ(storage, 0.0);
}

// A negative land use value selects the general storage depth, 4 x 0.2 = 0.8. Zero is a value of
// its own and gives no capacity instead of falling back.
TEST(InterceptLayer, CapacityFromTheLandUseOrFromTheStorageDepth) {
  EXPECT_DOUBLE_EQ(interception::LayerCapacity(0.3, 4.0, 0.2), 1.2);
  EXPECT_DOUBLE_EQ(interception::LayerCapacity(0.0, 4.0, 0.2), 0.0);
  EXPECT_DOUBLE_EQ(interception::LayerCapacity(-1.0, 4.0, 0.2), 0.8);
}

// Only the potential transpiration of 0.5 mm limits the evaporation here; the interception demand
// of 9 mm is ignored.
TEST(InterceptLayer, MethodOneEvaporatesAgainstThePotentialTranspiration) {
  double storage = 2.0;
  const interception::LayerFluxes f = InterceptLayer(0.0, 1.0, 5.0, Method::PotentialTranspiration, 0.5, 9.0, storage);
  EXPECT_EQ(f.evaporation, 0.5);
  EXPECT_EQ(storage, 1.5);
  EXPECT_EQ(f.transpirationTaken, 0.5);
}

// The demand of 3 mm exceeds the store, so the 2 mm in it evaporate. Only 1 mm counts as taken
// from the transpiration, which is all the potential transpiration there is.
TEST(InterceptLayer, MethodTwoEvaporatesAgainstTheInterceptionDemand) {
  double storage = 2.0;
  const interception::LayerFluxes f = InterceptLayer(0.0, 1.0, 5.0, Method::InterceptionEvaporation, 1.0, 3.0, storage);
  EXPECT_EQ(f.evaporation, 2.0);
  EXPECT_EQ(storage, 0.0);
  EXPECT_EQ(f.transpirationTaken, 1.0);
}

// Nodata must count as no demand; used as a number, -9999 would turn evaporation into a gain of
// the store.
TEST(InterceptLayer, NodataDemandTakesNothing) {
  double storage = 2.0;
  const interception::LayerFluxes f =
      InterceptLayer(0.0, 1.0, 5.0, Method::PotentialTranspiration, -9999.0, -9999.0, storage);
  EXPECT_EQ(f.evaporation, 0.0);
  EXPECT_EQ(f.transpirationTaken, 0.0);
  EXPECT_EQ(storage, 2.0);
}

// The remainders by 7, 5, 4 and 6 repeat together only after 420 steps, so the 200 cases all
// differ. They include dry input, coverage 0 and 1, and capacity 0.
TEST(InterceptLayer, BalanceHoldsAndTheStoreStaysWithinItsCapacity) {
  for (int i = 0; i < 200; ++i) {
    const double input = (i % 7) * 1.3, coverage = (i % 5) * 0.25, capacity = (i % 4) * 0.7;
    // The starting store must lie within the capacity, as after an earlier step. At i = 5 the 1.8
    // mm are cut to 0.7 mm.
    double storage = std::min(capacity, (i % 3) * 0.9);
    const double before = storage;
    const Method method = static_cast<Method>(i % 3);
    const interception::LayerFluxes f = InterceptLayer(input, coverage, capacity, method, (i % 6) * 0.3,
                                                       (i % 4) * 0.4, storage);
    EXPECT_LE(storage, capacity + 1e-12) << i;
    EXPECT_GE(storage, 0.0) << i;
    EXPECT_NEAR(f.throughfall + f.evaporation + storage - before, input, 1e-12) << i;
  }
}

// ------------------------------------------------------------ the model

std::string Section(int readFlag = 0) {
  // The tests below count on these values: method 1, the storage depth 0.25 and the three grid
  // file names, from which the layers' names are formed. Read flag 1 makes the model load its
  // stores from files.
  return "[interception_model]\n1 flow control\n60 interval\n1 method\nthroughfall.grd\n0\nthroughfall.stat 2001\n"
         "ei.grd\n0\nei.stat 2001\nsi.grd\n0\nsi.stat 2001\n0.25 SIdicke\n" +
         std::to_string(readFlag) + " read flag\n";
}

// A world with the evapotranspiration model's layer grids filled with a
// demand of 0.4 mm and precipitation of 3 mm.
struct InterceptionWorld : test::EvapotranspirationWorld {
  // Layer k gets leaf area 2k, so with the depth of 0.25 its capacity is 0.5 k mm, for example 1.5
  // mm in layer 3.
  explicit InterceptionWorld(int n, int rows = 2, int cols = 3) : EvapotranspirationWorld(rows, cols, n) {
    Add("precipitation", 3.0);
    for (int k = 1; k <= n; ++k) {
      AddLayer(k);
      Grid("leaf_area_index" + std::to_string(k)) = Filled(2.0 * k);
    }
    // Starts at 0 because the model also needs the totals of the demand grids.
    for (int k = 0; k <= n; ++k) {
      Add("pot_transpiration" + std::to_string(k), 0.4);
      Add("potential_InterceptionEvap" + std::to_string(k), 0.6);
      Add("real_transpiration" + std::to_string(k), 0.0);
    }
  }
  Matrix2D Filled(double value) const {
    Matrix2D g(zoneGrid.rowHigh(), zoneGrid.colHigh());
    for (int r = 1; r <= g.rowHigh(); ++r) {
      for (int c = 1; c <= g.colHigh(); ++c) g[r][c] = value;
    }
    return g;
  }
  // The reference points into `built`, so it ends with the world or the next Build. Tests that
  // expect a failing set-up call BuildModel themselves, since this method expects error code 0.
  interzeptionsmodellklasse& Build(const std::string& section = Section()) {
    ControlFile(section);
    built = BuildModel<interzeptionsmodellklasse>(settings);
    EXPECT_EQ(built.errorCode, 0);
    return *built.model;
  }
  double at(const std::string& grid, int r = 1, int c = 1) { return Grid(grid)[r][c]; }
  test::Built<interzeptionsmodellklasse> built;
};

constexpr ModelDate kStep{12, 1, 6, 2000};

TEST(InterceptionModel, SingleLayerTotalsMirrorTheLayer) {
  InterceptionWorld w(1);
  interzeptionsmodellklasse& m = w.Build();
  // The demand grids are not refilled between steps, so the later steps compare totals and layer
  // with the demand already used up.
  for (int step = 0; step < 3; ++step) {
    m.RunTimeStep(kStep);
    if (step == 0) {
      // Capacity LAI 2 x 0.25 = 0.5 mm, coverage 0.8: 2.4 mm reach the store,
      // 1.9 mm spill, 0.4 mm evaporate.
      EXPECT_NEAR(w.at("interception_storage1"), 0.1, 1e-12);
      EXPECT_NEAR(w.at("throughfall1"), 0.6 + 1.9, 1e-12);
      EXPECT_EQ(w.at("pot_transpiration1"), 0.0);
    }
    for (const char* stem : {"interception_storage", "interception_evaporation", "throughfall", "pot_transpiration"}) {
      EXPECT_EQ(w.at(std::string(stem) + "0"), w.at(std::string(stem) + "1")) << stem;
    }
  }
}

// Per layer and step: throughfall + evaporation + storage change = input.
TEST(InterceptionModel, EveryLayerKeepsItsBalance) {
  InterceptionWorld w(3);
  interzeptionsmodellklasse& m = w.Build();
  // Four entries let the layer number 1 to 3 serve as index; entry 0 stays unused.
  std::vector<double> before(4, 0.0);
  for (int step = 0; step < 4; ++step) {
    // Rain of 1, 2, 0 and 4 mm: the dry third step checks the balance when the stores can only
    // lose water.
    w.Grid("precipitation")[1][1] = step == 2 ? 0.0 : 1.0 + step;
    m.RunTimeStep(kStep);
    double input = w.at("precipitation");
    for (int k = 1; k <= 3; ++k) {
      const std::string n = std::to_string(k);
      const double storage = w.at("interception_storage" + n);
      EXPECT_LE(storage, 0.25 * 2.0 * k + 1e-12);
      EXPECT_NEAR(w.at("throughfall" + n) + w.at("interception_evaporation" + n) + storage - before[k], input, 1e-12)
          << "layer " << k << " step " << step;
      before[k] = storage;
      input = w.at("throughfall" + n);
    }
    // The total throughfall is what leaves the lowest layer, not a sum over the layers, which
    // would count the same water several times.
    EXPECT_EQ(w.at("throughfall0"), w.at("throughfall3"));
  }
}

// A layer without land use at a cell passes its water on unchanged.
TEST(InterceptionModel, AbsentLayerPassesItsInputOn) {
  InterceptionWorld w(2);
  w.Grid("landuse1")[1][1] = -9999.0;
  w.Build().RunTimeStep(kStep);
  EXPECT_EQ(w.at("throughfall1"), 3.0);
  EXPECT_EQ(w.at("interception_storage1"), 0.0);
  EXPECT_GT(w.at("throughfall0"), 0.0);
  EXPECT_NEAR(w.at("throughfall0") + w.at("interception_evaporation0") + w.at("interception_storage0"), 3.0, 1e-12);
  // Its demand stays; the layer below takes its evaporation off its own and the total.
  EXPECT_EQ(w.at("pot_transpiration1"), 0.4);
  EXPECT_NEAR(w.at("pot_transpiration0"), 0.4 - w.at("interception_evaporation2"), 1e-12);
}

// Cell 1 is all ice and gets no water at all; cell 2 is 30 % ice and still gets throughfall.
TEST(InterceptionModel, GlacierCellsGetNothingAndCountTheirIceShareAsZero) {
  InterceptionWorld w(1, 1, 2);
  Matrix2D& ice = w.Add("GlacierizedCells", 1.0);
  ice[1][2] = 0.3;
  interzeptionsmodellklasse& m = w.Build();
  m.RunTimeStep(kStep);
  EXPECT_EQ(w.at("throughfall0"), 0.0);
  EXPECT_EQ(w.at("interception_storage1"), 0.0);
  EXPECT_EQ(w.at("interception_evaporation0"), 0.0);
  EXPECT_GT(w.at("throughfall0", 1, 2), 0.0);
  // Has to be read before ReleaseModule, which takes the model's grids out of the pool.
  const double q = w.at("throughfall0", 1, 2);
  m.ReleaseModule();
  const std::string text = test::ReadFile(w.dir.file("throughfall.stat"));
  // Searching from size - 2 skips the newline that ends the file, so the newline found is the one
  // before the last line.
  const std::string last = text.substr(text.rfind('\n', text.size() - 2) + 1);
  int y = 0, mo = 0, d = 0, h = 0;
  double mean = 0.0;
  ASSERT_EQ(std::sscanf(last.c_str(), "%d %d %d %d %lf", &y, &mo, &d, &h, &mean), 5) << text;
  // Cell 1: 0 with weight 1; cell 2: q with weight 0.7 and 0 with weight 0.3.
  EXPECT_NEAR(mean, 0.7 * q / 2.0, 1e-5);
}

// Both glacier grids on different cells: on its own the model takes the
// fraction grid; the glacier grid handed to it replaces that choice.
TEST(InterceptionModel, HandedGlacierGridReplacesTheOneFoundByName) {
  for (const bool handed : {false, true}) {
    InterceptionWorld w(1, 1, 2);
    Matrix2D& fraction = w.Add("GlacierizedCells", 0.0);
    fraction[1][1] = 1.0;
    Matrix2D& iceFirn = w.Add("ice_firn", -9999.0);
    iceFirn[1][2] = 2.0;
    interzeptionsmodellklasse& m = w.Build();
    // The grid is handed over after the set-up and before the first step, so it has to override a
    // choice already open to the model by name.
    if (handed) m.SetGlacierGrid(&iceFirn);
    m.RunTimeStep(kStep);
    // With two columns, 3 - glacierCol below is the ice-free one.
    const int glacierCol = handed ? 2 : 1;
    EXPECT_EQ(w.at("throughfall0", 1, glacierCol), 0.0) << handed;
    EXPECT_GT(w.at("throughfall0", 1, 3 - glacierCol), 0.0) << handed;
  }
}

TEST(InterceptionModel, LayerFileNamesAndTheWaterInput) {
  InterceptionWorld w(2);
  w.Add("snowcover_outflow", 1.0);
  interzeptionsmodellklasse& m = w.Build();
  // The layer number goes in before the extension of throughfall.grd, while the total keeps the
  // name from the control file.
  EXPECT_EQ(w.pool[m.FindGridIndex("throughfall2")].fileName, "throughfall_Layer_2.grd");
  EXPECT_EQ(w.pool[m.FindGridIndex("interception_storage0")].fileName, "si.grd");
  m.RunTimeStep(kStep);
  // The snow cover's outflow is the input when it exists.
  EXPECT_NEAR(w.at("throughfall0") + w.at("interception_evaporation0") + w.at("interception_storage0"), 1.0, 1e-12);
  m.ReleaseModule();
  // Index 0 stands for a grid that is not found.
  EXPECT_EQ(m.FindGridIndex("throughfall2"), 0);
}

// This world has rain and one layer but no demand grids. The first fatal entry names the total,
// pot_transpiration0.
TEST(InterceptionModel, WithoutTheEvapotranspirationGridsTheRunEnds) {
  test::EvapotranspirationWorld w(2, 2);
  w.Add("precipitation", 1.0);
  w.AddLayer(1);
  w.ControlFile(Section());
  const test::Built<interzeptionsmodellklasse> b = BuildModel<interzeptionsmodellklasse>(w.settings);
  EXPECT_EQ(b.errorCode, exit_code::kGridMissing);
  EXPECT_NE(EntriesOfLevel(w.log, 0).front().find("pot_transpiration0 not found in memory"), std::string::npos);
}

TEST(InterceptionModel, StorageGridsAreReadWithTheReadFlag) {
  InterceptionWorld w(1, 2, 2);
  // The total and each layer have a file of their own, and both must be there for a warm start.
  for (const char* file : {"si.grd", "si_Layer_1.grd"}) {
    test::WriteFile(w.dir.file(file),
                    "ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 100\nnodata_value -9999\n0.3 -9999\n0.1 0\n");
  }
  // Must be set before Build, because the stores are read during set-up; the values below are
  // checked without a time step.
  w.settings.InitialStateDirectory = w.dir.path() + "/";
  interzeptionsmodellklasse& m = w.Build(Section(1));
  EXPECT_EQ(w.at("interception_storage1"), 0.3);
  EXPECT_EQ(w.at("interception_storage1", 1, 2), 0.0);  // nodata in the domain starts empty
  EXPECT_EQ(w.at("interception_storage1", 2, 1), 0.1);
  m.ReleaseModule();
}

// A store below 0 is no state a run can have written: the warm start ends
// with the code of a grid that cannot be read, naming grid, value and cell.
TEST(InterceptionModel, NegativeStorageOfAWarmStartEndsTheRun) {
  InterceptionWorld w(1, 2, 2);
  const std::string header = "ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 100\nnodata_value -9999\n";
  test::WriteFile(w.dir.file("si.grd"), header + "0.3 0\n0.1 0\n");
  // Only the layer's file holds the negative value, so the message must name interception_storage1
  // and not the total.
  test::WriteFile(w.dir.file("si_Layer_1.grd"), header + "0.3 0\n0.1 -2\n");
  w.settings.InitialStateDirectory = w.dir.path() + "/";
  w.ControlFile(Section(1));
  const test::Built<interzeptionsmodellklasse> b = BuildModel<interzeptionsmodellklasse>(w.settings);
  EXPECT_EQ(b.errorCode, exit_code::kGridRead);
  const std::vector<std::string> fatal = EntriesOfLevel(w.log, 0);
  ASSERT_EQ(fatal.size(), 1u);
  EXPECT_NE(fatal[0].find("state grid interception_storage1 read from " + w.dir.file("si_Layer_1.grd") +
                          ": the value at row 2, col 2 must be 0 or more or nodata (read: -2)"),
            std::string::npos)
      << fatal[0];
}

}  // namespace
}  // namespace zentrova
