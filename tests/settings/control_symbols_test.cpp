/*
 * Checks how a control file's "$set" symbols are resolved into a plain copy that is written beside
 * it. Preprocess runs one text through a fresh settings object in its own temporary directory and
 * returns the code, the copy and the console output together. Two parameterised suites feed it
 * tables of texts, one comparing the whole copy, the other the error code and part of the message.
 * The tests that need a particular path, or a file that cannot be opened, set up the same objects
 * themselves.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/GridMemory.h"
#include "settings/defaultini.h"
#include "settings_world.h"

namespace zentrova {
namespace {

using test::CapturedLog;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Preprocesses a control file text; the copy's text, or the thrown code.
struct Preprocessed {
  // 0 stands for success; a negative result of ThrownCode is folded into it.
  int code = 0;
  // Stays empty when the code is not 0, as no copy is read then.
  std::string copy;
  std::string copyName;
  std::string console;
};

Preprocessed Preprocess(const std::string& text) {
  TempDir dir;
  CapturedLog log;
  GridMemory pool;
  int error = 0;
  // The control file does not exist yet at this point; its text is written afterwards and is there
  // when the symbols are compiled.
  defaultini settings(error, &log.log(), dir.file("basin.ctl"), nullptr, 1, &pool);
  WriteFile(dir.file("basin.ctl"), text);
  Preprocessed p;
  p.code = test::ThrownCode([&] { settings.CompileControlFileSymbols(dir.file("basin.ctl"), p.copyName); });
  if (p.code < 0) p.code = 0;
  // Read here because the directory object ends with this function, while the result lives on.
  if (p.code == 0) p.copy = ReadFile(p.copyName);
  p.console = log.console();
  return p;
}

struct SymbolCase {
  // Serves as the gtest name suffix, so it may hold only letters, digits and underscores and must
  // be unique within its table.
  const char* name;
  const char* control;
  const char* copy;
};

class SymbolCopy : public testing::TestWithParam<SymbolCase> {};

// The copy is compared whole, so a stray blank or a missing line end fails the case; the console
// text is shown if the run ended with a code.
TEST_P(SymbolCopy, GivesTheCopy) {
  const Preprocessed p = Preprocess(GetParam().control);
  ASSERT_EQ(p.code, 0) << p.console;
  EXPECT_EQ(p.copy, GetParam().copy);
}

// A symbol name ends at a blank, a semicolon or "//", and "//" itself vanishes from the copy. With
// $a = 1 the value $a//2 therefore becomes 12, and $dir = /data gives /datafile.txt unless the
// value brings its own slash. A "#" cuts off the rest of the line together with the blank or tab
// before it, but as the first character of a value it is kept. Only a "$set" at the line start is
// dropped from the copy; an indented one still defines its symbol.
INSTANTIATE_TEST_SUITE_P(
    Symbols, SymbolCopy,
    testing::Values(SymbolCase{"DefinitionReplacedAndDropped", "$set $a = 5\nvalue $a\n", "value 5\n"},
                    SymbolCase{"IndentedDefinitionWrittenUnchanged", "  $set $a = 5\nvalue $a\n",
                               "  $set $a = 5\nvalue 5\n"},
                    SymbolCase{"SlashesJoinSymbolAndText", "$set $dir = /data/\n$dir//file.txt\n", "/data/file.txt\n"},
                    SymbolCase{"SlashesJoinWithoutSeparator", "$set $dir = /data\n$dir//file.txt\n", "/datafile.txt\n"},
                    SymbolCase{"SemicolonEndsTheName", "$set $a = 7\ncode$a;next\n", "code7;next\n"},
                    SymbolCase{"BlankBeforeCommentGoes", "x = 3 # comment\n", "x = 3\n"},
                    SymbolCase{"TabBeforeCommentGoes", "x = 3\t# comment\n", "x = 3\n"},
                    SymbolCase{"CommentRightAfterValueKeepsIt", "x = 3# comment\n", "x = 3\n"},
                    SymbolCase{"CommentLineWritesNothing", "# only a comment\nx\n", "x\n"},
                    SymbolCase{"DoubleSlashRemovedEverywhere", "a//b c//d\n", "ab cd\n"},
                    SymbolCase{"ValueUsesEarlierSymbol", "$set $a = 1\n$set $b = $a//2\nv $b\n", "v 12\n"},
                    SymbolCase{"NameDefinedTwiceKeepsFirstValue", "$set $a = 1\n$set $a = 2\nv $a\n", "v 1\n"},
                    SymbolCase{"ValueKeepsLeadingHash", "$set $h = #x\nv $h\n", "v #x\n"},
                    SymbolCase{"ValueCommentCutAtHash", "$set $a = 12#x\nv $a\n", "v 12\n"},
                    SymbolCase{"SymbolAtLineStart", "$set $a = 5\n$a rest\n", "5 rest\n"},
                    SymbolCase{"SeveralSymbolsInOneLine", "$set $a = x\n$set $b = y\n$a $b $a\n", "x y x\n"},
                    SymbolCase{"LastLineWithoutLineEnd", "$set $a = 5\nv $a", "v 5"}),
    [](const testing::TestParamInfo<SymbolCase>& c) { return c.param.name; });

TEST(ControlFileSymbols, CopyStandsBesideTheControlFile) {
  TempDir dir;
  CapturedLog log;
  GridMemory pool;
  int error = 0;
  defaultini settings(error, &log.log(), dir.file("basin.ctl"), nullptr, 1, &pool);
  WriteFile(dir.file("basin.ctl"), "x\n");
  std::string target;
  settings.CompileControlFileSymbols(dir.file("basin.ctl"), target);
  // The copy's name is the full control file name with a suffix appended, so the ".ctl" stays
  // inside it.
  EXPECT_EQ(target, dir.file("basin.ctl_0.$$$"));
  EXPECT_TRUE(test::FileExists(target));
  EXPECT_NE(log.console().find("compiling symbols in control file " + dir.file("basin.ctl")), std::string::npos);
}

struct SymbolErrorCase {
  const char* name;
  const char* control;
  // Only a part of the console output, searched for as a substring.
  const char* message;
};

class SymbolError : public testing::TestWithParam<SymbolErrorCase> {};

TEST_P(SymbolError, EndsTheRunWithCode17AndTheLine) {
  const Preprocessed p = Preprocess(GetParam().control);
  EXPECT_EQ(p.code, 17);
  EXPECT_NE(p.console.find(GetParam().message), std::string::npos) << p.console;
  EXPECT_NE(p.console.find("possible error in control file!"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Symbols, SymbolError,
    testing::Values(SymbolErrorCase{"UndefinedSymbol", "$set $a = 1\nx $b\n", "undefined symbol at line 2:\nx $b\n"},
                    SymbolErrorCase{"NoSymbolDefinedAtAll", "$x\n", "undefined symbol at line 1:\n$x\n"},
                    SymbolErrorCase{"ValueUsesLaterSymbol", "$set $a = $b\n$set $b = 1\n",
                                    "undefined symbol at line 1:\n$b"},
                    SymbolErrorCase{"SymbolRefersToItself", "z\n$set $a = x$a\n", "symbol $a refers to itself"},
                    SymbolErrorCase{"SymbolGrowsWithoutEnd", "$set $a = $a$a\n", "at line 1:"},
                    SymbolErrorCase{"SymbolIsItsOwnValue", "$set $a = $a\n", "symbol $a refers to itself"},
                    SymbolErrorCase{"SelfReferenceDoublesTheText",
                                    "$set $a = $a//$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$\n",
                                    "symbol $a refers to itself"}),
    [](const testing::TestParamInfo<SymbolErrorCase>& c) { return c.param.name; });

// Equal values only warn: the code stays 0 and the run goes on.
TEST(ControlFileSymbols, EqualTextValuesGetTheWarning) {
  const Preprocessed p = Preprocess("$set $a = abc\n$set $b = abc\nx\n");
  ASSERT_EQ(p.code, 0);
  EXPECT_NE(p.console.find("content of symbol $a is the same as symbol $b, \n (which is: abc).\n"
                           "this may lead to collusions!"),
            std::string::npos)
      << p.console;
}

// The exemption is wider than real numbers: xInf and NAN1 are plain text, yet containing "inf" or
// "nan" in either case is enough to silence the warning.
TEST(ControlFileSymbols, EqualNumbersAndInfOrNanGetNoWarning) {
  for (const char* value : {"5", "2.5e3", "nan", "xInf", "NAN1"}) {
    const Preprocessed p = Preprocess(std::string("$set $a = ") + value + "\n$set $b = " + value + "\nx\n");
    ASSERT_EQ(p.code, 0);
    EXPECT_EQ(p.console.find("is the same as symbol"), std::string::npos) << value;
  }
}

// The file is deliberately never written. A control file that cannot be opened and a copy that
// cannot be created both end with 28, so the path in the message is what tells them apart.
TEST(ControlFileSymbols, MissingControlFileIsNamed) {
  TempDir dir;
  CapturedLog log;
  GridMemory pool;
  int error = 0;
  defaultini settings(error, &log.log(), dir.file("none.ctl"), nullptr, 1, &pool);
  std::string target;
  EXPECT_EQ(test::ThrownCode([&] { settings.CompileControlFileSymbols(dir.file("none.ctl"), target); }), 28);
  EXPECT_NE(log.console().find("error opening " + dir.file("none.ctl")), std::string::npos);
}

TEST(ControlFileSymbols, CopyThatCannotBeWrittenIsNamed) {
  TempDir dir;
  CapturedLog log;
  GridMemory pool;
  int error = 0;
  WriteFile(dir.file("basin.ctl"), "x\n");
  std::filesystem::create_directory(dir.file("basin.ctl_0.$$$"));  // no file can take its place
  defaultini settings(error, &log.log(), dir.file("basin.ctl"), nullptr, 1, &pool);
  std::string target;
  EXPECT_EQ(test::ThrownCode([&] { settings.CompileControlFileSymbols(dir.file("basin.ctl"), target); }), 28);
  EXPECT_NE(log.console().find("error opening " + dir.file("basin.ctl_0.$$$")), std::string::npos);
}

}  // namespace
}  // namespace zentrova
