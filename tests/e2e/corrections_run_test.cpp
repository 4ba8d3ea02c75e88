// The terrain and gauge corrections in the real program on the example
// basin: the radiation correction with shading, the precipitation
// correction of the superposed grid and one regional superposition.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/program_run.h"
#include "support/example_basin.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using test::ExampleBasin;

// Four daylight hours of 3 January 2000, the last one wet.
constexpr const char* kMorning = "10\n3\n1\n2000\n13\n3\n1\n2000";

class Corrections : public ::testing::Test {
 protected:
  Corrections() {
    basin.SwitchOnCorrections();
    basin.SetSection("[model_time]", kMorning);
  }
  ProgramRun Run() { return RunZentrova({basin.Write()}, cwd.path()); }

  test::TempDir cwd;
  ExampleBasin basin;
};

TEST_F(Corrections, TheExampleBasinRunsWithAllThree) {
  const ProgramRun run = Run();
  ASSERT_EQ(run.status, 0) << run.console;
  EXPECT_TRUE(Contains(run.console, "initializing module radiation_correction"));
  const GridFile f = ReadAsciiGrid(basin.file("radiation_correction.asc"));
  const GridFile zones = ReadAsciiGrid(test::SourceDir() + "/examples/luxembourg/grids/zones.asc");
  int active = 0;
  double sum = 0.0;
  for (int r = 1; r <= f.nrows; ++r) {
    for (int c = 1; c <= f.ncols; ++c) {
      if (zones.at(r, c) == zones.nodata) {
        EXPECT_EQ(f.at(r, c), f.nodata);
        continue;
      }
      ++active;
      sum += f.at(r, c);
      EXPECT_GE(f.at(r, c), 0.0);
      EXPECT_LE(f.at(r, c), 5.0);
    }
  }
  // Gentle hills under a low winter sun: the factors scatter around 1.
  ASSERT_GT(active, 0);
  EXPECT_NEAR(sum / active, 1.0, 0.3);
  // The superposition's daily statistics have their three header lines.
  const std::string stat = test::ReadFile(basin.file("precipitation_regional.stat"));
  EXPECT_NE(stat.find("precipitation_regional_submodel:RegionalSuperposition"), std::string::npos) << stat;
}

// The precipitation grid of the last step, corrected and not, against the
// factor of the temperature and wind speed grids of that step.
TEST_F(Corrections, ThePrecipitationGridIsCorrectedByTemperatureAndWind) {
  for (const char* variable : {"precipitation", "temperature", "wind_speed"}) {
    basin.Replace(std::string(variable) + ".asc   result grid\n0", std::string(variable) + ".asc   result grid\n3");
  }
  ASSERT_EQ(Run().status, 0);
  const GridFile corrected = ReadAsciiGrid(basin.file("precipitation.asc"));
  const GridFile t = ReadAsciiGrid(basin.file("temperature.asc"));
  const GridFile u = ReadAsciiGrid(basin.file("wind_speed.asc"));
  basin.Replace("1           do_it", "0           do_it");
  ASSERT_EQ(Run().status, 0);
  const GridFile measured = ReadAsciiGrid(basin.file("precipitation.asc"));
  int wet = 0;
  for (int r = 1; r <= measured.nrows; ++r) {
    for (int c = 1; c <= measured.ncols; ++c) {
      const double p = measured.at(r, c);
      if (p == measured.nodata || p <= 0.0) {
        EXPECT_EQ(corrected.at(r, c), p);
        continue;
      }
      ++wet;
      // The example's constants: threshold 0.5 deg C, rain 1.02 + 0.01 u, snow 1.05 + 0.03 u.
      const double factor = t.at(r, c) > 0.5 ? 1.02 + 0.01 * u.at(r, c) : 1.05 + 0.03 * u.at(r, c);
      EXPECT_NEAR(corrected.at(r, c), factor * p, 2e-5 * factor * p + 1e-9) << r << "," << c;
    }
  }
  EXPECT_GT(wet, 0);
}

