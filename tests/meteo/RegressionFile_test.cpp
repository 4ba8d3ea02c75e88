/*
 * Checks the reader of regression parameter files, which come as text with a header line or as
 * fixed-size binary records. Row builders produce the same 11 parameters in both forms, so the
 * tests can mix good, short and damaged rows. A test first looks for the start date, which leaves
 * the matching row as the current one, and then steps through the following rows until the reader
 * returns false. Bad files must end the run with an exit code and one FATAL entry that names the
 * file and, where a row is at fault, its position.
 */
#include "meteo/RegressionFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/exit_codes.h"
#include "core/model_build.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using test::EntriesOfLevel;

// The fields run hour, day, month, year, the reverse of the year, month, day, hour order in the
// files.
const ModelDate kStart{0, 1, 1, 2005};

// The parameters follow as a1, b1, zlow, a2, b2, zup, a3, b3, c and two more values, which makes
// 15 words with the date. Only a1 varies, so it tells the rows apart.
std::string TextRow(long y, long m, long d, long h, double a1) {
  return std::to_string(y) + " " + std::to_string(m) + " " + std::to_string(d) + " " + std::to_string(h) + " " +
         std::to_string(a1) + " -0.005 500 12 -0.006 1500 14 -0.007 -9999 0 0\n";
}

// One binary record: the date as 64-bit integers, then the 11 parameters.
std::string BinaryRow(std::int64_t y, std::int64_t m, std::int64_t d, std::int64_t h, double a1) {
  // The two copies below fill 4 * 8 + 11 * 8 = 120 bytes, so the record size must not be smaller
  // than that.
  std::string bytes(RegressionFile::kBinaryRecordBytes, '\0');
  const std::int64_t date[4] = {y, m, d, h};
  const double values[11] = {a1, -0.005, 500, 12, -0.006, 1500, 14, -0.007, -9999, 0, 0};
  std::memcpy(bytes.data(), date, sizeof date);
  std::memcpy(bytes.data() + sizeof date, values, sizeof values);
  return bytes;
}

struct Reader {
  test::TempDir dir;
  test::CapturedLog log;
  std::string path = dir.file("regression.dat");
  // The reader is constructed before the constructor body writes the file, so it must not need the
  // file until the start date is looked up. The directory is declared first and therefore removed
  // last.
  RegressionFile file{log.log(), path};

  explicit Reader(const std::string& content) { test::WriteFile(path, content); }
  // Yields the exit code if the run is ended, or -1 if nothing is thrown.
  int Start() { return test::ThrownCode([&] { file.LookForStartingDateRegression(kStart, "temperature"); }); }
};

TEST(RegressionFile, TextFormFromTheStartDateToTheEndRow) {
  // The 2004 row lies before the start date and is passed over, the blank line is skipped, and the
  // row after the end row must never show up.
  Reader r("jr mo header\n" + TextRow(2004, 12, 31, 0, 1) + TextRow(105, 1, 1, 0, 2) + "\n" +
           TextRow(2005, 1, 2, 0, 3) + TextRow(0, 0, 0, 0, 0) + TextRow(2005, 1, 3, 0, 4));
  ASSERT_EQ(r.Start(), -1);
  EXPECT_TRUE(r.file.IsText());
  // Year 105 is 2005.
  EXPECT_EQ(r.file.Current().date, (ModelDate{0, 1, 1, 2005}));
  const RegressionParameters& p = r.file.Current().parameters;
  EXPECT_EQ(p.a[1], 2);
  EXPECT_EQ(p.b[1], -0.005);
  EXPECT_EQ(p.zlow, 500);
  EXPECT_EQ(p.a[2], 12);
  EXPECT_EQ(p.b[2], -0.006);
  EXPECT_EQ(p.zup, 1500);
  EXPECT_EQ(p.a[3], 14);
  EXPECT_EQ(p.b[3], -0.007);
  EXPECT_EQ(p.c, -9999);
  ASSERT_TRUE(r.file.GetNextRegressionRecord());
  EXPECT_EQ(r.file.Current().date, (ModelDate{0, 2, 1, 2005}));
  EXPECT_EQ(r.file.Current().parameters.a[1], 3);
  // The row dated 0.0.0 ends the data.
  EXPECT_FALSE(r.file.GetNextRegressionRecord());
  // Asking again after the end must not move on to the row of 3 January.
  EXPECT_FALSE(r.file.GetNextRegressionRecord());
}

TEST(RegressionFile, BinaryFormAcrossBlocks) {
  std::string content;
  // Three rows more than a block force a second read. The hour serves as a plain row counter, and
  // a1 repeats it, so a row lost or doubled at the block border shows up at once.
  const int rows = static_cast<int>(RegressionFile::kRowsPerBlock) + 3;
  for (int k = 0; k < rows; ++k) content += BinaryRow(2005, 1, 1, k, k);
  Reader r(content);
  ASSERT_EQ(r.Start(), -1);
  EXPECT_FALSE(r.file.IsText());
  int last = 0;
  while (r.file.GetNextRegressionRecord()) {
    ++last;
    ASSERT_EQ(r.file.Current().date.hour, last);
    ASSERT_EQ(r.file.Current().parameters.a[1], last);
  }
  // Row 0 was already consumed by the search for the start date. There is no end row, so the end
  // of the file must finish the loop too.
  EXPECT_EQ(last, rows - 1);
}

