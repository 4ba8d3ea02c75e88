#include "core/StorageContentFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/exit_codes.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using test::CapturedLog;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

class StorageContent : public ::testing::Test {
 protected:
  std::string Out() const { return output.path() + "/"; }
  std::string In() const { return input.path() + "/"; }
  void WriteSection(StorageContentFile& file, const std::string& name, const std::string& section) {
    file.WriteSection(name, section, "[" + section + "]\n1 (value)\n\n", captured.log());
  }

  TempDir output;
  TempDir input;
  CapturedLog captured;
};

TEST_F(StorageContent, SectionsOfOneRunFollowEachOtherInTheOrderWritten) {
  StorageContentFile file(Out(), In());
  EXPECT_FALSE(file.CreatedThisRun("storage.ftz"));
  WriteSection(file, "storage.ftz", "routing_model");
  EXPECT_TRUE(file.CreatedThisRun("storage.ftz"));
  WriteSection(file, "storage.ftz", "soil_model");
  WriteSection(file, "storage.ftz", "snow_model");
  EXPECT_EQ(ReadFile(output.file("storage.ftz")),
            "[routing_model]\n1 (value)\n\n[soil_model]\n1 (value)\n\n[snow_model]\n1 (value)\n\n");
}

// The fault this class mends: with routing switched off the soil and snow
// sections would be appended to the file of an earlier run, so that a warm
// start could find that run's routing section (or even its own older soil
// section first).
TEST_F(StorageContent, FirstSectionOfALaterRunReplacesTheFileOfAnEarlierRun) {
  {
    StorageContentFile earlier(Out(), In());
    WriteSection(earlier, "storage.ftz", "routing_model");
    WriteSection(earlier, "storage.ftz", "soil_model");
    WriteSection(earlier, "storage.ftz", "snow_model");
  }
  StorageContentFile later(Out(), In());  // routing off: the soil section comes first
  WriteSection(later, "storage.ftz", "soil_model");
  WriteSection(later, "storage.ftz", "snow_model");
  EXPECT_EQ(ReadFile(output.file("storage.ftz")), "[soil_model]\n1 (value)\n\n[snow_model]\n1 (value)\n\n");
}

TEST_F(StorageContent, EveryFileIsCreatedByItsOwnFirstSection) {
  WriteFile(output.file("b.ftz"), "[routing_model]\nstale\n");
  StorageContentFile file(Out(), In());
  WriteSection(file, "a.ftz", "routing_model");
  WriteSection(file, "b.ftz", "soil_model");
  EXPECT_TRUE(file.CreatedThisRun("a.ftz"));
  EXPECT_TRUE(file.CreatedThisRun("b.ftz"));
  EXPECT_EQ(ReadFile(output.file("b.ftz")), "[soil_model]\n1 (value)\n\n");
}

// Every section alike: a file that cannot be created ends the run (the
// warm-start state would be lost) and is not counted as created.
TEST_F(StorageContent, FileThatCannotBeOpenedEndsTheRunWith64) {
  StorageContentFile file(output.file("missing") + "/", In());
  EXPECT_EQ(test::ThrownCode([&] { WriteSection(file, "storage.ftz", "routing_model"); }), exit_code::kStorageOpen);
  EXPECT_FALSE(file.CreatedThisRun("storage.ftz"));
  EXPECT_NE(captured.console().find("error opening storage content file " + output.file("missing") +
                                    "/storage.ftz for writing the section [routing_model]"),
            std::string::npos)
      << captured.console();
}

TEST_F(StorageContent, RelativeNamesAreWrittenToTheOutputAndReadFromTheInitialStates) {
  const StorageContentFile file(Out(), In());
  EXPECT_EQ(file.WritePath("s.ftz"), Out() + "s.ftz");
  EXPECT_EQ(file.ReadPath("s.ftz"), In() + "s.ftz");
  EXPECT_EQ(file.WritePath("/abs/s.ftz"), "/abs/s.ftz");
  EXPECT_EQ(file.ReadPath("~/s.ftz"), "~/s.ftz");
}

// ---------------------------------------------------------------- reading

class SectionReader : public ::testing::Test {
 protected:
  // A reader positioned after the header of the section "[s]" of text.
  StorageSectionReader& Reader(const std::string& text) {
    WriteFile(dir.file("s.ftz"), text);
    reader = std::make_unique<StorageSectionReader>(captured.log(), dir.file("s.ftz"), "s");
    reader->OpenOrEnd();
    EXPECT_TRUE(reader->FindSection());
    return *reader;
  }
  // The code fn throws and the FATAL line it logs.
  std::pair<int, std::string> Failure(const std::function<void()>& fn) {
    const int code = test::ThrownCode(fn);
    return {code, captured.console()};
  }

  TempDir dir;
  CapturedLog captured;
  std::unique_ptr<StorageSectionReader> reader;
};

TEST_F(SectionReader, ReadsNumbersAsTheWritersWriteThem) {
  // A comment right after a number, tabs, CRLF line ends, a row across
  // lines, exponents and a sign.
  StorageSectionReader& in = Reader("[r]\n1 (r)\r\n[s]\r\n3 (count)\r\n1\t0.5(TG code)\r\n2.5e-3 +4\n-1 (x)\n");
  EXPECT_EQ(in.ReadInt("count"), 3);
  in.SkipRestOfLine();
  EXPECT_EQ(in.ReadInt("position"), 1);
  EXPECT_EQ(in.ReadNumber("value"), 0.5);
  in.SkipRestOfLine();
  EXPECT_EQ(in.ReadNumber("a"), 2.5e-3);
  EXPECT_EQ(in.ReadNumber("b"), 4.0);
  EXPECT_EQ(in.ReadNumber("c"), -1.0);
  EXPECT_EQ(in.ReadNumberIfAny("d"), std::nullopt);  // "(x)" is no number and stays
  EXPECT_EQ(in.LineOfNextWord(), "(x)");
}

