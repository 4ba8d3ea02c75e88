/*
 * Checks how the lines of "[substance_transport]" become a table of substances. Read() writes a
 * small control file around the given lines and constructs a tracer_ini_class, which reports
 * through references: an error code, the number of substances and a pointer to the table.
 * Substances stand in the table from index 1 on. The fixture holds the object while a test looks
 * at the table. Failing reads are told apart by their code and by the message on the captured log.
 */
#include <gtest/gtest.h>

#include "settings/tracer_ini_class.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using test::CapturedLog;
using test::TempDir;

// A complete line with every item set to a different value, so that mixed-up fields would show.
// The failure tests cut or replace parts of it by exact text, so a change in spelling or blanks
// here affects them too.
constexpr const char* kTritium =
    "Tritium radioactive half_time = 12.3 d evaporating min_conc = 0.5 soilini = 1 gwini = 2 statcode = 3 "
    "gridcode = 4 path = /out/ statext = .sta gridext = .grd max_conc = 5 mg/l";
// The opposite choices: both "non_" key words, a half time that must be ignored, "min_conc=0"
// without blanks and a max_conc without a unit.
constexpr const char* kChloride =
    "chloride non_radioactive half_time = 12 d non_evaporating min_conc=0 soilini = 0 gwini = 0 statcode = 0 "
    "gridcode = 0 path = p statext = s gridext = g max_conc = 7";

class SubstanceTransport : public testing::Test {
 protected:
  // Builds the tracer settings from "[substance_transport]" with the count
  // and lines given; returns the error code.
  int Read(const std::string& count, const std::vector<std::string>& lines, const std::string& tail = "[next]\n") {
    // The section in front makes the reader search for the right one, and the words behind the
    // count must not disturb the number.
    std::string text = "[other]\n1\n[substance_transport]\n" + count + "   number of substances\n";
    for (const std::string& line : lines) text += line + "\n";
    text += tail;
    test::WriteFile(dir.file("basin.ctl_0.$$$"), text);
    // A value no test expects, so a result of 0 proves that the constructor has written the code.
    int error = -1;
    tracers = std::make_unique<tracer_ini_class>(error, &log.log(), dir.file("basin.ctl_0.$$$"), tracerCount, table);
    return error;
  }
  std::string console() { return log.console(); }

  TempDir dir;
  CapturedLog log;
  // The start values of count and table stay visible when a read fails, because the constructor
  // sets them on success only.
  int tracerCount = -1;
  const tracer_info* table = nullptr;
  std::unique_ptr<tracer_ini_class> tracers;
};

TEST_F(SubstanceTransport, CountZeroGivesAnEmptyTable) {
  ASSERT_EQ(Read("0", {}), 0) << console();
  EXPECT_EQ(tracerCount, 0);
  // Even without substances the table pointer is set, so a null pointer is no sign of an empty
  // section.
  EXPECT_NE(table, nullptr);
  EXPECT_EQ(tracers->GetName(), "tracer_ini");
}

TEST_F(SubstanceTransport, EveryItemOfALine) {
  ASSERT_EQ(Read("2", {kTritium, kChloride}), 0) << console();
  ASSERT_EQ(tracerCount, 2);
  const tracer_info& t = table[1];
  // The name is cut to three characters and turned to lower case: "Tritium" becomes "tri".
  EXPECT_EQ(t.name, "tri");
  EXPECT_EQ(t.radioactive, 1);
  EXPECT_EQ(t.half_time, 12.3);
  EXPECT_EQ(t.evaporating, 1);
  EXPECT_EQ(t.min_conc, 0.5);
  EXPECT_EQ(t.max_conc, 5.0);
  EXPECT_EQ(t.soilini, 1.0);
  EXPECT_EQ(t.gwini, 2.0);
  EXPECT_EQ(t.decay, 0.0);
  EXPECT_EQ(t.statcode, 3);
  EXPECT_EQ(t.gridcode, 4);
  EXPECT_EQ(t.path, "/out/");
  EXPECT_EQ(t.statext, ".sta");
  EXPECT_EQ(t.gridext, ".grd");
  const tracer_info& c = table[2];
  EXPECT_EQ(c.name, "chl");
  EXPECT_EQ(c.radioactive, 0);  // non_radioactive wins over a half time
  // The 12 d of the line are not taken over; -9999 stands for a substance without a half time.
  EXPECT_EQ(c.half_time, -9999.0);
  EXPECT_EQ(c.evaporating, 0);
  EXPECT_EQ(c.max_conc, 7.0);  // no unit: kg/kg
  const std::string text = console();
  EXPECT_NE(text.find("reading parameters for tracer 2 ..."), std::string::npos);
  EXPECT_NE(text.find("done."), std::string::npos);
}

