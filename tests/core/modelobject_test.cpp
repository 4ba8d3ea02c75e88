/*
 * Checks the base class of the models and its helpers: finding sections and reading values in a
 * control file, the codes and messages of its faults, interpolation and dates. A reading test
 * loads its text into the stream, places it behind a header with FindSection where there is one,
 * and then takes the values in file order; a read leaves the rest of its line in linebuffer.
 * Faults arrive as thrown integers and as log entries. The entries can be fetched once at the end
 * of a test, because fetching them ends the log.
 */
#include "core/modelobject.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "core/DiagLog.h"
#include "core/ModelDate.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

// Gives the tests access to the stream and to the rest of the line last read. The module name is
// set here because it appears in the messages for unreadable values and for the release.
class TestObject : public modelobject {
 public:
  TestObject(DiagLog* log, const std::string& moduleName) : modelobject(log, "control.txt") { name = moduleName; }
  ControlFileStream& file() { return controlFile; }
  const std::string& line() const { return linebuffer; }
};

class ControlFile : public ::testing::Test {
 protected:
  TestObject& Object(const std::string& text) {
    // It is the same object on every call; only the text is replaced. Cases that run in a loop
    // therefore share one log, and their messages add up.
    object_.file().OpenText(text);
    return object_;
  }
  // The XML description of every entry, in order, one per line.
  std::string Entries() {
    // The text is still in the form of the file, with ">" written as "&gt;" and a line end within
    // a message as ";". The expected strings have to be written that way too.
    const std::string xml = log_.Finish();
    std::string entries;
    static const std::regex line("<line level=\"(\\d)\" description= \"([^\"]*)\"/>");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), line); it != std::sregex_iterator(); ++it) {
      const std::string text = (*it)[2];
      if (text.rfind("Zentrova ", 0) == 0) continue;  // start and finish lines
      entries += (*it)[1].str() + " " + text + "\n";
    }
    return entries;
  }

  // Must stay before object_, which is built with the address of this log.
  test::CapturedLog log_;
  TestObject object_{&log_.log(), "snow_model"};
};

// For a section that is to be found, the value behind the right header is 5. Other numbers in the
// text show a stop at the wrong place.
struct SectionCase {
  const char* name;
  std::string text;
  bool found;
  friend void PrintTo(const SectionCase& c, std::ostream* os) { *os << c.name; }
};

// "c", then blanks, then text.
std::string AfterBlanks(std::size_t blanks, const char* text) {
  // The "c" counts as well: with 1199 blanks the text starts behind 1200 characters, with 1198
  // behind 1199.
  std::string line = "c";
  line.append(blanks, ' ');
  line += text;
  return line;
}

// ControlFile is already derived from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class FindSectionCases : public ControlFile, public ::testing::WithParamInterface<SectionCase> {};

TEST_P(FindSectionCases, FindsOnlyTheFirstWordOfALine) {
  TestObject& o = Object(GetParam().text);
  // With false as the second argument a missing section gives 0. With true it would end the run,
  // as MissingMandatorySectionEndsTheRunWith17 shows.
  ASSERT_EQ(o.FindSection("[x]", false), GetParam().found ? 1 : 0);
  if (GetParam().found) {
    int value = 0;
    o.ReadControlValue(o.file(), value, "value");
    EXPECT_EQ(value, 5);  // the value on the line after the header
  }
}

// The header must be the complete first word, so "[x]y" is no match. In a last line without line
// end it is not found either, with or without blanks behind it, while the same line with a line
// end is. Of two equal headers the first counts, which gives 5 and not 6.
INSTANTIATE_TEST_SUITE_P(
    Files, FindSectionCases,
    ::testing::Values(SectionCase{"HeaderWithComment", "[a]\n1\n[x] the section\n5\n", true},
                      SectionCase{"IndentedHeader", "[a]\n1\n  \t[x]\n5\n", true},
                      SectionCase{"AfterEmptyLines", "\n\n   \n[x]\n5\n", true},
                      SectionCase{"FirstOccurrenceWins", "[x]\n5\n[x]\n6\n", true},
                      SectionCase{"HeaderInsideAComment", "[a]\n1 see [x]\n5\n", false},
                      SectionCase{"CaseMatters", "[X]\n5\n", false},
                      SectionCase{"LongerWord", "[x]y\n5\n", false},
                      SectionCase{"LastLineWithoutLineEnd", "[a]\n1\n[x]", false},
                      SectionCase{"LastLineWithBlanksWithoutLineEnd", "[a]\n1\n[x]  ", false},
                      SectionCase{"EmptyFile", "", false},
                      // A line of any length is one line: a header in its comment is none.
                      SectionCase{"BehindALongComment", AfterBlanks(1199, "[x]\n5\n"), false},
                      SectionCase{"WithinAnOverlongLine", AfterBlanks(1198, "[x]\n5\n"), false},
                      SectionCase{"AfterAnOverlongLine", AfterBlanks(5000, "\n[x]\n5\n"), true}),
    [](const ::testing::TestParamInfo<SectionCase>& p) { return std::string(p.param.name); });

