/*
 * Checks how the lines of "[standard_grids]" become entries of the grid memory. Name() replaces
 * that section in a minimal control file, runs the start-up only as far as the naming step and
 * returns the thrown code, or 0. The tests then look at the pool entries, where positions 1 and 2
 * belong to the zone grid and the elevation model and the listed grids follow from 3. A faulty
 * line has to end with code 17 and leave its message on the console.
 */
#include <gtest/gtest.h>

#include "settings_world.h"

namespace zentrova {
namespace {

using test::Basin;
using test::ControlText;
using test::MinimalControl;
using test::SettingsRun;

// Stopping here means grid names such as land.asc need no file behind them.
constexpr int kNamingStep = 1;

class StandardGridLines : public testing::Test {
 protected:
  // Start-up steps 0 and 1 with the given "[standard_grids]"; the thrown
  // code or 0.
  int Name(const std::string& body) {
    ControlText control = MinimalControl(basin.zones(), basin.dem());
    control.Set("[standard_grids]", body);
    return run.Start(basin.Write(control), kNamingStep);
  }
  // The k-th listed grid stands at position 2 + k, so Entry(3) is the first one.
  const GridMemoryEntry& Entry(int index) { return run.pool()[index]; }

  Basin basin;
  SettingsRun run;
};

TEST_F(StandardGridLines, ZoneGridAndElevationModelOnly) {
  ASSERT_EQ(Name("0\n"), 0) << run.console();
  EXPECT_EQ(Entry(1).fileName, basin.zones());
  EXPECT_EQ(Entry(2).fileName, basin.dem());
  EXPECT_EQ(Entry(2).readCode, 1);
  EXPECT_EQ(Entry(2).fillCode, 0);
  // A count of 0 leaves the first position behind the two fixed grids unused.
  EXPECT_FALSE(Entry(3).hasFileName);
  EXPECT_EQ(run.settings().GetDefaultParameters().standardGridCount, 0);
}

TEST_F(StandardGridLines, PositionalFillCodeAndDefaults) {
  // The bare 1 behind the identifier is the fill code in its positional form. The words after it
  // are free text and set nothing.
  ASSERT_EQ(Name("1\nland.asc landuse 1   the land use\n"), 0) << run.console();
  const GridMemoryEntry& e = Entry(3);
  EXPECT_EQ(e.fileName, "land.asc");
  EXPECT_EQ(e.fillCode, 1);
  EXPECT_EQ(e.readCode, 1);
  EXPECT_EQ(e.defaultValue, 0.0);
  // Without an outname option the output name falls back to the file name.
  EXPECT_EQ(e.outputName, "land.asc");
  EXPECT_EQ(e.statFileName, "");
  EXPECT_EQ(e.statCode, 0);
  // -1 in both the count and the position stands for a grid without periodicity.
  EXPECT_EQ(e.periodCount, -1);
  EXPECT_EQ(e.periodPosition, -1);
  EXPECT_TRUE(e.persistent);
  EXPECT_EQ(run.settings().GetDefaultParameters().standardGridCount, 1);
}

TEST_F(StandardGridLines, OptionsInAnyOrder) {
  // The first grid uses keys only, the second mixes a positional code with keys and writes
  // "fillcode=2" without blanks, and the third has options that take several values.
  ASSERT_EQ(Name("3\n"
                 "a.asc albedo readcode = 0 fillcode = 2 defaultValue = 0.5\n"
                 "b.asc soil_types 1 fillcode=2 statcode = 2001 statfile = soil.stat writecode = 11 outname = s.asc\n"
                 "c.asc lai fillcode = 0 periodicity = 2 D 3 persistent = 0 24\n"),
            0)
      << run.console();
  EXPECT_EQ(Entry(3).readCode, 0);
  EXPECT_EQ(Entry(3).fillCode, 2);
  EXPECT_EQ(Entry(3).defaultValue, 0.5);
  EXPECT_EQ(Entry(4).fillCode, 2);  // the option overrides the positional code
  EXPECT_EQ(Entry(4).statCode, 2001);
  EXPECT_EQ(Entry(4).statFileName, "soil.stat");
  EXPECT_EQ(Entry(4).outputName, "s.asc");
  const GridMemoryEntry& c = Entry(5);
  // "periodicity = 2 D 3" splits into count 2, unit D and position 3. "persistent = 0 24" clears
  // the flag and sets the duration to 24.
  EXPECT_EQ(c.periodCount, 2);
  EXPECT_EQ(c.periodUnit, "D");
  EXPECT_EQ(c.periodPosition, 3);
  EXPECT_FALSE(c.persistent);
  EXPECT_EQ(c.duration, 24);
  // No option on the line sets these last four fields; they are the state a periodic entry starts
  // with.
  EXPECT_EQ(c.periodCounter, 0);
  EXPECT_EQ(c.positionCounter, 0);
  EXPECT_EQ(c.lastDateField, 9999);
  EXPECT_FALSE(c.restorePending);
}

TEST_F(StandardGridLines, PersistentWithoutPeriodicityIsIgnored) {
  // "persistent" takes effect only together with a periodicity, so the flag stays true and the 5
  // is not stored as duration.
  ASSERT_EQ(Name("1\na.asc x 0 persistent = 0 5\n"), 0);
  EXPECT_TRUE(Entry(3).persistent);
  EXPECT_EQ(Entry(3).duration, 0);
  EXPECT_EQ(Entry(3).periodCount, -1);
}

TEST_F(StandardGridLines, KeyInsideAFileNameIsNoOption) {
  // A plain text search for "readcode" would hit the output name, where no "=" follows. The read
  // code must keep its default of 1.
  ASSERT_EQ(Name("1\na.asc x fillcode = 1 outname = my_readcode.asc\n"), 0) << run.console();
  EXPECT_EQ(Entry(3).readCode, 1);
  EXPECT_EQ(Entry(3).outputName, "my_readcode.asc");
}

TEST_F(StandardGridLines, NegativeCountNamesNoGrid) {
  // A negative count is no error: it is stored as 0.
  ASSERT_EQ(Name("-2\n"), 0);
  EXPECT_EQ(run.settings().GetDefaultParameters().standardGridCount, 0);
}

// One faulty section body. The name becomes part of the test name, so it has to be unique and made
// of letters and digits; the message is a piece of the expected console text.
struct BadGridLine {
  const char* name;
  const char* body;
  const char* message;
};

class BadStandardGridLine : public StandardGridLines, public testing::WithParamInterface<BadGridLine> {};

TEST_P(BadStandardGridLine, EndsWith17) {
  EXPECT_EQ(Name(GetParam().body), 17);
  EXPECT_NE(run.console().find(GetParam().message), std::string::npos) << run.console();
}

// Each body breaks one rule. With a count of 2 and a single line the error names grid 2, the first
// one without a line. 998 grids would fill positions 3 to 1000, one more than the pool offers; 997
// still end at 999.
INSTANTIATE_TEST_SUITE_P(
    Lines, BadStandardGridLine,
    testing::Values(
        BadGridLine{"CountNotANumber", "two\n", "error in control file, couner/number of grids ; defaultsnot found!"},
        BadGridLine{"IdentifierMissing", "1\nonly_a_file.asc\n",
                    "error in control file, \nerror reading a grid name or identifier 1 in\n; defaultsnot found!"},
        BadGridLine{"FewerLinesThanTheCount", "2\na.asc x 1\n", "error reading a grid name or identifier 2 in"},
        BadGridLine{"KeyFormWithoutFillCode", "1\na.asc x readcode = 0\n",
                    "error in control file, \nerror reading the fillcode for standard grid 1 (found neither in old nor "
                    "in new style standard grid definition) in\n; defaultsnot found!"},
        BadGridLine{"OptionWithoutEquals", "1\na.asc x 1 readcode 0\n",
                    "section [standard_grids]: option readcode of standard grid 1 (x) has no \"=\""},
        BadGridLine{"OptionWithoutValue", "1\na.asc x 1 defaultValue =\n",
                    "option defaultValue of standard grid 1 (x) needs 1 value(s) after \"=\""},
        BadGridLine{"OptionNotAWholeNumber", "1\na.asc x 1 writecode = 1.5\n",
                    "option writecode of standard grid 1 (x) is not a whole number (read: \"1.5\")"},
        BadGridLine{"DefaultNotANumber", "1\na.asc x 1 defaultValue = nan\n",
                    "option defaultValue of standard grid 1 (x) is not a number (read: \"nan\")"},
        BadGridLine{"PeriodicityIncomplete", "1\na.asc x 1 periodicity = 1 D\n",
                    "option periodicity of standard grid 1 (x) needs 3 value(s)"},
        BadGridLine{"PersistentNotAFlag", "1\na.asc x 1 periodicity = 1 D 1 persistent = 2 5\n",
                    "option persistent of standard grid 1 (x) must be 0 or 1"},
        BadGridLine{"MoreGridsThanThePoolHolds", "998\n", "number of grids 998 does not fit into the grid memory"}),
    [](const testing::TestParamInfo<BadGridLine>& c) { return c.param.name; });

TEST_F(StandardGridLines, MissingSectionsEndWith17) {
  for (const char* section : {"[zone_grid]", "[elevation_model]", "[standard_grids]"}) {
    // A fresh control text in each round keeps the other two sections in place, so the code can
    // only come from the removed one.
    ControlText control = MinimalControl(basin.zones(), basin.dem());
    control.Remove(section);
    EXPECT_EQ(run.Start(basin.Write(control), kNamingStep), 17) << section;
    EXPECT_NE(run.console().find(std::string(section) + "; (EOF)not found!"), std::string::npos);
  }
}

}  // namespace
}  // namespace zentrova