TEST_F(SubstanceTransport, ShortNamesArePaddedAndLowered) {
  std::string line = kChloride;
  // Keeps the line from the first blank on and puts "N" in place of the name. One letter is filled
  // up with underscores to three characters.
  ASSERT_EQ(Read("1", {"N" + line.substr(line.find(' '))}), 0) << console();
  EXPECT_EQ(table[1].name, "n__");
}

TEST_F(SubstanceTransport, HalfTimeOfZeroDaysIsAccepted) {
  std::string line = kTritium;
  line.replace(line.find("12.3"), 4, "0");
  // Zero lies just inside the accepted range; the negative half time below ends with 56.
  ASSERT_EQ(Read("1", {line}), 0) << console();
  EXPECT_EQ(table[1].half_time, 0.0);
}

TEST_F(SubstanceTransport, CountIsDecimal) {
  // Read as octal, "010" would be 8 and within the limit of 9. No substance lines are given, and
  // still the code is 58 and not 56, so the count is checked before any line is read.
  EXPECT_EQ(Read("010", {}), 58);  // ten, not eight
  EXPECT_NE(console().find("not more than 9 tracer species are allowed at one time"), std::string::npos);
}

TEST_F(SubstanceTransport, SameNameTwiceEndsWith59) {
  std::string upper = kTritium;
  // "Tritium" has seven letters. The full names now differ, but both shorten to "tri", and that
  // short form has to be unique.
  upper.replace(0, 7, "TRI");
  EXPECT_EQ(Read("2", {kTritium, upper}), 59);
  EXPECT_NE(console().find("substance #2 and substance #1 have the same\nfirst 3 chars (lowercase) in its name "
                           "(tri <-> tri)"),
            std::string::npos)
      << console();
  EXPECT_EQ(tracerCount, -1);  // unchanged on failure
  EXPECT_EQ(table, nullptr);
}

TEST_F(SubstanceTransport, FileEndingInsideTheSection) {
  // The count promises two substances, and the empty tail lets the file end right after the first.
  EXPECT_EQ(Read("2", {kTritium}, ""), 56);
  EXPECT_NE(console().find("error reading parameters for tracer 2: [substance_transport] of " +
                           dir.file("basin.ctl_0.$$$") + " ends before substance 2 of 2"),
            std::string::npos)
      << console();
}

// One change to the tritium line: the first occurrence of one text is replaced by another, and an
// empty replacement removes the item.
struct BadSubstance {
  const char* name;
  const char* replace;  // text of the tritium line
  const char* by;
  const char* message;
};

class BadSubstanceLine : public SubstanceTransport, public testing::WithParamInterface<BadSubstance> {};

TEST_P(BadSubstanceLine, EndsWith56) {
  std::string line = kTritium;
  const std::size_t pos = line.find(GetParam().replace);
  // Without this check a case whose text is not in the line would throw from replace() instead of
  // failing with a clear result.
  ASSERT_NE(pos, std::string::npos);
  line.replace(pos, std::string(GetParam().replace).size(), GetParam().by);
  EXPECT_EQ(Read("1", {line}), 56);
  EXPECT_NE(console().find(GetParam().message), std::string::npos) << console();
}

