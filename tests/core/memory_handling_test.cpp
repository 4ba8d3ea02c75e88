/*
 * Checks how matrices are laid out in memory and how memory_handling creates, frees and refuses
 * them. The parametrized tests compare the planned split of rows into chunks with the addresses in
 * a real matrix, and the cell tests fill a whole matrix before reading it back, so that
 * overlapping cells show. The error tests share an object that writes into a captured log; reading
 * the log ends it, so they provoke their faults first and look at the entries last.
 */
#include "core/memory_handling.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/matrix.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

// The bounds are highest indices and not counts: 9 x 99 means 10 rows of 100 values. The chunks
// are numbers of rows and add up to rowHigh + 1.
struct ChunkCase {
  int rowHigh;
  int colHigh;
  std::vector<int> chunks;
  friend void PrintTo(const ChunkCase& c, std::ostream* os) { *os << c.rowHigh << " x " << c.colHigh; }
};

class MatrixChunks : public ::testing::TestWithParam<ChunkCase> {};

// Worked by hand from the power-of-two rule: 10 rows of 100 values are 8000
// bytes (tenth 800); chunk limits of 4072, 2024 and 2024 bytes hold 5, 2 and
// 2 rows of 800 bytes, then the 800-byte rest. 1001 x 1001 values are
// 8016008 bytes; limits of 2^22-24, 2^21-24 and 2^20-24 bytes hold 523, 261
// and 130 rows of 8008 bytes, then the rest of 87 rows (696696 bytes, below
// a tenth although above 2^19).
TEST_P(MatrixChunks, FollowThePowerOfTwoRule) {
  const ChunkCase& c = GetParam();
  EXPECT_EQ(Matrix2D::ChunkPlan(c.rowHigh, c.colHigh), c.chunks);
  // ChunkPlan works without a matrix, so the matrix is built as well to show that its storage
  // follows the plan.
  const Matrix2D m(c.rowHigh, c.colHigh);
  EXPECT_EQ(m.chunkRows(), c.chunks);
  // Within a chunk every row starts right after the one before it.
  int row = 0;
  for (int rows : c.chunks) {
    // The loop starts at 1 because the first row of a chunk may lie anywhere in memory. Code that
    // walks on from one row to the next by pointer is right within a chunk only.
    for (int r = 1; r < rows; ++r) EXPECT_EQ(m[row + r], m[row + r - 1] + c.colHigh + 1) << "row " << row + r;
    row += rows;
  }
  // The plan must cover the matrix exactly, for example 5 + 2 + 2 + 1 = 10 rows for rowHigh 9.
  EXPECT_EQ(row, c.rowHigh + 1);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MatrixChunks,
                         ::testing::Values(ChunkCase{9, 99, {5, 2, 2, 1}}, ChunkCase{1000, 1000, {523, 261, 130, 87}},
                                           ChunkCase{0, 0, {1}}, ChunkCase{1, 1, {2}}));

// The values i * 1000 + j differ for all cells because j stays below 1000. Two cells that share
// storage would therefore fail in the second pass.
TEST(Matrix2D, EveryCellIsZeroAndOwnsItsStorage) {
  Matrix2D m(9, 99);
  for (int i = 0; i <= 9; ++i) {
    for (int j = 0; j <= 99; ++j) {
      ASSERT_EQ(m[i][j], 0.0);
      m[i][j] = i * 1000 + j;
    }
  }
  for (int i = 0; i <= 9; ++i) {
    for (int j = 0; j <= 99; ++j) ASSERT_EQ(m[i][j], i * 1000 + j);
  }
  // The copy is made before the change and must keep 3 * 1000 + 4 = 3004, which proves that it has
  // storage of its own.
  const Matrix2D copy(m);
  m[3][4] = -1.0;
  EXPECT_EQ(copy[3][4], 3004.0);
  EXPECT_EQ(copy.chunkRows(), m.chunkRows());
}

// Values up to 1, with zero and negative ones, give 0. The last case is 2^40 + 1, which needs the
// power 41 and does not fit into 32 bits.
TEST(Log2Ceil, SmallestPowerThatReachesX) {
  const std::vector<std::pair<double, double>> cases{{1, 0}, {8, 3}, {9, 4}, {0.5, 0}, {0, 0}, {-3, 0},
                                                     {1.5, 1}, {2, 1}, {1025, 11}, {1099511627777.0, 41}};
  for (const auto& [x, p] : cases) EXPECT_EQ(memory_handling::log2_ceil(x), p) << "x = " << x;
}