TEST_F(ControlFile, LastLineHeaderWithLineEndIsFound) {
  EXPECT_EQ(Object("[a]\n[x]\n").FindSection("[x]", false), 1);
}

// The leading 0 in the expected entry is its level, put there by Entries. The console shows the
// same message without it.
TEST_F(ControlFile, MissingMandatorySectionEndsTheRunWith17) {
  TestObject& o = Object("[a]\n1\n");
  EXPECT_EQ(test::ThrownCode([&] { o.FindSection("[x]", true); }), 17);
  EXPECT_EQ(Entries(), "0 error in control file, [x]; (EOF)not found!\n");
  EXPECT_EQ(log_.console(), "error in control file, [x]; (EOF)not found!\n");
}

// Empty lines and leading blanks before a value are skipped. What follows the value stays in
// linebuffer up to and including the line end, with its leading blank or tab.
TEST_F(ControlFile, ValuesAreReadInOrderWithTheirComments) {
  TestObject& o = Object("[x]\n5 time step in minutes\n\n  2.5e1\t# weight\nsoil.grd\n42\n");
  ASSERT_EQ(o.FindSection("[x]", true), 1);
  int i = 0;
  double d = 0.0;
  std::string s;
  long l = 0;
  EXPECT_EQ(o.ReadControlValue(o.file(), i, "time step"), 1);
  EXPECT_EQ(i, 5);
  EXPECT_EQ(o.line(), " time step in minutes\n");
  o.ReadControlValue(o.file(), d, "weight");  // after an empty line
  EXPECT_EQ(d, 25.0);
  EXPECT_EQ(o.line(), "\t# weight\n");
  o.ReadControlValue(o.file(), s, "grid");
  EXPECT_EQ(s, "soil.grd");
  o.ReadControlValue(o.file(), l, "count");
  EXPECT_EQ(l, 42);
}

TEST_F(ControlFile, CommentOfAnyLengthStaysOnTheLineOfItsValue) {
  // The comment ends in a number on purpose. If its tail were taken for a new line, the second
  // read would meet that tail instead of the 7.
  const std::string comment = " 1300 characters of comment" + std::string(1273, 'x') + " 99";
  TestObject& o = Object("[x]\n5" + comment + "\n7\n");
  ASSERT_EQ(o.FindSection("[x]", true), 1);
  int first = 0;
  int second = 0;
  o.ReadControlValue(o.file(), first, "first");
  EXPECT_EQ(o.line(), comment + "\n");
  o.ReadControlValue(o.file(), second, "second");
  EXPECT_EQ(first, 5);
  EXPECT_EQ(second, 7);
}

