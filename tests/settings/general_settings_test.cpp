/*
 * Checks the general settings that start-up step 0 takes from the control file: output interval
 * and key lines, output list, coordinates and meteorological variables. A test changes sections of
 * a minimal valid control file, runs the step and compares the resulting DefaultParameters, or the
 * thrown code and the console text if the run ends early. Values out of range fall into two
 * groups: some are silently corrected and the run goes on, others end it with a message naming the
 * section and the value read. The table of bad settings covers the second group along with missing
 * and unreadable values.
 */
#include <gtest/gtest.h>

#include "settings_world.h"

namespace zentrova {
namespace {

using test::Basin;
using test::ControlText;
using test::MinimalControl;
using test::SettingsRun;

constexpr int kAfterGeneralSettings = 0;  // start-up step 0 preprocesses and reads them

class GeneralSettings : public testing::Test {
 protected:
  // Runs start-up step 0 on the minimal control file with one section
  // replaced; the thrown code or 0.
  int Read(const std::string& section, const std::string& body) {
    // Built anew for each call, so a section changed by one Read is back to its minimal form in
    // the next.
    ControlText control = MinimalControl(basin.zones(), basin.dem());
    control.Set(section, body);
    return ReadText(control.str());
  }
  int ReadText(const std::string& text) {
    const int code = run.Start(basin.Write(text), kAfterGeneralSettings);
    // Copied only after a successful start. After a failure settings still holds what the previous
    // read left, so the tests of failures look at the code and the console alone.
    if (code == 0) settings = run.settings().GetDefaultParameters();
    return code;
  }

