// Numeric arrays of the model: 1-based grids and grid stacks.
//
// Conventions of every grid in the system:
//  - a grid has rows 1..nrows and columns 1..ncols; row 1 is the northern
//    edge (the first row of a file). Row 0 and column 0 exist and stay 0.0;
//  - -9999 (the model's nodata value) marks cells without data and missing
//    results; cells of the zone grid at nodata lie outside the domain;
//  - a stack of n levels holds levels 0..n per cell (the model uses 1..n).
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace zentrova {

// Two-dimensional array of doubles, rows 0..rowHigh and columns 0..colHigh,
// zero-filled. The rows are grouped into a few large chunks (never one block
// of more than about 2 GB); within a chunk, row r+1 starts right after row r.
// Row access is one indirection: m[i][j].
class Matrix2D {
 public:
  static constexpr double kMaxChunkBytes = 2147480000.0;
  static constexpr std::size_t kChunkOverhead = 24;

  Matrix2D() = default;
  Matrix2D(int rowHigh, int colHigh);
  Matrix2D(const Matrix2D& other);
  Matrix2D& operator=(const Matrix2D& other);
  Matrix2D(Matrix2D&&) noexcept = default;
  Matrix2D& operator=(Matrix2D&&) noexcept = default;
  ~Matrix2D() = default;

  double* operator[](long i) noexcept { return rows_[static_cast<std::size_t>(i)]; }
  const double* operator[](long i) const noexcept { return rows_[static_cast<std::size_t>(i)]; }

  bool empty() const noexcept { return rows_.empty(); }
  explicit operator bool() const noexcept { return !rows_.empty(); }
  int rowHigh() const noexcept { return rowHigh_; }
  int colHigh() const noexcept { return colHigh_; }
  // Number of rows in each chunk, in row order.
  const std::vector<int>& chunkRows() const noexcept { return chunkRows_; }
  void reset() noexcept;

  // The chunk sizes (rows per chunk) of an array with rows 0..rowHigh and
  // columns 0..colHigh: every chunk but the last is the largest power of two
  // below the remaining size plus 24 bytes, less 24 bytes, in whole rows;
  // the rest forms the last chunk once it is at most a tenth of the whole.
  static std::vector<int> ChunkPlan(int rowHigh, int colHigh);
  // Smallest integer p with 2^p >= x; 0 for x <= 1.
  static double Log2Ceil(double x);

 private:
  void Allocate(int rowHigh, int colHigh);

  std::vector<double*> rows_;
  std::vector<std::unique_ptr<double[]>> chunks_;
  std::vector<int> chunkRows_;
  int rowHigh_ = -1;
  int colHigh_ = -1;
};

// Three-dimensional array: per cell (i, j) of rows 0..rowHigh and columns
// 0..colHigh the levelHigh+1 contiguous values of levels 0..levelHigh;
// s[i][j] points to them. Each row i is one zero-filled block.
class Matrix3D {
 public:
  class RowView {
   public:
    RowView(double* base, std::size_t stride) noexcept : base_(base), stride_(stride) {}
    double* operator[](long j) const noexcept { return base_ + static_cast<std::size_t>(j) * stride_; }

   private:
    double* base_;
    std::size_t stride_;
  };

  Matrix3D() = default;
  Matrix3D(int rowHigh, int colHigh, int levelHigh);

  RowView operator[](long i) const noexcept {
    return RowView(planes_[static_cast<std::size_t>(i)].get(), stride());
  }
  bool empty() const noexcept { return planes_.empty(); }
  explicit operator bool() const noexcept { return !planes_.empty(); }
  int rowHigh() const noexcept { return rowHigh_; }
  int colHigh() const noexcept { return colHigh_; }
  int levelHigh() const noexcept { return levelHigh_; }
  void reset() noexcept;

 private:
  std::size_t stride() const noexcept { return static_cast<std::size_t>(levelHigh_) + 1; }

  std::vector<std::unique_ptr<double[]>> planes_;
  int rowHigh_ = -1;
  int colHigh_ = -1;
  int levelHigh_ = -1;
};

}  // namespace zentrova
