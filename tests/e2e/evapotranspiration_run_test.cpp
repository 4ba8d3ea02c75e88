// End-to-end runs of the example basin with evapotranspiration and
// interception on: the statistics they write over two days of hourly
// station data, and what bad sections of theirs get.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/program_run.h"
#include "support/example_basin.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using test::ExampleBasin;

// Hour, day, month and year of the start, then of the end: 48 hourly steps, from 0 h on 1 January
// to 23 h on 2 January, so a daily statistics file gets two rows.
constexpr const char* kTwoDays = "0\n1\n1\n2000\n23\n2\n1\n2000";

double Sum(const std::vector<double>& v) {
  double s = 0.0;
  for (double x : v) s += x;
  return s;
}

// googletest builds a new fixture for each test, so every run starts in a working directory of its
// own; the results are read through the basin's paths, not from here.
class EvapotranspirationRun : public testing::Test {
 protected:
  test::TempDir cwd;
};

TEST_F(EvapotranspirationRun, ExampleBasinRunsTwoDaysWithEvapotranspirationAndInterception) {
  ExampleBasin basin;
  basin.SetSection("[model_time]", kTwoDays);
  const ProgramRun run = RunZentrova({basin.Write()}, cwd.path());
  ASSERT_EQ(run.status, 0) << run.console;
  // The messages carry the date of the last step, which shows that both models were still
  // computing at the end of the period.
  EXPECT_TRUE(Contains(run.console, "pot. evaptranspir. 2.1.2000 23. h (time of meteo data)"));
  EXPECT_TRUE(Contains(run.console, "real evapotranspir. 2.1.2000 23. h (time of meteo data)"));
  EXPECT_FALSE(Contains(run.console, "WARNING"));

  // Daily sums of January in Luxembourg: a few tenths of a millimetre.
  const std::vector<double> etp = BasinColumn(basin.file("etp.stat"));
  ASSERT_EQ(etp.size(), 2u);
  for (double day : etp) {
    EXPECT_GT(day, 0.05);
    EXPECT_LT(day, 2.0);
  }
  for (const char* layer : {"etp_Layer_1.stat", "etp_Layer_2.stat", "etr.stat", "eip.stat", "evap.stat"}) {
    for (double day : BasinColumn(basin.file(layer))) EXPECT_GE(day, 0.0) << layer;
  }
  // The real evapotranspiration includes the interception evaporation.
  EXPECT_GE(Sum(BasinColumn(basin.file("etr.stat"))), Sum(BasinColumn(basin.file("ei.stat"))));

  // What falls leaves the canopy as throughfall or evaporation, or stays in
  // its store (at most LAI x 0.2 mm per layer).
  const double rain = Sum(BasinColumn(basin.file("precipitation.stat")));
  const double leaving = Sum(BasinColumn(basin.file("throughfall.stat"))) + Sum(BasinColumn(basin.file("ei.stat")));
  // Without rain the two bounds below would hold even if nothing left the canopy. With 10 mm of
  // rain, for example, between 7.5 and 10.001 mm must leave; the rest may still be in the store.
  EXPECT_GT(rain, 1.0);
  EXPECT_LE(leaving, rain + 1e-3);
  EXPECT_GE(leaving, rain - 2.5);
  const std::vector<double> stored = BasinColumn(basin.file("si.stat"));
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_GT(stored[0], 0.0);
  EXPECT_LT(stored[0], 2.5);
}

TEST_F(EvapotranspirationRun, HumidityInPerCentIsLimitedWithOneWarning) {
  ExampleBasin basin;
  std::string text = basin.text();
  // Three hourly steps, so a warning repeated at every step would be counted more than once.
  basin.SetSection("[model_time]", "0\n1\n1\n2000\n2\n1\n1\n2000");
  const std::string scaled = "0.01        scaling factor: per cent to a fraction";
  std::string air = text.substr(text.find("[air_humidity]"));
  // The start skips the header line. The length, counted from the header's line end, reaches one
  // character further and takes in the line end before the next section, which is cut off again
  // when the section is set.
  air = air.substr(air.find('\n') + 1, air.find("\n[") - air.find('\n'));
  // With the factor 1.0 a humidity of 80 per cent stays 80 instead of becoming 0.8. If the line is
  // not found, replace throws and the test fails instead of running on unchanged input.
  air.replace(air.find(scaled), scaled.size(), "1.0 scaling factor");
  basin.SetSection("[air_humidity]", air.substr(0, air.size() - 1));
  const ProgramRun run = RunZentrova({basin.Write()}, cwd.path());
  ASSERT_EQ(run.status, 0) << run.console;
  std::size_t warnings = 0;
  for (std::size_t at = run.console.find("relative air humidity outside"); at != std::string::npos;
       at = run.console.find("relative air humidity outside", at + 1)) {
    ++warnings;
  }
  EXPECT_EQ(warnings, 1u) << run.console;
}

