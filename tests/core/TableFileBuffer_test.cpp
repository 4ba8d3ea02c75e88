/*
 * Checks the reader that serves a numeric text table row by row from a block held in memory.
 * Opening skips the header, takes the number of value columns from the first data row and fills
 * the first block; NextRow walks through the block and loads the next one at its end. The state
 * says whether there is a current row: there is one with more blocks or the last block loaded, and
 * none once the table is past its end, unreadable or not open. The helpers collect rows until the
 * state ends the loop.
 */
#include "core/TableFileBuffer.h"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace zentrova {
namespace {

struct Row {
  std::array<int, 4> date;  // year, month, day, hour
  std::vector<double> values;
  friend bool operator==(const Row&, const Row&) = default;
};

std::array<int, 4> DateOf(const TableFileBuffer& t) {
  // Starts at zeros, so a date that GetRowDate failed to fill would not pass for the -9999 of a
  // missing row.
  std::array<int, 4> d{};
  t.GetRowDate(d[0], d[1], d[2], d[3]);
  return d;
}

Row CurrentRow(const TableFileBuffer& t) {
  Row r{DateOf(t), {}};
  for (long k = 0; k < t.GetValueCount(); ++k) r.values.push_back(t.GetValue(k));
  return r;
}

// Every row from the current one to the end of the table, stepping with
// NextRow; stops after maxRows rows so that a fault cannot loop for ever.
std::vector<Row> RemainingRows(TableFileBuffer& t, std::size_t maxRows = 100) {
  std::vector<Row> rows;
  // These two states are the ones with a current row. NextRow changes the state when it runs out
  // of rows, so the loop ends at the end of the table and at an unreadable block alike.
  while ((t.GetState() == TableFileBuffer::kMoreBlocks || t.GetState() == TableFileBuffer::kLastBlock) &&
         rows.size() < maxRows) {
    rows.push_back(CurrentRow(t));
    t.NextRow();
  }
  return rows;
}

constexpr std::array<int, 4> kNoDate{-9999, -9999, -9999, -9999};

// There is no current row: the date and every column give -9999.
void ExpectNoRow(const TableFileBuffer& t) {
  EXPECT_EQ(DateOf(t), kNoDate);
  // Runs one column beyond either end, so that indexes out of range are covered too.
  for (long k = -1; k <= t.GetValueCount(); ++k) EXPECT_EQ(t.GetValue(k), -9999.0) << "column " << k;
}

class TableFileBufferTest : public ::testing::Test {
 protected:
  std::string Table(const std::string& content) {
    const std::string path = dir_.file("table" + std::to_string(++tables_) + ".txt");
    test::WriteFile(path, content);
    return path;
  }