// The slope and aspect the program derives from the elevation model agree
// with centred differences computed here by atan2 on the whole grid (text
// grids keep six significant digits).
constexpr double kSixDigits = 5.0e-6;
TEST_F(Corrections, SlopeAndAspectOfTheLuxembourgElevationModel) {
  const ProgramRun run = Run();
  ASSERT_EQ(run.status, 0) << run.console;
  const GridFile z = ReadAsciiGrid(test::SourceDir() + "/examples/luxembourg/grids/dem.asc");
  const GridFile slope = ReadAsciiGrid(basin.file("[elevation_model].$sl"));
  const GridFile aspect = ReadAsciiGrid(basin.file("[elevation_model].$ex"));
  const double degrees = 180.0 / std::numbers::pi;
  int compared = 0;
  for (int r = 2; r < z.nrows; ++r) {
    for (int c = 2; c < z.ncols; ++c) {
      const double w = z.at(r, c - 1), e = z.at(r, c + 1), n = z.at(r - 1, c), s = z.at(r + 1, c);
      if (w == z.nodata || e == z.nodata || n == z.nodata || s == z.nodata || z.at(r, c) == z.nodata) continue;
      const double east = (e - w) / (2.0 * z.cellsize);
      const double north = (n - s) / (2.0 * z.cellsize);
      const double expected = std::atan(std::hypot(east, north)) * degrees;
      EXPECT_NEAR(slope.at(r, c), expected, kSixDigits * expected + 1e-12) << r << "," << c;
      if (east == 0.0 && north == 0.0) continue;
      // The slope faces downhill: azimuth of (-east, -north) clockwise from north.
      double facing = std::atan2(-east, -north) * degrees;
      if (facing < 0.0) facing += 360.0;
      const double difference = std::fabs(aspect.at(r, c) - facing);
      EXPECT_LE(std::min(difference, 360.0 - difference), kSixDigits * facing + 1e-12) << r << "," << c;
      ++compared;
    }
  }
  EXPECT_GT(compared, 5000);
}

TEST_F(Corrections, ResultsAreTheSameForOneAndFourThreads) {
  std::vector<std::string> results;
  for (const char* threads : {"1", "4"}) {
    setenv("OMP_NUM_THREADS", threads, 1);
    const ProgramRun run = Run();
    unsetenv("OMP_NUM_THREADS");
    ASSERT_EQ(run.status, 0) << run.console;
    results.push_back(test::ReadFile(basin.file("radiation_correction.asc")) +
                      test::ReadFile(basin.file("precipitation_regional.stat")));
  }
  EXPECT_EQ(results[0], results[1]);
}

// Bad sections of the three modules in the real program.
struct BadSection {
  const char* name;
  const char* section;
  std::string body;
  int code;
  std::string message;
};

void PrintTo(const BadSection& c, std::ostream* os) { *os << c.name; }

const std::string kRadiationHead = "1\n60\n2\ntk.asc\n0\n2.0\nexkorr.asc\n0\nshadow.asc\n0\n1\n";
const std::string kSuperpositionHead = "1\n60\nNumberOfEntities = 1;\nbad {\n  entityinputgrid = precipitation; ";
const std::string kSuperpositionTail =
    "\n  outputgrid = p.asc; writecode = 0; outputtable = p.stat; statcode = 0;\n}\n";

class CorrectionBadInput : public Corrections, public ::testing::WithParamInterface<BadSection> {};

TEST_P(CorrectionBadInput, EndsWithItsCode) {
  const BadSection& c = GetParam();
  basin.SetSection(c.section, c.body);
  const ProgramRun run = Run();
  EXPECT_EQ(run.status, c.code % 256);
  EXPECT_TRUE(Contains(run.console, c.message)) << run.console;
  EXPECT_TRUE(Contains(run.console, "Program aborted with exit code " + std::to_string(c.code))) << run.console;
}

INSTANTIATE_TEST_SUITE_P(
    Sections, CorrectionBadInput,
    ::testing::Values(
        BadSection{"NoSubSteps", "[radiation_correction]", kRadiationHead + "0", 17,
                   "number of splittings for radiation_correction is 0; it has to be 1 to 99!"},
        BadSection{"HundredSubSteps", "[radiation_correction]", kRadiationHead + "100", 17,
                   "number of splittings for radiation_correction is 100"},
        BadSection{"RegionCodeAboveTheHighest", "[RegionalSuperposition]",
                   kSuperpositionHead + "regions = 1, 3; weights = 1, 1;" + kSuperpositionTail, 134,
                   "region on position 2 was read as 3"},
        BadSection{"WeightsNotSummingToOne", "[RegionalSuperposition]",
                   kSuperpositionHead + "regions = 1, 2; weights = 1, 0.5;" + kSuperpositionTail, 135,
                   "region 2: The sum of all weights is not 1.0 but 0.5"},
        BadSection{"NoNumberOfEntities", "[RegionalSuperposition]", "1\n60\n", 133,
                   "could not read \"NumberOfEntities\" keyword in section [RegionalSuperposition]"}),
    [](const ::testing::TestParamInfo<BadSection>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zentrova
