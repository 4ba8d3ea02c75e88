/*
 * Builds the snow model from control-file text and a pool of named grids, then checks the exit
 * code it throws, the log entries and the grids it leaves in the pool. The switched-off and lake
 * tests write the control file by hand on a bare SubmodelWorld. The construction tests start from
 * a SnowWorld and a SnowSection that build without error and change a few values in them. The
 * model in the Built result is used only after thrown has been asserted to be 0.
 */
#include "snow/schneemodellklasse.h"

#include <gtest/gtest.h>

#include "core/exit_codes.h"
#include "core/model_build.h"
#include "core/submodel_world.h"
#include "snow_world.h"

namespace zentrova {
namespace {

using test::BuildModel;
using test::EntriesOfLevel;

// The 0 switches the snow model off. The text ends with a line break, so a test can append a
// further line or a whole section.
constexpr const char* kOff = "[snow_model]\n0 flow control\n1440 interval\n";

// Runs the switched-off model through its calls from set-up to release, with null grids where it
// would take pointers, to show that they return without needing any snow grid.
TEST(Snow, SwitchedOffHandsOverNoStorageGridAndMethodZero) {
  test::SubmodelWorld w(3, 4);
  Matrix2D runoff(1, 2);
  // The appended line stands where the snow method would follow. That the build still succeeds
  // shows that reading stops at the switch.
  w.ControlFile(std::string(kOff) + "not a method\n");
  const test::Built<schneemodellklasse> b = BuildModel<schneemodellklasse>(w.settings);
  ASSERT_EQ(b.thrown, 0);
  EXPECT_EQ(b.errorCode, 0);
  schneemodellklasse& s = *b.model;
  EXPECT_EQ(s.GetSnowStorageGrid(), nullptr);
  EXPECT_EQ(s.GetSnowMethod(), 0);
  // Starts at -1 so that the 0 expected below must have been written by the call.
  int tracerError = -1;
  s.InitTracerGrids(tracerError, 0, nullptr, nullptr, 0);
  EXPECT_EQ(tracerError, 0);
  s.SetRadiationCorrectionGrid(nullptr);
  s.SetGlacierRunoffTarget(&runoff);
  s.RunTimeStep(ModelDate{24, 1, 1, 2000});
  s.FlushStatistics();
  s.FreeTracerGrids();
  s.ReleaseModule();
  // Checked after ReleaseModule, so it shows that the model leaves nothing behind in this entry.
  // The silent console and the empty fatal level show that it also ran without reports.
  EXPECT_TRUE(w.pool[2].IsFree());
  EXPECT_EQ(w.log.console().find("time of meteo data"), std::string::npos);
  EXPECT_TRUE(EntriesOfLevel(w.log, 0).empty());
}

// A control file that is readable but lacks the snow section must give the same code by both
// routes, the exception and the error code.
TEST(Snow, MissingSectionIsAControlFileError) {
  test::SubmodelWorld w(3, 4);
  w.ControlFile("[ice_firn]\n0\n");
  const test::Built<schneemodellklasse> b = BuildModel<schneemodellklasse>(w.settings);
  EXPECT_EQ(b.thrown, exit_code::kControlFile);
  EXPECT_EQ(b.errorCode, exit_code::kControlFile);
}

// ------------------------------------------------------------ lake settings

// The lake settings reach the model with the common settings; without a
// lake grid it says that lakes are off.
TEST(SnowLakes, LakeSettingsReachTheModel) {
  // Declared outside the loop because the pool refers to these very matrices, as the pointer
  // comparison below shows; they must outlive both worlds.
  Matrix2D lakes(3, 4), pondTop(3, 4), maxPond(3, 4);
  for (const bool lakeGrid : {false, true}) {
    test::SubmodelWorld world(3, 4);
    // Without this block the pool has no lake grid, and the lake switch must fall back to 0
    // although the control file says 1.
    if (lakeGrid) {
      world.Register(2, "lake_codes", &lakes);
      world.Register(3, "ponding_storage_top", &pondTop);
      world.Register(4, "max_ponding_storage", &maxPond);
    }
    // The snow model itself is off here, so the lake settings have to be read independently of the
    // snow switch.
    world.ControlFile(std::string(kOff) + "[lake_model]\n1 on\n1 method\n0.08\n0.001\n0 readgrids\n");
    const test::Built<schneemodellklasse> built = BuildModel<schneemodellklasse>(world.settings);
    ASSERT_EQ(built.thrown, 0);
    built.model->ReportLakeSettings();
    EXPECT_EQ(built.model->GetLakeSwitch(), lakeGrid ? 1 : 0);
    // The addresses are compared, not the values: the model must hand on the registered grid
    // itself, or writes to the ponding storage would miss it.
    EXPECT_EQ(built.model->GetPondingStorageGrid(), lakeGrid ? &pondTop : nullptr);
    const std::vector<std::string> none;
    EXPECT_EQ(EntriesOfLevel(world.log, 3),
              lakeGrid ? none
                       : std::vector<std::string>{
                             "no LAKE-grid was found in snow_model;Lake modelling is switched off for snow_model."});
  }
}

}  // namespace
}  // namespace zentrova

