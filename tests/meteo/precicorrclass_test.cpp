/*
 * Checks the correction of measured precipitation by a factor of constant plus slope times wind
 * speed, with rain coefficients above the threshold temperature and snow coefficients at or below
 * it. The cases go from the bare factor through the reading of the control section to the
 * correction of a grid and of station values. Inputs and control file have to be in place before
 * the model is built, because the constructor looks them up. Corrections work in place, so results
 * are read back from the same matrices, station values and regression lines that went in.
 */
#include "meteo/precicorrclass.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/exit_codes.h"
#include "core/model_build.h"
#include "core/submodel_world.h"
#include "meteo/meteo_world.h"
#include "meteo/meteointerpol.h"

namespace zentrova {
namespace {

using test::EntriesOfLevel;

constexpr double kNodata = -9999.0;
// Threshold 0.5 deg C; rain 1.02 + 0.01 u, snow 1.05 + 0.03 u.
const std::string kSection =
    "[precipitation_correction]\n1 do_it\n0.5 threshold\n1.02 rain constant\n0.01 rain slope\n1.05 snow "
    "constant\n0.03 snow slope\n";

TEST(GaugeCorrection, RainAboveTheThresholdSnowAtAndBelowIt) {
  const GaugeCorrection c{0.5, 1.02, 0.01, 1.05, 0.03};
  EXPECT_DOUBLE_EQ(c.Factor(0.6, 2.0), 1.04);
  EXPECT_DOUBLE_EQ(c.Factor(0.5, 2.0), 1.11);
  EXPECT_DOUBLE_EQ(c.Factor(-3.0, 0.0), 1.05);
}

// ---------------------------------------------------------- the section

struct SectionCase {
  const char* name;
  std::string control;
  // Expected both as the thrown code and in the constructor's error argument; 0 means that
  // construction succeeds.
  int code;
  std::string fatal;  // the start of the one FATAL entry; empty: none
  // GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
  // bytes of the struct.
  friend void PrintTo(const SectionCase& c, std::ostream* os) { *os << c.name; }
};

class PrecipitationCorrectionSection : public ::testing::TestWithParam<SectionCase> {};

TEST_P(PrecipitationCorrectionSection, IsReadWhole) {
  const SectionCase& c = GetParam();
  test::SubmodelWorld w(3, 4);  // no "precipitation" grid: do_it 0 needs none
  w.ControlFile(c.control);
  const test::Built<precicorrclass> b =
      test::BuildModel<precicorrclass>(w.settings, std::vector<meteointerpol*>{}, std::vector<std::string>{}, 0);
  EXPECT_EQ(b.thrown, c.code);
  EXPECT_EQ(b.errorCode, c.code);
  const std::vector<std::string> fatal = EntriesOfLevel(w.log, 0);
  if (c.fatal.empty()) {
    EXPECT_TRUE(fatal.empty());
    return;
  }
  // Has to be an ASSERT, since fatal[0] below must not be read from an empty vector.
  ASSERT_EQ(fatal.size(), 1u);
  EXPECT_NE(fatal[0].find(c.fatal), std::string::npos) << fatal[0];
}

// The five values after do_it, in the order in which the section is read; the words behind the
// numbers are optional, as the cases with bare numbers show.
constexpr const char* kValues =
    "0.5 threshold\n1.1 rain constant\n0.01 rain slope\n1.3 snow constant\n0.05 snow slope\n";

// The German text in a message names the value at which reading stopped: five numbers fail at the
// sixth value, "warm" at the second. The header [precipitation] must not pass for the longer
// section name.
INSTANTIATE_TEST_SUITE_P(
    Sections, PrecipitationCorrectionSection,
    ::testing::Values(
        SectionCase{"off", std::string("[precipitation_correction]\n0 do_it\n") + kValues, 0, ""},
        SectionCase{"on_without_precipitation", std::string("[precipitation_correction]\n1 do_it\n") + kValues,
                    exit_code::kGridMissing, "precipitation not found in memory"},
        // All six values are read whatever do_it says.
        SectionCase{"off_without_snow_slope", "[precipitation_correction]\n0\n0.5\n1.1\n0.01\n1.3\n",
                    exit_code::kControlFile, "error in control file, Anstieg Schnee fuer ; precipitation_correction"},
        SectionCase{"threshold_not_a_number", "[precipitation_correction]\n0\nwarm\n1.1\n0.01\n1.3\n0.05\n",
                    exit_code::kControlFile, "error in control file, Grenztemperatur fuer ; precipitation_correction"},
        SectionCase{"missing_section", "[precipitation]\n0\n", exit_code::kControlFile,
                    "error in control file, [precipitation_correction]"}),
    [](const ::testing::TestParamInfo<SectionCase>& p) { return std::string(p.param.name); });

// --------------------------------------------------- the grid correction

// A 3 x 4 world whose cell (1, 1) lies outside the domain, with the grids
// "precipitation" (10 mm), "temperature" (5 deg C) and "wind_speed" (2 m/s).
class GridCorrection : public ::testing::Test {
 protected:
  // Row and column indices start at 1. The section written here has do_it 1; a test can replace it
  // as long as it does so before Build().
  GridCorrection() : p(3, 4), t(3, 4), u(3, 4) {
    world.zoneGrid[1][1] = kNodata;
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 4; ++j) {
        p[i][j] = 10.0;
        t[i][j] = 5.0;
        u[i][j] = 2.0;
      }
    }
    world.ControlFile(kSection);
  }
  test::Built<precicorrclass> Build() {
    return test::BuildModel<precicorrclass>(world.settings, std::vector<meteointerpol*>{},
                                            std::vector<std::string>{}, 1);
  }

