/*
 * Allocates, copies and releases the model's two- and three-dimensional arrays. For a Matrix2D,
 * ChunkPlan splits the rows into blocks, and Allocate creates them and fills a table of row
 * pointers through which elements are reached. A Matrix3D has one block per row instead and
 * computes the cell position from the level count.
 */
#include "core/matrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zentrova {

// Halves x until it is at most 1: 5 goes to 2.5, 1.25 and 0.625, so p is 3 and 2^3 covers 5.
double Matrix2D::Log2Ceil(double x) {
  double p = 0.0;
  while (x > 1.0) {
    x /= 2.0;
    p += 1.0;
  }
  return p;
}

std::vector<int> Matrix2D::ChunkPlan(int rowHigh, int colHigh) {
  // Byte counts are kept as doubles because they can exceed the range of int.
  const double rowBytes = 8.0 * (static_cast<double>(colHigh) + 1.0);
  const double rowCount = static_cast<double>(rowHigh) + 1.0;
  const double total = rowBytes * rowCount;
  const double tenth = std::floor(0.1 * total);
  const double overhead = static_cast<double>(kChunkOverhead);
  std::vector<int> plan;
  int first = 0;
  double rest = total;
  while (rest > 0.0) {
    const double p = Log2Ceil(rest + overhead);
    const double full = std::ldexp(1.0, static_cast<int>(p));
    const double half = std::ldexp(1.0, static_cast<int>(p) - 1);
    // The second test ends the plan when half could not hold one row, so rows is at least 1 below
    // and the loop advances. This requires that a row fits into kMaxChunkBytes. With rowHigh 10
    // and colHigh 9, 880 bytes in rows of 80 are split into 6, 2, 2 and 1 rows.
    if ((rest <= tenth && full < kMaxChunkBytes) || half < rowBytes + overhead) {
      plan.push_back(rowHigh + 1 - first);
      break;
    }
    const double chunkBytes = std::min(half - overhead, kMaxChunkBytes);
    const int rows = static_cast<int>(std::floor(chunkBytes / rowBytes));
    plan.push_back(rows);
    first += rows;
    rest = (rowCount - first) * rowBytes;
  }
  return plan;
}

Matrix2D::Matrix2D(int rowHigh, int colHigh) { Allocate(rowHigh, colHigh); }

void Matrix2D::Allocate(int rowHigh, int colHigh) {
  const std::size_t cols = static_cast<std::size_t>(colHigh) + 1;
  std::vector<int> plan = ChunkPlan(rowHigh, colHigh);
  rows_.assign(static_cast<std::size_t>(rowHigh) + 1, nullptr);
  // With the space reserved, emplace_back cannot fail in a reallocation while the new block has no
  // owner yet.
  chunks_.reserve(plan.size());
  std::size_t row = 0;
  for (int rowsInChunk : plan) {
    const std::size_t n = static_cast<std::size_t>(rowsInChunk) * cols;
    chunks_.emplace_back(new double[n]());
    double* block = chunks_.back().get();
    for (int r = 0; r < rowsInChunk; ++r) rows_[row++] = block + static_cast<std::size_t>(r) * cols;
  }
  chunkRows_ = std::move(plan);
  rowHigh_ = rowHigh;
  colHigh_ = colHigh;
}

Matrix2D::Matrix2D(const Matrix2D& other) {
  if (other.empty()) return;
  Allocate(other.rowHigh_, other.colHigh_);
  const std::size_t cols = static_cast<std::size_t>(colHigh_) + 1;
  // Copied row by row, since neighbouring rows may lie in different chunks.
  for (int i = 0; i <= rowHigh_; ++i) std::memcpy(rows_[i], other.rows_[i], cols * sizeof(double));
}

Matrix2D& Matrix2D::operator=(const Matrix2D& other) {
  if (this != &other) {
    // The copy is completed before the old contents are given up, so a failed allocation leaves
    // this array unchanged.
    Matrix2D copy(other);
    *this = std::move(copy);
  }
  return *this;
}

void Matrix2D::reset() noexcept {
  rows_.clear();
  rows_.shrink_to_fit();
  chunks_.clear();
  chunks_.shrink_to_fit();
  chunkRows_.clear();
  // With bounds of -1, loops from 0 to rowHigh() do not run.
  rowHigh_ = -1;
  colHigh_ = -1;
}

Matrix3D::Matrix3D(int rowHigh, int colHigh, int levelHigh)
    : rowHigh_(rowHigh), colHigh_(colHigh), levelHigh_(levelHigh) {
  // With colHigh 2 and levelHigh 3 the stride is 4 and a plane holds 12 values; cell 2 starts at
  // offset 8.
  const std::size_t planeSize = (static_cast<std::size_t>(colHigh) + 1) * stride();
  planes_.reserve(static_cast<std::size_t>(rowHigh) + 1);
  for (int i = 0; i <= rowHigh; ++i) planes_.emplace_back(new double[planeSize]());
}

void Matrix3D::reset() noexcept {
  planes_.clear();
  planes_.shrink_to_fit();
  rowHigh_ = colHigh_ = levelHigh_ = -1;
}

}  // namespace zentrova