// A word counts as a value only as a whole: "5abc" is not read as 5, nor "1.5" as 1. The variable
// keeps its old 9, so a caller that catches the code still has what it had before.
TEST_F(ControlFile, UnreadableValueLogsTheNextWordAndEndsWith17) {
  struct Case {
    const char* name;
    std::string text;
    const char* nextWord;
  };
  const Case cases[] = {{"TrailingLetters", "5abc rest\n", "5abc"},
                        {"FractionForAnInteger", "1.5\n", "1.5"},
                        {"Word", "yes\n", "yes"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestObject& o = Object(c.text);
    int value = 9;
    EXPECT_EQ(test::ThrownCode([&] { o.ReadControlValue(o.file(), value, "time step"); }), 17);
    EXPECT_EQ(value, 9);
    // The console holds the messages of the earlier cases too, so the text is searched for and not
    // compared as a whole.
    EXPECT_NE(log_.console().find("--> In .\n  Next line in Zentrova control file: \n" + std::string(c.nextWord) +
                                  "\nerror in control file, time step; snow_modelnot found!\n"),
              std::string::npos)
        << log_.console();
  }
  // Stands behind the loop because it ends the log. Each fault leaves three entries: two of level
  // 4 with the context and the word found, then the fatal one.
  EXPECT_EQ(Entries(),
            "4 --&gt; In .;  Next line in Zentrova control file: \n4 5abc\n"
            "0 error in control file, time step; snow_modelnot found!\n"
            "4 --&gt; In .;  Next line in Zentrova control file: \n4 1.5\n"
            "0 error in control file, time step; snow_modelnot found!\n"
            "4 --&gt; In .;  Next line in Zentrova control file: \n4 yes\n"
            "0 error in control file, time step; snow_modelnot found!\n");
}

// The line of blanks is skipped like an empty one, and then the file is at its end. The fatal
// entry is searched for, so context entries before it do not matter.
TEST_F(ControlFile, ValueMissingAtTheEndOfTheFileEndsWith17) {
  TestObject& o = Object("[x]\n  \n");
  ASSERT_EQ(o.FindSection("[x]", true), 1);
  double d = 0.0;
  EXPECT_EQ(test::ThrownCode([&] { o.ReadControlValue(o.file(), d, "weight"); }), 17);
  EXPECT_NE(Entries().find("0 error in control file, weight; snow_modelnot found!\n"), std::string::npos);
}

// The result is the number of values read, 2 here and 1 for a single value. The second line of the
// text must stay untouched.
TEST_F(ControlFile, PairOfValuesOnOneLine) {
  TestObject& o = Object("precipitation 3 interpolated\nx\n");
  std::string name;
  int count = 0;
  EXPECT_EQ(o.ReadControlValuePair(o.file(), name, count, "meteo name"), 2);
  EXPECT_EQ(name, "precipitation");
  EXPECT_EQ(count, 3);
  EXPECT_EQ(o.line(), " interpolated\n");
}

// In the first text the count is missing, in the second it is a word. Both give the same code and
// message, and unlike the single value they log no entries of level 4.
TEST_F(ControlFile, IncompletePairEndsWith17WithoutContextEntries) {
  for (const std::string text : {"precipitation", "precipitation three\n"}) {
    TestObject& o = Object(text);
    std::string name;
    int count = 0;
    EXPECT_EQ(test::ThrownCode([&] { o.ReadControlValuePair(o.file(), name, count, "meteo name"); }), 17) << text;
  }
  EXPECT_EQ(Entries(),
            "0 error in control file, meteo name; snow_modelnot found!\n"
            "0 error in control file, meteo name; snow_modelnot found!\n");
}

// The three faults are told apart by their codes: 17 for the control file, 18 for writing and 19
// for reading. The number passed to the last two goes into the message and does not change the
// code.
TEST_F(ControlFile, ErrorMessagesAndCodes) {
  EXPECT_EQ(test::ThrownCode([&] { object_.ControlFileError("label", "[soil_model]"); }), 17);
  EXPECT_EQ(test::ThrownCode([&] { object_.WriteError("out/a.grd", 4); }), 18);
  EXPECT_EQ(test::ThrownCode([&] { object_.ReadError("in/b.grd", 2); }), 19);
  EXPECT_EQ(Entries(),
            "0 error in control file, label; [soil_model]not found!\n"
            "0 write error out/a.grd ! (4)\n"
            "0 read error in/b.grd ! (2)\n");
}

// The release closes the control file as well, so values can't be read from it afterwards.
TEST_F(ControlFile, ReleaseModuleLogsTheDeletion) {
  object_.ReleaseModule();
  EXPECT_FALSE(object_.file().IsOpen());
  EXPECT_EQ(Entries(), "4 deleting module snow_model\n");
}

// The count starts at the current position. After the "3" there remain "row 1", an empty line and
// "row 3", which makes 3; the empty line counts. OpenText starts again at the beginning of the new
// text.
TEST(ControlFileStream, RemainingLinesCountALastLineWithoutLineEnd) {
  ControlFileStream in;
  in.OpenText("3\nrow 1\n\nrow 3");
  std::string line;
  ASSERT_TRUE(in.ReadLine(line));
  EXPECT_EQ(in.RemainingLines(), 3u);
  in.OpenText("3\nrow 1\n");
  ASSERT_TRUE(in.ReadLine(line));
  EXPECT_EQ(in.RemainingLines(), 1u);
  ASSERT_TRUE(in.ReadLine(line));
  EXPECT_EQ(in.RemainingLines(), 0u);
}

// The arguments are x1, y1, x2, y2 and the x that is asked for. The first case is 10 + 10 * 15.5 /
// 30.5 = 460 / 30.5. When both points have the same x there is no slope, and the first y is
// returned.
TEST(Interpolate, StraightLineThroughTwoPoints) {
  const TestObject o(nullptr, "x");
  EXPECT_DOUBLE_EQ(o.Interpolate(-15.5, 10, 15, 20, 0), 460.0 / 30.5);
  EXPECT_EQ(o.Interpolate(3, 7, 3, 9, 100), 7.0);
  EXPECT_DOUBLE_EQ(o.Interpolate(0, 0, 1, 1, 2), 2.0);  // no clamping
  EXPECT_DOUBLE_EQ(o.Interpolate(0, 4, 2, 8, 1), 6.0);
}

// The weights leave room for hour 24, so it sorts before hour 0 of the next day. At the end of
// January the key part is 7750 + 31 * 250 + 24 = 15524, below the 2 * 7750 + 250 = 15750 of 1
// February. ModelDate lists its fields the other way round, from hour to year.
TEST(ModelDate, DateKeyOrdersDates) {
  EXPECT_EQ(DateKey(2001, 2, 3, 4), 2001L * 93000 + 2 * 7750 + 3 * 250 + 4);
  EXPECT_LT(DateKey(2000, 12, 31, 24), DateKey(2001, 1, 1, 0));
  EXPECT_LT(DateKey(2000, 1, 31, 24), DateKey(2000, 2, 1, 0));
  EXPECT_LT(DateKey(2000, 1, 1, 24), DateKey(2000, 1, 2, 0));
  EXPECT_EQ(DateKey(ModelDate{4, 3, 2, 2001}), DateKey(2001, 2, 3, 4));
}

// 1900 is divisible by 100 but not by 400 and so is no leap year, while 2000 is. A month outside
// the calendar has 0 days. A day ends when the hour and the whole hours added reach 24: 23 + 1
// does, 22 + 1 does not.
TEST(ModelDate, GregorianLeapYearsAndDayEnds) {
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_FALSE(IsLeapYear(2023));
  EXPECT_EQ(DaysInMonth(2000, 2), 29);
  EXPECT_EQ(DaysInMonth(1900, 2), 28);
  EXPECT_EQ(DaysInMonth(2001, 4), 30);
  EXPECT_EQ(DaysInMonth(2001, 13), 0);
  EXPECT_TRUE(EndsDay(23, 1.0));
  EXPECT_TRUE(EndsDay(23, 1.75));  // whole hours of min_to_int_end
  EXPECT_TRUE(EndsDay(24, 0.0));
  EXPECT_FALSE(EndsDay(22, 1.0));
}

TEST(SetEndDate, StoresTheDateAndItsKey) {
  TestObject o(nullptr, "x");
  o.SetEndDate(2001, 2, 3, 4);
  EXPECT_EQ(o.GetEndDate(), (ModelDate{4, 3, 2, 2001}));
  EXPECT_EQ(o.GetEndDateKey(), DateKey(2001, 2, 3, 4));
}

// The log goes into the current directory, so the test moves into a temporary one. The second call
// must keep the text of the first.
TEST(WriteModelLog, AppendsTimeAndTextToModellLog) {
  test::TempDir dir;
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  TestObject o(nullptr, "x");
  o.WriteModelLog(3, "first");
  o.WriteModelLog(3, "second");
  // The current directory belongs to the whole process and has to be set back before other tests
  // run.
  std::filesystem::current_path(cwd);
  const std::string text = test::ReadFile(dir.file("modell_0.log"));
  // ctime text ("Sun Dec 27 12:36:54 2026" and its line end), ": ", the text.
  static const std::regex expected(
      "[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}\n: first\n"
      "[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}\n: second\n");
  // regex_match needs the whole file to fit, so extra text before, between or after the two
  // entries fails too. The 3 passed to the calls is not part of the text.
  EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

}  // namespace
}  // namespace zentrova
