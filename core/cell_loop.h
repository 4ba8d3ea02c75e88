// The one parallel loop of the per-cell work: the rows of the domain are
// shared among the OpenMP threads (run-time scheduling, set by OMP_SCHEDULE),
// and every active cell of a row is visited by the thread that owns the row.
//
// An active cell lies in its row's RowRange, its reference grid value (pool
// entry 1) is not the nodata value and its "MPIRegions" value is the
// object's region number.
//
// Rules for a body called from the loop:
//  - it writes only cells of its own row (and temporaries declared inside
//    it), so every cell is written by exactly one thread;
//  - it logs only through LogInCriticalSection;
//  - a fatal failure logs its FATAL entry there and throws its integer. The
//    loop catches it, finishes the other rows and, after the loop, throws
//    the code of the failing row with the lowest number, so no exception
//    leaves the parallel region and the code does not depend on the threads.
//
// Sums over cells are made per row and added in row order afterwards, so
// they are identical, bit for bit, for any number of threads.
#pragma once

#include <climits>
#include <string>
#include <vector>

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "core/matrix.h"
#include "core/zones.h"

namespace zentrova {

// Writes one entry inside the one unnamed critical section: the only way a
// body of a parallel loop may log.
void LogInCriticalSection(DiagLog& log, const std::string& text);

// The cells an object computes.
struct ActiveDomain {
  const std::vector<RowRange>* rowRange = nullptr;  // rows 0..nrows
  const Matrix2D* reference = nullptr;              // pool entry 1
  const Matrix2D* regions = nullptr;                // "MPIRegions"; none: every cell is region 0
  double nodata = -9999.0;
  int regionNumber = 0;
  int nrows = 0;

  RowRange Span(int row) const { return (*rowRange)[static_cast<std::size_t>(row)]; }
  bool IsActive(int row, int col) const {
    return (*reference)[row][col] != nodata && (regions == nullptr || (*regions)[row][col] == regionNumber);
  }
};

namespace cell_loop_detail {

// The failure of the lowest row among those that failed.
struct FirstFailure {
  int row = INT_MAX;
  int code = 0;
  void Record(int failedRow, int failedCode) {
#pragma omp critical
    {
      if (failedRow < row) {
        row = failedRow;
        code = failedCode;
      }
    }
  }
  void ThrowIfAny() const {
    if (row != INT_MAX) throw code;
  }
};

// The code of the exception being handled: its integer, or 103.
int CurrentCode(DiagLog& log);

}  // namespace cell_loop_detail

// Calls rowBody(row) for every row 1..nrows of the domain, rows in parallel.
// The body visits the cells of its row itself (see ForEachActiveCell).
template <class RowBody>
void ForEachRow(DiagLog& log, const ActiveDomain& domain, RowBody&& rowBody) {
  cell_loop_detail::FirstFailure failure;
#pragma omp parallel for schedule(runtime)
  for (int row = 1; row <= domain.nrows; ++row) {
    try {
      rowBody(row);
    } catch (...) {
      failure.Record(row, cell_loop_detail::CurrentCode(log));
    }
  }
  failure.ThrowIfAny();
}

// Calls cellBody(row, col) for every active cell, rows in parallel.
template <class CellBody>
void ForEachActiveCell(DiagLog& log, const ActiveDomain& domain, CellBody&& cellBody) {
  ForEachRow(log, domain, [&](int row) {
    const RowRange span = domain.Span(row);
    for (int col = span.first; col <= span.last; ++col) {
      if (domain.IsActive(row, col)) cellBody(row, col);
    }
  });
}

// Calls cellBody(row, col, rowSum) for every active cell, rows in parallel;
// rowSum (a value-initialised Sum) collects the cells of one row. The row
// sums are added (Sum += Sum) in row order after the loop and returned.
template <class Sum, class CellBody>
Sum SumOverActiveCells(DiagLog& log, const ActiveDomain& domain, CellBody&& cellBody) {
  std::vector<Sum> rowSums(static_cast<std::size_t>(domain.nrows) + 1);
  ForEachRow(log, domain, [&](int row) {
    Sum& rowSum = rowSums[static_cast<std::size_t>(row)];
    const RowRange span = domain.Span(row);
    for (int col = span.first; col <= span.last; ++col) {
      if (domain.IsActive(row, col)) cellBody(row, col, rowSum);
    }
  });
  Sum total{};
  for (int row = 1; row <= domain.nrows; ++row) total += rowSums[static_cast<std::size_t>(row)];
  return total;
}

}  // namespace zentrova