// The lower bounds passed are 1, yet index 0 is usable in each dimension. Levels 0 to 4 are five
// values, so neighbouring columns of a row lie 5 apart.
TEST(Matrix3D, CellsHoldTheirLevelsContiguously) {
  memory_handling mh;
  Matrix3D s = mh.matrix_3d(1, 2, 1, 3, 4);
  EXPECT_EQ(s.rowHigh(), 2);
  EXPECT_EQ(s.colHigh(), 3);
  EXPECT_EQ(s.levelHigh(), 4);
  for (int i = 0; i <= 2; ++i) {
    for (int j = 0; j <= 3; ++j) {
      if (j > 0) {
        EXPECT_EQ(s[i][j], s[i][j - 1] + 5);
      }
      for (int k = 0; k <= 4; ++k) {
        ASSERT_EQ(s[i][j][k], 0.0);
        s[i][j][k] = i * 100 + j * 10 + k;
      }
    }
  }
  for (int i = 0; i <= 2; ++i) {
    for (int j = 0; j <= 3; ++j) {
      for (int k = 0; k <= 4; ++k) ASSERT_EQ(s[i][j][k], i * 100 + j * 10 + k);
    }
  }
  mh.free_blocks(s);
  EXPECT_TRUE(s.empty());
}

class MemoryErrors : public ::testing::Test {
 protected:
  struct Object : memory_handling {
    Object(DiagLog* l, const std::string& n) : memory_handling(l) { name = n; }
  };
  // The log stands before the object because the object takes its address, and members are
  // initialized in the order of declaration.
  test::CapturedLog log_;
  Object object_{&log_.log(), "snow_model"};
};

// 8 * (colHigh + 1) + 24 > 2147480000 from colHigh 268434997 on.
TEST_F(MemoryErrors, TooLongRowsAreRefusedWithCodeOne) {
  // The smallest refused bound: 8 * 268434998 + 24 = 2147480008. One column less gives exactly
  // 2147480000, which is not above the limit.
  constexpr int kTooLong = 268434997;
  EXPECT_EQ(test::ThrownCode([&] { object_.matrix(1, 1, 1, kTooLong); }), 1);
  EXPECT_EQ(test::ThrownCode([&] { object_.grid_matrix(1, 1, 1, kTooLong); }), 1);
  const std::string xml = log_.Finish();
  EXPECT_NE(xml.find("<line level=\"0\" description= \"too long matrix rows\"/>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<line level=\"0\" description= \"too long grid rows\"/>"), std::string::npos) << xml;
}

TEST_F(MemoryErrors, NegativeBoundsAreRefusedWithCodeOne) {
  EXPECT_EQ(test::ThrownCode([&] { object_.matrix(1, -1, 1, 5); }), 1);
  EXPECT_EQ(test::ThrownCode([&] { object_.matrix_3d(1, 2, 1, 2, -1); }), 1);
}

TEST_F(MemoryErrors, MemoryErrorNamesTheModuleAndThrows81) {
  EXPECT_EQ(test::ThrownCode([&] { object_.MemoryError(7); }), 81);
  const std::string xml = log_.Finish();
  EXPECT_NE(xml.find("<line level=\"0\" description= \"memory allocation error in snow_model (7)\"/>"),
            std::string::npos)
      << xml;
}

// Comparing whole vectors checks the length of 1201 as well as the zeros.
TEST_F(MemoryErrors, BuffersAndGridsAreZeroed) {
  const std::vector<char> buffer = object_.alloc_buffer(1201, 1);
  EXPECT_EQ(buffer, std::vector<char>(1201, '\0'));
  Matrix2D g = object_.grid_matrix(1, 3, 1, 4);
  EXPECT_EQ(g.rowHigh(), 3);
  EXPECT_EQ(g.colHigh(), 4);
  EXPECT_EQ(g[3][4], 0.0);
  object_.free_grid_matrix(g);
  EXPECT_TRUE(g.empty());
  Matrix2D none;
  object_.free_matrix(none);  // freeing nothing does nothing
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace zentrova
