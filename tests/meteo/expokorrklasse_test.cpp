/*
 * Checks the exposure correction of radiation and temperature in three stages: the formulas alone,
 * the terrain shadow march, and then the complete submodel. The submodel tests register input
 * grids in a pool, write a control-file section, build the model from it and, where a result is
 * needed, run time steps and read the output grids back by their internal names. Inputs therefore
 * have to be in the pool before the build, and the model's own grids go into the entries that are
 * still free. The shadow march is compared with a serial reference under several thread counts,
 * because its result depends on which ray reaches a cell last.
 */
#include "meteo/expokorrklasse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "core/exit_codes.h"
#include "core/model_build.h"
#include "core/solar_geometry.h"
#include "core/submodel_world.h"
#include "meteo/radiation_correction_cell.h"
#include "meteo/shading.h"

namespace zentrova {
namespace {

using test::BuildModel;
using test::EntriesOfLevel;

constexpr double kNodata = -9999.0;
// The solar, radiation and shading functions called here take radians, while the slope and aspect
// grids are filled in degrees, so a test converts the former and leaves the latter as they are.
constexpr double kDeg = 3.14159265358979323846 / 180.0;

// ------------------------------------------------------- pure functions

// Duffie and Beckman, Solar Engineering of Thermal Processes, eq. 1.6.3: a
// surface tilted 30 degrees towards the south with the sun due south at a
// zenith angle of 40 degrees sees it at an incidence of 10 degrees.
TEST(IncidenceAngle, TiltedSurfaceFacingTheSunAgreesWithDuffieAndBeckman) {
  // The arguments are aspect, slope, sun azimuth and zenith angle. With the aspect equal to the
  // sun's azimuth the slope is subtracted from the zenith angle, 40 - 30 = 10; facing the opposite
  // way it is added, 40 + 30 = 70.
  const double ci = solar::CosIncidence(180.0 * kDeg, 30.0 * kDeg, 180.0 * kDeg, 40.0 * kDeg);
  EXPECT_NEAR(ci, std::cos(10.0 * kDeg), 1e-12);
  // Facing north the same sun comes in at 70 degrees.
  EXPECT_NEAR(solar::CosIncidence(0.0, 30.0 * kDeg, 180.0 * kDeg, 40.0 * kDeg), std::cos(70.0 * kDeg), 1e-12);
}

TEST(SlopeCosine, FacingAwayGetsNothingDullSkyIsHorizontalAndGainIsCapped) {
  // The arguments are the cosine of incidence, the cosine of the zenith angle and whether the sky
  // is dull. A surface turned away gets 0 even under a dull sky, so that check outranks the
  // horizontal fallback, which returns the cosine of the zenith angle, here 0.5. The cap would be
  // 5 * 0.5 = 2.5, so 0.9 passes unchanged.
  EXPECT_EQ(radiation::SlopeCosine(-0.2, 0.5, false), 0.0);
  EXPECT_EQ(radiation::SlopeCosine(0.0, 0.5, true), 0.0);
  EXPECT_EQ(radiation::SlopeCosine(0.9, 0.5, true), 0.5);
  EXPECT_EQ(radiation::SlopeCosine(0.9, 0.5, false), 0.9);
  // A steep slope facing a low sun: at most five times the horizontal.
  EXPECT_DOUBLE_EQ(radiation::SlopeCosine(0.9, 0.1, false), 0.5);
}

TEST(ClearSkyBeam, SolarConstantThroughOneAirMassOfTheClearSky) {
  // Sun in the zenith, one hour, fully sunlit: 1367 * 0.86^0.9.
  EXPECT_NEAR(radiation::ClearSkyBeam(0.0, 1.0, 1.0), 1367.0 * std::pow(0.86, 0.9), 1e-9);
  // The exponent is 0.9 divided by the cosine of the zenith angle, so 60 degrees doubles it to
  // 1.8. The last two arguments scale the beam as a product, 0.5 * 0.5 = 0.25.
  EXPECT_NEAR(radiation::ClearSkyBeam(60.0 * kDeg, 0.5, 0.5), 1367.0 * std::pow(0.86, 1.8) * 0.25, 1e-9);
}

TEST(CorrectedTemperature, LogarithmOfTheFactorAboveAFifthAndAFixedDropBelow) {
  // The change is ln(factor) times the last two arguments: ln(e) * 2 * 0.5 = 1 degree. A factor of
  // 0.1 lies below 0.2, so the logarithm is replaced by the constant -1.6094, which keeps the drop
  // finite as the factor nears zero.
  EXPECT_NEAR(radiation::CorrectedTemperature(10.0, std::exp(1.0), 100.0, 2.0, 0.5), 11.0, 1e-12);
  EXPECT_NEAR(radiation::CorrectedTemperature(10.0, 0.1, 100.0, 2.0, 0.5), 10.0 - 1.6094, 1e-12);
  EXPECT_NEAR(radiation::kMinusLnLowestFactor, -std::log(0.2), 1e-4);
  // A factor of 0 together with a third argument of 0 means no change, not the fixed drop. The
  // night step of the submodel relies on this to hand the temperature through.
  EXPECT_EQ(radiation::CorrectedTemperature(10.0, 0.0, 0.0, 2.0, 0.5), 10.0);
}

TEST(SubStepLight, DarkSharesOfSubStepsAroundSunriseAndSunset) {
  // Sunrise at 6, sunset at 18.
  EXPECT_TRUE(radiation::LightOfSubStep(6.0, 18.0, 2.0, 3.0).dark);
  // The arguments are sunrise, sunset, start and end of the sub-step. From 5.5 to 6.5 half of the
  // time lies before sunrise. From 17 to 18.5 one of the 1.5 hours is sunlit, and from 5 to 6.04
  // only 0.04 of 1.04 hours, about 3.8 %, which falls under the 5 % limit.
  const radiation::SubStepLight morning = radiation::LightOfSubStep(6.0, 18.0, 5.5, 6.5);
  EXPECT_FALSE(morning.dark);
  EXPECT_DOUBLE_EQ(morning.darkShare, 0.5);
  EXPECT_DOUBLE_EQ(morning.beforeSunrise, 0.5);
  const radiation::SubStepLight evening = radiation::LightOfSubStep(6.0, 18.0, 17.0, 18.5);
  EXPECT_NEAR(evening.sunlitShare, 1.0 / 1.5, 1e-12);
  // Less than 5 % of sunlight counts as dark.
  EXPECT_TRUE(radiation::LightOfSubStep(6.0, 18.0, 5.0, 6.04).dark);
  EXPECT_FALSE(radiation::LightOfSubStep(6.0, 18.0, 12.0, 13.0).dark);
}

// ------------------------------------------------------------- shading

struct WallCase {
  const char* name;
  double azimuth;  // rad
  bool wallIsARow;
  // Counted from 1, like the grid indices. A line that is missing here is expected to be lit, and
  // the wall's own line is one of those.
  std::vector<int> shaded;  // rows or columns in the shadow
};

class WallShadow : public ::testing::TestWithParam<WallCase> {};

// A flat plain with a wall of 2.5 cells' height; the sun stands at 45
// degrees, so the shadow is 2.5 cells long and covers exactly 2 cells.
TEST_P(WallShadow, CoversExactlyTwoCellsBehindTheWall) {
  const WallCase& c = GetParam();
  constexpr int kSize = 11;
  constexpr double kCell = 100.0;
  Matrix2D z(kSize, kSize);
  Matrix2D reference(kSize, kSize);
  Matrix2D shadow(kSize, kSize);
  for (int i = 1; i <= kSize; ++i) {
    for (int j = 1; j <= kSize; ++j) {
      reference[i][j] = 1.0;
      // The wall is 250 m high and the shadow edge sinks by 100 m per cell at 45 degrees: it is
      // 150 m and 50 m above the plain in the first two cells and below it in the third.
      if ((c.wallIsARow ? i : j) == 6) z[i][j] = 2.5 * kCell;
    }
  }
  test::CapturedLog log;
  CastTerrainShadows(log.log(), ShadingTerrain{&z, &reference, kNodata, kSize, kSize, kCell}, c.azimuth, 45.0 * kDeg,
                     shadow);
  for (int i = 1; i <= kSize; ++i) {
    for (int j = 1; j <= kSize; ++j) {
      const int line = c.wallIsARow ? i : j;
      const bool expected = std::find(c.shaded.begin(), c.shaded.end(), line) != c.shaded.end();
      EXPECT_EQ(shadow[i][j], expected ? 1.0 : 0.0) << i << "," << j;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    SunDirections, WallShadow,
    ::testing::Values(WallCase{"SunSouthShadesTheTwoRowsNorth", 180.0 * kDeg, true, {4, 5}},
                      WallCase{"SunNorthShadesTheTwoRowsSouth", 0.0, true, {7, 8}},
                      WallCase{"SunEastShadesTheTwoColumnsWest", 90.0 * kDeg, false, {4, 5}},
                      WallCase{"SunWestShadesTheTwoColumnsEast", 270.0 * kDeg, false, {7, 8}}),
    [](const ::testing::TestParamInfo<WallCase>& p) { return std::string(p.param.name); });

TEST(Shading, CellsOutsideTheDomainAreNeverMarked) {
  Matrix2D z(5, 3);
  Matrix2D reference(5, 3);
  Matrix2D shadow(5, 3);
  for (int i = 1; i <= 5; ++i) {
    for (int j = 1; j <= 3; ++j) reference[i][j] = 1.0;
  }
  // The wall throws its shadow from row 4 towards row 1. The ray in column 2 crosses the hole at
  // row 3, 900 m high, and still shades row 2 at 800 m: a cell outside the domain keeps its old
  // value but does not stop the ray.
  for (int j = 1; j <= 3; ++j) z[4][j] = 1000.0;
  reference[3][2] = kNodata;
  shadow[3][2] = 7.0;
  test::CapturedLog log;
  CastTerrainShadows(log.log(), ShadingTerrain{&z, &reference, kNodata, 5, 3, 100.0}, 180.0 * kDeg, 45.0 * kDeg,
                     shadow);
  EXPECT_EQ(shadow[3][2], 7.0);
  EXPECT_EQ(shadow[3][1], 1.0);
  EXPECT_EQ(shadow[2][2], 1.0);
  EXPECT_EQ(shadow[5][2], 0.0);
}

// The march as written down for one ray after the other: rays start on the
// sun-facing edge column (rows from the far edge on), then on the
// sun-facing edge row (columns from the far side on); a cell keeps the
// value of the last ray that reaches it.
void SerialMarch(const ShadingTerrain& t, double azimuth, double elevation, Matrix2D& shadow) {
  // Rays run away from the sun: towards lower columns when it is in the east, towards higher rows
  // when it is in the north.
  const int colStep = azimuth <= 3.14159265359 ? -1 : 1;
  const int rowStep = azimuth <= 1.570796326795 || azimuth > 4.7123889803850005 ? 1 : -1;
  // The march advances one cell per step along the axis closer to the sun's direction. The
  // sideways shift per step, k / n, then does not exceed one cell, so a single correction per step
  // is enough.
  const bool columnWise = std::fabs(std::cos(azimuth)) <= 0.707106781;
  const long long n = columnWise ? t.ncols : t.nrows;
  const long long k = static_cast<long long>(
      columnWise ? std::fabs(t.ncols * std::cos(azimuth) / std::sin(azimuth))
                 : std::fabs(t.nrows * std::sin(azimuth) / std::cos(azimuth)));
  // The horizontal length of one step along the ray, times the tangent of the sun's elevation. At
  // azimuth 150 and elevation 20 degrees with 100 m cells this is 100 / cos 30 * tan 20, about 42
  // m.
  const double drop = std::fabs(t.cellsize / (columnWise ? std::sin(azimuth) : std::cos(azimuth))) * std::tan(elevation);
  const auto ray = [&](int row, int col) {
    double height = (*t.elevation)[row][col];
    // Whole-number error term that decides when the ray moves sideways. For 60 rows at azimuth
    // 150, n = 60 and k = 34: the error goes from -30 to 4, the ray shifts and the error becomes
    // -56, then -22, then 12 with the next shift.
    long long error = -(n / 2);
    while (row >= 1 && row <= t.nrows && col >= 1 && col <= t.ncols) {
      // A nodata cell is not marked, but the ray goes on sinking across it.
      if ((*t.reference)[row][col] != t.nodata) {
        // Only terrain strictly below the ray is shaded. Terrain that reaches the ray is lit and
        // becomes the new height from which the shadow is cast, so the first cell of a ray is lit
        // as well.
        if (height > (*t.elevation)[row][col]) {
          shadow[row][col] = 1.0;
        } else {
          shadow[row][col] = 0.0;
          height = (*t.elevation)[row][col];
        }
      }
      if (columnWise) {
        if (height > t.nodata) height -= drop;
        col += colStep;
      } else {
        height -= drop;
        row += rowStep;
      }
      error += k;
      if (error >= 0) {
        (columnWise ? row : col) += columnWise ? rowStep : colStep;
        error -= n;
      }
    }
  };
  const int edgeRow = rowStep > 0 ? 1 : t.nrows;
  const int edgeCol = colStep < 0 ? t.ncols : 1;
  // This loop stops short of the corner shared by both edges. The next loop casts the corner ray
  // last, which is why it tests for its end after the ray. For 60 x 45 cells and a sun at 150
  // degrees, rows 1 to 59 start in column 45, then columns 1 to 45 start in row 60. Changing this
  // order changes the values of cells that several rays reach.
  for (int row = rowStep > 0 ? t.nrows : 1; row != edgeRow; row -= rowStep) ray(row, edgeCol);
  for (int col = colStep < 0 ? 1 : t.ncols;; col -= colStep) {
    ray(edgeRow, col);
    if (col == edgeCol) break;
  }
}

struct MarchCase {
  const char* name;
  int nrows;
  int ncols;
  double azimuthDegrees;
  double elevationDegrees;
};

class ShadingMarch : public ::testing::TestWithParam<MarchCase> {};

// Rough terrain with holes at nodata: the rays, run in parallel, give every
// cell the value of the last ray of the serial march, and reach every cell.
TEST_P(ShadingMarch, GivesTheSerialMarchForAnyNumberOfThreads) {
  const MarchCase& c = GetParam();
  Matrix2D z(c.nrows, c.ncols);
  Matrix2D reference(c.nrows, c.ncols);
  for (int i = 1; i <= c.nrows; ++i) {
    for (int j = 1; j <= c.ncols; ++j) {
      z[i][j] = 300.0 * std::sin(0.37 * i) * std::cos(0.23 * j) + 40.0 * ((i * 13 + j * 7) % 5);
      // The holes exist in the reference grid only; the elevation there stays an ordinary number,
      // so it is the reference value that has to keep the mark away.
      reference[i][j] = (i * 5 + j * 3) % 29 == 0 ? kNodata : 1.0;
    }
  }
  const ShadingTerrain terrain{&z, &reference, kNodata, c.nrows, c.ncols, 100.0};
  Matrix2D expected(c.nrows, c.ncols);
  SerialMarch(terrain, c.azimuthDegrees * kDeg, c.elevationDegrees * kDeg, expected);
  test::CapturedLog log;
  for (int threads : {1, 3, 8}) {
    test::ThreadCount t(threads);
    Matrix2D shadow(c.nrows, c.ncols);
    for (int i = 1; i <= c.nrows; ++i) {
      // The value 7 is neither lit nor shaded, so a cell in the domain that no ray reaches fails
      // the comparison, while a hole has to keep it.
      for (int j = 1; j <= c.ncols; ++j) shadow[i][j] = 7.0;  // not reached
    }
    CastTerrainShadows(log.log(), terrain, c.azimuthDegrees * kDeg, c.elevationDegrees * kDeg, shadow);
    for (int i = 1; i <= c.nrows; ++i) {
      for (int j = 1; j <= c.ncols; ++j) {
        const double want = reference[i][j] == kNodata ? 7.0 : expected[i][j];
        ASSERT_EQ(shadow[i][j], want) << threads << " threads, cell " << i << "," << j;
      }
    }
  }
}

// The directions cover both march axes and both signs of each step. 224.9 degrees lies just on the
// row-wise side of the switch at the diagonal. In the grids of one row or one column each ray
// leaves after its first cell, so the whole grid is lit.
INSTANTIATE_TEST_SUITE_P(
    SunPositions, ShadingMarch,
    ::testing::Values(MarchCase{"SouthLow", 60, 45, 180.0, 8.0}, MarchCase{"SouthEast", 60, 45, 150.0, 20.0},
                      MarchCase{"Diagonal", 45, 60, 135.0, 30.0}, MarchCase{"NearDiagonal", 45, 60, 224.9, 12.0},
                      MarchCase{"East", 33, 70, 90.0, 15.0}, MarchCase{"WestNorthWest", 70, 33, 290.0, 5.0},
                      MarchCase{"North", 40, 40, 0.0, 25.0}, MarchCase{"NorthEast", 40, 41, 30.0, 3.0},
                      MarchCase{"WestSouthWest", 41, 40, 250.0, 10.0}, MarchCase{"OneRow", 1, 30, 200.0, 10.0},
                      MarchCase{"OneColumn", 30, 1, 100.0, 10.0}),
    [](const ::testing::TestParamInfo<MarchCase>& p) { return std::string(p.param.name); });

// ------------------------------------------------------------ the submodel

// The section after the head.
std::string Body(int method, int steps, int subSteps, int shadowCode = 0, double spread = 2.0) {
  // The model reads these lines by position, so their order matters; the words behind the numbers
  // are optional. The number of time steps says how often the model computes, the number of
  // splittings into how many sub-steps a computed step is divided. A shadow code of 2 writes the
  // shading of each sub-step to a file.
  return std::to_string(method) + " method\nTkorr.asc\n0\n" + std::to_string(spread) + " spread\nexkorr.asc\n0\n" +
         "shadow.asc\n" + std::to_string(shadowCode) + "\n" + std::to_string(steps) + " timesteps\n" +
         std::to_string(subSteps) + " splittings\n";
}

// A 4 x 5 world whose cell (1, 1) lies outside the domain: a flat plain
// with an elevation model, slope and aspect in pool entries 2 to 4.
class RadiationCorrection : public ::testing::Test {
 protected:
  RadiationCorrection() : temperature(4, 5), elevation(4, 5), slope(4, 5), aspect(4, 5), sunshine(4, 5) {
    world.zoneGrid[1][1] = kNodata;
    for (int i = 1; i <= 4; ++i) {
      for (int j = 1; j <= 5; ++j) {
        // Each cell gets a value of its own, such as 23 at (2, 3), so a result taken from the
        // wrong cell shows up.
        temperature[i][j] = 10.0 * i + j;
        sunshine[i][j] = 1.0;
      }
    }
    // The model's grids follow in the first free entries: from 5 on with these three inputs, from
    // 6 on when a test also registers a temperature at 5.
    world.Register(2, "[elevation_model]", &elevation);
    world.Register(3, "slope_angle", &slope);
    world.Register(4, "slope_aspect", &aspect);
  }
  // Register further inputs and change the settings before calling this, because the constructor
  // looks up its grids and ends the run if a required one is missing. Its exit code is caught and
  // kept in "thrown" for the test to check.
  test::Built<expokorrklasse> Build(const std::string& flowControl, const std::string& interval,
                                    const std::string& body = "") {
    world.ControlFile("[radiation_correction]\n" + flowControl + " flow control\n" + interval + " interval\n" + body);
    return BuildModel<expokorrklasse>(world.settings);
  }
  // A day, latitude and time shift that put the sun due south at a zenith
  // angle of 40 degrees in the middle of the step ending at 12 h.
  ModelDate SunDueSouthAtZenith40() {
    const ModelDate date{12, 15, 6, 2000};
    const double declination = solar::Declination(DayOfYearWithoutLeapDay(date.day, date.month));
    // At solar noon the zenith angle is latitude minus declination, so this sum leaves exactly 40
    // degrees.
    world.settings.latitude = 40.0 + declination;
    world.settings.longitude = 0.0;
    world.settings.referenceMeridian = 0.0;
    // The middle of the step is 11.5 h. The shift adds the missing half hour and cancels the
    // equation of time, while equal longitude and reference meridian add nothing, so the middle
    // falls on solar noon.
    world.settings.timeShift = 0.5 - solar::TimeEquation(date.day, date.month);
    return date;
  }
  const Matrix2D& Grid(const std::string& name) {
    for (int i = 1; i <= GridMemory::kLastUsable; ++i) {
      if (world.pool[i].internalName == name) return *world.pool[i].grid;
    }
    // A reference has to be returned even when the name is unknown. The failure is recorded and
    // the test runs on with the temperature grid, so later mismatches may only be a consequence.
    ADD_FAILURE() << name << " not registered";
    return temperature;
  }

  test::SubmodelWorld world{4, 5};
  // The pool refers to these grids and does not copy them: a test can change the temperature after
  // the build and the next computed step sees it.
  Matrix2D temperature, elevation, slope, aspect, sunshine;
};

TEST_F(RadiationCorrection, OneSunlitSubStepGivesCosIncidenceOverCosZenith) {
  const ModelDate date = SunDueSouthAtZenith40();
  slope[2][3] = 30.0;
  aspect[2][3] = 180.0;
  slope[3][3] = 30.0;
  aspect[3][3] = 0.0;  // facing north: 70 degrees
  const test::Built<expokorrklasse> b = Build("1", "60", Body(3, 1, 1));
  ASSERT_EQ(b.thrown, 0);
  b.model->RunTimeStep(date);
  const Matrix2D& f = *b.model->GetRadiationCorrectionGrid();
  // cos 10 / cos 40 = 0.9848 / 0.7660 = 1.2856. The north-facing slope gets 0.3420 / 0.7660, about
  // 0.446, and a flat cell gets exactly 1.
  EXPECT_NEAR(f[2][3], 1.2856, 5e-5);
  EXPECT_NEAR(f[2][3], std::cos(10.0 * kDeg) / std::cos(40.0 * kDeg), 1e-6);
  EXPECT_NEAR(f[3][3], std::cos(70.0 * kDeg) / std::cos(40.0 * kDeg), 1e-6);
  EXPECT_DOUBLE_EQ(f[4][5], 1.0);
  EXPECT_EQ(f[1][1], kNodata);
  // "Ieff_max" keeps the slope sum: the clear-sky beam of one hour times cos 10.
  const double beam = 1367.0 * std::pow(0.86, 0.9 / std::cos(40.0 * kDeg));
  // The beam is about 1145 at this zenith angle and about 1128 on the slope. The factor is the
  // ratio of this sum to the horizontal one, so the beam cancels in the factor but not here.
  EXPECT_NEAR(Grid("Ieff_max")[2][3], beam * std::cos(10.0 * kDeg), 1e-3);
  EXPECT_EQ(Grid("Ieff_max")[1][1], kNodata);
}

TEST_F(RadiationCorrection, DullSkyTreatsASlopeAsHorizontalAndWeightsTheTemperature) {
  const ModelDate date = SunDueSouthAtZenith40();
  slope[2][3] = slope[3][3] = 30.0;
  aspect[2][3] = aspect[3][3] = 180.0;
  // A sunshine duration of 0.05 makes this cell dull: its slope is treated as horizontal and the
  // factor is 1. Cell (3, 3) has the same slope and full sunshine, so only the sunshine separates
  // the two.
  sunshine[2][3] = 0.05;
  world.Register(5, "sunshine_duration", &sunshine);
  world.Register(6, "temperature", &temperature);
  const test::Built<expokorrklasse> b = Build("1", "60", Body(4, 1, 1, 0, 2.0));
  ASSERT_EQ(b.thrown, 0);
  b.model->RunTimeStep(date);
  const Matrix2D& f = *b.model->GetRadiationCorrectionGrid();
  EXPECT_DOUBLE_EQ(f[2][3], 1.0);
  const Matrix2D& t = Grid("corr_temperature");
  EXPECT_DOUBLE_EQ(t[2][3], temperature[2][3]);
  // The logarithm of the factor times the spread of 2 and the sunshine of 1: ln 1.2856 * 2 is
  // about 0.50, which takes 33 to about 33.50.
  EXPECT_NEAR(t[3][3], temperature[3][3] + std::log(f[3][3]) * 2.0 * 1.0, 1e-12);
  EXPECT_DOUBLE_EQ(t[4][4], temperature[4][4]);
  EXPECT_EQ(t[1][1], kNodata);
}

TEST_F(RadiationCorrection, ANightStepGivesFactorZeroAndTheTemperatureUnchanged) {
  world.settings.latitude = 49.6;
  world.settings.longitude = 6.1;
  world.settings.referenceMeridian = 15.0;
  world.Register(5, "temperature", &temperature);
  const test::Built<expokorrklasse> b = Build("1", "60", Body(2, 1, 4));
  ASSERT_EQ(b.thrown, 0);
  b.model->RunTimeStep(ModelDate{2, 10, 1, 2000});
  const Matrix2D& f = *b.model->GetRadiationCorrectionGrid();
  const Matrix2D& t = Grid("corr_temperature");
  for (int i = 1; i <= 4; ++i) {
    for (int j = 1; j <= 5; ++j) {
      if (i == 1 && j == 1) continue;
      // A factor of 0 is below 0.2, yet the fixed temperature drop must not apply, because without
      // any sun there is nothing to correct.
      EXPECT_EQ(f[i][j], 0.0);
      EXPECT_EQ(t[i][j], temperature[i][j]);
    }
  }
}

TEST_F(RadiationCorrection, AShadedCellReceivesNothing) {
  const ModelDate date = SunDueSouthAtZenith40();
  // A ridge along row 3 shades row 2 at a zenith angle of 40 degrees.
  for (int j = 1; j <= 5; ++j) elevation[3][j] = 200.0;
  const test::Built<expokorrklasse> b = Build("1", "60", Body(1, 1, 1));
  ASSERT_EQ(b.thrown, 0);
  b.model->RunTimeStep(date);
  const Matrix2D& f = *b.model->GetRadiationCorrectionGrid();
  // The sun stands 50 degrees high, so the shadow edge sinks by about 119 m per cell: 81 m above
  // row 2 and already below the plain at row 1. Row 4 lies on the sunny side of the ridge.
  EXPECT_EQ(Grid("Shadow")[2][3], 1.0);
  EXPECT_EQ(f[2][3], 0.0);
  EXPECT_DOUBLE_EQ(f[4][3], 1.0);
  EXPECT_DOUBLE_EQ(f[1][3], 1.0);  // 200 m at 100 m / tan 50: the shadow ends before row 1
}

TEST_F(RadiationCorrection, MethodOutsideOneToFourShadesAndCorrectsTheTemperature) {
  world.Register(5, "temperature", &temperature);
  const test::Built<expokorrklasse> b = Build("1", "60", Body(7, 1, 1));
  ASSERT_EQ(b.thrown, 0);
  // The temperature occupies entry 5, so the four grids take 6 to 9 in this order. Entry 10 being
  // free shows that no further grid was registered, and releasing the module has to free all four.
  EXPECT_EQ(world.pool[6].internalName, "radiation_correction");
  EXPECT_EQ(world.pool[7].internalName, "Shadow");
  EXPECT_EQ(world.pool[8].internalName, "Ieff_max");
  EXPECT_EQ(world.pool[9].internalName, "corr_temperature");
  EXPECT_EQ(world.pool[9].fileName, "Tkorr.asc");
  EXPECT_TRUE(world.pool[10].IsFree());
  b.model->ReleaseModule();
  for (int i = 6; i <= 9; ++i) EXPECT_TRUE(world.pool[i].IsFree()) << i;
}

TEST_F(RadiationCorrection, FlowControlTwoComputesButHandsNoGrid) {
  const test::Built<expokorrklasse> b = Build("2", "60", Body(3, 1, 1));
  ASSERT_EQ(b.thrown, 0);
  EXPECT_EQ(b.model->GetRadiationCorrectionGrid(), nullptr);
  // The grid still exists in the pool, in entry 5 because no temperature is registered; flow
  // control 2 holds back only the pointer.
  EXPECT_EQ(world.pool[5].internalName, "radiation_correction");
}

TEST_F(RadiationCorrection, EveryThirdStepComputesAndTheGridsKeepTheirValuesBetween) {
  const ModelDate date = SunDueSouthAtZenith40();
  world.Register(5, "temperature", &temperature);
  const test::Built<expokorrklasse> b = Build("1", "60", Body(4, 3, 1));
  ASSERT_EQ(b.thrown, 0);
  const Matrix2D& t = Grid("corr_temperature");
  for (int step = 1; step <= 5; ++step) {
    temperature[2][2] = step;
    b.model->RunTimeStep(date);
    // The cell is flat, so its corrected temperature equals the input of the last computed step.
    // Steps 2 and 3 keep the 1 from step 1, and step 5 keeps the 4 from step 4.
    const double expected = step >= 4 ? 4.0 : 1.0;  // computed at steps 1 and 4
    EXPECT_DOUBLE_EQ(t[2][2], expected) << step;
  }
}

// The shading files written into the directory.
std::size_t ShadowFiles(const std::string& directory) {
  std::size_t written = 0;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    // Searching backwards from position 0 matches only at the start of the name, so other files in
    // the directory are not counted.
    written += entry.path().filename().string().rfind("shadow_", 0) == 0 ? 1 : 0;
  }
  return written;
}

TEST_F(RadiationCorrection, ShadingFilesOfEverySubStepHaveNamesOfTheirOwn) {
  struct Case {
    int subSteps;
    std::vector<std::string> files;
  };
  // The name ends in the hour followed by the sub-step counted from 0. Four sub-steps need one
  // digit, twelve need two with a leading zero, so sub-step 9 gives "1209" and sub-step 11 gives
  // "1211".
  for (const Case& c : {Case{4, {"shadow_20000615.120", "shadow_20000615.123"}},
                        Case{12, {"shadow_20000615.1200", "shadow_20000615.1209", "shadow_20000615.1211"}}}) {
    // A fresh world for each case gives an empty directory, so files of the previous case do not
    // enter the count.
    test::SubmodelWorld w(4, 5);
    w.Register(2, "[elevation_model]", &elevation);
    w.Register(3, "slope_angle", &slope);
    w.Register(4, "slope_aspect", &aspect);
    w.ControlFile("[radiation_correction]\n1\n60\n" + Body(1, 1, c.subSteps, 2));
    const test::Built<expokorrklasse> b = BuildModel<expokorrklasse>(w.settings);
    ASSERT_EQ(b.thrown, 0);
    b.model->RunTimeStep(ModelDate{12, 15, 6, 2000});
    EXPECT_EQ(ShadowFiles(w.dir.path()), static_cast<std::size_t>(c.subSteps));
    for (const std::string& f : c.files) EXPECT_TRUE(std::filesystem::exists(w.dir.file(f))) << f;
  }
}

// Sub-steps shorter than 0.02 hours still come in their configured number.
TEST_F(RadiationCorrection, AOneMinuteStepHasItsOneSubStep) {
  const test::Built<expokorrklasse> b = Build("1", "1", Body(1, 1, 1, 2));
  ASSERT_EQ(b.thrown, 0);
  b.model->RunTimeStep(ModelDate{12, 15, 6, 2000});
  // One minute is about 0.0167 hours. The number of sub-steps must come from the configured count,
  // not from the length of the step, or this step would have none.
  EXPECT_EQ(ShadowFiles(world.dir.path()), 1u);
  EXPECT_TRUE(std::filesystem::exists(world.dir.file("shadow_20000615.120")));
}

// --------------------------------------------- the night temperature copy

TEST_F(RadiationCorrection, SwitchedOffWithDailyStepsKeepsANightCopyOfTheTemperature) {
  world.Register(5, "temperature", &temperature);
  const test::Built<expokorrklasse> b = Build("0", "1440");
  ASSERT_EQ(b.thrown, 0);
  EXPECT_EQ(b.errorCode, 0);
  EXPECT_EQ(b.model->GetRadiationCorrectionGrid(), nullptr);
  const GridMemoryEntry& night = world.pool[6];
  // An assertion that ends the test, because the grid pointer of this entry is dereferenced below.
  ASSERT_EQ(night.internalName, "temperature_night");
  EXPECT_EQ(night.fileName, "$$temperature_night$$");
  EXPECT_EQ(night.d1, 0);
  const Matrix2D& grid = *night.grid;
  EXPECT_EQ(grid[1][1], kNodata);
  // Until the first step, cells in the domain hold 0 and cells outside hold nodata.
  EXPECT_EQ(grid[1][2], 0.0);
  EXPECT_TRUE(world.pool[7].IsFree());

  b.model->RunTimeStep(ModelDate{24, 1, 1, 2000});
  EXPECT_EQ(grid[1][1], kNodata);
  EXPECT_EQ(grid[1][2], 12.0);
  EXPECT_EQ(grid[4][5], 45.0);
  // The copy is taken anew in each step, so a change between two steps has to arrive.
  temperature[2][3] = -5.5;
  b.model->RunTimeStep(ModelDate{24, 2, 1, 2000});
  EXPECT_EQ(grid[2][3], -5.5);
  // Switched off the step writes no progress line.
  EXPECT_EQ(world.log.console().find("time of meteo data"), std::string::npos);

  b.model->ReleaseModule();
  EXPECT_TRUE(world.pool[6].IsFree());
}

TEST_F(RadiationCorrection, NightCopyFollowsOnlyTheCellsOfThisRegion) {
  world.Register(5, "temperature", &temperature);
  Matrix2D regions(4, 5);
  // Cells with 0 in this grid belong to the instance under test. The cell marked 1 is skipped and
  // keeps the initial 0 instead of taking 22.
  regions[2][2] = 1.0;  // another instance's cell
  world.Register(6, "MPIRegions", &regions);
  const test::Built<expokorrklasse> b = Build("0", "1440");
  ASSERT_EQ(b.thrown, 0);
  ASSERT_EQ(world.pool[7].internalName, "temperature_night");
  b.model->RunTimeStep(ModelDate{24, 1, 1, 2000});
  const Matrix2D& grid = *world.pool[7].grid;
  EXPECT_EQ(grid[2][2], 0.0);
  EXPECT_EQ(grid[2][3], 23.0);
}

TEST_F(RadiationCorrection, AfternoonTemperatureServesWhenThereIsNoTemperature) {
  world.Register(5, "temperature_14", &temperature);
  // Daily steps create the night copy with the correction switched on as well, this time filled
  // from the 14 h temperature.
  const test::Built<expokorrklasse> b = Build("1", "1440", Body(1, 1, 2));
  ASSERT_EQ(b.thrown, 0);
  ASSERT_EQ(Grid("temperature_night")[1][1], kNodata);
  b.model->RunTimeStep(ModelDate{24, 1, 1, 2000});
  EXPECT_EQ(Grid("temperature_night")[4][1], 41.0);
}

TEST_F(RadiationCorrection, NoNightCopyForHalfDaySteps) {
  world.Register(5, "temperature", &temperature);
  const test::Built<expokorrklasse> b = Build("0", "720");
  ASSERT_EQ(b.thrown, 0);
  // Without a night grid, the step and the release still have to run through.
  EXPECT_TRUE(world.pool[6].IsFree());
  b.model->RunTimeStep(ModelDate{12, 1, 1, 2000});
  b.model->ReleaseModule();
}

// ---------------------------------------------------------- bad sections

struct BadCase {
  const char* name;
  std::string flowControl;
  std::string body;
  int code;
  std::string fatal;  // a part of the last FATAL entry
};

class RadiationCorrectionBadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(RadiationCorrectionBadInput, EndsTheRunWithItsCode) {
  const BadCase& c = GetParam();
  test::SubmodelWorld w(3, 4);
  Matrix2D grid(3, 4);
  w.Register(2, "[elevation_model]", &grid);
  w.Register(3, "slope_angle", &grid);
  // The case is recognised by its name, so renaming "missing_aspect" would register the grid and
  // remove the error it expects.
  if (std::string(c.name) != "missing_aspect") w.Register(4, "slope_aspect", &grid);
  w.ControlFile("[radiation_correction]\n" + c.flowControl + "\n60\n" + c.body);
  const test::Built<expokorrklasse> b = BuildModel<expokorrklasse>(w.settings);
  EXPECT_EQ(b.thrown, c.code);
  EXPECT_EQ(b.errorCode, c.code);
  const std::vector<std::string> fatal = EntriesOfLevel(w.log, 0);
  // Calling back() on an empty vector is undefined, so the test has to stop here when no FATAL
  // entry was written.
  ASSERT_FALSE(fatal.empty());
  EXPECT_NE(fatal.back().find(c.fatal), std::string::npos) << fatal.back();
}

// 0, -3 and 100 lie outside the accepted range of 1 to 99 sub-steps. The section that ends early
// stops just before the spread, so the message names the value that could not be read.
INSTANTIATE_TEST_SUITE_P(
    Sections, RadiationCorrectionBadInput,
    ::testing::Values(
        BadCase{"no_sub_steps", "1", Body(1, 1, 0), exit_code::kControlFile,
                "error in control file, number of splittings for radiation_correction is 0; it has to be 1 to 99!"},
        BadCase{"negative_sub_steps", "1", Body(1, 1, -3), exit_code::kControlFile,
                "error in control file, number of splittings for radiation_correction is -3"},
        BadCase{"hundred_sub_steps", "1", Body(1, 1, 100), exit_code::kControlFile,
                "error in control file, number of splittings for radiation_correction is 100"},
        BadCase{"section_ends_early", "1", "1 method\nTkorr.asc\n0\n", exit_code::kControlFile,
                "error in control file, spreizfaktor for Tkorr for ; radiation_correction"},
        BadCase{"method_not_a_number", "1", "one\n", exit_code::kControlFile,
                "error in control file, methode of correction for ; radiation_correction"},
        BadCase{"missing_aspect", "1", Body(1, 1, 1), exit_code::kGridMissing, "slope_aspect not found in memory"}),
    [](const ::testing::TestParamInfo<BadCase>& p) { return std::string(p.param.name); });

TEST_F(RadiationCorrection, FullPoolEndsTheRun) {
  world.Register(5, "temperature", &temperature);
  Matrix2D filler(1, 1);
  // All remaining entries are taken, so the night copy, the one grid a switched-off daily model
  // needs, finds no place. Comparing the whole list also requires that exactly one FATAL entry is
  // written.
  for (int i = 6; i <= GridMemory::kLastUsable; ++i) world.Register(i, "filler" + std::to_string(i), &filler);
  const test::Built<expokorrklasse> b = Build("0", "1440");
  EXPECT_EQ(b.thrown, exit_code::kNoFreeGrid);
  EXPECT_EQ(b.errorCode, exit_code::kNoFreeGrid);
  EXPECT_EQ(EntriesOfLevel(world.log, 0), std::vector<std::string>{"no free grid left1000"});
}

TEST_F(RadiationCorrection, MissingSectionIsAControlFileError) {
  // Written directly, because Build would put the missing section into the control file.
  world.ControlFile("[evapotranspiration]\n0\n1440\n");
  const test::Built<expokorrklasse> b = BuildModel<expokorrklasse>(world.settings);
  EXPECT_EQ(b.thrown, exit_code::kControlFile);
  EXPECT_EQ(b.errorCode, exit_code::kControlFile);
}

}  // namespace
}  // namespace zentrova