TEST_F(SectionReader, FindsTheSectionInLinePiecesOrNotAtAll) {
  WriteFile(dir.file("long.ftz"), std::string(1199, 'x') + "soil_model\n5\n");
  StorageSectionReader piece(captured.log(), dir.file("long.ftz"), "soil_model");
  ASSERT_TRUE(piece.Open());
  ASSERT_TRUE(piece.FindSection());  // the second piece of the long line
  EXPECT_EQ(piece.ReadInt("count"), 5);
  WriteFile(dir.file("none.ftz"), "[routing_model]\n[snow_model]\n");
  StorageSectionReader none(captured.log(), dir.file("none.ftz"), "soil_model");
  ASSERT_TRUE(none.Open());
  EXPECT_FALSE(none.FindSection());
}

TEST_F(SectionReader, FileThatCannotBeOpenedEndsTheRunWith64) {
  StorageSectionReader missing(captured.log(), dir.file("missing.ftz"), "s");
  EXPECT_FALSE(missing.Open());
  const auto [code, console] = Failure([&] { missing.OpenOrEnd(); });
  EXPECT_EQ(code, exit_code::kStorageOpen);
  EXPECT_NE(console.find("error opening storage content file " + dir.file("missing.ftz")), std::string::npos);
  StorageSectionReader directory(captured.log(), dir.path(), "s");
  EXPECT_FALSE(directory.Open());
}

// A value the reader refuses: the section's text after its header, what is
// read, and the cause and line the message must name.
struct RefusedValue {
  const char* name;
  const char* text;
  ValueRange range;
  const char* cause;
  int line;
};

void PrintTo(const RefusedValue& c, std::ostream* os) { *os << c.name; }

class RefusedValues : public SectionReader, public ::testing::WithParamInterface<RefusedValue> {};

TEST_P(RefusedValues, EndTheRunWith71NamingSectionLineAndCause) {
  const RefusedValue& c = GetParam();
  StorageSectionReader& in = Reader(std::string("[s]\n0.5 (first)\n") + c.text);
  in.ReadNumber("first");
  in.SkipRestOfLine();
  const auto [code, console] = Failure([&] { in.ReadNumber("a queue value", c.range); });
  EXPECT_EQ(code, exit_code::kStorageContent);
  const std::string where = "error reading a queue value in the storage content file " + dir.file("s.ftz") +
                            ", section [s], line " + std::to_string(c.line) + ": ";
  EXPECT_NE(console.find(where + c.cause), std::string::npos) << console;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedValues,
    testing::Values(RefusedValue{"NotANumber", "nan (q)\n", {}, "\"nan\" is not a finite number", 3},
                    RefusedValue{"Infinite", "\n\ninf\n", {}, "\"inf\" is not a finite number", 5},
                    RefusedValue{"MinusInfinite", "-inf(q)\n", {}, "\"-inf\" is not a finite number", 3},
                    RefusedValue{"Word", "1.5x\n", {}, "\"1.5x\" is no number", 3},
                    RefusedValue{"FileEnds", "\n", {}, "the file ends inside the section", 4},
                    RefusedValue{"Negative", "-0.001 (q)\n", kNotNegative, "the value must be 0 or more (read: -0.001)",
                                 3},
                    RefusedValue{"AboveOne", "1.5\n", kShare, "the value must be from 0 to 1 (read: 1.5)", 3}),
    [](const testing::TestParamInfo<RefusedValue>& p) { return std::string(p.param.name); });

TEST_F(SectionReader, WholeNumbersAreWholeWords) {
  StorageSectionReader& in = Reader("[s]\n1.5 (n)\n");
  const auto [code, console] = Failure([&] { in.ReadInt("number of subbasins"); });
  EXPECT_EQ(code, exit_code::kStorageContent);
  EXPECT_NE(console.find("number of subbasins in the storage content file"), std::string::npos) << console;
  EXPECT_NE(console.find("line 2: \"1.5\" is no whole number"), std::string::npos) << console;
}

// Stored values written with six significant digits match within a
// relative 1e-5 of the stored value; a stored 0 only matches 0.
TEST(StoredValue, MatchesWithinTheRelativeToleranceOfTheStoredValue) {
  EXPECT_TRUE(StorageSectionReader::Matches(500.0, 500.004));   // 8e-6
  EXPECT_FALSE(StorageSectionReader::Matches(500.0, 500.01));   // 2e-5
  EXPECT_TRUE(StorageSectionReader::Matches(-0.25, -0.2500024));  // 9.6e-6
  EXPECT_TRUE(StorageSectionReader::Matches(0.0, 0.0));
  EXPECT_FALSE(StorageSectionReader::Matches(0.0, 1e-12));
  EXPECT_FALSE(StorageSectionReader::Matches(1e-12, 0.0));
}

TEST(StoredValue, MismatchNamesBothValuesAndEndsWith71) {
  CapturedLog captured;
  EXPECT_EQ(test::ThrownCode([&] { StorageSectionReader::Mismatch(captured.log(), "(snow model) ", "m", 4, 3); }),
            exit_code::kStorageContent);
  EXPECT_NE(captured.console().find("(snow model) error in storage file content reading m:\nvalue in actual control "
                                    "is:   4\nbut value in storage file is: 3\nZentrova throws..."),
            std::string::npos)
      << captured.console();
}

}  // namespace
}  // namespace zentrova