  test::SubmodelWorld world{3, 4};
  Matrix2D p, t, u;
};

// The grids are registered by address, so p itself holds the corrected values afterwards.
TEST_F(GridCorrection, CorrectsActiveCellsByTemperatureAndWind) {
  world.Register(2, "precipitation", &p);
  world.Register(3, "temperature", &t);
  world.Register(4, "wind_speed", &u);
  p[1][1] = 5.0;           // outside the domain, inside the row's range
  p[2][2] = -10000.0;      // missing
  p[2][3] = kNodata;       // nodata
  t[3][1] = 0.5;           // at the threshold: snow
  // -9999 is compared like an ordinary temperature and lies below the threshold. The station
  // correction differs: there a missing temperature counts as rain.
  t[3][2] = kNodata;       // a nodata temperature selects snow
  u[3][3] = 0.0;
  const test::Built<precicorrclass> b = Build();
  ASSERT_EQ(b.thrown, 0);
  EXPECT_TRUE(b.model->IsIncomplete());  // temperature and wind only as grids
  b.model->CorrectStationData();         // inactive: no station data
  // Checked between the two calls, because the grid correction changes this cell and would hide an
  // effect of the station call.
  EXPECT_EQ(p[3][4], 10.0);
  b.model->CorrectPrecipitationGrid();
  EXPECT_EQ(p[1][1], 5.0);
  EXPECT_EQ(p[2][2], -10000.0);
  EXPECT_EQ(p[2][3], kNodata);
  // Rain at 2 m/s gives 10 * 1.04, the two snow cells 10 * 1.11, and the calm cell 10 * 1.02.
  EXPECT_DOUBLE_EQ(p[3][4], 10.4);
  EXPECT_DOUBLE_EQ(p[3][1], 11.1);
  EXPECT_DOUBLE_EQ(p[3][2], 11.1);
  EXPECT_DOUBLE_EQ(p[3][3], 10.2);
}

// An absent temperature grid selects rain, unlike a nodata cell in an existing one, and absent
// wind drops the slope term: 10 * 1.02 = 10.2.
TEST_F(GridCorrection, WithoutTemperatureAndWindTheRainConstantServes) {
  world.Register(2, "precipitation", &p);
  const test::Built<precicorrclass> b = Build();
  ASSERT_EQ(b.thrown, 0);
  b.model->CorrectPrecipitationGrid();
  EXPECT_DOUBLE_EQ(p[2][2], 10.2);
}

// The new control file replaces the fixture's section. With do_it 1 the same inputs would give
// 10.2, as in the test before.
TEST_F(GridCorrection, SwitchedOffCorrectsNothing) {
  world.Register(2, "precipitation", &p);
  world.ControlFile("[precipitation_correction]\n0\n0.5\n1.02\n0.01\n1.05\n0.03\n");
  const test::Built<precicorrclass> b = Build();
  ASSERT_EQ(b.thrown, 0);
  b.model->CorrectPrecipitationGrid();
  b.model->CorrectStationData();
  EXPECT_EQ(p[2][2], 10.0);
}

// ------------------------------------------------- the station correction