namespace zentrova {
namespace {

using test::SnowSection;
using test::SnowWorld;

constexpr double kNodata = -9999.0;

// ------------------------------------------------------------- construction

TEST(SnowConstruction, CreatesTheGridsInTheirOrderWithTheirStartValues) {
  // Method 6 is used because it has both the pack temperatures and the slides, so their grids are
  // created along with the storages.
  SnowWorld w(3, 4);
  w.world.zoneGrid[1][1] = kNodata;  // outside the domain
  SnowSection section;
  section.method = 6;
  const test::Built<schneemodellklasse> b = w.Build(section);
  ASSERT_EQ(b.thrown, 0);
  // The entry before the first free one is the last in use, which makes the loop below cover the
  // occupied entries in the order of registration.
  const int first = w.world.pool.FirstFreeEntry() - 1;
  std::vector<std::string> names;
  for (int i = 1; i <= first; ++i) names.push_back(w.world.pool[i].internalName);
  // The world registers its input grids first, so the last 17 names are the ones the model added.
  // A grid added to the model changes this number as well as the list.
  const std::vector<std::string> created(names.end() - 17, names.end());
  EXPECT_EQ(created, (std::vector<std::string>{"snowstorage_solid", "snowstorage_liquid", "snow_storage_total",
                                               "days_snow", "snow_age", "snowtemp", "surftemp", "max_deposition",
                                               "elev_order_row", "elev_order_col", "input_mass", "mobile_mass",
                                               "deposition", "snow_fraction", "rain_fraction", "snowcover_outflow",
                                               "melt_from_snowcover"}));
  // Cell (1,1) is outside the zone grid and gets nodata, while a domain cell starts with an empty
  // storage of 0. The temperatures start as nodata even inside the domain, since there is no pack
  // yet to have one.
  EXPECT_EQ(w.Pool("snowstorage_solid")[1][1], kNodata);
  EXPECT_EQ(w.Pool("snowstorage_solid")[2][2], 0.0);
  EXPECT_EQ(w.Pool("snowtemp")[2][2], kNodata);
  EXPECT_EQ(w.Pool("surftemp")[1][1], kNodata);
  // 1 x (1 - 35 / 55) on the slope of 35 degrees.
  EXPECT_NEAR(w.Pool("max_deposition")[2][2], 1.0 - 35.0 / 55.0, 1e-12);
  EXPECT_EQ(b.model->GetSnowStorageGrid(), &w.Pool("snowstorage_solid"));
  EXPECT_EQ(b.model->GetSnowMethod(), 6);
}

// At 70 degrees the formula would give 1 - 70 / 55, about -0.27, so the value is held at 0. The
// second half checks that a max_deposition grid already in the pool replaces the computed one.
TEST(SnowConstruction, SteepCellsTakeNoDepositionAndAnInputGridIsUsed) {
  SnowWorld w(2, 2);
  w.grids["slope_angle"][1][2] = 70.0;
  SnowSection section;
  section.method = 6;
  {
    const test::Built<schneemodellklasse> b = w.Build(section);
    ASSERT_EQ(b.thrown, 0);
    EXPECT_EQ(w.Pool("max_deposition")[1][2], 0.0);
    // Takes the first model's own max_deposition out of the pool, so that the count of 1 below
    // speaks of the added grid and the second model alone.
    b.model->ReleaseModule();
  }
  w.Add("max_deposition", 3.0);
  const int before = w.world.pool.FirstFreeEntry();
  const test::Built<schneemodellklasse> b = w.Build(section);
  ASSERT_EQ(b.thrown, 0);
  int named = 0;
  for (int i = 1; i < GridMemory::kEntries; ++i) named += w.world.pool[i].internalName == "max_deposition";
  EXPECT_EQ(named, 1);
  // One less than the 17 grids of a full set-up, because max_deposition is supplied.
  EXPECT_EQ(w.world.pool.FirstFreeEntry() - before, 16);
}

TEST(SnowConstruction, ElevationOrderVisitsTheHighestFirstAndTheLaterOfEqualCells) {
  SnowWorld w(2, 2);
  // From the top the order is 300 at (2,1), 300 at (1,2), 200 at (2,2) and 100 at (1,1). Of the
  // two cells at 300 the one later in row-major order comes first.
  w.elevation[1][1] = 100.0;
  w.elevation[1][2] = 300.0;
  w.elevation[2][1] = 300.0;
  w.elevation[2][2] = 200.0;
  SnowSection section;
  section.method = 8;
  const test::Built<schneemodellklasse> b = w.Build(section);
  ASSERT_EQ(b.thrown, 0);
  // The two grids are a list, not a map: the position of a cell gives the rank, and its two values
  // give the row and column of the cell with that rank.
  const Matrix2D& row = w.Pool("elev_order_row");
  const Matrix2D& col = w.Pool("elev_order_col");
  // k-th domain cell in row-major order holds the k-th highest cell.
  EXPECT_EQ(std::make_pair(row[1][1], col[1][1]), std::make_pair(2.0, 1.0));
  EXPECT_EQ(std::make_pair(row[1][2], col[1][2]), std::make_pair(1.0, 2.0));
  EXPECT_EQ(std::make_pair(row[2][1], col[2][1]), std::make_pair(2.0, 2.0));
  EXPECT_EQ(std::make_pair(row[2][2], col[2][2]), std::make_pair(1.0, 1.0));
}

// T0R below T0 does not end the run. The model raises T0R to T0 and goes on, so a fatal-level
// entry appears together with thrown 0.
TEST(SnowConstruction, ThresholdsOutOfOrderAreCorrectedWithAFatalLevelEntry) {
  SnowWorld w(2, 2);
  SnowSection section;
  section.T0 = 2.0;
  section.T0R = 1.0;
  const test::Built<schneemodellklasse> b = w.Build(section);
  ASSERT_EQ(b.thrown, 0);
  const std::vector<std::string> fatal = test::EntriesOfLevel(w.world.log, 0);
  ASSERT_EQ(fatal.size(), 1u);
  EXPECT_NE(fatal[0].find("es wurde T0R = T0 gesetzt"), std::string::npos);
}

// A grid is demanded only by the methods that use it, apart from albedo, whose absence stops even
// method 1. Method 3 runs without the measured vapour pressure that method 4 needs.
TEST(SnowConstruction, InputGridsByMethodAndInterval) {
  struct Case {
    int method;
    double interval;
    const char* removed;
    int code;
  };
  // The name "none" leaves the inputs complete. The pair 720 and 721 minutes marks the limit: just
  // above half a day a night temperature is needed too, and the world does not have one by
  // default.
  for (const Case& c : std::vector<Case>{{1, 60, "wind_speed", 0},
                                         {1, 60, "vapor_pressure", 0},
                                         {2, 60, "wind_speed", exit_code::kGridMissing},
                                         {3, 60, "vapor_pressure", 0},
                                         {4, 60, "vapor_pressure", exit_code::kGridMissing},
                                         {1, 720, "none", 0},
                                         {1, 721, "none", exit_code::kGridMissing},
                                         {5, 60, "cloudiness", exit_code::kGridMissing},
                                         {8, 60, "slidefraction3", exit_code::kGridMissing},
                                         {1, 60, "slidefraction3", 0},
                                         {1, 60, "albedo", exit_code::kGridMissing}}) {
    SCOPED_TRACE(std::to_string(c.method) + " " + c.removed);
    SnowWorld w(2, 2);
    w.Remove(c.removed);
    SnowSection section;
    section.method = c.method;
    section.interval = c.interval;
    EXPECT_EQ(w.Build(section).thrown, c.code) << w.world.log.console();
  }
}

// Counterpart of the 721-minute case above: with the night temperature in the pool the long
// interval is accepted.
TEST(SnowConstruction, NightTemperatureAboveHalfADay) {
  SnowWorld w(2, 2);
  w.Add("temperature_night", -1.0);
  SnowSection section;
  section.interval = 1440;
  EXPECT_EQ(w.Build(section).thrown, 0);
}

// The sanitizer table of bad inputs: one bad section each.
struct BadSection {
  const char* fault;
  // Spoils one value of a valid section. The lambdas capture nothing, which is what lets them
  // convert to this plain function pointer.
  void (*change)(SnowSection&);
  int code;
};

class SnowBadSection : public ::testing::TestWithParam<BadSection> {};

// The method is set before the change is applied, so that the cases with a bad method can
// overwrite it. Method 6 has slides, which brings the slide and deposition lines into use.
TEST_P(SnowBadSection, EndsTheRunWithItsCode) {
  SnowWorld w(2, 2);
  SnowSection section;
  section.method = 6;
  GetParam().change(section);
  const test::Built<schneemodellklasse> b = w.Build(section);
  EXPECT_EQ(b.thrown, GetParam().code);
  EXPECT_EQ(b.errorCode, GetParam().code);
}

// A value that cannot be read, such as "55deg", is a control-file error, while a readable one out
// of range has a code of its own. The fault becomes part of the test name and must be unique and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Faults, SnowBadSection,
    ::testing::Values(
        BadSection{"MethodZero", [](SnowSection& s) { s.method = 0; }, exit_code::kControlFile},
        BadSection{"MethodFifteen", [](SnowSection& s) { s.method = 15; }, exit_code::kControlFile},
        BadSection{"ShortPackTemperatureLine", [](SnowSection& s) { s.snowTempLine = "a"; },
                   exit_code::kSnowMethodSettings},
        BadSection{"BlankPackTemperatureLine", [](SnowSection& s) { s.snowTempLine = "    "; },
                   exit_code::kSnowMethodSettings},
        BadSection{"MaxDepositionSlopeZero", [](SnowSection& s) { s.maxDepositionSlope = "0"; },
                   exit_code::kMaxDepositionSlope},
        BadSection{"MaxDepositionSlopeAbove90", [](SnowSection& s) { s.maxDepositionSlope = "90.5"; },
                   exit_code::kMaxDepositionSlope},
        BadSection{"MaxDepositionSlopeNotANumber", [](SnowSection& s) { s.maxDepositionSlope = "55deg"; },
                   exit_code::kControlFile},
        BadSection{"MaxDepositionFactorZero", [](SnowSection& s) { s.maxDepositionFactor = "0"; },
                   exit_code::kMaxDepositionFactor},
        BadSection{"MinSlideSlopeZero", [](SnowSection& s) { s.minSlideSlope = "0"; }, exit_code::kMinSlideSlope},
        BadSection{"SlideMassFracAboveOne", [](SnowSection& s) { s.slideMassFrac = "1.5"; },
                   exit_code::kSnowParameterBounds},
        BadSection{"LWOUTcorrZero", [](SnowSection& s) { s.LWOUTcorr = "0"; }, exit_code::kSnowParameterBounds},
        BadSection{"LWINcorrAboveThree", [](SnowSection& s) { s.LWINcorr = "3.5"; },
                   exit_code::kSnowParameterBounds},
        BadSection{"StateGridFileMissing", [](SnowSection& s) { s.readGrid = 1; }, exit_code::kGridOpen}),
    [](const ::testing::TestParamInfo<BadSection>& c) { return std::string(c.param.fault); });

// The upper bound is inclusive: 90 passes here, while 90.5 is refused in the table above.
TEST(SnowConstruction, MaxDepositionSlopeOf90IsAccepted) {
  SnowWorld w(2, 2);
  SnowSection section;
  section.method = 6;
  section.maxDepositionSlope = "90";
  EXPECT_EQ(w.Build(section).thrown, 0);
}

// One offending cell out of four is enough to refuse the set-up. The same world then builds with
// method 5, which does not look at the shares.
TEST(SnowConstruction, SlideSharesAboveOneAreRefused) {
  SnowWorld w(2, 2);
  w.grids["slidefraction2"][2][1] = 0.3;
  SnowSection section;
  section.method = 6;
  EXPECT_EQ(w.Build(section).thrown, exit_code::kSlideShares);
  section.method = 5;  // no slides
  EXPECT_EQ(w.Build(section).thrown, 0);
}

TEST(SnowConstruction, GlacierGridsNeedTheIceFirnSection) {
  // Either grid alone calls for the section, and both together must still give a single fatal
  // entry.
  for (const std::vector<std::string>& present :
       std::vector<std::vector<std::string>>{{"ice_firn"}, {"GlacierizedCells"},
                                             {"GlacierizedCells", "ice_firn"}}) {
    SCOPED_TRACE(present.front());
    SnowWorld w(2, 2);
    for (const std::string& g : present) w.Add(g, 0.0);
    const test::Built<schneemodellklasse> b = w.Build(SnowSection{});
    EXPECT_EQ(b.thrown, exit_code::kControlFile);
    const std::vector<std::string> fatal = test::EntriesOfLevel(w.world.log, 0);
    ASSERT_EQ(fatal.size(), 1u);
    EXPECT_NE(fatal[0].find("[ice_firn]"), std::string::npos) << fatal[0];
  }
  SnowWorld w(2, 2);
  w.Add("ThawCoeffPermaFrost", 0.0);  // alone it sets up no permafrost model
  EXPECT_EQ(w.Build(SnowSection{}).thrown, 0);
}

}  // namespace
}  // namespace zentrova
