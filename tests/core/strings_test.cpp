/*
 * Pins down the text helpers that the readers of input rely on: joining a directory to a name,
 * splitting a line into tokens, cutting and searching, and strict number parsing. The splitting
 * cases come from a table, each run on an empty list, while separate tests cover appending to a
 * filled list. The number tests look at the target as well as at the result, since a rejected
 * token must leave the caller's value as it was.
 */
#include "core/strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zentrova {
namespace {

using Tokens = std::vector<std::string>;

TEST(PrefixDirectory, PrefixesRelativeNamesOnly) {
  EXPECT_EQ(PrefixDirectory("out/", "a.grd"), "out/a.grd");
  EXPECT_EQ(PrefixDirectory("out/", "sub/a.grd"), "out/sub/a.grd");
  EXPECT_EQ(PrefixDirectory("out/", "~/a.grd"), "~/a.grd");
  EXPECT_EQ(PrefixDirectory("out/", "/tmp/a.grd"), "/tmp/a.grd");
  EXPECT_EQ(PrefixDirectory("", "a.grd"), "a.grd");
  EXPECT_EQ(PrefixDirectory("out", "a.grd"), "outa.grd");  // the directory carries its separator
}

// The name becomes part of the test's name without any change, so it may hold letters and digits
// only. PrintTo makes a failure report show that name instead of the raw bytes of the struct.
struct SplitCase {
  const char* name;
  std::string text;
  const char* delimiters;
  Tokens tokens;
  friend void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }
};

class SplitStringCases : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitStringCases, GivesTheTokens) {
  const SplitCase& c = GetParam();
  Tokens tokens;
  // The returned count is the size of the whole list; it equals the number of tokens found only
  // because the list starts empty.
  EXPECT_EQ(SplitString(c.text, c.delimiters, tokens), static_cast<int>(c.tokens.size()));
  EXPECT_EQ(tokens, c.tokens);
}

// Quotes and backslashes stay in the token: the text "a\" b" c gives "a\" b" and c, because the
// escaped quote doesn't close. After a closing quote one character is skipped whatever it is, so
// "ab"c d loses the c.
INSTANTIATE_TEST_SUITE_P(
    Texts, SplitStringCases,
    ::testing::Values(
        SplitCase{"Delimiters", "a, b;c", kDelimiters, {"a", "b", "c"}},
        SplitCase{"RunsOfDelimiters", "\t a ,, b\t", kDelimiters, {"a", "b"}},
        SplitCase{"QuotedTokenKeepsQuotesAndBlanks", "x \"a b\" y", kDelimiters, {"x", "\"a b\"", "y"}},
        SplitCase{"EscapedQuoteDoesNotClose", "\"a\\\" b\" c", kDelimiters, {"\"a\\\" b\"", "c"}},
        SplitCase{"EscapedBackslashBeforeQuoteCloses", "\"a\\\\\" c", kDelimiters, {"\"a\\\\\"", "c"}},
        SplitCase{"UnclosedQuoteRunsToTheEnd", "x \"a b", kDelimiters, {"x", "\"a b"}},
        SplitCase{"CharacterAfterClosingQuoteIsSkipped", "\"ab\"c d", kDelimiters, {"\"ab\"", "d"}},
        SplitCase{"QuoteAsDelimiter", "a\"b", "\"", {"a", "b"}},
        SplitCase{"LineEndsAsDelimiters", "a\nb c\n", kDelimitersWithNewline, {"a", "b", "c"}},
        SplitCase{"OnlyDelimiters", " ;, ", kDelimiters, {}},
        SplitCase{"EmptyText", "", kDelimiters, {}}),
    [](const ::testing::TestParamInfo<SplitCase>& p) { return std::string(p.param.name); });

// One entry is there before and two are added, hence 3 and not 2.
TEST(SplitString, AppendsToTheListAndCountsAllEntries) {
  Tokens tokens{"before"};
  EXPECT_EQ(SplitString("p q", kDelimiters, tokens), 3);
  EXPECT_EQ(tokens, (Tokens{"before", "p", "q"}));
}

TEST(SplitString, KeepEmptyLastAddsAnEmptyTokenAfterAFinalDelimiter) {
  Tokens tokens;
  EXPECT_EQ(SplitString("a,", kDelimiters, tokens, true), 2);
  EXPECT_EQ(tokens, (Tokens{"a", ""}));
  // SplitString appends, so without clearing the second count would include the old tokens.
  tokens.clear();
  EXPECT_EQ(SplitString("a,", kDelimiters, tokens, false), 1);
}