// Three stations; the interpolators use Thiessen polygons, so at a station
// they give that station's value.
struct StationCase {
  const char* name;
  // Appended to the time stamp "2000 1 1 0 " to form the record.
  std::string temperatures;  // of the three stations, one record
  std::string winds;         // empty: no wind input
  // Registers a wind_speed grid without an interpolator, so there are no wind values at the
  // stations.
  bool windOnlyAsGrid;
  double first, second;  // the corrected values of stations 1 (10 mm) and 2 (20 mm)
};

// Each interpolator adds its section, name and pointer to the shared members, and Correction()
// then hands all of them over. Interpolators must therefore be created before Correction() is
// called.
class StationCorrection : public ::testing::TestWithParam<StationCase> {
 protected:
  // Builds the interpolator of the variable from its station values (rows
  // of "2000 1 1 h" and the values).
  std::unique_ptr<meteointerpol> Interpolator(const std::string& variable, const std::vector<std::string>& rows) {
    test::SectionText s;
    s.variable = variable;
    s.method = 4;
    s.stationLines = {world.Stations(variable + ".dat", test::StationFileText({100, 200, 300}, {50, 150, 350},
                                                                               {250, 250, 50}, rows))};
    s.resultGrid = variable + ".asc";
    // Lies below every station value used here, the missing marker -10000 included, so the limit
    // replaces none of them.
    s.lowerLimit = s.lowerReplacement = -20000.0;
    sections += s.Text();
    // Each call replaces the whole file, hence the accumulated text: the sections of earlier
    // variables have to stay in it.
    world.ControlFile(sections);
    int errorCode = 0;
    auto i = std::make_unique<meteointerpol>(errorCode, world.settings, variable, world.pool.FirstFreeEntry(),
                                             RegionTable{}, ModelDate{0, 1, 1, 2000});
    // Both vectors grow together, so that the same index gives a variable's name and its
    // interpolator.
    names.push_back(variable);
    list.push_back(i.get());
    return i;
  }
  // The precipitation input of method 2: one regression set per hour,
  // 20 - 0.01 z on all three lines (zlow 500 m, zup 1500 m).
  std::unique_ptr<meteointerpol> RegressionInterpolator() {
    test::WriteFile(world.dir.file("regression.dat"),
                    "jr mo\n2000 1 1 0 20 -0.01 500 20 -0.01 1500 20 -0.01 -10000 0 0\n");
    test::SectionText s;
    s.variable = "precipitation";
    s.method = 2;
    // This input has no station file; its data come from the regression file named in line3.
    s.stationLines = {"none"};
    s.line3 = world.dir.file("regression.dat");
    s.resultGrid = "precipitation.asc";
    sections += s.Text();
    world.ControlFile(sections);
    int errorCode = 0;
    auto i = std::make_unique<meteointerpol>(errorCode, world.settings, "precipitation", world.pool.FirstFreeEntry(),
                                             RegionTable{}, ModelDate{0, 1, 1, 2000});
    names.push_back("precipitation");
    list.push_back(i.get());
    return i;
  }
  std::unique_ptr<precicorrclass> Correction() {
    world.ControlFile(sections + kSection);
    int errorCode = 0;
    return std::make_unique<precicorrclass>(errorCode, world.settings, list, names, 1);
  }

  test::MeteoWorld world;
  std::string sections;
  std::vector<std::string> names;
  // Not owning: the tests hold the unique_ptrs and declare them before the correction, so the
  // interpolators are destroyed after it.
  std::vector<meteointerpol*> list;
};

// In the first case station 1 has rain at 2 m/s, 10 * 1.04 = 10.4, and station 2 snow at 4 m/s, 20
// * (1.05 + 0.12) = 23.4. The third station is missing and must keep its marker.
TEST_P(StationCorrection, CorrectsTheValidStationValuesInPlace) {
  const StationCase& c = GetParam();
  auto precipitation = Interpolator("precipitation", {"2000 1 1 0 10 20 -10000"});
  auto temperature = Interpolator("temperature", {"2000 1 1 0 " + c.temperatures});
  std::unique_ptr<meteointerpol> wind;
  Matrix2D windGrid(3, 4);
  if (!c.winds.empty()) wind = Interpolator("wind_speed", {"2000 1 1 0 " + c.winds});
  if (c.windOnlyAsGrid) world.Register(world.pool.FirstFreeEntry(), "wind_speed", &windGrid);
  const std::unique_ptr<precicorrclass> correction = Correction();
  // No time step is read before this, as the interpolators hold their first record after
  // construction.
  correction->CorrectStationData();
  const StationFile& stations = precipitation->Stations(0);
  EXPECT_DOUBLE_EQ(stations.Value(1), c.first);
  EXPECT_DOUBLE_EQ(stations.Value(2), c.second);
  EXPECT_EQ(stations.Value(3), -10000.0);
}