// Each case spoils one item and leaves the rest valid. The unit of the half time must be a lone
// "d", and the units of max_conc are case-sensitive. "statcode=3" fails for its missing blanks,
// although the chloride line may write "min_conc=0". GridextWithoutValue moves the key to the end
// of the line, so that no other word stands where its value belongs.
INSTANTIATE_TEST_SUITE_P(
    Lines, BadSubstanceLine,
    testing::Values(
        BadSubstance{"NoRadioactivityKey", "radioactive", "active",
                     "error reading parameters for tracer 1:\n need a key word \"radioactive\" or \"non_radioactive\"\n"
                     "(may be, the number of tracers (1) is wrong?\n"},
        BadSubstance{"NoEvaporationKey", " evaporating", "",
                     "need a key word \"evaporating\" or \"non_evaporating\"\n(may be, the number of tracers (1) is "
                     "wrong?"},
        BadSubstance{"RadioactiveWithoutHalfTime", "half_time = 12.3 d", "",
                     "error in tracer_info_table tracer 1: need a \"half_time = xxxx d\" sequence!"},
        BadSubstance{"HalfTimeUnitDays", "12.3 d", "12.3 days", "error reading 1: no \"d\" for measure found!"},
        BadSubstance{"HalfTimeNegative", "12.3 d", "-1 d", "error in 1: must be greater than 0!"},
        BadSubstance{"MinConcMissing", "min_conc = 0.5", "", "need a key word \"min_conc = xxxx\""},
        BadSubstance{"MinConcNotANumber", "min_conc = 0.5", "min_conc = low", "error reading min_conc for tracer 1"},
        BadSubstance{"MaxConcWithoutEquals", "max_conc = 5", "max_conc 5",
                     "error reading max_conc for tracer 1: no \"max_conc =\" found!"},
        BadSubstance{"MaxConcWithoutNumber", "max_conc = 5 mg/l", "max_conc =", "error reading max_conc for tracer 1"},
        BadSubstance{
            "MaxConcUnitCapitalL", "mg/l", "mg/L",
            "error reading max_conc for tracer 1:\nwrong measure (only mg/l, g/l or kg/kg resp. no measure are "
            "allowed!)\nread here: mg/L"},
        BadSubstance{"GwiniNotANumber", "gwini = 2", "gwini = x", "error reading gwini for tracer 1!"},
        BadSubstance{"StatcodeWithoutBlank", "statcode = 3", "statcode=3",
                     "error reading statcode for tracer 1:\nneed a key word \"statcode = xxxx\""},
        BadSubstance{"GridcodeNotANumber", "gridcode = 4", "gridcode = four", "error reading gridcode for tracer 1!"},
        BadSubstance{"GridextWithoutValue", "gridext = .grd max_conc = 5 mg/l",
                     "max_conc = 5 mg/l gridext = ", "error reading gridext for tracer 1!"}),
    [](const testing::TestParamInfo<BadSubstance>& c) { return c.param.name; });

TEST_F(SubstanceTransport, KeyWithoutEqualsBehindIt) {
  // Every "=" behind a key word counts, so these keys stand last.
  std::string line = kTritium;
  line.replace(line.find("half_time = 12.3 d"), 18, "");
  EXPECT_EQ(Read("1", {line + " half_time 12.3 d"}), 56);
  EXPECT_NE(console().find("error reading half_time for tracer 1: no \"half_time =\" found!"), std::string::npos);
  // Starts again from the intact line, so the second read has only the soilini fault.
  line = kTritium;
  line.replace(line.find("soilini = 1"), 11, "");
  EXPECT_EQ(Read("1", {line + " soilini 1"}), 56);
  EXPECT_NE(console().find("error reading soilini for tracer 1: no \"soilini =\" found!"), std::string::npos);
}

TEST_F(SubstanceTransport, EmptyLineWhereASubstanceBelongs) {
  // The empty line is taken as the line of substance 1 and not skipped, so the first required key
  // word is reported missing.
  EXPECT_EQ(Read("1", {""}), 56);
  EXPECT_NE(console().find("need a key word \"radioactive\""), std::string::npos);
}

TEST_F(SubstanceTransport, MissingSectionOrFile) {
  // Written by hand because Read() would add the section.
  test::WriteFile(dir.file("basin.ctl_0.$$$"), "[other]\n1\n");
  int error = 0;
  tracer_ini_class noSection(error, &log.log(), dir.file("basin.ctl_0.$$$"), tracerCount, table);
  EXPECT_EQ(error, 17);
  // Overwrites the 17 of the first object: a file that cannot be opened has its own code, 28.
  tracer_ini_class noFile(error, &log.log(), dir.file("none"), tracerCount, table);
  EXPECT_EQ(error, 28);
  EXPECT_NE(console().find("error opening " + dir.file("none")), std::string::npos);
}

}  // namespace
}  // namespace zentrova
