// Bicubic spline surface of a station mesh (methods 7 and 8).
//
// The mesh has r_m rows and c_m columns of stations (rows and columns from
// 1; row 1 is the northernmost station of every column). In every step
// natural cubic splines are laid along every mesh column and evaluated at
// the rows of a regular auxiliary grid; along every auxiliary row a second
// spline runs across the columns and is evaluated at the auxiliary cells
// that hold model cells. Every model cell then takes the value of the
// auxiliary cell that contains it, or the grid's nodata value where the
// mesh gives none.
//
// Auxiliary row g lies at y = ymin + (R_a - g) cs and holds the points
// nearest to it; auxiliary column k is evaluated at x = xmin + (k - 1) cs
// and holds the points from there to one cell size east.
#pragma once

#include <cstdint>
#include <vector>

#include "core/DiagLog.h"
#include "core/matrix.h"

namespace zentrova {

// A mesh value below kMeshMissing + kMissingMargin is missing.
inline constexpr double kMeshMissing = -9999.0;
inline constexpr double kMissingMargin = 0.01;
// An end derivative above this gives a natural end (second derivative 0).
inline constexpr double kNaturalEnd = 9.9e29;

// Second derivatives y2[first..last] of the cubic spline through
// (x[k], y[k]), k = first..last, abscissae strictly monotone; an end
// derivative above kNaturalEnd makes that end natural. u is scratch space of
// the same length. Throws 82 (logged) when the abscissae do not increase.
void ComputeSecondDerivatives(DiagLog& log, const std::vector<double>& x, const std::vector<double>& y, int first,
                              int last, std::vector<double>& y2, std::vector<double>& u, double startDerivative,
                              double endDerivative);

// Spline nodes 1..count (abscissae increasing) and the interval search of
// the previous evaluation.
struct SplineNodes {
  const std::vector<double>* x;
  const std::vector<double>* y;
  const std::vector<double>* y2;
  int count;
};

// The spline's value at x: the cubic of the interval [x[lo], x[lo + 1]]
// that holds x. missingValue when x lies outside the nodes, or an ordinate
// or second derivative of the interval is below missingBound + 0.01.
// lowerIndex carries the interval from one call to the next, so a sweep over
// increasing x costs linear time. Throws 82 (logged) when the two nodes share
// their abscissa.
double EvaluateSpline(DiagLog& log, const SplineNodes& nodes, int& lowerIndex, double x, double missingBound,
                      double missingValue);

struct MeshGeometry {
  const Matrix2D* meshX = nullptr;  // rows 1..r_m, columns 1..c_m (rotated frame, m)
  const Matrix2D* meshY = nullptr;
  const Matrix2D* cellX = nullptr;  // the model cells' coordinates in the same frame
  const Matrix2D* cellY = nullptr;
  const Matrix2D* mask = nullptr;   // cells not above nodata + 0.01 are not interpolated; none: all
  int meshRows = 0;
  int meshColumns = 0;
  int modelRows = 0;
  int modelColumns = 0;
  double cellsize = 0.0;
  double nodata = -9999.0;
  int refinement = 1;  // the auxiliary cell size is cellsize / refinement
};

class TSplines {
 public:
  TSplines(DiagLog& log, const MeshGeometry& geometry);

  // Fills the second derivatives D of every column spline from the mesh
  // values V (both rows 1..r_m, columns 1..c_m).
  void PrepareColumnSplines(const Matrix2D& values, Matrix2D& second);
  // Writes every model cell of out.
  void InterpolateMesh(const Matrix2D& values, const Matrix2D& second, Matrix2D& out);

  int AuxRows() const { return auxRows_; }
  int AuxColumns() const { return auxCols_; }
  double Xmin() const { return xmin_; }
  double Ymin() const { return ymin_; }
  double AuxCellSize() const { return cs_; }
  // The auxiliary cell of map point (x, y).
  int AuxRow(double y) const;
  int AuxColumn(double x) const;

 private:
  bool Interpolated(int row, int col) const;
  bool InWindow(int auxRow, int auxCol) const;
  std::size_t WindowIndex(int auxRow, int auxCol) const;
  void ComputeGridWindow();
  void MarkGridCells();
  void SplineColumns(const Matrix2D& values, const Matrix2D& second);
  // The rows of the window in parallel.
  void SplineRows();
  void CopyToGrid(Matrix2D& out) const;
  // Second derivatives over every run of present ordinates (not below
  // missingBound + 0.01) of nodes 1..n; nodata for the missing ones. u is
  // scratch space.
  void SplineRuns(const std::vector<double>& x, const std::vector<double>& y, int n, double missingBound,
                  std::vector<double>& y2, std::vector<double>& u) const;

  DiagLog& log_;
  MeshGeometry g_;
  double xmin_ = 0.0, xmax_ = 0.0, ymin_ = 0.0, ymax_ = 0.0;
  double cs_ = 0.0;
  int auxRows_ = 0, auxCols_ = 0;
  // The window of auxiliary rows and columns that hold model cells (with a
  // margin of one); empty when firstRow_ > lastRow_.
  int firstRow_ = 1, lastRow_ = 0, firstCol_ = 1, lastCol_ = 0;
  std::vector<double> windowValues_;
  std::vector<std::uint16_t> marks_;
  Matrix2D columnValue_, columnY_, columnX_;  // (auxiliary row, mesh column)
  std::vector<double> wx_, wy_, wy2_, wu_;     // one spline's nodes and scratch
  std::vector<double> wnx_;                    // mesh x of a column's nodes
};

}  // namespace zentrova
