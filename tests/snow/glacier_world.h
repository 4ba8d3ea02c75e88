// A small world of dynamic glaciers: the grids GlacierList works on, filled
// with "no glacier" (fraction 0, code -9999, no firn), one subbasin and an
// elevation that falls 10 m per row southwards from 2000 m + 10 m x nrows.
#pragma once

#include <cstddef>
#include <vector>

#include "snow/glacier_list.h"
#include "support/test_support.h"

namespace zentrova::test {

class GlacierWorld {
 public:
  GlacierWorld(int nrows, int ncols, double cell = 100.0, int firnLevels = 2)
      : rows(nrows), cols(ncols), cellSize(cell), fraction(Fill(0.0)), codes(Fill(-9999.0)), firnTotal(Fill(0.0)),
        elevation(Fill(0.0)), subbasins(Fill(1.0)), massBalance(Fill(0.0)), oldMassBalance(Fill(0.0)),
        firnStack(nrows, ncols, firnLevels), spans(static_cast<std::size_t>(nrows) + 1) {
    for (int i = 1; i <= nrows; ++i) {
      spans[static_cast<std::size_t>(i)] = RowRange{1, ncols};
      for (int j = 1; j <= ncols; ++j) elevation[i][j] = 2000.0 + 10.0 * (nrows - i + 1);
    }
  }

  Matrix2D Fill(double value) const {
    Matrix2D g(rows, cols);
    for (int i = 1; i <= rows; ++i) {
      for (int j = 1; j <= cols; ++j) g[i][j] = value;
    }
    return g;
  }

  // Cells rows r0..r1, columns c0..c1 of glacier code with fraction f.
  void Glacier(int code, int r0, int r1, int c0, int c1, double f = 1.0) {
    for (int i = r0; i <= r1; ++i) {
      for (int j = c0; j <= c1; ++j) {
        codes[i][j] = code;
        fraction[i][j] = f;
      }
    }
  }

  GlacierGrids Grids() {
    GlacierGrids g;
    g.fraction = &fraction;
    g.codes = &codes;
    g.firnTotal = &firnTotal;
    g.firnStack = &firnStack;
    g.elevation = &elevation;
    g.subbasins = &subbasins;
    g.massBalance = &massBalance;
    g.oldMassBalance = &oldMassBalance;
    g.rowRange = &spans;
    g.nrows = rows;
    g.ncols = cols;
    g.cellSize = cellSize;
    return g;
  }

  // The area (km2) the fraction grid holds for a glacier code.
  double GridArea(int code) const {
    double sum = 0.0;
    for (int i = 1; i <= rows; ++i) {
      for (int j = 1; j <= cols; ++j) {
        if (codes[i][j] == code) sum += fraction[i][j] * cellSize * cellSize / 1.0e6;
      }
    }
    return sum;
  }

  // Adds a uniform mass balance (mm) over the year to every cell.
  void AddMassBalance(double mm) {
    for (int i = 1; i <= rows; ++i) {
      for (int j = 1; j <= cols; ++j) massBalance[i][j] += mm;
    }
  }
  // What the step does after the update: the balance so far is the new
  // reference.
  void CloseYear() { oldMassBalance = massBalance; }

  int rows, cols;
  double cellSize;
  Matrix2D fraction, codes, firnTotal, elevation, subbasins, massBalance, oldMassBalance;
  Matrix3D firnStack;
  std::vector<RowRange> spans;
  CapturedLog log;
};

}  // namespace zentrova::test
