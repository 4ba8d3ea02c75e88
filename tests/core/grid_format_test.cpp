/*
 * Checks text reading, number writing, the nodata search and the stack level limit, mostly against
 * an independent reference such as printf, std::stod or a plain scan of the grid. The scanner and
 * the block writer work on files rather than strings, so two helpers pass the text through a
 * temporary directory and hand back words or file content. The random inputs start from fixed
 * seeds, so a failing grid or number comes back on the next run with the same library.
 */
#include "core/grid_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "core/nodata_search.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using test::TempDir;

// The list ends at the first NextWord that fails, so the end of the file and an unreadable word
// look alike to the caller: a list that is shorter or empty. The word is a view, so its text is
// copied into the list before the scanner moves on. A failed Open is reported with EXPECT because
// gtest's ASSERT needs a function returning void.
std::vector<std::string> WordsOf(const std::string& content) {
  TempDir dir;
  test::WriteFile(dir.file("t"), content);
  InputFile file;
  EXPECT_TRUE(file.Open(dir.file("t")));
  TextScanner scanner(file);
  std::vector<std::string> words;
  std::string_view word;
  while (scanner.NextWord(word)) words.emplace_back(word);
  return words;
}

TEST(TextScanner, SplitsAtEveryWhiteSpaceAcrossBlocks) {
  EXPECT_EQ(WordsOf(" a\tb\r\nc\v\fd  "), (std::vector<std::string>{"a", "b", "c", "d"}));
  // A word that straddles the end of the first block is read whole.
  const std::string head(TextScanner::kBlockBytes - 3, ' ');
  // The spaces leave three bytes of the first block, so "123" lies in it and "456 7" after it.
  EXPECT_EQ(WordsOf(head + "123456 7"), (std::vector<std::string>{"123456", "7"}));
}

TEST(TextScanner, WordLongerThanABlockIsUnreadable) {
  // The result is empty, so the scan stops at the long word and the "1" behind it is not returned
  // either.
  EXPECT_TRUE(WordsOf(std::string(TextScanner::kBlockBytes + 10, 'x') + " 1").empty());
}

