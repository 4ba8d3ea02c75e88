// The search for the value that fills a nodata hole of a grid read from a
// file. For radius l = 1, 2, ..., 50 the rows i-l .. i+l of the hole (i, j)
// are scanned in this order; in row i-l+t (t = 0..2l) the columns j-t .. j+t
// from left to right, so that at radius l the scanned cells form a triangle
// with its apex l rows above the hole, widening downwards. Rows and columns
// outside the grid are skipped. The first cell whose value is not nodata
// gives the fill value.
#pragma once

#include <optional>
#include <vector>

#include "core/matrix.h"

namespace zentrova {

class NodataSearch {
 public:
  static constexpr int kMaxRadius = 50;

  // The grid must not change while the search is in use.
  NodataSearch(const Matrix2D& grid, int rows, int columns, double nodata);

  // The fill value of the hole at (row, column), or none when no radius up
  // to kMaxRadius finds a value.
  std::optional<double> Find(int row, int column) const;

 private:
  std::size_t At(int row, int column) const {
    return static_cast<std::size_t>(row) * stride_ + static_cast<std::size_t>(column);
  }
  // The distance from `column` to the nearest column of `row` whose value
  // is not nodata, or -1 when the row has none.
  int NearestDistance(int row, int column) const;

  const Matrix2D& grid_;
  int rows_;
  int columns_;
  std::size_t stride_;
  // Per cell the first column from it to the right (nextValid_; columns + 1
  // when none) and to the left (previousValid_; 0 when none) whose value is
  // not nodata.
  std::vector<int> nextValid_;
  std::vector<int> previousValid_;
};

}  // namespace zentrova
