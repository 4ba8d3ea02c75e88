/*
 * Runs the evapotranspiration model on small artificial grids, from reading its control-file
 * section to the potential, snow and real evaporation of a step. A world holds the settings and a
 * pool of named grids; Build writes the control file, constructs the model on them and then links
 * the soil-moisture grids. Inputs and results are exchanged through that pool by name. Several
 * tests run the potential step first and then overwrite its demand grids with round numbers, so
 * that the snow or real step after it can be checked by hand.
 */
#include "landsurface/verdunstungsmodellklasse.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>

#include "core/exit_codes.h"
#include "core/model_build.h"
#include "core/vapour_pressure.h"
#include "evapotranspiration_world.h"
#include "landsurface/evaporation_formulas.h"

namespace zentrova {
namespace {

using test::BuildModel;
using test::EntriesOfLevel;
using test::EvapotranspirationSection;
using test::EvapotranspirationWorld;

// The switch is 0 and nothing follows the interval, so a switched-off model has to be built
// without the rest of the section.
constexpr const char* kOff = "[evapotranspiration]\n0 flow control\n1440 interval\n";

TEST(Evapotranspiration, SwitchedOffKeepsNoLinkAndComputesNothing) {
  test::SubmodelWorld w(3, 4);
  Matrix2D snow(3, 4);
  w.ControlFile(kOff);
  const test::Built<verdunstungsmodellklasse> b = BuildModel<verdunstungsmodellklasse>(w.settings);
  ASSERT_EQ(b.thrown, 0);
  EXPECT_EQ(b.errorCode, 0);
  verdunstungsmodellklasse& e = *b.model;
  // Without the model's grids the soil-moisture grids are not looked up.
  e.LinkSoilMoistureGrids();
  // Each further call, from the setters through the three calculations to the release, has to be
  // harmless on a switched-off model, even with a null correction grid.
  e.SetRadiationCorrectionGrid(nullptr);
  e.SetSnowStorageGrid(&snow);
  e.SetSnowMethod(0);
  const ModelDate date{24, 1, 1, 2000};
  e.CalcPotentialEvapotranspiration(date);
  e.CalcSnowEvaporation(date);
  e.CalcRealEvapotranspiration(date);
  e.FlushStatistics();
  e.ReleaseModule();
  // Entry 2 is still free at the end, so the model has put no grid of its own there.
  EXPECT_TRUE(w.pool[2].IsFree());
  EXPECT_EQ(w.log.console().find("time of meteo data"), std::string::npos);
  EXPECT_TRUE(EntriesOfLevel(w.log, 0).empty());
}

TEST(Evapotranspiration, MissingSectionIsAControlFileError) {
  test::SubmodelWorld w(3, 4);
  // The file is readable and has a section of another model, so only the absent section can be the
  // fault.
  w.ControlFile("[snow_model]\n0\n1440\n");
  const test::Built<verdunstungsmodellklasse> b = BuildModel<verdunstungsmodellklasse>(w.settings);
  EXPECT_EQ(b.thrown, exit_code::kControlFile);
  EXPECT_EQ(b.errorCode, exit_code::kControlFile);
}

// ------------------------------------------------------------ construction

// A world with every input of Penman-Monteith on n layers.
struct PenmanWorld : EvapotranspirationWorld {
  explicit PenmanWorld(int n = 1, int rows = 3, int cols = 4) : EvapotranspirationWorld(rows, cols, n) {
    AddPenmanInputs();
    for (int k = 1; k <= n; ++k) AddLayer(k);
    // The soil moisture is a fraction of the store: 0.8 of 100 mm. Each mm taken from the soil
    // therefore lowers soil_storage by 0.01, which the real-step tests rely on.
    AddSoilGrids(0.8, 100.0);
  }
  // The text in more follows the evapotranspiration section, which lets a test add a section such
  // as the lake model's. Inputs have to be in the pool by now, because missing ones are detected
  // during construction.
  test::Built<verdunstungsmodellklasse> Build(const EvapotranspirationSection& s, const std::string& more = "") {
    ControlFile(s.Text() + more);
    test::Built<verdunstungsmodellklasse> b = BuildModel<verdunstungsmodellklasse>(settings);
    // A faulty section leaves no model to link, and the caller then looks only at the codes.
    if (b.model) b.model->LinkSoilMoistureGrids();
    return b;
  }
};

// Renames a grid of the pool, so that it is missing under its name.
void Hide(PenmanWorld& w, const std::string& name) {
  // Pool entries are counted from 1. The grid itself stays in place with its values; only the
  // lookup by name fails, so this has to happen before Build.
  for (int i = 1; i < GridMemory::kEntries; ++i) {
    if (w.pool[i].internalName == name) w.pool[i].internalName = "hidden_" + name;
  }
}

// The search stops at the last usable entry even when no name matches. Callers therefore have to
// pass the name of a grid that is in the pool.
GridMemoryEntry& Entry(PenmanWorld& w, const std::string& name) {
  int i = 1;
  while (i < GridMemory::kLastUsable && w.pool[i].internalName != name) ++i;
  return w.pool[i];
}

// One way to spoil a valid setup: change edits the section or the world before the model is built,
// and the run has to end with code and a FATAL entry that contains message.
struct SectionFault {
  const char* name;
  void (*change)(EvapotranspirationSection&, PenmanWorld&);
  int code;
  const char* message;  // part of the FATAL entry
};

// GoogleTest calls this to print the parameter; without it a failing case would be shown as raw
// bytes instead of its name.
void PrintTo(const SectionFault& c, std::ostream* os) { *os << c.name; }

class EvapotranspirationSettingsFault : public testing::TestWithParam<SectionFault> {};

TEST_P(EvapotranspirationSettingsFault, EndsTheRunWithItsCode) {
  const SectionFault& c = GetParam();
  // The number of layers is fixed when the world is made, before change can run, so it is chosen
  // here. The code alone is not enough to decide: DailyMethodUnderADay ends with the same code but
  // needs a single layer, or the layer check could end the run instead.
  auto world = std::make_unique<PenmanWorld>(c.code == exit_code::kEvaporationMethod &&
                                                     std::string(c.name) == "DailyMethodWithLayers"
                                                 ? 2
                                                 : 1);
  EvapotranspirationSection s;
  c.change(s, *world);
  const test::Built<verdunstungsmodellklasse> b = world->Build(s);
  EXPECT_EQ(b.thrown, c.code);
  EXPECT_EQ(b.errorCode, c.code);
  const std::vector<std::string> fatal = EntriesOfLevel(world->log, 0);
  ASSERT_FALSE(fatal.empty());
  // Only the first FATAL entry is compared, as the one that names the cause; further entries may
  // follow it.
  EXPECT_NE(fatal.front().find(c.message), std::string::npos) << fatal.front();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, EvapotranspirationSettingsFault,
    testing::Values(
        SectionFault{"DailyMethodWithLayers", [](auto& s, auto&) { s.method = 3; }, exit_code::kEvaporationMethod,
                     "for unlayered Vegetation. Actual parameters: method: 3, number of layers: 2"},
        SectionFault{"DailyMethodUnderADay",
                     [](auto& s, auto&) {
                       // Method 2 works on whole days. The world has one layer here, so the layer
                       // check passes and the 720 min are what is refused.
                       s.method = 2;
                       s.interval = 720;
                     },
                     exit_code::kEvaporationMethod, "The actual time step is less than 1440 min."},
        SectionFault{"PecLineWithComment", [](auto& s, auto&) { s.pec += " PEC values"; },
                     exit_code::kMonthlyValues, "fh-parameter for ;HAUDE-evaporation"},
        SectionFault{"ElevenPecValues", [](auto& s, auto&) { s.pec = "1 1 1 1 1 1 1 1 1 1 1 x"; },
                     exit_code::kMonthlyValues, "PEC-parameter for ;HAMON-evaporation"},
        SectionFault{"DiffuseFractionTooSmall", [](auto& s, auto&) { s.a = "0.04 0.5 0.46 0"; },
                     exit_code::kEvaporationCoefficients, "fraction of diffuse radiation is too small: 0.04"},
        SectionFault{"DiffuseFractionTooLarge", [](auto& s, auto&) { s.a = "0.51 0.49 0 0"; },
                     exit_code::kEvaporationCoefficients, "fraction of diffuse radiation is too large: 0.51"},
        SectionFault{"CoefficientsNotSummingToOne", [](auto& s, auto&) { s.a = "0.2 0.5 0.32 0"; },
                     exit_code::kEvaporationCoefficients, "muessen in ihrer Summe 1 ergeben"},
        SectionFault{"SunshineWithoutRoot", [](auto& s, auto&) { s.cs = "0.5 1 0 0"; },
                     exit_code::kEvaporationCoefficients, "No null point (root) was found between 0 and 1!"},
        SectionFault{"SunshineNotEvenLinear", [](auto& s, auto&) { s.cs = "0.5 0 0 0"; },
                     exit_code::kEvaporationCoefficients, "There must be at minimum a linear relationship"},
        SectionFault{"DayFractionAboveOne", [](auto& s, auto&) { s.fraction = "1.5 0"; },
                     exit_code::kEvaporationCoefficients, "read: amplitude_fraction_day: 1.5"},
        SectionFault{"OneAmplitudeFraction",
                     [](auto& s, auto&) {
                       // The second word stands where the night fraction is expected and cannot be
                       // read as a number.
                       s.fraction = "0.6 rest";
                       s.cloudinessLine = "";
                     },
                     exit_code::kEvaporationCoefficients,
                     "error reading fraction for temperature amplitude for day/night"},
        SectionFault{"UnreadableTransmissivity", [](auto& s, auto&) { s.transmissivity = "high 0.05"; },
                     exit_code::kControlFile, "transmissivity mean and amplitude for"},
        SectionFault{"NoRadiationNorSunshine",
                     [](auto&, auto& w) { Hide(w, "global_radiation"); },
                     exit_code::kEvaporationInputs, "erlative sunshine duration (SSD, in 1/1)"},
        SectionFault{"NoHumidity", [](auto&, auto& w) { Hide(w, "air_humidity"); },
                     exit_code::kEvaporationInputs, "vapor pressure (e, in mbar) or relative air humidity"},
        SectionFault{"NoWind", [](auto&, auto& w) { Hide(w, "wind_speed"); },
                     exit_code::kGridMissing, "wind_speed not found in memory"},
        SectionFault{"UnreadableStatisticsPair", [](auto& s, auto&) { s.statCode = "none"; },
                     exit_code::kControlFile, "Name of ETP-stat.file for "}),
    [](const testing::TestParamInfo<SectionFault>& p) { return p.param.name; });

TEST(EvapotranspirationSettings, LimitsOfTheCoefficientsAreAccepted) {
  // The first coefficient may lie on either limit, 0.05 or 0.5. The third set adds up to 1.005,
  // which is still within the tolerance of the sum, unlike the 1.02 of the fault case.
  for (const char* a : {"0.05 0.95 0 0", "0.5 0.5 0 0", "0.2 0.5 0.305 0"}) {
    PenmanWorld w;
    EvapotranspirationSection s;
    s.a = a;
    EXPECT_EQ(w.Build(s).errorCode, 0) << a;
  }
  PenmanWorld hamon;
  EvapotranspirationSection s;
  s.method = 2;
  // A daily method is accepted at exactly 1440 min, so the limit on the time step includes the
  // full day.
  s.interval = 1440;
  EXPECT_EQ(hamon.Build(s).errorCode, 0);
}

TEST(EvapotranspirationSettings, ReadsTablesAndTheOptionalCloudinessLine) {
  PenmanWorld w;
  EvapotranspirationSection s;
  // The twelve values are spread over two lines, which shows that the table is read value by value
  // and not line by line.
  s.pec = "1 2 3 4 5 6\n7 8 9 10 11 12";
  s.cloudinessLine = "clouds.stat 2001";
  const test::Built<verdunstungsmodellklasse> b = w.Build(s);
  ASSERT_EQ(b.errorCode, 0);
  const EvapotranspirationSettings& set = b.model->GetSettings();
  // Slots 1 to 12 are the months, and the ends wrap around the year: slot 0 repeats December (12)
  // and slot 13 January (1). The month before and the month after can thus be read for each month
  // without a special case.
  EXPECT_EQ(set.PEC[0], 12.0);
  EXPECT_EQ(set.PEC[1], 1.0);
  EXPECT_EQ(set.PEC[12], 12.0);
  EXPECT_EQ(set.PEC[13], 1.0);
  EXPECT_EQ(set.fk, 0.5);
  EXPECT_EQ(set.cloudinessStat, "clouds.stat");
  EXPECT_EQ(set.cloudinessStatCode, 2001);
  EXPECT_NEAR(set.x0, 0.2431, 1e-4);
  EXPECT_DOUBLE_EQ(set.amplitudeFractionNight, 0.4);

  // A new world is built with the same section but an empty cloudiness line, which has to fall
  // back to the name "cloudiness" and the code 0.
  PenmanWorld empty;
  s.cloudinessLine = "";
  const test::Built<verdunstungsmodellklasse> d = empty.Build(s);
  ASSERT_EQ(d.errorCode, 0);
  EXPECT_EQ(d.model->GetSettings().cloudinessStat, "cloudiness");
  EXPECT_EQ(d.model->GetSettings().cloudinessStatCode, 0);
}

TEST(EvapotranspirationSettings, LayerGridsAndFilesAreNamedPerLayer) {
  PenmanWorld w(2);
  const test::Built<verdunstungsmodellklasse> b = w.Build(EvapotranspirationSection{});
  ASSERT_EQ(b.errorCode, 0);
  // Index 0 stands for the total over the layers and keeps the plain file name, while layer k gets
  // _Layer_k in front of the extension.
  const int layer2 = b.model->FindGridIndex("pot_transpiration2");
  ASSERT_GT(layer2, 0);
  EXPECT_EQ(w.pool[layer2].fileName, "etp_Layer_2.grd");
  EXPECT_EQ(w.pool[b.model->FindGridIndex("pot_transpiration0")].fileName, "etp.grd");
  EXPECT_EQ(w.pool[b.model->FindGridIndex("real_transpiration1")].fileName, "etr_Layer_1.grd");
  EXPECT_GT(b.model->FindGridIndex("SSDTemp"), 0);
  // The model creates this grid itself and starts it at 0.5.
  EXPECT_EQ(w.Grid("SSDTemp")[1][1], 0.5);
  b.model->ReleaseModule();
  // After the release the model no longer knows its grids. The result 0 can mean "not found"
  // because the pool counts its entries from 1.
  EXPECT_EQ(b.model->FindGridIndex("pot_transpiration2"), 0);
  EXPECT_EQ(b.model->FindGridIndex("SSDTemp"), 0);
}

// ------------------------------------------------------------ potential step

constexpr ModelDate kJuly6{0, 6, 7, 2000};

TEST(PotentialEvapotranspiration, HamonFollowsTheDayFraction) {
  // Only the temperature is supplied as weather input: HAMON has to build and run without wind,
  // humidity or radiation.
  EvapotranspirationWorld w(2, 2);
  w.Add("temperature", 20.0);
  w.AddLayer(1);
  w.AddSoilGrids(0.8, 100.0);
  EvapotranspirationSection s;
  s.method = 2;
  s.interval = 1440;
  w.ControlFile(s.Text());
  w.settings.latitude = 50.8;
  w.settings.longitude = 4.4;
  w.settings.referenceMeridian = 15.0;
  w.settings.min_to_int_end = 1440.0;
  const test::Built<verdunstungsmodellklasse> b = BuildModel<verdunstungsmodellklasse>(w.settings);
  ASSERT_EQ(b.errorCode, 0);
  b.model->CalcPotentialEvapotranspiration(kJuly6);
  const double D = b.model->GetDayNight().dayFraction;
  // At this latitude early July has about 16 hours of daylight, 16 / 24 = 0.67 of the day.
  EXPECT_GT(D, 0.6);
  // The expected value uses the day fraction the model has found, so this checks that it is passed
  // on to the formula and that the total, the layer and the interception demand all get the
  // result. It does not check the day length itself.
  const double expected = evaporation::HamonEvaporation(20.0, 1.2, D);
  EXPECT_NEAR(w.Grid("pot_transpiration0")[1][1], expected, 1e-12);
  EXPECT_NEAR(w.Grid("pot_transpiration1")[2][2], expected, 1e-12);
  EXPECT_NEAR(w.Grid("potential_InterceptionEvap0")[1][2], expected, 1e-12);
  // HAMON computes no radiation.
  EXPECT_EQ(w.Grid("AspectCorrectedGlobalRadiation")[1][1], 0.0);
  EXPECT_EQ(w.Grid("cloudiness")[1][1], 0.5);
}

// A daily Penman-Monteith step at Brussels on 6 July with the parameters of
// the FAO-56 reference crop and the net radiation of Example 18 (13.28
// MJ/m2): 3.755 mm by hand (see the layer tests). Counting the net radiation
// in both the day and the night part would give about 6.6 mm.
TEST(PotentialEvapotranspiration, DailyPenmanMonteithSharesTheNetRadiationBetweenDayAndNight) {
  EvapotranspirationWorld w(2, 2);
  w.Add("temperature", 16.9);
  w.Add("wind_speed", 2.078);
  w.Add("vapor_pressure", 14.09);
  // Converts the daily sum from J/m2 to Wh/m2: 13.28e6 / 3600 is about 3689.
  w.Add("net_radiation", 13.28e6 / 3600.0);
  w.Add("albedo", 0.23);
  // The night is as warm as the day, so both parts of the day work with the same temperature and
  // can be compared with a hand calculation for the whole day.
  w.Add("temperature_night", 16.9);
  w.AddLayer(1);
  for (int r = 1; r <= 2; ++r) {
    for (int c = 1; c <= 2; ++c) {
      w.Grid("leaf_area_index1")[r][c] = 1.0 / (0.0004 * 70.0);
      w.Grid("vegetation_coverage_degree1")[r][c] = 1.0;
      w.Grid("SurfaceCanopyResistance1")[r][c] = 70.0;
      // Solves 4.72 ln(20 / z)^2 / (1 + 0.54 u) = 208 / u for the roughness z, so that the
      // aerodynamic resistance becomes that of the reference crop. With u = 2.078 the right side
      // is 100.1 and z comes out at about 0.024.
      w.Grid("RoughnessLength1")[r][c] = 20.0 / std::exp(std::sqrt(208.0 / 2.078 * (1.0 + 0.54 * 2.078) / 4.72));
      // The huge resistance shuts off the soil evaporation, so the demand goes to the layer; the
      // last check confirms that less than 0.001 mm is left for the soil.
      w.Grid("SurfaceEvaporationResistance")[r][c] = 1e9;
    }
  }
  w.AddSoilGrids(0.8, 100.0);
  EvapotranspirationSection s;
  s.interval = 1440;
  w.ControlFile(s.Text());
  w.settings.latitude = 50.8;
  w.settings.longitude = 4.4;
  w.settings.referenceMeridian = 15.0;
  w.settings.min_to_int_end = 1440.0;
  const test::Built<verdunstungsmodellklasse> b = BuildModel<verdunstungsmodellklasse>(w.settings);
  ASSERT_EQ(b.errorCode, 0);
  b.model->CalcPotentialEvapotranspiration(kJuly6);
  const solar::DayNight& dn = b.model->GetDayNight();
  // Both parts of the day have to exist, or the net radiation would not be shared at all and the
  // test would prove nothing.
  EXPECT_GT(dn.nightFraction, 0.01);
  EXPECT_GT(dn.dayFraction, 0.01);
  EXPECT_NEAR(w.Grid("pot_transpiration1")[1][1], 3.755, 0.01);
  // A second, wider comparison: within 5 per cent of 3.9 means at least 3.705, which the 3.755 of
  // the hand calculation meets.
  EXPECT_NEAR(w.Grid("pot_transpiration1")[1][1], 3.9, 0.05 * 3.9);
  EXPECT_LT(w.Grid("potential_evaporation")[1][1], 1e-3);
}

// A Penman-Monteith world with a fixed place and steps of 60 min, together with the model built on
// it. Tests adjust the grids through w, call Build and then run the step they need.
struct PenmanStep {
  explicit PenmanStep(int layers = 1, int rows = 3, int cols = 4) : w(layers, rows, cols) {
    w.settings.latitude = 49.6;
    w.settings.longitude = 6.1;
    w.settings.referenceMeridian = 15.0;
    w.settings.min_to_int_end = 60.0;
  }
  // The reference points into built, so a second call would replace the model and invalidate
  // references from the first one.
  verdunstungsmodellklasse& Build(const EvapotranspirationSection& s = EvapotranspirationSection{},
                                  const std::string& more = "") {
    built = w.Build(s, more);
    EXPECT_EQ(built.errorCode, 0);
    return *built.model;
  }
  double at(const std::string& grid, int r = 1, int c = 1) { return w.Grid(grid)[r][c]; }
  // Declared before built, so that the world is destroyed after the model that works on its pool.
  PenmanWorld w;
  test::Built<verdunstungsmodellklasse> built;
};

// The fields are hour, day, month and year.
constexpr ModelDate kJuneNoon{12, 21, 6, 2000};
constexpr ModelDate kJuneMidnight{0, 21, 6, 2000};

TEST(PotentialEvapotranspiration, LayerTotalsAddTheLayersAndTheSoil) {
  PenmanStep p(2);
  p.Build().CalcPotentialEvapotranspiration(kJuneNoon);
  const double etp1 = p.at("pot_transpiration1"), etp2 = p.at("pot_transpiration2");
  EXPECT_GT(etp1, 0.0);
  EXPECT_GT(etp2, 0.0);
  EXPECT_LT(etp2, etp1);  // less radiation, more resistance below
  // The total holds the soil evaporation as well as the layers. The interception total below has
  // no such soil part.
  EXPECT_NEAR(p.at("pot_transpiration0"), etp1 + etp2 + p.at("potential_evaporation"), 1e-12);
  EXPECT_NEAR(p.at("potential_InterceptionEvap0"),
              p.at("potential_InterceptionEvap1") + p.at("potential_InterceptionEvap2"), 1e-12);
  EXPECT_GT(p.at("AspectCorrectedGlobalRadiation"), 0.0);
  // No correction grid is set, so the input radiation of 400 passes through unchanged.
  EXPECT_EQ(p.at("AspectCorrectedGlobalRadiation"), 400.0);
}

TEST(PotentialEvapotranspiration, AtNightThereIsNoGlobalRadiation) {
  PenmanStep p;
  p.Build().CalcPotentialEvapotranspiration(kJuneMidnight);
  // The input grid is not cleared for the night; the model itself has to set the radiation to 0
  // after sunset. The night demand may be small but not negative.
  EXPECT_EQ(p.at("AspectCorrectedGlobalRadiation"), 0.0);
  EXPECT_EQ(p.at("cloudiness"), 0.5);
  EXPECT_GE(p.at("pot_transpiration1"), 0.0);
}

// Layer 1 without land use over a present layer 2: layer 2 is the top layer
// and gets what a single layer with its parameters gets.
TEST(PotentialEvapotranspiration, FirstLayerWithLandUseActsAsTheTopLayer) {
  PenmanStep two(2);
  // Only one cell loses its first layer, so the rest of the same grid serves as the comparison for
  // cells with both layers.
  two.w.Grid("landuse1")[1][1] = -9999.0;
  two.w.Grid("leaf_area_index1")[1][1] = -9999.0;
  two.Build().CalcPotentialEvapotranspiration(kJuneNoon);
  PenmanStep one(1);
  one.Build().CalcPotentialEvapotranspiration(kJuneNoon);
  EXPECT_EQ(two.at("pot_transpiration1"), 0.0);
  EXPECT_GT(two.at("pot_transpiration2"), 0.0);
  EXPECT_NEAR(two.at("pot_transpiration2"), one.at("pot_transpiration1"), 1e-12);
  EXPECT_NEAR(two.at("potential_evaporation"), one.at("potential_evaporation"), 1e-12);
  // Cells with both layers are not affected.
  EXPECT_NE(two.at("pot_transpiration2", 2, 2), one.at("pot_transpiration1", 2, 2));
}

TEST(PotentialEvapotranspiration, AbsentLowerLayerLeavesTheSoilToTheLayerAbove) {
  PenmanStep two(2);
  // The land use alone marks the layer as absent; its leaf area is still valid and must not be
  // used.
  two.w.Grid("landuse2")[1][1] = -9999.0;
  two.Build().CalcPotentialEvapotranspiration(kJuneNoon);
  PenmanStep one(1);
  one.Build().CalcPotentialEvapotranspiration(kJuneNoon);
  EXPECT_EQ(two.at("pot_transpiration2"), 0.0);
  // The total equals that of the one-layer run, so the missing layer neither adds its own demand
  // nor shades the soil.
  EXPECT_NEAR(two.at("pot_transpiration0"), one.at("pot_transpiration0"), 1e-12);
}

// The vegetation parameter grids change at the step that ends a day: the
// Penman-Monteith terms of the vegetation are taken from them at the first
// step and at every step that ends a day (23 h with min_to_int_end 60), and
// kept in between, unless a grid they derive from is reloaded (a dated
// standard grid, which may be read at any step). A run whose leaf area
// changes after noon gives in the afternoon what the run with the old leaf
// area gives, at the day end what the run with the new one gives; when the
// change is a reload, it gives the new one's at once.
TEST(PotentialEvapotranspiration, VegetationIsTakenAtTheFirstStepAtEveryDayEndAndAtEveryReload) {
  const std::vector<ModelDate> steps{kJuneNoon, ModelDate{13, 21, 6, 2000}, ModelDate{23, 21, 6, 2000}};
  const auto run = [&](double before, double after, bool reloaded = false) {
    PenmanStep p;
    verdunstungsmodellklasse& e = p.Build();
    std::vector<double> etp;
    for (const ModelDate& date : steps) {
      // The leaf area is before at noon and after in the two later steps, so the change falls
      // between the first and the second step.
      p.w.Grid("leaf_area_index1")[1][1] = date.hour == 12 ? before : after;
      // A reload is recognised by this counter and not by comparing values. Changing the grid
      // without it, as in the run called changed, stays unnoticed until the day ends.
      if (reloaded && date.hour == 13) ++Entry(p.w, "leaf_area_index1").valueChanges;
      e.CalcPotentialEvapotranspiration(date);
      etp.push_back(p.at("pot_transpiration1"));
    }
    return etp;
  };
  const std::vector<double> old = run(1.0, 1.0), changed = run(1.0, 3.5), fresh = run(3.5, 3.5),
                            reloaded = run(1.0, 3.5, true);
  EXPECT_EQ(changed[1], old[1]);
  EXPECT_EQ(changed[2], fresh[2]);
  // This and the last check make sure that the leaf area matters at these hours; otherwise the
  // equalities above would hold whatever the model did.
  EXPECT_NE(fresh[2], old[2]);
  EXPECT_EQ(reloaded[1], fresh[1]);
  EXPECT_NE(fresh[1], old[1]);
}

TEST(PotentialEvapotranspiration, OneAndFourThreadsGiveIdenticalGrids) {
  const auto run = [](int threads) {
    // The thread count applies beyond this model, so it is saved and put back for the tests that
    // follow.
    const int saved = omp_get_max_threads();
    omp_set_num_threads(threads);
    // Neither 17 rows nor 13 columns divide evenly by four, so the threads get unequal shares of
    // the work.
    PenmanStep p(3, 17, 13);
    for (int r = 1; r <= 17; ++r) {
      for (int c = 1; c <= 13; ++c) {
        // The inputs differ from cell to cell, so that a value written to the wrong cell or taken
        // from another thread's cell shows up.
        p.w.Grid("temperature")[r][c] = 5.0 + r + 0.3 * c;
        p.w.Grid("wind_speed")[r][c] = 0.5 + 0.1 * r * c;
        p.w.Grid("leaf_area_index2")[r][c] = 0.2 * c;
      }
    }
    verdunstungsmodellklasse& e = p.Build();
    std::vector<double> values;
    // One model runs all four hours, from night through midday to evening, so state kept from step
    // to step is compared as well.
    for (long hour : {4L, 10L, 13L, 20L}) {
      e.CalcPotentialEvapotranspiration(ModelDate{hour, 21, 6, 2000});
      for (const char* g : {"pot_transpiration0", "pot_transpiration3", "potential_InterceptionEvap2",
                            "potential_evaporation", "SSDTemp", "cloudiness"}) {
        for (int r = 1; r <= 17; ++r) {
          for (int c = 1; c <= 13; ++c) values.push_back(p.at(g, r, c));
        }
      }
    }
    omp_set_num_threads(saved);
    return values;
  };
  const std::vector<double> serial = run(1);
  const std::vector<double> parallel = run(4);
  ASSERT_EQ(serial.size(), parallel.size());
  // The values have to agree exactly, without a tolerance. The loop stops at the first difference,
  // and its index tells the step, grid and cell.
  for (std::size_t i = 0; i < serial.size(); ++i) ASSERT_EQ(serial[i], parallel[i]) << i;
}

// Bad meteorological input: values out of range are limited (one WARNING per
// grid), nodata leaves the cell without result, nothing becomes NaN.
TEST(PotentialEvapotranspiration, BadInputIsLimitedOrLeftWithoutResult) {
  PenmanStep p;
  p.w.Grid("air_humidity")[1][1] = 85.0;  // per cent
  p.w.Grid("air_humidity")[1][2] = -0.2;
  p.w.Grid("wind_speed")[2][1] = -3.0;
  p.w.Grid("global_radiation")[2][2] = -9999.0;
  p.w.Grid("global_radiation")[3][1] = -50.0;
  verdunstungsmodellklasse& e = p.Build();
  e.CalcPotentialEvapotranspiration(kJuneNoon);
  // A second step with the same bad grids shows that the warnings are not repeated in each step.
  e.CalcPotentialEvapotranspiration(ModelDate{13, 21, 6, 2000});
  for (int r = 1; r <= 3; ++r) {
    for (int c = 1; c <= 4; ++c) {
      for (const char* g : {"pot_transpiration0", "pot_transpiration1", "potential_InterceptionEvap1",
                            "potential_evaporation"}) {
        const double v = p.at(g, r, c);
        // NaN is tested first because it fails every comparison, and the failure would then look
        // like a wrong sign or value.
        ASSERT_FALSE(std::isnan(v)) << g << r << c;
        // This is the cell with nodata radiation. The negative radiation in row 3 is limited
        // instead, so that cell still has to give a result of at least 0.
        if (r == 2 && c == 2) {
          EXPECT_EQ(v, -9999.0) << g;
        } else {
          EXPECT_GE(v, 0.0) << g << r << c;
        }
      }
    }
  }
  // The real step has to pass the missing result on and must not take -9999 from the soil as if it
  // were a demand.
  e.CalcRealEvapotranspiration(kJuneNoon);
  EXPECT_EQ(p.at("real_transpiration0", 2, 2), -9999.0);
  EXPECT_EQ(p.at("soil_storage", 2, 2), 0.8);
  const std::vector<std::string> warnings = EntriesOfLevel(p.w.log, 2);
  // Two bad humidity cells and two steps still give one entry for that grid, so wind, humidity and
  // radiation make three.
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_NE(warnings[0].find("wind speed"), std::string::npos);
  EXPECT_NE(warnings[1].find("relative air humidity"), std::string::npos);
  EXPECT_NE(warnings[2].find("radiation"), std::string::npos);
}

TEST(PotentialEvapotranspiration, RadiationCorrectionScalesTheDirectPartOfTheInput) {
  PenmanStep p;
  Matrix2D correction(3, 4);
  for (int r = 1; r <= 3; ++r) {
    for (int c = 1; c <= 4; ++c) correction[r][c] = 1.5;
  }
  verdunstungsmodellklasse& e = p.Build();
  // The grid has to be handed over before the step, because the radiation is corrected while the
  // step is calculated.
  e.SetRadiationCorrectionGrid(&correction);
  e.CalcPotentialEvapotranspiration(kJuneNoon);
  // RGEX = R (1 + (1 - a0) S (c - 1)), written back into the input grid.
  const double rgex = p.at("AspectCorrectedGlobalRadiation");
  EXPECT_GT(rgex, 400.0);
  EXPECT_EQ(p.at("global_radiation"), rgex);
  const double S = p.at("SSDTemp");
  // Here 1 - a0 is 0.77 and c - 1 is 0.5. With S = 0.5 the radiation would rise from 400 to 400 (1
  // + 0.1925) = 477.
  EXPECT_NEAR(rgex, 400.0 * (1.0 + 0.77 * S * 0.5), 1e-9);
}

// ------------------------------------------------------------- real step

struct RealStep : PenmanStep {
  RealStep() : PenmanStep(1, 1, 1) {}
  // Runs a full step with a demand chosen by the caller: sb is the soil moisture as a fraction,
  // nfk the size of the store in mm, etp1 the demand of the layer and soilDemand that of the soil.
  verdunstungsmodellklasse& Run(double sb, double nfk, double etp1, double soilDemand) {
    w.Grid("soil_storage")[1][1] = sb;
    w.Grid("available_soil_moisture")[1][1] = nfk;
    verdunstungsmodellklasse& e = Build();
    e.CalcPotentialEvapotranspiration(kJuneNoon);
    // Set only after the potential step, which would otherwise overwrite both demands with its own
    // results.
    w.Grid("pot_transpiration1")[1][1] = etp1;
    w.Grid("potential_evaporation")[1][1] = soilDemand;
    e.CalcRealEvapotranspiration(kJuneNoon);
    return e;
  }
};

TEST(RealEvapotranspiration, DrySoilReducesTheTranspiration) {
  RealStep a;
  // Below a moisture of 0.6 the transpiration falls in proportion: 0.3 / 0.6 halves the 2 mm to 1
  // mm, and 1 mm out of 100 mm lowers the storage to 0.29. At 0.6 the full demand is met.
  a.Run(0.3, 100.0, 2.0, 0.0);
  EXPECT_NEAR(a.at("real_transpiration1"), 1.0, 1e-12);
  EXPECT_NEAR(a.at("soil_storage"), 0.29, 1e-12);
  RealStep b;
  b.Run(0.6, 100.0, 2.0, 0.0);
  EXPECT_NEAR(b.at("real_transpiration1"), 2.0, 1e-12);
}

TEST(RealEvapotranspiration, SoilEvaporationTakesOnlyTheWaterLeft) {
  RealStep s;
  s.Run(0.005, 100.0, 1.0, 1.0);
  // The store holds 0.005 x 100 = 0.5 mm. The layer goes first and takes 0.005 / 0.6, about 0.008
  // mm; the soil wants 1 mm but gets the remaining 0.492 mm. Together they take 0.5 mm and leave
  // the store at exactly 0.
  const double e = 0.005 / 0.6;
  EXPECT_NEAR(s.at("real_transpiration1"), e, 1e-12);
  EXPECT_NEAR(s.at("real_evaporation"), 0.5 - e, 1e-12);
  EXPECT_EQ(s.at("soil_storage"), 0.0);
  EXPECT_NEAR(s.at("real_transpiration0"), 0.5, 1e-12);
}

// A cell without usable field capacity has no root-zone water: neither the
// layers nor the soil evaporate from it, however moist it counts.
TEST(RealEvapotranspiration, CellWithoutRootZoneStoreTakesNothingFromTheSoil) {
  RealStep s;
  // At a moisture of 0.4 the layer could otherwise transpire at two thirds of its demand, so the
  // zeros below come from the missing store and not from dryness.
  s.Run(0.4, 0.0, 2.0, 1.0);
  EXPECT_EQ(s.at("real_transpiration1"), 0.0);
  EXPECT_EQ(s.at("real_evaporation"), 0.0);
  EXPECT_EQ(s.at("real_transpiration0"), 0.0);
  EXPECT_EQ(s.at("soil_storage"), 0.4);
}

TEST(RealEvapotranspiration, PondedLakeSuppliesTheTranspirationFirst) {
  RealStep s;
  // The lake grids are added before Build so that the model can find them by name. The references
  // still show the pool's values after the step.
  Matrix2D& lakes = s.w.Add("lake_codes", 1.0);
  Matrix2D& pond = s.w.Add("ponding_storage", 3.0);
  s.w.Add("max_ponding_storage", 1.0);
  verdunstungsmodellklasse& e = s.Build(EvapotranspirationSection{}, "[lake_model]\n1\n1\n0.08\n0.001\n0\n");
  e.CalcPotentialEvapotranspiration(kJuneNoon);
  s.w.Grid("pot_transpiration1")[1][1] = 5.0;
  s.w.Grid("potential_evaporation")[1][1] = 1.0;
  e.CalcRealEvapotranspiration(kJuneNoon);
  // The pond covers 3 of the 5 mm and is then empty. The other 2 mm stay in the demand grid and
  // are not taken from the soil in this step, so the layer ends at 3 mm.
  EXPECT_EQ(s.at("real_transpiration1"), 3.0);
  EXPECT_EQ(pond[1][1], 0.0);
  EXPECT_EQ(s.at("pot_transpiration1"), 2.0);
  // The pond is empty now: the soil gives the soil evaporation.
  EXPECT_EQ(s.at("real_evaporation"), 1.0);
  // Only the soil evaporation of 1 mm comes out of the soil, 0.01 of the 100 mm store.
  EXPECT_NEAR(s.at("soil_storage"), 0.8 - 0.01, 1e-12);
  EXPECT_EQ(lakes[1][1], 1.0);
}

// A lake cell with water standing on it evaporates as open water: all net
// radiation and no surface resistance in its lowest layer, no soil and no
// interception evaporation; the lake switch 2 does not draw on the pond.
TEST(PotentialEvapotranspiration, PondedLakeCellsEvaporateAsOpenWater) {
  PenmanStep p;
  Matrix2D& lakes = p.w.Add("lake_codes", 0.0);
  Matrix2D& pond = p.w.Add("ponding_storage", 0.0);
  lakes[1][1] = 3.0;
  pond[1][1] = 50.0;
  lakes[1][2] = 3.0;  // a lake cell without water is land
  p.w.Add("max_ponding_storage", 1.0);
  verdunstungsmodellklasse& e = p.Build(EvapotranspirationSection{}, "[lake_model]\n2\n1\n0.08\n0.001\n0\n");
  e.CalcPotentialEvapotranspiration(kJuneNoon);
  EXPECT_EQ(p.at("potential_evaporation"), 0.0);
  EXPECT_EQ(p.at("potential_InterceptionEvap1"), 0.0);
  EXPECT_GT(p.at("pot_transpiration1"), p.at("pot_transpiration1", 1, 2));
  EXPECT_GT(p.at("potential_evaporation", 1, 2), 0.0);
  // Cell (1, 2) has a lake code but no water and has to match cell (2, 2), which is no lake at
  // all: the standing water decides, not the code.
  EXPECT_EQ(p.at("pot_transpiration1", 1, 2), p.at("pot_transpiration1", 2, 2));
  p.w.Grid("pot_transpiration1")[1][1] = 2.0;
  e.CalcRealEvapotranspiration(kJuneNoon);
  // With the lake switch at 2 the 2 mm come from the soil, 0.02 of the store, and the pond keeps
  // its 50 mm. The moisture of 0.8 lies above 0.6, so the demand is met in full.
  EXPECT_EQ(pond[1][1], 50.0);
  EXPECT_NEAR(p.at("soil_storage"), 0.8 - 0.02, 1e-12);
}

// The glacier share of a cell enters the statistics once, with the value 0.
TEST(RealEvapotranspiration, GlacierShareCountsOnceInTheStatistics) {
  RealStep s;
  s.w.Add("GlacierizedCells", 0.25);
  EvapotranspirationSection section;
  // A numeric code turns on the statistics file that is read back below.
  section.statCode = "2001";
  verdunstungsmodellklasse& e = s.Build(section);
  e.CalcPotentialEvapotranspiration(kJuneNoon);
  s.w.Grid("pot_transpiration1")[1][1] = 2.0;
  s.w.Grid("potential_evaporation")[1][1] = 0.0;
  e.CalcRealEvapotranspiration(kJuneNoon);
  e.ReleaseModule();
  const std::string text = test::ReadFile(s.w.dir.file("etr_Layer_1.stat"));
  // The search starts before the final line break, so it finds the one that ends the previous
  // line, and last becomes the final record.
  const std::string last = text.substr(text.rfind('\n', text.size() - 2) + 1);
  double value = 0.0;
  int year = 0, month = 0, day = 0, hour = 0;
  ASSERT_EQ(std::sscanf(last.c_str(), "%d %d %d %d %lf", &year, &month, &day, &hour, &value), 5) << text;
  EXPECT_NEAR(value, 0.75 * 2.0, 1e-4);  // twice would give 1.5 / 1.25 = 1.2
}

// A cell glacier in "GlacierizedCells" and free of ice in "ice_firn": on its
// own the model takes the fraction grid and leaves the cell's soil alone;
// with "ice_firn" handed to it the cell transpires.
TEST(RealEvapotranspiration, HandedGlacierGridReplacesTheOneFoundByName) {
  for (const bool handed : {false, true}) {
    RealStep s;
    s.w.Add("GlacierizedCells", 1.0);
    Matrix2D& iceFirn = s.w.Add("ice_firn", -9999.0);
    const double soilBefore = s.at("soil_storage");
    verdunstungsmodellklasse& e = s.Build();
    // The grid is handed over after Build, when the model has already found "GlacierizedCells" by
    // name, so this tests that the later call takes precedence.
    if (handed) e.SetGlacierGrid(&iceFirn);
    e.CalcPotentialEvapotranspiration(kJuneNoon);
    s.w.Grid("pot_transpiration1")[1][1] = 2.0;
    e.CalcRealEvapotranspiration(kJuneNoon);
    if (handed) {
      EXPECT_GT(s.at("real_transpiration1"), 0.0);
      EXPECT_LT(s.at("soil_storage"), soilBefore);
    } else {
      // The cell counts as fully glacier, so the 2 mm of demand set above must leave both the
      // transpiration and the soil at rest.
      EXPECT_EQ(s.at("real_transpiration1"), 0.0);
      EXPECT_EQ(s.at("soil_storage"), soilBefore);
    }
  }
}

// Without the interception model's grid the collected total is the layer
// total plus the snow evaporation; with it, the sum of its parts.
TEST(RealEvapotranspiration, CollectingAStepFilledElsewhereFormsTheCellTotal) {
  RealStep s;
  verdunstungsmodellklasse& e = s.Build();
  e.CalcPotentialEvapotranspiration(kJuneNoon);
  // The real step is not calculated here. The test resets the grids and fills them itself, as
  // another model would, and collecting has to build the total from what it finds.
  e.ResetRealEvapotranspiration(kJuneNoon);
  s.w.Grid("real_transpiration1")[1][1] = 1.5;
  s.w.Grid("real_transpiration0")[1][1] = 2.0;
  s.w.Grid("snow_evaporation")[1][1] = 0.25;
  e.CollectRealEvapotranspiration(kJuneNoon);
  // Without the interception grid the total already present counts, 2.0 + 0.25; the 1.5 of the
  // layer is not added again.
  EXPECT_EQ(s.at("real_transpiration0"), 2.25);

  Matrix2D& intercepted = s.w.Add("interception_evaporation0", 0.5);
  e.ResetRealEvapotranspiration(kJuneNoon);  // finds the interception grid now
  // The second reset leaves the layer's 1.5 and the snow's 0.25 in place, so only the soil part
  // has to be set.
  s.w.Grid("real_evaporation")[1][1] = 0.125;
  e.CollectRealEvapotranspiration(kJuneNoon);
  // The parts add up to 2.375. The total of 2.25 from the first collection is replaced and does
  // not enter the sum. All values are exact binary fractions, which allows the comparison without
  // a tolerance.
  EXPECT_EQ(s.at("real_transpiration0"), 0.5 + 0.25 + 0.125 + 1.5);
  EXPECT_EQ(intercepted[1][1], 0.5);
}

// ------------------------------------------------------------ snow cover

struct SnowStep : PenmanStep {
  SnowStep() : PenmanStep(1, 1, 1), snow(1, 1) {}
  // W = 3 mm, a layer demand of 2 mm and a soil demand of 2 mm.
  void Run(int snowMethod, double W) {
    // The snow grid and the method are handed over before the step. The demands and the snow water
    // are set after the potential step, so that it cannot overwrite them.
    verdunstungsmodellklasse& e = Build();
    e.SetSnowStorageGrid(&snow);
    e.SetSnowMethod(snowMethod);
    e.CalcPotentialEvapotranspiration(kJuneNoon);
    w.Grid("pot_transpiration1")[1][1] = 2.0;
    w.Grid("potential_evaporation")[1][1] = 2.0;
    w.Grid("snow_evaporation")[1][1] = 0.7;  // as a snow model of its own sublimation writes it
    snow[1][1] = W;
    e.CalcSnowEvaporation(kJuneNoon);
  }
  Matrix2D snow;
};

TEST(SnowEvaporation, TheSnowCoverMeetsTheDemandFirst) {
  SnowStep s;
  // The 3 mm of snow first cover the 2 mm of the layer and then 1 of the 2 mm of the soil, which
  // leaves a soil demand of 1 mm. The snow evaporation becomes 3 mm and replaces the 0.7 written
  // before.
  s.Run(1, 3.0);
  EXPECT_EQ(s.at("pot_transpiration1"), 0.0);
  EXPECT_EQ(s.at("potential_evaporation"), 1.0);
  EXPECT_EQ(s.at("snow_evaporation"), 3.0);
  EXPECT_EQ(s.snow[1][1], 0.0);
}

TEST(SnowEvaporation, WithoutSnowNothingChanges) {
  SnowStep s;
  s.Run(1, 0.0);
  EXPECT_EQ(s.at("pot_transpiration1"), 2.0);
  // With method 1 the grid is written even when there is no snow, so the earlier 0.7 is set to 0
  // and does not count as evaporation of this step.
  EXPECT_EQ(s.at("snow_evaporation"), 0.0);
}

TEST(SnowEvaporation, EnergyBalanceMethodsOnlyCancelTheDemandUnderSnow) {
  SnowStep s;
  // With method 6 the sublimation comes from the snow model. Both demands are cancelled, but the
  // 0.7 and the 10 mm of snow have to stay untouched, or the loss would be counted twice.
  s.Run(6, 10.0);
  EXPECT_EQ(s.at("pot_transpiration1"), 0.0);
  EXPECT_EQ(s.at("potential_evaporation"), 0.0);
  EXPECT_EQ(s.at("snow_evaporation"), 0.7);
  EXPECT_EQ(s.snow[1][1], 10.0);
}

// ------------------------------------------------------------ lake settings

// The lake settings reach the model with the common settings; it says so
// when the basin has no lake grid.
TEST(EvapotranspirationLakes, WithoutLakeGridTheModelSaysLakesAreOff) {
  test::SubmodelWorld world(3, 4);
  world.ControlFile(kOff);
  const test::Built<verdunstungsmodellklasse> built = BuildModel<verdunstungsmodellklasse>(world.settings);
  ASSERT_EQ(built.thrown, 0);
  // The report has to work on a model that is switched off, and the lake switch then reads 0.
  built.model->ReportLakeSettings();
  EXPECT_EQ(built.model->GetLakeFlowControlParameter(), 0);
  EXPECT_EQ(EntriesOfLevel(world.log, 3),
            std::vector<std::string>{"no LAKE-grid was found in evapotranspiration;Lake modelling is switched off "
                                     "for evapotranspiration.;"});
}

}  // namespace
}  // namespace zentrova