// A result of 0 has two meanings: the text is absent, as in "abcdef", or it stands at the very
// start, as in ".abc".
TEST(FindSubstrPos, OffsetOrZero) {
  EXPECT_EQ(FindSubstrPos("abc.def", "."), 3u);
  EXPECT_EQ(FindSubstrPos("abcdef", "."), 0u);
  EXPECT_EQ(FindSubstrPos(".abc", "."), 0u);
  EXPECT_EQ(FindSubstrPos("a.b.c", ".c"), 3u);
}

// The string is changed in place as well as returned. Start 1 and count 2 keep the indices 1 to 3,
// "bcd"; a count past the end stops at the end.
TEST(CutSubstr, KeepsCountPlusOneCharacters) {
  std::string s = "abcdef";
  EXPECT_EQ(CutSubstr(s, 1, 2), "bcd");
  EXPECT_EQ(s, "bcd");
  s = "abcdef";
  EXPECT_EQ(CutSubstr(s, 3, 10), "def");
  s = "abcdef";
  // A negative start or count leaves the string whole, which is why the next two calls can go on
  // without setting it again.
  EXPECT_EQ(CutSubstr(s, -1, 2), "abcdef");
  EXPECT_EQ(CutSubstr(s, 1, -2), "abcdef");
  EXPECT_EQ(CutSubstr(s, 6, 0), "");
}

TEST(StrictNumbers, WholeTokenMustBeTheNumber) {
  struct Case {
    const char* token;
    bool isInt;
    bool isDouble;
  };
  const Case cases[] = {
      {"12", true, true},    {"+12", true, true},    {"-3", true, true},   {"007", true, true},
      {"1.5", false, true},  {".5", false, true},    {"1e3", false, true}, {"-2.5E-2", false, true},
      {"12abc", false, false}, {"1,5", false, false}, {"", false, false},   {"+", false, false},
      {"+-5", false, false}, {"++5", false, false},   {" 5", false, false}, {"5 ", false, false},
      {"0x10", false, false}, {"abc", false, false},
      // Numbers without a finite value are no input value.
      {"nan", false, false}, {"inf", false, false}, {"-inf", false, false}, {"+INF", false, false},
      {"NaN", false, false}, {"nan(1)", false, false}, {"-Infinity", false, false}, {"1e400", false, false},
  };
  for (const Case& c : cases) {
    // 77 is a marker that no token in the table spells, so a target written by a failed parse
    // shows up.
    int i = 77;
    double d = 77.0;
    EXPECT_EQ(ParseInt(c.token, i), c.isInt) << c.token;
    EXPECT_EQ(ParseDouble(c.token, d), c.isDouble) << c.token;
    if (!c.isInt) {
      EXPECT_EQ(i, 77) << "target changed by " << c.token;
    }
    if (!c.isDouble) {
      EXPECT_EQ(d, 77.0) << "target changed by " << c.token;
    }
  }
  int i = 0;
  double d = 0.0;
  long l = 0;
  ASSERT_TRUE(ParseInt("+12", i));
  EXPECT_EQ(i, 12);
  ASSERT_TRUE(ParseDouble("-2.5E-2", d));
  EXPECT_EQ(d, -0.025);
  // 3000000000 is above the largest 32-bit int, 2147483647, but fits a 64-bit long; the twenty
  // nines overflow even that.
  EXPECT_FALSE(ParseInt("3000000000", i));  // beyond int
  ASSERT_TRUE(ParseLong("3000000000", l));
  EXPECT_EQ(l, 3000000000L);
  EXPECT_FALSE(ParseLong("99999999999999999999", l));
}

// ParseDouble refuses "nan" and "1e400" alike; this function separates the spelled-out forms from
// a number that is merely too large.
TEST(StrictNumbers, NonFiniteFormsAreToldFromWords) {
  for (const char* token : {"nan", "-nan", "inf", "-inf", "+Infinity", "NAN(0x1)"}) {
    EXPECT_TRUE(IsNonFiniteNumber(token)) << token;
  }
  // Words, finite numbers and numbers out of range are something else.
  for (const char* token : {"abc", "in", "nanx", "1.5", "-3", "1e400", ""}) {
    EXPECT_FALSE(IsNonFiniteNumber(token)) << token;
  }
}

TEST(TrimWhiteSpace, RemovesBothEnds) {
  EXPECT_EQ(TrimWhiteSpace(" \t a b \r\n"), "a b");
  EXPECT_EQ(TrimWhiteSpace(" \n "), "");
  EXPECT_EQ(TrimWhiteSpace("x"), "x");
}

}  // namespace
}  // namespace zentrova