TEST(RegressionFile, HeaderLettersDecideTheForm) {
  // "jrxmo" is a text header (any third byte); "jxrmo" is not, and the file is
  // then read as binary records: 30 bytes are a record cut short.
  Reader text("jrxmo\n" + TextRow(2005, 1, 1, 0, 1));
  EXPECT_EQ(text.Start(), -1);
  EXPECT_TRUE(text.file.IsText());
  Reader binary("jxrmo\n" + TextRow(2005, 1, 1, 0, 1).substr(0, 24));
  EXPECT_EQ(binary.Start(), exit_code::kStationFile);
}

TEST(RegressionFile, ProgressMarkPerMonthStart) {
  // Two dots are expected: one for 1 December and one for 1 January, but none for 2 December.
  Reader r(BinaryRow(2004, 12, 1, 0, 0) + BinaryRow(2004, 12, 2, 24, 0) + BinaryRow(2005, 1, 1, 0, 1));
  ASSERT_EQ(r.Start(), -1);
  EXPECT_NE(r.log.console().find("in " + r.path + "\n..\n"), std::string::npos) << r.log.console();
}

// Bad files, each in its own directory: the FATAL entry names the file and
// the row.
struct BadFile {
  std::string name;
  std::string content;  // empty: no file
  int code;
  std::string message;  // after the file name, as the diagnostics file escapes it
};

// GoogleTest finds this by the type's namespace and prints the case name; otherwise it would dump
// the raw bytes of the struct.
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

class RegressionFileBadInput : public testing::TestWithParam<BadFile> {};

TEST_P(RegressionFileBadInput, EndsTheRunNamingFileAndRow) {
  const BadFile& c = GetParam();
  test::TempDir dir;
  test::CapturedLog log;
  const std::string path = dir.file("regression.dat");
  if (!c.content.empty()) test::WriteFile(path, c.content);
  RegressionFile file(log.log(), path);
  const int code = test::ThrownCode([&] {
    file.LookForStartingDateRegression(kStart, "temperature");
    // Several cases put the bad row after the start date, so reading has to go on until it is
    // reached.
    while (file.GetNextRegressionRecord()) {
    }
  });
  EXPECT_EQ(code, c.code);
  const std::vector<std::string> fatal = EntriesOfLevel(log, 0);
  ASSERT_EQ(fatal.size(), 1u);
  EXPECT_NE(fatal[0].find(path + c.message), std::string::npos) << fatal[0];
}

const std::string kHead = "jr mo\n";

// A later row does not stand in for a missing start date, and an end row stops the search even if
// the date follows it. The value 1e400 exceeds the range of a double and is refused as no number,
// while -inf is parsed and then refused as not finite. The year 1 << 60 is the 1152921504606846976
// in the message.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegressionFileBadInput,
    testing::Values(
        BadFile{"Missing", "", exit_code::kStationFile, ""},
        BadFile{"StartDateNotInFile", kHead + TextRow(2005, 1, 2, 0, 1), exit_code::kStartDateMissing,
                ", date 1.1.2005, 0. h not found!"},
        BadFile{"EndRowBeforeStartDate", BinaryRow(0, 0, 0, 0, 0) + BinaryRow(2005, 1, 1, 0, 1),
                exit_code::kStartDateMissing, ", date 1.1.2005"},
        BadFile{"TextRowTooShort", kHead + TextRow(2005, 1, 1, 0, 1) + "2005 1 2 0 1 2 3\n", exit_code::kStationFile,
                ", line 3: a row needs year, month, day, hour and 11 parameters, this one has 7 words"},
        BadFile{"TextRowWithWord", kHead + TextRow(2005, 1, 1, 0, 1) + "2005 1 2 0 1 2 3 4 x5 6 7 8 9 10 11\n",
                exit_code::kStationFile, ", line 3: &quot;x5&quot; is no number"},
        BadFile{"TextParameterInfinite", kHead + TextRow(2005, 1, 1, 0, 1) + "2005 1 2 0 1 2 3 4 5 -inf 7 8 9 10 11\n",
                exit_code::kStationFile, ", line 3: &quot;-inf&quot; is no finite number"},
        BadFile{"TextParameterBeyondADouble", kHead + "2005 1 1 0 1 2 3 4 5 6 7 8 9 10 1e400\n",
                exit_code::kStationFile, ", line 2: &quot;1e400&quot; is no number"},
        BadFile{"BinaryYearBeyondTheDateKey",
                BinaryRow(2005, 1, 1, 0, 1) + BinaryRow(std::int64_t{1} << 60, 1, 2, 0, 1), exit_code::kStationFile,
                ", record 2: a date field lies outside -1000000 .. 1000000: 1152921504606846976"},
        BadFile{"TextDateNotWhole", kHead + "2005 1 1.5 0 1 2 3 4 5 6 7 8 9 10 11\n", exit_code::kStationFile,
                ", line 2: &quot;1.5&quot; is no whole number"},
        BadFile{"BinaryTruncated", BinaryRow(2005, 1, 1, 0, 1) + BinaryRow(2005, 1, 2, 0, 1).substr(0, 100),
                exit_code::kStationFile, ", record 2: the record is cut short: 100 of 120 bytes"},
        BadFile{"BinaryNotANumber", BinaryRow(2005, 1, 1, 0, 1) + BinaryRow(2005, 1, 2, 0, std::nan("")),
                exit_code::kStationFile, ", record 2: parameter 1 is not finite"}),
    [](const testing::TestParamInfo<BadFile>& p) { return p.param.name; });

}  // namespace
}  // namespace zentrova