// Without wind the factors are the bare constants, 10 * 1.02 and 20 * 1.05. With all temperatures
// missing, station 2 gets the rain factor 1.02 + 0.04, hence 21.2.
INSTANTIATE_TEST_SUITE_P(
    Cases, StationCorrection,
    ::testing::Values(StationCase{"RainAndSnowByTemperatureAndWind", "5 -2 3", "2 4 1", false, 10.4, 23.4},
                      StationCase{"TemperatureAtTheThresholdIsSnow", "0.5 -2 3", "2 4 1", false, 11.1, 23.4},
                      StationCase{"MissingTemperatureIsRain", "-10000 -10000 -10000", "2 4 1", false, 10.4, 21.2},
                      StationCase{"NoWindGivesTheConstants", "5 -2 3", "", false, 10.2, 21.0},
                      // An input only as a grid switches the station correction off.
                      StationCase{"WindOnlyAsAGridCorrectsNothing", "5 -2 3", "", true, 10.0, 20.0}),
    [](const ::testing::TestParamInfo<StationCase>& p) { return std::string(p.param.name); });

// Equal values of 10 become 10.2 at the rain station and 10.5 at the snow station, so an equality
// result from before the correction no longer holds.
TEST_F(StationCorrection, StationsEqualBeforeTheCorrectionNeedNotBeEqualAfterIt) {
  auto precipitation = Interpolator("precipitation", {"2000 1 1 0 5 7 9", "2000 1 1 1 10 10 10"});
  auto temperature = Interpolator("temperature", {"2000 1 1 0 5 -2 3", "2000 1 1 1 5 -2 3"});
  const std::unique_ptr<precicorrclass> correction = Correction();
  // Moves on from the record of hour 0 to that of hour 1, the one with equal precipitation; both
  // inputs have to be at the same hour.
  precipitation->ReadNextTimeStep();
  temperature->ReadNextTimeStep();
  ASSERT_TRUE(precipitation->Stations(0).AllStationsEqual());
  correction->CorrectStationData();
  EXPECT_FALSE(precipitation->Stations(0).AllStationsEqual());
  // Must follow the correction, since the result grid is computed from the station values as they
  // are now.
  precipitation->InterpolateTimeStep(precipitation->GetActualDate());
  const Matrix2D& grid = precipitation->GetResultGrid();
  EXPECT_DOUBLE_EQ(grid[1][1], 10.2);   // nearest to station 1: rain
  EXPECT_DOUBLE_EQ(grid[1][2], 10.5);   // nearest to station 2: snow
}

TEST_F(StationCorrection, RegressionLinesOfMethod2AreRefittedToTheCorrectedValues) {
  auto precipitation = RegressionInterpolator();
  auto temperature = Interpolator("temperature", {"2000 1 1 0 5 5 5"});
  auto wind = Interpolator("wind_speed", {"2000 1 1 0 2 2 2"});
  const std::unique_ptr<precicorrclass> correction = Correction();
  // Set before the correction and above zup, which leaves the third line a range of heights to be
  // fitted over.
  correction->SetMaxElevation(2000.0);
  correction->CorrectStationData();
  // Rain everywhere with 2 m/s: every line is scaled by 1.04.
  const RegressionParameters p = precipitation->GetRegressionParameters();
  for (std::size_t k = 1; k <= 3; ++k) {
    EXPECT_NEAR(p.a[k], 20.8, 1e-9) << k;
    EXPECT_NEAR(p.b[k], -0.0104, 1e-12) << k;
  }
  // With a lower zone (zlow 500 m) zup keeps its place.
  EXPECT_EQ(p.zup, 1500.0);
  precipitation->InterpolateTimeStep(precipitation->GetActualDate());
  EXPECT_NEAR(precipitation->GetResultGrid()[3][4], 1.04 * (20.0 - 0.01 * 300.0), 1e-9);
}

}  // namespace
}  // namespace zentrova