  Basin basin;
  SettingsRun run;
  DefaultParameters settings;
};

TEST_F(GeneralSettings, MinimalControlFile) {
  ASSERT_EQ(ReadText(MinimalControl(basin.zones(), basin.dem()).str()), 0) << run.console();
  // The name kept is that of the preprocessed text, which is also the file named in the messages
  // about unreadable values and missing sections.
  EXPECT_EQ(settings.controlFileName, basin.dir.file("basin.ctl_0.$$$"));
  EXPECT_EQ(settings.outputControl, 1);
  EXPECT_EQ(settings.interpolationWarnings, 0);
  EXPECT_EQ(settings.routedDischargeUnit, 0);
  EXPECT_EQ(settings.minToIntEnd, 60.0);
  // The same value in hours: 60 minutes give 1.0, and the 30 minutes used further down give 0.5.
  EXPECT_EQ(run.settings().GetMinToIntEndHours(), 1.0);
  EXPECT_EQ(settings.latitude, 49.6);
  EXPECT_EQ(settings.longitude, 6.1);
  EXPECT_EQ(settings.referenceMeridian, 15.0);
  EXPECT_EQ(settings.timeShift, 0.0);
  EXPECT_EQ(settings.meteoCount, 0);
  EXPECT_TRUE(settings.meteoNames.empty());
  EXPECT_EQ(settings.outputListCount, 0);
  EXPECT_TRUE(settings.outputList.empty());
  EXPECT_FALSE(settings.WriteAsciiGrids);
  EXPECT_FALSE(settings.WriteDoubleGrids);
  EXPECT_EQ(settings.InitialStateDirectory, "");
  EXPECT_EQ(settings.DefaultOutputDirectory, "");
}

TEST_F(GeneralSettings, OutOfRangeValuesAreCorrected) {
  // The four lines are output control, warning flag, discharge unit and minutes. The flags 5 and
  // -3 both become 1, the unit 7 falls back to 0 while 1 is kept, and -60 minutes become 0. An
  // output control of 0 or too many minutes are not corrected but end the run, as the table of bad
  // settings shows.
  ASSERT_EQ(Read("[output_interval]", "24\n5\n7\n-60\n\n"), 0) << run.console();
  EXPECT_EQ(settings.outputControl, 24);
  EXPECT_EQ(settings.interpolationWarnings, 1);
  EXPECT_EQ(settings.routedDischargeUnit, 0);
  EXPECT_EQ(settings.minToIntEnd, 0.0);
  ASSERT_EQ(Read("[output_interval]", "1\n-3\n1\n30\n\n"), 0);
  EXPECT_EQ(settings.interpolationWarnings, 1);
  EXPECT_EQ(settings.routedDischargeUnit, 1);
  EXPECT_EQ(run.settings().GetMinToIntEndHours(), 0.5);
}

// The limits themselves belong to the allowed range; 90.5 in the table below is refused.
// Longitudes have no such check, so 400 is neither refused nor wrapped to 40.
TEST_F(GeneralSettings, LatitudesOfThePolesAreTaken) {
  ASSERT_EQ(Read("[coordinates]", "90\n6\n15\n0\n"), 0) << run.console();
  EXPECT_EQ(settings.latitude, 90.0);
  ASSERT_EQ(Read("[coordinates]", "-90\n400\n15\n0\n"), 0) << run.console();  // longitudes as written
  EXPECT_EQ(settings.latitude, -90.0);
  EXPECT_EQ(settings.longitude, 400.0);
}

TEST_F(GeneralSettings, KeyLinesUpToTheFirstEmptyLine) {
  // Key lines follow the four numbers. Blanks or a tab before the key and blanks around the equals
  // sign do not matter, a directory ends at the first blank ("/out/ grids" gives "/out/"), and a
  // line without a known key is passed over.
  ASSERT_EQ(Read("[output_interval]",
                 "1\n0\n0\n60\n   WriteAsciiGrids = 1\n\tDefaultOutputDirectory = /out/ grids\n"
                 "InitialStateDirectory=in/\nsome other line\n\nWriteDoubleGrids = 1\n"),
            0)
      << run.console();
  EXPECT_TRUE(settings.WriteAsciiGrids);
  EXPECT_FALSE(settings.WriteDoubleGrids);  // after the empty line
  EXPECT_EQ(settings.DefaultOutputDirectory, "/out/");
  EXPECT_EQ(settings.InitialStateDirectory, "in/");
}

TEST_F(GeneralSettings, FirstKeyOfALineDecidesAndTheLastLineCounts) {
  // One line sets one key: the 1 goes to WriteAsciiGrids, the first name on the line, and
  // WriteDoubleGrids stays off.
  ASSERT_EQ(Read("[output_interval]", "1\n0\n0\n60\nWriteAsciiGrids WriteDoubleGrids = 1\n"), 0);
  EXPECT_TRUE(settings.WriteAsciiGrids);
  EXPECT_FALSE(settings.WriteDoubleGrids);

  // The section as the last one of the file, its last key line without a
  // line end.
  ControlText control = MinimalControl(basin.zones(), basin.dem());
  // Removing the section before setting it again moves it to the end of the file. Of its two lines
  // for the same key the later one wins, so reading it as 1 also proves that the unterminated last
  // line is not lost.
  control.Remove("[output_interval]")
      .Set("[output_interval]", "1\n0\n0\n60\nWriteDoubleGrids = 0\nWriteDoubleGrids = 1");
  ASSERT_EQ(ReadText(control.str()), 0) << run.console();
  EXPECT_TRUE(settings.WriteDoubleGrids);
}

TEST_F(GeneralSettings, OutputListInAscendingOrder) {
  // The first number is the count, and words behind a code, such as "first", are ignored.
  ASSERT_EQ(Read("[output_list]", "3\n2  first\n5\n9\n"), 0);
  EXPECT_EQ(settings.outputListCount, 3);
  EXPECT_EQ(settings.outputList, (std::vector<int>{2, 5, 9}));
  ASSERT_EQ(Read("[output_list]", "1\n77\n"), 0);
  EXPECT_EQ(settings.outputList, (std::vector<int>{77}));
  // A negative count is no error; it is taken as 0 and leaves the list empty.
  ASSERT_EQ(Read("[output_list]", "-2\n"), 0);
  EXPECT_EQ(settings.outputListCount, 0);
  EXPECT_TRUE(settings.outputList.empty());
}

TEST_F(GeneralSettings, OutputListOutOfOrderEndsWith97) {
  // The codes must rise strictly: the repeated 4 is enough to end the run, with a code of its own
  // instead of the 17 for unreadable values.
  EXPECT_EQ(Read("[output_list]", "3\n4\n4\n9\n"), 97);
  EXPECT_NE(run.console().find("order of subbasin codes in output_list!"), std::string::npos);
}

TEST_F(GeneralSettings, MeteorologicalVariablesInOrder) {
  ControlText control = MinimalControl(basin.zones(), basin.dem());
  // The names go to the end of the file so that no following section can supply a word for the
  // missing second name.
  control.Set("[meteo_data_count]", "2\n").Remove("[meteo_names]").Set("[meteo_names]", "temperature\n");
  ASSERT_EQ(ReadText(control.str()), 17);  // the file ends before the second name
  EXPECT_NE(run.console().find("error in control file, name of meteorological variable 2; not found!"),
            std::string::npos);

  // Only the first word of a line is the name, so "rain" is dropped.
  control.Set("[meteo_data_count]", "2\n").Set("[meteo_names]", "temperature\nprecipitation  rain\n");
  ASSERT_EQ(ReadText(control.str()), 0);
  EXPECT_EQ(settings.meteoCount, 2);
  EXPECT_EQ(settings.meteoNames, (std::vector<std::string>{"temperature", "precipitation"}));
}

// One section body that must end the run; message is a part of the console text, not the whole of
// it.
struct BadSetting {
  const char* name;
  const char* section;
  const char* body;
  int code;
  const char* message;
};

class BadGeneralSetting : public GeneralSettings, public testing::WithParamInterface<BadSetting> {};

TEST_P(BadGeneralSetting, EndsTheRunNamingTheValue) {
  const BadSetting& c = GetParam();
  EXPECT_EQ(Read(c.section, c.body), c.code);
  const std::string console = run.console();
  EXPECT_NE(console.find(c.message), std::string::npos) << console;
}

// Text that is missing or does not parse is reported as "not found!"; this includes 0.5 for a
// whole number, "inf" for the minutes and the hexadecimal 0x2. A number that parses but is not
// allowed is reported with its limits and the value read. The limit of the minutes is 366 * 24 *
// 60 = 527040, so 527041 is the first whole number beyond it.
INSTANTIATE_TEST_SUITE_P(
    Values, BadGeneralSetting,
    testing::Values(
        BadSetting{"OutputControlNotANumber", "[output_interval]", "x\n0\n0\n60\n", 17,
                   "error in control file, output control; not found!"},
        BadSetting{"OutputControlZero", "[output_interval]", "0\n0\n0\n60\n", 17,
                   "section [output_interval]: output control must be 1 or more (read: 0)"},
        BadSetting{"WarningFlagMissing", "[output_interval]", "1\n", 17,
                   "error in control file, interpolation-warning flag; not found!"},
        BadSetting{"DischargeUnitNotAWholeNumber", "[output_interval]", "1\n0\n0.5\n60\n", 17,
                   "error in control file, routed-discharge unit; not found!"},
        BadSetting{"MinToIntEndNotANumber", "[output_interval]", "1\n0\n0\nsixty\n", 17,
                   "error in control file, min_to_int_end; not found!"},
        BadSetting{"MinToIntEndNotFinite", "[output_interval]", "1\n0\n0\ninf\n", 17,
                   "error in control file, min_to_int_end; not found!"},
        BadSetting{"MinToIntEndBeyondAYear", "[output_interval]", "1\n0\n0\n527041\n", 17,
                   "section [output_interval]: min_to_int_end must be from 0 to 527040, the longest time step (a "
                   "year of 366 days) (read: 527041)"},
        BadSetting{"OutputFlagNotZeroOrOne", "[output_interval]", "1\n0\n0\n60\nWriteAsciiGrids = yes\n", 17,
                   "section [output_interval]: WriteAsciiGrids must be 0 or 1 (read: \"yes\")"},
        BadSetting{"DirectoryMissing", "[output_interval]", "1\n0\n0\n60\nDefaultOutputDirectory =\n", 17,
                   "DefaultOutputDirectory has no directory"},
        BadSetting{"OutputListCountNotANumber", "[output_list]", "many\n", 17,
                   "error in control file, number of subbasins in output list; not found!"},
        BadSetting{"OutputListCodeMissing", "[output_list]", "2\n4\n", 17,
                   "error in control file, codes in output-list; not found!"},
        BadSetting{"LatitudeNotANumber", "[coordinates]", "north\n6\n15\n0\n", 17,
                   "error in control file, geographic latitude; not found!"},
        BadSetting{"LatitudeBeyondThePole", "[coordinates]", "90.5\n6\n15\n0\n", 17,
                   "section [coordinates]: geographic latitude must lie between -90 and 90 degrees (read: 90.5)"},
        BadSetting{"LatitudeBelowTheSouthPole", "[coordinates]", "-123\n6\n15\n0\n", 17,
                   "section [coordinates]: geographic latitude must lie between -90 and 90 degrees (read: -123)"},
        BadSetting{"TimeShiftMissing", "[coordinates]", "49\n6\n15\n", 17,
                   "error in control file, time shift of data time to lokal time; not found!"},
        BadSetting{"MeteoCountNegative", "[meteo_data_count]", "-1\n", 17,
                   "section [meteo_data_count]: number of meteorological variables must not be negative (read: -1)"},
        BadSetting{"MeteoCountNotDecimal", "[meteo_data_count]", "0x2\n", 17,
                   "error in control file, number of meteorological variables; not found!"}),
    [](const testing::TestParamInfo<BadSetting>& c) { return c.param.name; });

TEST_F(GeneralSettings, UnreadableValueNamesSectionAndFile) {
  // The same input as LatitudeNotANumber in the table, checked here for the second message, which
  // adds the section and the file to the short one.
  EXPECT_EQ(Read("[coordinates]", "north\n6\n15\n0\n"), 17);
  EXPECT_NE(run.console().find("cannot read geographic latitude in section [coordinates] of control file " +
                               basin.dir.file("basin.ctl_0.$$$")),
            std::string::npos)
      << run.console();
}

TEST_F(GeneralSettings, MissingSectionIsNamedWithTheFile) {
  ControlText control = MinimalControl(basin.zones(), basin.dem());
  control.Remove("[coordinates]");
  EXPECT_EQ(ReadText(control.str()), 17);
  const std::string console = run.console();
  // Two messages are expected: the short one, with (EOF) because the search for the header ran to
  // the end of the file, and one naming the file.
  EXPECT_NE(console.find("error in control file, [coordinates]; (EOF)not found!"), std::string::npos);
  EXPECT_NE(console.find("section [coordinates] missing in control file " + basin.dir.file("basin.ctl_0.$$$")),
            std::string::npos);
}

TEST_F(GeneralSettings, SymbolsAreReplacedBeforeReading) {
  ControlText control = MinimalControl(basin.zones(), basin.dem());
  // Neither "$interval" nor "$lat" would parse as a number, so a start without error already shows
  // that the symbols were replaced first. One stands for a whole number, the other for a decimal
  // one.
  control.Head("$set $interval = 12\n$set $lat = 50.25\n")
      .Set("[output_interval]", "$interval\n0\n0\n60\n\n")
      .Set("[coordinates]", "$lat\n6.1\n15\n0\n");
  ASSERT_EQ(ReadText(control.str()), 0) << run.console();
  EXPECT_EQ(settings.outputControl, 12);
  EXPECT_EQ(settings.latitude, 50.25);
}

}  // namespace
}  // namespace zentrova