TEST(TextScanner, NumbersMustFillTheirWordAndBeFinite) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  const Case cases[] = {{"12.5", true, 12.5}, {"+3", true, 3.0},     {"-1e-3", true, -0.001}, {".5", true, 0.5},
                        {"5.", true, 5.0},    {"1,5", false, 0.0},   {"12a", false, 0.0},     {"nan", false, 0.0},
                        {"inf", false, 0.0},  {"1e400", false, 0.0}, {"++1", false, 0.0},     {"0x10", false, 0.0}};
  TempDir dir;
  for (const Case& c : cases) {
    test::WriteFile(dir.file("n"), c.text);
    InputFile file;
    ASSERT_TRUE(file.Open(dir.file("n")));
    TextScanner scanner(file);
    double value = -1.0;
    // The value is compared on success alone; what a refused word leaves in it is not laid down
    // here.
    EXPECT_EQ(scanner.NextNumber(value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

std::string Written(const std::function<void(TextBlockWriter&)>& put) {
  TempDir dir;
  OutputFile file;
  EXPECT_TRUE(file.Open(dir.file("w")));
  TextBlockWriter out(file);
  put(out);
  // Flush must come before Close: text still held in the writer's block would otherwise be missing
  // from the file that is read back.
  EXPECT_TRUE(out.Flush());
  EXPECT_TRUE(file.Close());
  return test::ReadFile(dir.file("w"));
}

TEST(TextBlockWriter, GeneralFormatEqualsPrintf) {
  // The values sit around the points where %g changes form with its six significant digits: 0.0001
  // stays as it is but 0.00001 becomes 1e-05, and 999999 stays but 999999.5 rounds to 1e+06. Minus
  // zero must keep its sign.
  const double values[] = {0.0,       -0.0,     1.0,       -9999.0,      100000.0,  1000000.0, 0.0001,
                           0.00001,   123.4567, 2612345.0, 1.0 / 3.0,    -2.5e-300, 1.7e308,   999999.5,
                           0.5,       1e-320,   42.0,      -123456789.0, 9.9999996, 1e15,      999999.0,
                           -999999.0, 1e6,      123456.0,  -1.0,         7e5};
  for (double v : values) {
    char expected[64];
    std::snprintf(expected, sizeof expected, "%g", v);
    EXPECT_EQ(Written([&](TextBlockWriter& w) { w.PutG(v); }), expected) << v;
  }
}

TEST(TextBlockWriter, ShortestFormReadsBackExactly) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> corner(-1e7, 1e7);
  for (int k = 0; k < 200; ++k) {
    const double v = corner(random);
    const std::string text = Written([&](TextBlockWriter& w) { w.PutShortest(v); });
    // Exact equality is intended: the text must carry enough digits to give the same double back.
    EXPECT_EQ(std::stod(text), v) << text;
  }
  EXPECT_EQ(Written([](TextBlockWriter& w) { w.PutShortest(2612345.0); }), "2612345");
  EXPECT_EQ(Written([](TextBlockWriter& w) { w.PutFixed(-9999.0); }), "-9999.000000");
}

TEST(TextBlockWriter, OutputLargerThanItsBlockStaysInOrder) {
  const std::string text = Written([](TextBlockWriter& w) {
    // The numbers and line ends come to 1,988,890 bytes, so a block lost, repeated or swapped
    // shows up in the comparison.
    for (int k = 0; k < 300000; ++k) {
      w.PutInt(k);
      w.Put('\n');
    }
  });
  std::string expected;
  for (int k = 0; k < 300000; ++k) expected += std::to_string(k) + "\n";
  EXPECT_EQ(text, expected);
}

// The search exactly as described: radius by radius, the triangle of rows
// and columns, every cell looked at.
std::optional<double> PlainScan(const Matrix2D& g, int rows, int columns, int i, int j, double nodata) {
  for (int l = 1; l <= NodataSearch::kMaxRadius; ++l) {
    for (int m = i - l; m <= i + l; ++m) {
      // The row's half width grows from 0 at row i - l to 2l at row i + l. For l = 1 that is
      // column j alone, then j - 1 to j + 1, then j - 2 to j + 2.
      const int t = m - (i - l);
      for (int c = j - t; c <= j + t; ++c) {
        if (m < 1 || m > rows || c < 1 || c > columns) continue;
        // The first value met in this order wins, even if another valid cell lies nearer.
        if (g[m][c] != nodata) return g[m][c];
      }
    }
  }
  return std::nullopt;
}

TEST(NodataSearch, EqualsThePlainScanOnRandomGridsWithManyHoles) {
  std::mt19937 random(11);
  struct Shape {
    int rows, columns;
    double validShare;
    int validRows;  // values only in rows 1..validRows
  };
  // In the last shape the holes far below the values find none.
  for (const Shape s : {Shape{60, 70, 0.3, 60}, Shape{40, 90, 0.02, 40}, Shape{120, 20, 0.3, 3}, Shape{1, 300, 0.01, 1},
                        Shape{300, 1, 0.05, 300}, Shape{90, 90, 0.0005, 90}}) {
    Matrix2D g(s.rows, s.columns);
    std::bernoulli_distribution valid(s.validShare);
    for (int i = 1; i <= s.rows; ++i) {
      // Each valid cell holds its own number, for example 12034 for row 12, column 34, so equal
      // results mean that both searches chose the same cell.
      for (int j = 1; j <= s.columns; ++j) g[i][j] = i <= s.validRows && valid(random) ? i * 1000.0 + j : -9999.0;
    }
    const NodataSearch search(g, s.rows, s.columns, -9999.0);
    int notFound = 0;
    for (int i = 1; i <= s.rows; ++i) {
      for (int j = 1; j <= s.columns; ++j) {
        const std::optional<double> expected = PlainScan(g, s.rows, s.columns, i, j, -9999.0);
        ASSERT_EQ(search.Find(i, j), expected) << i << "/" << j;
        notFound += expected ? 0 : 1;
      }
    }
    // Makes sure that the case without a result really occurred in the shape whose values end
    // above the last row.
    if (s.validRows < s.rows) {
      EXPECT_GT(notFound, 0);
    }
  }
}

TEST(NodataSearch, TriangleDecidesWhichValueIsTaken) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::pair<int, int>, double>> valid;
    double expected;
  };
  // Hole at row 3, column 3 of a 5 x 5 grid.
  const Case cases[] = {
      // radius 1 looks at row 2 only in column 3, so (2,2) waits for radius 2,
      // where row 1 (column 3) comes first
      {"above left waits for radius 2", {{{2, 2}, 7.0}, {{1, 3}, 5.0}}, 5.0},
      {"above left alone", {{{2, 2}, 7.0}}, 7.0},
      // at radius 1 the row below spans columns 1..5
      {"far below left before near above left", {{{2, 2}, 7.0}, {{4, 1}, 8.0}}, 8.0},
  };
  for (const Case& c : cases) {
    Matrix2D g(5, 5);
    for (int i = 1; i <= 5; ++i) {
      for (int j = 1; j <= 5; ++j) g[i][j] = -9999.0;
    }
    for (const auto& [cell, value] : c.valid) g[cell.first][cell.second] = value;
    EXPECT_EQ(NodataSearch(g, 5, 5, -9999.0).Find(3, 3), c.expected) << c.what;
  }
}

TEST(GridFormat, StackLevelsAreBounded) {
  GridHeader h{};
  // Fractions are cut off, so 3.7 gives 3, yet -0.5 is refused although cutting it would give 0.
  // The maximum itself is allowed. 1e300 and NAN have to be refused before the conversion, which
  // is undefined for values an int cannot hold.
  const std::pair<double, std::optional<int>> cases[] = {{3.7, 3},
                                                         {0.0, 0},
                                                         {-0.5, std::nullopt},
                                                         {kMaxStackLevels, kMaxStackLevels},
                                                         {kMaxStackLevels + 1.0, std::nullopt},
                                                         {1e300, std::nullopt},
                                                         {NAN, std::nullopt}};
  for (const auto& [value, expected] : cases) {
    h[grid_header::kLevels] = value;
    EXPECT_EQ(StackLevels(h), expected) << value;
  }
}

}  // namespace
}  // namespace zentrova
