#include "core/nodata_search.h"

#include <algorithm>

namespace zentrova {

NodataSearch::NodataSearch(const Matrix2D& grid, int rows, int columns, double nodata)
    : grid_(grid),
      rows_(rows),
      columns_(columns),
      stride_(static_cast<std::size_t>(columns) + 2),
      nextValid_((static_cast<std::size_t>(rows) + 1) * stride_),
      previousValid_(nextValid_.size()) {
  for (int i = 1; i <= rows; ++i) {
    const double* row = grid[i];
    int* next = nextValid_.data() + At(i, 0);
    int* previous = previousValid_.data() + At(i, 0);
    next[columns + 1] = columns + 1;
    for (int j = columns; j >= 1; --j) next[j] = row[j] != nodata ? j : next[j + 1];
    previous[0] = 0;
    for (int j = 1; j <= columns; ++j) previous[j] = row[j] != nodata ? j : previous[j - 1];
  }
}

int NodataSearch::NearestDistance(int row, int column) const {
  const int right = nextValid_[At(row, column)];
  const int left = previousValid_[At(row, column)];
  if (right > columns_ && left < 1) return -1;
  if (right > columns_) return column - left;
  if (left < 1) return right - column;
  return std::min(right - column, column - left);
}

// Row m = i + s (s from -l to l) is scanned at radius l over the columns
// j - (s + l) .. j + (s + l). With d the distance from j to the nearest value
// of row m, the row first yields a value at radius max(1, |s|, d - s). The
// smallest such radius over all rows wins; among rows of equal radius the
// upper one is scanned first; within the row the leftmost value of the
// scanned columns is taken. Rows are visited by growing |s|, which bounds
// their radius from below, so the search stops as soon as no farther row
// can win.
std::optional<double> NodataSearch::Find(int row, int column) const {
  int bestRadius = kMaxRadius + 1;
  int bestRow = 0;
  for (int distance = 0; distance <= kMaxRadius && distance <= bestRadius; ++distance) {
    for (const int m : {row - distance, row + distance}) {
      if (m < 1 || m > rows_) continue;
      const int d = NearestDistance(m, column);
      if (d < 0) continue;
      const int radius = std::max({1, distance, d - (m - row)});
      if (radius < bestRadius || (radius == bestRadius && m < bestRow)) {
        bestRadius = radius;
        bestRow = m;
      }
    }
  }
  if (bestRadius > kMaxRadius) return std::nullopt;
  const int halfWidth = bestRow - row + bestRadius;
  return grid_[bestRow][nextValid_[At(bestRow, std::max(1, column - halfWidth))]];
}

}  // namespace zentrova
