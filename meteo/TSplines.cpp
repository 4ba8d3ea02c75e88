/*
 * Interpolates the station values of a mesh to the model cells by two passes of one-dimensional
 * splines. The constructor derives the auxiliary grid from the mesh's box, then the window that
 * model cells touch, then the marks of the cells to evaluate. For each set of values
 * PrepareColumnSplines comes first; its result goes with the same values into InterpolateMesh,
 * whose three stages each read member arrays filled by the one before. The geometry matrices are
 * held by pointer and read again in every step, so they must outlive the object and stay
 * unchanged.
 */
#include "meteo/TSplines.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "core/cell_loop.h"
#include "core/exit_codes.h"

namespace zentrova {
namespace {

// Just under one half, so a point midway falls to the lower index: 1.5 + 0.4999 truncates to 1,
// 1.52 + 0.4999 to 2.
constexpr double kRowRounding = 0.4999;   // auxiliary row of a point: nearest row line
constexpr double kSizeRounding = 0.49999;  // auxiliary rows and columns of the mesh's box
constexpr double kNaturalDerivative = 1e30;
constexpr double kLargestAuxIndex = 1e9;  // points farther out lie outside the auxiliary grid

bool IsMissing(double value, double bound) { return value < bound + kMissingMargin; }

// Also called from the parallel row splines: logs in the critical section.
[[noreturn]] void SameAbscissae(DiagLog& log, double xLo, int lo, double xHi, int hi) {
  std::ostringstream text;
  text << "FATAL: The two input coordinates " << xLo << " (index " << lo << ") \n"
       << "and " << xHi << " (index " << hi << ") for the 1-D-Splineevaluation are "
       << (xLo == xHi ? "the same!" : "not in ascending order!");
  LogInCriticalSection(log, text.str());
  throw exit_code::kSplineNodes;
}

int AuxIndex(double position) {
  if (!(std::fabs(position) < kLargestAuxIndex)) return 0;
  return static_cast<int>(position);
}

}  // namespace

// Solves the spline's tridiagonal system in two sweeps: the forward one leaves elimination factors
// in y2 and right-hand sides in u, the backward one turns y2 into the result. At least two nodes
// are needed. With natural ends, x = 0, 1, 2 and y = 0, 1, 0 give sig 0.5, p 2, factor -0.25 and u
// -3, so y2 becomes 0, -3, 0.
void ComputeSecondDerivatives(DiagLog& log, const std::vector<double>& x, const std::vector<double>& y, int first,
                              int last, std::vector<double>& y2, std::vector<double>& u, double startDerivative,
                              double endDerivative) {
  for (int i = first + 1; i <= last; ++i) {
    if (!(x[i] > x[i - 1])) SameAbscissae(log, x[i - 1], i - 1, x[i], i);
  }
  if (startDerivative > kNaturalEnd) {
    y2[first] = u[first] = 0.0;
  } else {
    y2[first] = -0.5;
    u[first] = (3.0 / (x[first + 1] - x[first])) * ((y[first + 1] - y[first]) / (x[first + 1] - x[first]) -
                                                      startDerivative);
  }
  for (int i = first + 1; i < last; ++i) {
    const double sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
    // With sig between 0 and 1 and the previous factor above -1, p stays above 1, so it can be
    // divided by.
    const double p = sig * y2[i - 1] + 2.0;
    y2[i] = (sig - 1.0) / p;
    const double slopes = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
    u[i] = (6.0 * slopes / (x[i + 1] - x[i - 1]) - sig * u[i - 1]) / p;
  }
  double qn = 0.0;
  double un = 0.0;
  if (!(endDerivative > kNaturalEnd)) {
    qn = 0.5;
    un = (3.0 / (x[last] - x[last - 1])) * (endDerivative - (y[last] - y[last - 1]) / (x[last] - x[last - 1]));
  }
  y2[last] = (un - qn * u[last - 1]) / (qn * y2[last - 1] + 1.0);
  // Must run downwards: y2[k + 1] is already final while y2[k] still holds its factor.
  for (int k = last - 1; k >= first; --k) y2[k] = y2[k] * y2[k + 1] + u[k];
}

double EvaluateSpline(DiagLog& log, const SplineNodes& nodes, int& lowerIndex, double x, double missingBound,
                      double missingValue) {
  const std::vector<double>& xa = *nodes.x;
  const int n = nodes.count;
  // A mesh with a single row or column stops here and yields no values; a NaN position does too.
  if (n < 2 || !(x >= xa[1] && x <= xa[n])) return missingValue;
  // An interval out of range is reset. The search walks either way, so falling positions work as
  // well as rising ones.
  int lo = lowerIndex < 1 || lowerIndex > n - 1 ? 1 : lowerIndex;
  while (lo > 1 && x < xa[lo]) --lo;
  while (lo < n - 1 && x >= xa[lo + 1]) ++lo;
  lowerIndex = lo;
  const int hi = lo + 1;
  const std::vector<double>& ya = *nodes.y;
  const std::vector<double>& y2 = *nodes.y2;
  if (IsMissing(ya[lo], missingBound) || IsMissing(ya[hi], missingBound) || IsMissing(y2[lo], missingBound) ||
      IsMissing(y2[hi], missingBound)) {
    return missingValue;
  }
  const double h = xa[hi] - xa[lo];
  if (h == 0.0) SameAbscissae(log, xa[lo], lo, xa[hi], hi);
  const double A = (xa[hi] - x) / h;
  const double B = (x - xa[lo]) / h;
  // Linear interpolation plus a cubic term that vanishes at both nodes. For x = 0, 1, 2, y = 0, 1,
  // 0 and y2 = 0, -3, 0 the value at 0.5 is 0.5 + 0.1875 = 0.6875.
  return A * ya[lo] + B * ya[hi] + ((A * A * A - A) * y2[lo] + (B * B * B - B) * y2[hi]) * (h * h) / 6.0;
}

TSplines::TSplines(DiagLog& log, const MeshGeometry& geometry) : log_(log), g_(geometry) {
  const Matrix2D& mx = *g_.meshX;
  const Matrix2D& my = *g_.meshY;
  const int rm = g_.meshRows;
  const int cm = g_.meshColumns;
  // The box relies on the order of the mesh: only the first and last columns are searched for x,
  // only the last and first rows for y.
  xmin_ = xmax_ = mx[rm][1];
  ymin_ = ymax_ = my[rm][1];
  for (int j = 1; j <= rm; ++j) {
    xmin_ = std::min(xmin_, mx[j][1]);
    xmax_ = std::max(xmax_, mx[j][cm]);
  }
  for (int k = 1; k <= cm; ++k) {
    ymin_ = std::min(ymin_, my[rm][k]);
    ymax_ = std::max(ymax_, my[1][k]);
  }
  cs_ = g_.cellsize / g_.refinement;
  // A height of 10000 m with cs_ 250 gives int(40.49999) + 1 = 41 rows, which puts row 1 at ymax
  // and row 41 at ymin.
  auxRows_ = static_cast<int>((ymax_ - ymin_) / cs_ + kSizeRounding) + 1;
  auxCols_ = static_cast<int>((xmax_ - xmin_) / cs_ + kSizeRounding) + 1;
  ComputeGridWindow();
  MarkGridCells();
  columnValue_ = Matrix2D(auxRows_ + 1, cm + 1);
  columnY_ = Matrix2D(auxRows_ + 1, cm + 1);
  columnX_ = Matrix2D(auxRows_ + 1, cm + 1);
  const std::size_t nodes = static_cast<std::size_t>(std::max(rm, cm)) + 2;
  wx_.assign(nodes, 0.0);
  wy_.assign(nodes, 0.0);
  wy2_.assign(nodes, 0.0);
  wu_.assign(nodes, 0.0);
  wnx_.assign(nodes, 0.0);
}

int TSplines::AuxRow(double y) const { return auxRows_ - AuxIndex((y - ymin_) / cs_ + kRowRounding); }

// Truncated, not rounded: a point 600 m east of xmin with cs_ 250 gives 2.4 and so column 3, which
// is evaluated at 500 m.
int TSplines::AuxColumn(double x) const { return AuxIndex(std::trunc((x - xmin_) / cs_)) + 1; }

bool TSplines::Interpolated(int row, int col) const {
  const double bound = g_.nodata + kMissingMargin;
  if (g_.mask != nullptr && !((*g_.mask)[row][col] > bound)) return false;
  return (*g_.cellX)[row][col] > bound && (*g_.cellY)[row][col] > bound;
}

bool TSplines::InWindow(int auxRow, int auxCol) const {
  return auxRow >= firstRow_ && auxRow <= lastRow_ && auxCol >= firstCol_ && auxCol <= lastCol_;
}

std::size_t TSplines::WindowIndex(int auxRow, int auxCol) const {
  return static_cast<std::size_t>(auxRow - firstRow_) * static_cast<std::size_t>(lastCol_ - firstCol_ + 1) +
         static_cast<std::size_t>(auxCol - firstCol_);
}

void TSplines::ComputeGridWindow() {
  int first = auxRows_, last = 1, left = auxCols_, right = 1;
  bool any = false;
  for (int i = 1; i <= g_.modelRows; ++i) {
    for (int j = 1; j <= g_.modelColumns; ++j) {
      if (!Interpolated(i, j)) continue;
      const int r = AuxRow((*g_.cellY)[i][j]);
      const int c = AuxColumn((*g_.cellX)[i][j]);
      // Cells outside the auxiliary grid must not widen the window; they end up as nodata.
      if (r < 1 || r > auxRows_ || c < 1 || c > auxCols_) continue;
      any = true;
      first = std::min(first, r);
      last = std::max(last, r);
      left = std::min(left, c);
      right = std::max(right, c);
    }
  }
  if (!any) return;
  firstRow_ = std::max(first - 1, 1);
  lastRow_ = std::min(last + 1, auxRows_);
  firstCol_ = std::max(left - 1, 1);
  lastCol_ = std::min(right + 1, auxCols_);
}

void TSplines::MarkGridCells() {
  if (firstRow_ > lastRow_) return;
  const std::size_t size = WindowIndex(lastRow_, lastCol_) + 1;
  windowValues_.assign(size, 0.0);
  marks_.assign(size, 0);
  for (int i = 1; i <= g_.modelRows; ++i) {
    for (int j = 1; j <= g_.modelColumns; ++j) {
      if (!Interpolated(i, j)) continue;
      const int r = AuxRow((*g_.cellY)[i][j]);
      const int c = AuxColumn((*g_.cellX)[i][j]);
      // Several model cells can share an auxiliary cell, which is then evaluated once. CopyToGrid
      // selects cells with the same tests, so it reads marked entries only.
      if (InWindow(r, c)) marks_[WindowIndex(r, c)] = 1;
    }
  }
}

// For the ordinates 5, 6, missing, 7, nodes 1 and 2 form one spline, node 3 gets nodata and node 4
// gets 0; the gap is not bridged.
void TSplines::SplineRuns(const std::vector<double>& x, const std::vector<double>& y, int n, double missingBound,
                          std::vector<double>& y2, std::vector<double>& u) const {
  int k = 1;
  while (k <= n) {
    if (IsMissing(y[k], missingBound)) {
      y2[k++] = g_.nodata;
      continue;
    }
    int last = k;
    while (last < n && !IsMissing(y[last + 1], missingBound)) ++last;
    if (last == k) {
      y2[k] = 0.0;
    } else {
      ComputeSecondDerivatives(log_, x, y, k, last, y2, u, kNaturalDerivative, kNaturalDerivative);
    }
    k = last + 1;
  }
}

void TSplines::PrepareColumnSplines(const Matrix2D& values, Matrix2D& second) {
  const int rm = g_.meshRows;
  for (int b = 1; b <= g_.meshColumns; ++b) {
    // South to north, so that the abscissae increase.
    for (int i = 1; i <= rm; ++i) {
      wx_[i] = (*g_.meshY)[rm + 1 - i][b];
      wy_[i] = values[rm + 1 - i][b];
    }
    SplineRuns(wx_, wy_, rm, kMeshMissing, wy2_, wu_);
    for (int i = 1; i <= rm; ++i) second[rm + 1 - i][b] = wy2_[i];
  }
}

void TSplines::SplineColumns(const Matrix2D& values, const Matrix2D& second) {
  const int rm = g_.meshRows;
  std::vector<double>& nodeX = wnx_;
  for (int b = 1; b <= g_.meshColumns; ++b) {
    for (int i = 1; i <= rm; ++i) {
      wx_[i] = (*g_.meshY)[rm + 1 - i][b];
      nodeX[i] = (*g_.meshX)[rm + 1 - i][b];
      wy_[i] = values[rm + 1 - i][b];
      wy2_[i] = second[rm + 1 - i][b];
    }
    const SplineNodes nodes{&wx_, &wy_, &wy2_, rm};
    int lower = rm - 1;
    // Kept apart from lower because EvaluateSpline leaves lower alone when y is outside the
    // column. Both start at the northernmost interval, as g runs from north to south.
    int bracket = rm > 1 ? rm - 1 : 1;  // node pair bracketing the row, moving south
    for (int g = 1; g <= auxRows_; ++g) {
      const double y = ymin_ + (auxRows_ - g) * cs_;
      columnY_[g][b] = y;
      while (bracket > 1 && y < wx_[bracket]) --bracket;
      // The stations of a column need not share one x, so x is interpolated linearly between them
      // and extended along the end segments. Rows without a value need it too, since the later
      // search across the columns passes over all nodes.
      columnX_[g][b] = rm == 1 ? nodeX[1]
                               : nodeX[bracket] + (nodeX[bracket + 1] - nodeX[bracket]) * (y - wx_[bracket]) /
                                                      (wx_[bracket + 1] - wx_[bracket]);
      columnValue_[g][b] = EvaluateSpline(log_, nodes, lower, y, kMeshMissing, g_.nodata);
    }
  }
}

void TSplines::SplineRows() {
  const int cm = g_.meshColumns;
  ActiveDomain window;
  window.nrows = lastRow_ - firstRow_ + 1;
  ForEachRow(log_, window, [&](int offset) {
    const int d = firstRow_ + offset - 1;
    const std::size_t nodes = static_cast<std::size_t>(cm) + 2;
    // Local to each row because the rows run in parallel; the member scratch vectors would be
    // shared.
    std::vector<double> x(nodes), y(nodes), y2(nodes), u(nodes);
    for (int b = 1; b <= cm; ++b) {
      x[b] = columnX_[d][b];
      y[b] = columnValue_[d][b];
    }
    // A column without a value at this row holds the grid's nodata value.
    SplineRuns(x, y, cm, g_.nodata, y2, u);
    const SplineNodes row{&x, &y, &y2, cm};
    int lower = 1;
    for (int k = firstCol_; k <= lastCol_; ++k) {
      const std::size_t w = WindowIndex(d, k);
      if (marks_[w] == 0) continue;
      // The western edge of the auxiliary column, where its cells begin.
      const double at = xmin_ + (k - 1) * cs_;
      windowValues_[w] = EvaluateSpline(log_, row, lower, at, g_.nodata + kMissingMargin, g_.nodata);
    }
  });
}

void TSplines::CopyToGrid(Matrix2D& out) const {
  ActiveDomain rows;
  rows.nrows = g_.modelRows;
  ForEachRow(log_, rows, [&](int i) {
    for (int j = 1; j <= g_.modelColumns; ++j) {
      // Stays for cells that are not interpolated or lie outside the window; a value taken from
      // the window can be nodata itself.
      out[i][j] = g_.nodata;
      if (!Interpolated(i, j)) continue;
      const int r = AuxRow((*g_.cellY)[i][j]);
      const int c = AuxColumn((*g_.cellX)[i][j]);
      if (InWindow(r, c)) out[i][j] = windowValues_[WindowIndex(r, c)];
    }
  });
}

void TSplines::InterpolateMesh(const Matrix2D& values, const Matrix2D& second, Matrix2D& out) {
  SplineColumns(values, second);
  SplineRows();
  CopyToGrid(out);
}

}  // namespace zentrova