  test::TempDir dir_;
  int tables_ = 0;
};

TEST_F(TableFileBufferTest, SkipsHeaderLinesAndReadsEveryRow) {
  const std::string path = Table("observed discharge\nstation gauge1 gauge2\n\n2000 1 1 0 1.5 -2.5\n2000 1 1 1 3e1 4\n");
  TableFileBuffer t;
  EXPECT_EQ(t.GetState(), TableFileBuffer::kNotOpened);
  // Open gives 3 here, where three header lines come first, the blank one included. A missing file
  // gives 3 as well, so success has to be read from GetState and not from this number.
  EXPECT_EQ(t.Open(path, 1000000), 3);
  EXPECT_EQ(t.GetState(), TableFileBuffer::kLastBlock);
  EXPECT_EQ(t.GetValueCount(), 2);
  EXPECT_EQ(t.GetCurrentRow(), 0);
  EXPECT_EQ(t.GetValue(2), -9999.0);
  EXPECT_EQ(t.GetValue(-1), -9999.0);
  const std::vector<Row> expected{{{2000, 1, 1, 0}, {1.5, -2.5}}, {{2000, 1, 1, 1}, {30.0, 4.0}}};
  EXPECT_EQ(RemainingRows(t), expected);
  EXPECT_EQ(t.GetState(), TableFileBuffer::kPastEnd);
  ExpectNoRow(t);
  t.NextRow();
  EXPECT_EQ(t.GetState(), TableFileBuffer::kPastEnd);
}

TEST_F(TableFileBufferTest, RowsAreReadWhereverTheLineBreaksFall) {
  // The line end of the first row matters, as it fixes the number of values at two. After that,
  // line breaks count as blanks: "2000 1", "1 1 3" and "4" join to one row with the values 3 and
  // 4.
  const std::string path = Table("hdr\r\n2000 1 1 0 1 2\r\n2000 1\n1 1 3\n4\t2000 1 1 2\n5 6");
  TableFileBuffer t(path, 1000);
  EXPECT_EQ(t.GetValueCount(), 2);
  const std::vector<Row> expected{
      {{2000, 1, 1, 0}, {1, 2}}, {{2000, 1, 1, 1}, {3, 4}}, {{2000, 1, 1, 2}, {5, 6}}};
  EXPECT_EQ(RemainingRows(t), expected);
}

TEST_F(TableFileBufferTest, ValueColumnsEndAtTheFirstTokenThatIsNoNumber) {
  const std::string path = Table("2000 1 1 0 7 8 x 9\n");
  TableFileBuffer t(path, 1000);
  EXPECT_EQ(t.GetValueCount(), 2);
  // The later rows are read with two values, so "x" is read as a year.
  EXPECT_EQ(t.GetState(), TableFileBuffer::kUnreadable);
}

TEST_F(TableFileBufferTest, FirstRowWithoutValuesGivesNoValueColumn) {
  const std::string path = Table("2000 1 1 0\n2000 1 1 1\n");
  TableFileBuffer t(path, 1000);
  EXPECT_EQ(t.GetValueCount(), 0);
  EXPECT_EQ(t.GetValue(0), -9999.0);
  const std::vector<Row> expected{{{2000, 1, 1, 0}, {}}, {{2000, 1, 1, 1}, {}}};
  EXPECT_EQ(RemainingRows(t), expected);
}

TEST_F(TableFileBufferTest, HeaderLineThatBeginsWithADigitIsTheFirstDataRow) {
  const std::string path = Table("0 0 0 0\n2000 1 1 0\n");
  TableFileBuffer t(path, 1000);
  EXPECT_EQ(t.GetValueCount(), 0);
  // A line that begins with a digit ends the header whatever it holds, and dates are not checked
  // against the calendar, so four zeros come out as a row.
  const std::vector<Row> expected{{{0, 0, 0, 0}, {}}, {{2000, 1, 1, 0}, {}}};
  EXPECT_EQ(RemainingRows(t), expected);
}

// However the table ends, exactly the rows present are read.
TEST_F(TableFileBufferTest, TrailingWhiteSpaceIsNoRowAndShortLastRowIsRead) {
  struct Case {
    const char* name;
    std::string tail;  // follows "2000 1 1 0 1\n"
    std::vector<Row> rows;
  };
  const Row first{{2000, 1, 1, 0}, {1}};
  const std::vector<Case> cases{
      {"line end only", "", {first}},
      {"a few blanks", "  \n ", {first}},
      {"many blanks and line ends", std::string(5000, ' ') + std::string(5000, '\n') + "\r\n\t", {first}},
      {"short last row without line end", "1 1 1 0 5", {first, {{1, 1, 1, 0}, {5}}}},
      {"last row without line end", "2000 1 1 1 2.5", {first, {{2000, 1, 1, 1}, {2.5}}}},
      {"last row and blanks", "2000 1 1 1 2.5 \n\n  ", {first, {{2000, 1, 1, 1}, {2.5}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableFileBuffer t(Table("2000 1 1 0 1\n" + c.tail), 1000);
    EXPECT_EQ(RemainingRows(t), c.rows);
    EXPECT_EQ(t.GetState(), TableFileBuffer::kPastEnd);
  }
}

TEST_F(TableFileBufferTest, FirstRowAtTheEndOfTheFileWithoutLineEnd) {
  TableFileBuffer t(Table("header\n2000 1 1 0 7.5"), 1000);
  EXPECT_EQ(t.GetValueCount(), 1);
  EXPECT_EQ(RemainingRows(t), (std::vector<Row>{{{2000, 1, 1, 0}, {7.5}}}));
}

TEST_F(TableFileBufferTest, TableOfExactlyOneBlockEndsAfterAnEmptyRefill) {
  // One value column: 24 bytes per row, so 72 bytes hold three rows.
  TableFileBuffer t(Table("2000 1 1 0 1\n2000 1 1 1 2\n2000 1 1 2 3\n"), 72);
  // Three rows fill the block exactly, so the buffer cannot tell yet that the file is finished and
  // reports more blocks. The next refill finds no row and goes to kPastEnd with a row count of 0,
  // so a loop has to look at the state after each NextRow.
  EXPECT_EQ(t.GetRowCount(), 3);
  EXPECT_EQ(t.GetState(), TableFileBuffer::kMoreBlocks);
  t.NextRow();
  t.NextRow();
  EXPECT_EQ(t.GetValue(0), 3.0);
  t.NextRow();
  EXPECT_EQ(t.GetState(), TableFileBuffer::kPastEnd);
  EXPECT_EQ(t.GetRowCount(), 0);
  ExpectNoRow(t);
}

TEST_F(TableFileBufferTest, BlocksFollowEachOtherInFileOrder) {
  std::string content = "year month day hour q\n";
  std::vector<Row> expected;
  for (int h = 0; h < 5; ++h) {
    content += "2001 2 3 " + std::to_string(h) + " " + std::to_string(h * 10) + "\n";
    expected.push_back({{2001, 2, 3, h}, {h * 10.0}});
  }
  TableFileBuffer t(Table(content), 48);  // two rows per block
  std::vector<int> states;
  std::vector<long> rowCounts;
  std::vector<Row> rows;
  while (t.GetState() == TableFileBuffer::kMoreBlocks || t.GetState() == TableFileBuffer::kLastBlock) {
    // The row number starts again at 0 in each block, which marks the moment a new block has been
    // loaded.
    if (t.GetCurrentRow() == 0) {
      states.push_back(t.GetState());
      rowCounts.push_back(t.GetRowCount());
    }
    rows.push_back(CurrentRow(t));
    t.NextRow();
  }
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(states, (std::vector<int>{1, 1, 2}));
  EXPECT_EQ(rowCounts, (std::vector<long>{2, 2, 1}));
  EXPECT_EQ(t.GetState(), TableFileBuffer::kPastEnd);
}

TEST_F(TableFileBufferTest, BlockSizeFollowsTheByteBudget) {
  // Ten value columns: 96 bytes per row, 1000000 bytes give 10416 rows.
  std::string content;
  // A row takes 16 bytes for its date and 8 per value: 16 + 80 = 96, and 1000000 / 96 gives 10416.
  // One row more forces a second block.
  for (int i = 0; i < 10417; ++i) content += "2000 1 1 0 1 2 3 4 5 6 7 8 9 10\n";
  TableFileBuffer t(Table(content), 1000000);
  EXPECT_EQ(t.GetValueCount(), 10);
  EXPECT_EQ(t.GetRowCount(), 10416);
  EXPECT_EQ(t.GetState(), TableFileBuffer::kMoreBlocks);
  t.SetRow(10415);
  t.NextRow();
  EXPECT_EQ(t.GetState(), TableFileBuffer::kLastBlock);
  EXPECT_EQ(t.GetRowCount(), 1);
  EXPECT_EQ(t.GetValue(9), 10.0);
}

TEST_F(TableFileBufferTest, BudgetBelowOneRowStillReadsRowByRow) {
  TableFileBuffer t(Table("2000 1 1 0 1\n2000 1 1 1 2\n2000 1 1 2 3\n"), 0);
  // A budget of 0 is raised to one row; a block without room for a row could not move the reading
  // on.
  EXPECT_EQ(t.GetRowCount(), 1);
  const std::vector<Row> expected{{{2000, 1, 1, 0}, {1}}, {{2000, 1, 1, 1}, {2}}, {{2000, 1, 1, 2}, {3}}};
  EXPECT_EQ(RemainingRows(t), expected);
}

TEST_F(TableFileBufferTest, SetRowAndMoveRowStayInsideTheBlock) {
  TableFileBuffer t(Table("2000 1 1 0 10\n2000 1 1 1 11\n2000 1 1 2 12\n"), 1000);
  // Position -1 is allowed and means before the first row; NextRow goes on from there to row 0.
  // Targets below -1 or beyond the last row are refused and the current row stays.
  t.SetRow(-1);
  EXPECT_EQ(t.GetCurrentRow(), -1);
  ExpectNoRow(t);  // before the first row
  t.NextRow();
  EXPECT_EQ(t.GetCurrentRow(), 0);
  EXPECT_EQ(t.GetValue(0), 10.0);
  t.SetRow(3);  // beyond the last row: unchanged
  EXPECT_EQ(t.GetCurrentRow(), 0);
  t.SetRow(-2);
  EXPECT_EQ(t.GetCurrentRow(), 0);
  t.MoveRow(2);
  EXPECT_EQ(t.GetValue(0), 12.0);
  // From row 2 a step of 1 would reach 3, beyond the block, so nothing moves; -3 lands on the
  // permitted -1.
  t.MoveRow(1);
  EXPECT_EQ(t.GetCurrentRow(), 2);
  t.MoveRow(-3);
  EXPECT_EQ(t.GetCurrentRow(), -1);
  t.MoveRow(-1);
  EXPECT_EQ(t.GetCurrentRow(), -1);
}

TEST_F(TableFileBufferTest, OpenActsOnlyOnANewBuffer) {
  const std::string first = Table("2000 1 1 0 1\n");
  const std::string second = Table("a\nb\n1999 1 1 0 5 6\n");
  TableFileBuffer t(first, 1000);
  // The second table has two header lines and two value columns. The return of 0 and the unchanged
  // count of 1 show that the call left the open table alone.
  EXPECT_EQ(t.Open(second, 1000), 0);
  EXPECT_EQ(t.GetValueCount(), 1);
  EXPECT_EQ(DateOf(t), (std::array<int, 4>{2000, 1, 1, 0}));
}

TEST_F(TableFileBufferTest, MissingFileGivesStateThree) {
  TableFileBuffer t;
  EXPECT_EQ(t.Open(dir_.file("absent.txt"), 1000), 3);
  EXPECT_EQ(t.GetState(), TableFileBuffer::kCannotOpen);
  ExpectNoRow(t);
  t.NextRow();
  t.FillBuffer();
  EXPECT_EQ(t.GetState(), TableFileBuffer::kCannotOpen);
}

TEST_F(TableFileBufferTest, UnopenedBufferHasNoRow) {
  TableFileBuffer t;
  t.NextRow();
  t.FillBuffer();
  EXPECT_EQ(t.GetState(), TableFileBuffer::kNotOpened);
  ExpectNoRow(t);
  t.FreeBuffers();
}

TEST_F(TableFileBufferTest, FreedBufferHasNoRow) {
  TableFileBuffer t(Table("2000 1 1 0 1\n2000 1 1 1 2\n"), 1000);
  t.FreeBuffers();
  ExpectNoRow(t);
  // Selecting a row does not bring freed data back, and FreeBuffers may be called again.
  t.SetRow(0);
  ExpectNoRow(t);
  t.FreeBuffers();
}

struct MalformedCase {
  const char* name;
  std::string content;
  // Shows the name in test messages and not the content, which can be 4000000 characters long.
  friend void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }
};

std::string BinaryGarbage() {
  std::string s;
  unsigned state = 12345u;
  for (int i = 0; i < 100000; ++i) {
    // The fixed start value gives the same bytes in each run. Unsigned arithmetic wraps around by
    // definition, and bits 16 to 23 supply one byte per step.
    state = state * 1103515245u + 12345u;
    s += static_cast<char>((state >> 16) & 0xFF);
  }
  return s + "\n7\x01\x02\x03 1 1 1\n";  // a line that begins with a digit
}

class MalformedTable : public TableFileBufferTest, public ::testing::WithParamInterface<MalformedCase> {};

// A table that cannot be read gives state 5 without a crash, a hang or a
// read outside the buffers; no row is handed out and stepping keeps state 5.
TEST_P(MalformedTable, GivesStateFiveAndNoRow) {
  TableFileBuffer t;
  // On failure Open returns the state itself. Stepping, filling and choosing a row afterwards must
  // not bring back good rows that stood ahead of the bad one.
  EXPECT_EQ(t.Open(Table(GetParam().content), 1000), 5);
  EXPECT_EQ(t.GetState(), TableFileBuffer::kUnreadable);
  ExpectNoRow(t);
  t.NextRow();
  t.FillBuffer();
  t.SetRow(0);
  EXPECT_EQ(t.GetState(), TableFileBuffer::kUnreadable);
  ExpectNoRow(t);
}

// Several cases fail one row later than they look. After a first row of only a date there are no
// value columns, so 5.0 is taken as a year. With two columns, the row that ends in 3 takes the
// next line's 2000 as its second value, and "1 1 2 4 5" is left one value short. NUL bytes are no
// white space, so they count as a word that is no number.
INSTANTIATE_TEST_SUITE_P(
    Tables, MalformedTable,
    ::testing::Values(
        MalformedCase{"EmptyFile", ""},
        MalformedCase{"HeaderWithoutLineEnd", "title"},
        MalformedCase{"OnlyHeaderLines", "title\n station\n\n"},
        MalformedCase{"HugeFileOfBlankLines", std::string(4000000, '\n')},
        MalformedCase{"BinaryGarbage", BinaryGarbage()},
        MalformedCase{"DigitFollowedByHugeWord", std::string(1, '1') + std::string(200000, 'x')},
        MalformedCase{"FirstRowWithThreeDateFields", "2000 1 1\n2000 1 2\n"},
        MalformedCase{"FirstRowOfOnlyADateThenValues", "2000 1 1 0\n2000 1 1 1 5.0\n"},
        MalformedCase{"RowWithTooFewValues", "2000 1 1 0 1 2\n2000 1 1 1 3\n2000 1 1 2 4 5\n"},
        MalformedCase{"LastRowWithTooFewValues", "2000 1 1 0 1 2\n2000 1 1 1 3\n"},
        MalformedCase{"LastRowOfOnlyADate", "2000 1 1 0 1 2\n2000 1 1 1\n"},
        MalformedCase{"ValueThatIsNoNumber", "2000 1 1 0 1\n2000 1 1 1 x\n"},
        MalformedCase{"ValueWithTrailingLetters", "2000 1 1 0 1\n2000 1 1 1 2abc\n"},
        MalformedCase{"ValueThatIsNotFinite", "2000 1 1 0 1\n2000 1 1 1 nan\n"},
        MalformedCase{"InfiniteValueInTheFirstRow", "2000 1 1 0 -inf 1\n2000 1 1 1 2 3\n"},
        MalformedCase{"FractionalHour", "2000 1 1 0 1\n2000 1 1 0.5 1\n"},
        MalformedCase{"YearBeyondIntegerRange", "2000 1 1 0 1\n99999999999 1 1 1 2\n"},
        MalformedCase{"NulBytesAfterTheData", "2000 1 1 0 1\n" + std::string(50, '\0')}),
    [](const ::testing::TestParamInfo<MalformedCase>& p) { return std::string(p.param.name); });

TEST_F(TableFileBufferTest, FailureInALaterBlockIsNotHiddenByTheEnd) {
  std::string content;
  for (int h = 0; h < 6; ++h) content += "2000 1 1 " + std::to_string(h) + " 1\n";
  content += "2000 1 1 6 oops\n";
  // The blocks hold rows 1-2, 3-4, 5-6 and 7. The bad row is alone in its block, so six rows come
  // out first; a good row in the same block would be lost with it.
  TableFileBuffer t(Table(content), 48);  // two rows per block
  EXPECT_EQ(RemainingRows(t).size(), 6u);
  EXPECT_EQ(t.GetState(), TableFileBuffer::kUnreadable);
  ExpectNoRow(t);
  t.NextRow();
  EXPECT_EQ(t.GetState(), TableFileBuffer::kUnreadable);
}

// The data row of the current row counts over the blocks; past the end it
// is the row after the last, and a row that cannot be read is named.
TEST_F(TableFileBufferTest, DataRowsCountOverTheBlocksAndNameTheRowThatCannotBeRead) {
  std::string content = "header\n";
  for (int h = 0; h < 5; ++h) content += "2000 1 1 " + std::to_string(h) + " 1\n";
  TableFileBuffer complete(Table(content), 48);  // two rows per block
  for (long row = 1; row <= 5; ++row) {
    EXPECT_EQ(complete.GetDataRow(), row);
    complete.NextRow();
  }
  EXPECT_EQ(complete.GetState(), TableFileBuffer::kPastEnd);
  EXPECT_EQ(complete.GetDataRow(), 6);

  // Row 7 stands in the fourth block, so the count has to be carried across refills. It starts at
  // 1 and leaves out the header line.
  TableFileBuffer broken(Table(content + "2000 1 1 5 1\n2000 1 1 6 inf\n"), 48);
  EXPECT_EQ(RemainingRows(broken).size(), 6u);
  EXPECT_EQ(broken.GetState(), TableFileBuffer::kUnreadable);
  EXPECT_EQ(broken.GetDataRow(), 7);
  // Here the failure comes while the first block is filled: no row is handed out, but row 2 is
  // still named.
  TableFileBuffer first(Table("2000 1 1 0 1\n2000 1 1 1 NaN\n"), 1000);
  EXPECT_EQ(first.GetState(), TableFileBuffer::kUnreadable);
  EXPECT_EQ(first.GetDataRow(), 2);
  EXPECT_EQ(TableFileBuffer().GetDataRow(), 0);
}

TEST_F(TableFileBufferTest, HugeTrailingBlankLinesAfterTheData) {
  TableFileBuffer t(Table("2000 1 1 0 1\n" + std::string(4000000, '\n')), 1000);
  EXPECT_EQ(RemainingRows(t).size(), 1u);
  EXPECT_EQ(t.GetState(), TableFileBuffer::kPastEnd);
}

TEST_F(TableFileBufferTest, DirectoryIsNoTable) {
  std::filesystem::create_directory(dir_.file("folder"));
  TableFileBuffer t(dir_.file("folder"), 1000);
  // A directory ends as unreadable, unlike a missing file, which gives kCannotOpen.
  EXPECT_EQ(t.GetState(), TableFileBuffer::kUnreadable);
  ExpectNoRow(t);
}

// A million rows, read block by block; every date and value is checked.
TEST_F(TableFileBufferTest, MillionRowsAreReadBlockByBlock) {
  constexpr int kRows = 1000000;
  const auto dateOf = [](int i) {
    // Months have 28 days here, so a month has 672 hours and a year 8064, and each index gets its
    // own valid date. Index 672 gives 1900 2 1 0 and index 8064 gives 1901 1 1 0.
    return std::array<int, 4>{1900 + i / 8064, 1 + (i / 672) % 12, 1 + (i / 24) % 28, i % 24};
  };
  std::string content = "year month day hour q1 q2\n";
  content.reserve(static_cast<std::size_t>(kRows) * 32);
  char buffer[32];
  for (int i = 0; i < kRows; ++i) {
    const std::array<int, 4> d = dateOf(i);
    for (int field : d) {
      content.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, field).ptr);
      content += ' ';
    }
    // A quarter is exact in binary, so the values can be compared with ==. When i is a multiple of
    // 7 the text is "-0", which equals 0.
    content += std::to_string(i % 1000) + ".25 -" + std::to_string(i % 7) + "\n";
  }
  TableFileBuffer t(Table(content), 1000000);
  ASSERT_EQ(t.GetValueCount(), 2);
  // At 16 + 2 x 8 = 32 bytes per row a block holds 31250 rows. The table fills 32 blocks exactly,
  // so the last refill finds nothing.
  EXPECT_EQ(t.GetRowCount(), 31250);
  int i = 0;
  for (; i < kRows + 1 && (t.GetState() == 1 || t.GetState() == 2); ++i) {
    ASSERT_EQ(DateOf(t), dateOf(i)) << "row " << i;
    ASSERT_EQ(t.GetValue(0), (i % 1000) + 0.25) << "row " << i;
    ASSERT_EQ(t.GetValue(1), -(i % 7)) << "row " << i;
    t.NextRow();
  }
  EXPECT_EQ(i, kRows);
  EXPECT_EQ(t.GetState(), TableFileBuffer::kPastEnd);
}

}  // namespace
}  // namespace zentrova