// Bad sections of evapotranspiration and interception.
struct BadSection {
  // Becomes part of the googletest name, so it must be unique and hold no spaces or punctuation.
  const char* name;
  const char* section;
  const char* from;  // replaced in the section body
  const char* to;
  // The full code as the program prints it; the process status keeps just its low eight bits.
  int code;
  const char* message;
};

// googletest calls this to show a failing case by its name rather than by its bytes.
void PrintTo(const BadSection& c, std::ostream* os) { *os << c.name; }

class BadEvapotranspirationInput : public EvapotranspirationRun, public testing::WithParamInterface<BadSection> {};

// The header must stand alone on a line that is not the first of the text. The added 2 covers the
// line ends on both sides of it: for a header of 12 characters the body begins 14 after the match.
// In the last section the second search finds nothing, and substr then runs to the end of the
// text.
std::string BodyOf(const std::string& text, const std::string& section) {
  const std::size_t begin = text.find("\n" + section + "\n") + section.size() + 2;
  return text.substr(begin, text.find("\n[", begin) - begin);
}

TEST_P(BadEvapotranspirationInput, EndsTheRunWithItsCode) {
  const BadSection& c = GetParam();
  ExampleBasin basin;
  std::string body = BodyOf(basin.text(), c.section);
  const std::size_t at = body.find(c.from);
  // Stops here if the example no longer holds the text to be replaced, since the run would then
  // test a valid section.
  ASSERT_NE(at, std::string::npos) << c.from;
  body.replace(at, std::string(c.from).size(), c.to);
  basin.SetSection(c.section, body);
  const ProgramRun run = RunZentrova({basin.Write()}, cwd.path());
  EXPECT_EQ(run.status, c.code % 256);
  EXPECT_TRUE(Contains(run.console, c.message)) << run.console;
  EXPECT_TRUE(Contains(run.console, "Program aborted with exit code " + std::to_string(c.code)));
}

// Each case changes one place in a valid section. The diffuse fraction case keeps the sum of its
// first three numbers at 1 (0.02 + 0.5 + 0.48), so that the small fraction itself is what gets
// rejected. The last case switches evapotranspiration off and expects the error from the missing
// grid.
INSTANTIATE_TEST_SUITE_P(
    Sections, BadEvapotranspirationInput,
    testing::Values(
        BadSection{"HamonWithLayers", "[evapotranspiration]", "1           method", "2 method", 44,
                   "is only possible\nfor unlayered Vegetation"},
        BadSection{"PecLineWithComment", "[evapotranspiration]", "1.1 1.0 1.0\n", "1.1 1.0 1.0 PEC of HAMON\n", 45,
                   "there have to be 12 (monthly) values for the fh-parameter"},
        BadSection{"DiffuseFractionTooSmall", "[evapotranspiration]", "0.23 0.5 0.27 0", "0.02 0.5 0.48 0", 10,
                   "fraction of diffuse radiation is too small: 0.02"},
        BadSection{"UnreadableFileName", "[evapotranspiration]", "etr.stat 4024", "etr.stat daily", 17,
                   "error in control file, Name of the ETR-stat.file for ; evapotranspirationnot found!"},
        BadSection{"UnreadableStorageDepth", "[interception_model]", "0.2         SIdicke", "thin SIdicke", 17,
                   "error in control file, SIdicke fuer ; interception_modelnot found!"},
        BadSection{"InterceptionWithoutEvapotranspiration", "[evapotranspiration]", "1           flow control",
                   "0 flow control", 33, "pot_transpiration0 not found in memory"}),
    [](const testing::TestParamInfo<BadSection>& p) { return p.param.name; });

}  // namespace
}  // namespace zentrova
