// The parallel loop over the active cells: which cells it visits, that its
// sums and its failures do not depend on the number of threads.
#include "core/cell_loop.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <random>

#include "support/test_support.h"

namespace zentrova {
namespace {

constexpr int kRows = 57;
constexpr int kCols = 43;

// A domain with holes, a region grid that excludes some cells and row spans
// that leave columns out.
struct Basin {
  Matrix2D reference{kRows, kCols};
  Matrix2D regions{kRows, kCols};
  std::vector<RowRange> spans = std::vector<RowRange>(kRows + 1);
  ActiveDomain domain;

  Basin() {
    for (int i = 1; i <= kRows; ++i) {
      // Every 11th row gets the empty span {0, -1}, whose last column lies below its first, so a
      // loop over it does nothing. The other rows lose up to two columns on the left and up to
      // four on the right: row 4 keeps 2 to 39, row 5 keeps 3 to 43.
      spans[static_cast<std::size_t>(i)] = i % 11 == 0 ? RowRange{0, -1} : RowRange{1 + i % 3, kCols - i % 5};
      for (int j = 1; j <= kCols; ++j) {
        // Row 1 has its first hole at column 2 (7 + 6 = 13), which is also where its span begins,
        // so a hole has to be skipped at the very edge of a span too.
        reference[i][j] = (i * 7 + j * 3) % 13 == 0 ? -9999.0 : 1.0;
        regions[i][j] = (i + j) % 17 == 0 ? 1.0 : 0.0;
      }
    }
    // The domain holds addresses of this object's members, so a copied Basin would still look at
    // the grids of the one it was copied from.
    domain = ActiveDomain{&spans, &reference, &regions, -9999.0, 0, kRows};
  }
  bool ExpectedActive(int i, int j) const {
    const RowRange s = spans[static_cast<std::size_t>(i)];
    return j >= s.first && j <= s.last && reference[i][j] != -9999.0 && regions[i][j] == 0.0;
  }
};


TEST(CellLoop, VisitsEveryActiveCellOnceAndNothingElse) {
  Basin b;
  test::CapturedLog log;
  Matrix2D visits(kRows, kCols);
  test::ThreadCount threads(4);
  ForEachActiveCell(log.log(), b.domain, [&](int i, int j) { visits[i][j] += 1.0; });
  // Starting at index 0 also catches a visit to the margin outside the cells, which count from 1.
  for (int i = 0; i <= kRows; ++i) {
    for (int j = 0; j <= kCols; ++j) {
      const double expected = i >= 1 && j >= 1 && b.ExpectedActive(i, j) ? 1.0 : 0.0;
      ASSERT_EQ(visits[i][j], expected) << "row " << i << ", column " << j;
    }
  }
}

TEST(CellLoop, WithoutRegionGridEveryDomainCellIsActive) {
  Basin b;
  b.domain.regions = nullptr;
  test::CapturedLog log;
  long count = SumOverActiveCells<long>(log.log(), b.domain, [](int, int, long& n) { ++n; });
  long expected = 0;
  for (int i = 1; i <= kRows; ++i) {
    const RowRange s = b.spans[static_cast<std::size_t>(i)];
    for (int j = s.first; j <= s.last; ++j) expected += b.reference[i][j] != -9999.0;
  }
  EXPECT_EQ(count, expected);
}

// Values whose floating-point sum depends on the order of the additions.
TEST(CellLoop, SumsAreIdenticalForAnyNumberOfThreads) {
  Basin b;
  std::mt19937 random(11);
  std::uniform_real_distribution<double> exponent(-12.0, 12.0);
  Matrix2D values(kRows, kCols);
  for (int i = 1; i <= kRows; ++i) {
    // The values reach from 1e-12 to 1e12, more than the roughly 16 digits of a double can span,
    // so how much of a small one survives depends on the partial sum it is added to. That lets the
    // exact comparison below notice a changed order.
    for (int j = 1; j <= kCols; ++j) values[i][j] = std::pow(10.0, exponent(random));
  }
  test::CapturedLog log;
  auto sum = [&] {
    return SumOverActiveCells<double>(log.log(), b.domain,
                                      [&](int i, int j, double& s) { s += values[i][j]; });
  };
  double one = 0.0;
  {
    test::ThreadCount t(1);
    one = sum();
  }
  for (int n : {2, 3, 4, 8}) {
    test::ThreadCount t(n);
    // Which thread gets which rows may change from run to run, so a single match at a thread count
    // would prove little.
    for (int repeat = 0; repeat < 5; ++repeat) EXPECT_EQ(sum(), one) << n << " threads";
  }
}

// Zones in bands that a row crosses several times, and a code without zone.
int ZoneOfCell(int i, int j) { return (i * 3 + j) / 9 % 5 == 4 ? -1 : (i * 3 + j) / 9 % 5; }

TEST(CellLoop, ZoneCellsVisitEveryZoneInCellOrder) {
  Basin b;
  // The codes run from 0 to 3, or are -1: cell (1, 1) gives 4 / 9 = 0, while cell (12, 1) gives 37
  // / 9 = 4 and so has no zone. The 3 passed here is the highest zone; zone 0 is filled as well,
  // hence four lists below.
  const auto cells = ZoneCells::OfDomain(b.domain, 3, ZoneOfCell);
  ASSERT_EQ(cells->ZoneCount(), 3);
  std::vector<std::vector<std::pair<int, int>>> visited(4), expected(4);
  for (int i = 1; i <= kRows; ++i) {
    for (int j = 1; j <= kCols; ++j) {
      if (b.ExpectedActive(i, j) && ZoneOfCell(i, j) >= 0) expected[static_cast<std::size_t>(ZoneOfCell(i, j))].push_back({i, j});
    }
  }
  for (int zone = 0; zone <= 3; ++zone) {
    cells->ForEachCell(zone, [&](int i, int j) { visited[static_cast<std::size_t>(zone)].push_back({i, j}); });
  }
  EXPECT_EQ(visited, expected);
  // Threads take the largest zones first.
  for (int k = 1; k <= 3; ++k) {
    EXPECT_GE(expected[static_cast<std::size_t>(cells->ZoneBySize(k - 1))].size(),
              expected[static_cast<std::size_t>(cells->ZoneBySize(k))].size());
  }
}

// Per zone a chain of additions whose result depends on their order.
TEST(CellLoop, ZoneSumsKeepTheOrderOfASerialPassForAnyNumberOfThreads) {
  Basin b;
  Matrix2D values(kRows, kCols);
  std::mt19937 random(5);
  std::uniform_real_distribution<double> exponent(-12.0, 12.0);
  for (int i = 1; i <= kRows; ++i) {
    for (int j = 1; j <= kCols; ++j) values[i][j] = std::pow(10.0, exponent(random));
  }
  std::vector<double> serial(4, 0.0);
  for (int i = 1; i <= kRows; ++i) {
    for (int j = 1; j <= kCols; ++j) {
      if (b.ExpectedActive(i, j) && ZoneOfCell(i, j) >= 0) serial[static_cast<std::size_t>(ZoneOfCell(i, j))] += values[i][j];
    }
  }
  const auto cells = ZoneCells::OfDomain(b.domain, 3, ZoneOfCell);
  test::CapturedLog log;
  for (int n : {1, 2, 4, 8}) {
    test::ThreadCount t(n);
    std::vector<double> sums(4, 0.0);
    // The lambda adds without a lock, which works only while no two threads share a zone. Equality
    // to the last bit also needs the cells of a zone in the order of the serial pass.
    ForEachZoneCell(log.log(), *cells, [&](int i, int j, int zone) { sums[static_cast<std::size_t>(zone)] += values[i][j]; });
    EXPECT_EQ(sums, serial) << n << " threads";
  }
}

TEST(CellLoop, FailureOfTheLowestRowIsThrownAfterTheLoop) {
  Basin b;
  test::CapturedLog log;
  for (int n : {1, 4, 8}) {
    test::ThreadCount t(n);
    Matrix2D visits(kRows, kCols);
    const int code = test::ThrownCode([&] {
      ForEachActiveCell(log.log(), b.domain, [&](int i, int j) {
        visits[i][j] = 1.0;
        // All three cells are active, so threads may throw 409, 430 and 440 in any order. The
        // lowest row has to decide the code, not the earliest throw.
        if (j == 10 && (i == 40 || i == 9 || i == 30)) {
          LogInCriticalSection(log.log(), "FATAL: cell " + std::to_string(i));
          throw 400 + i;
        }
      });
    });
    EXPECT_EQ(code, 409) << n << " threads";
    // The rows that did not fail are finished.
    EXPECT_EQ(visits[kRows][b.spans[kRows].last], 1.0);
  }
  EXPECT_NE(log.console().find("cell 9"), std::string::npos);
}

TEST(CellLoop, OtherExceptionsBecome103WithTheirMessage) {
  Basin b;
  test::CapturedLog log;
  test::ThreadCount t(4);
  const int code = test::ThrownCode([&] {
    ForEachActiveCell(log.log(), b.domain, [&](int i, int) {
      // This is no int code, so the loop must supply one itself and carry the text over to the
      // log.
      if (i == 5) throw std::runtime_error("out of bounds");
    });
  });
  EXPECT_EQ(code, 103);
  EXPECT_NE(log.console().find("out of bounds"), std::string::npos);
}

}  // namespace
}  // namespace zentrova
