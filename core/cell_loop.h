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
// they are identical, bit for bit, for any number of threads. Sums per zone
// (the zone statistics, the subbasin sums) keep the cell order of a serial
// pass: ForEachZoneCell hands whole zones to the threads and visits a
// zone's cells in cell order.
#pragma once

#include <algorithm>
#include <memory>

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

// Calls body(i) for every i of first..last in parallel: the loop of work
// items other than rows (the rays of the terrain shading). A failure is
// carried out as that of a row: the code of the lowest failing i.
template <class Body>
void ForEachIndex(DiagLog& log, int first, int last, Body&& body) {
  cell_loop_detail::FirstFailure failure;
#pragma omp parallel for schedule(runtime)
  for (int i = first; i <= last; ++i) {
    try {
      body(i);
    } catch (...) {
      failure.Record(i, cell_loop_detail::CurrentCode(log));
    }
  }
  failure.ThrowIfAny();
}

// Calls rowBody(row) for every row 1..nrows of the domain, rows in parallel.
// The body visits the cells of its row itself (see ForEachActiveCell).
template <class RowBody>
void ForEachRow(DiagLog& log, const ActiveDomain& domain, RowBody&& rowBody) {
  ForEachIndex(log, 1, domain.nrows, rowBody);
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

// The cells of every zone in cell order, as runs of neighbouring cells of a
// row; built once from the cells an owner adds to its zone sums. A cell is
// given by its row and a position in the row that grows by one from a cell
// to its neighbour: its column, or its number in a list of cells in cell
// order.
class ZoneCells {
 public:
  ZoneCells() = default;  // no cells
  // cellsInOrder(add) calls add(row, position, zone) for every cell, in cell
  // order; cells of zones outside 0..zoneCount are left out.
  template <class CellsInOrder>
  ZoneCells(int zoneCount, CellsInOrder cellsInOrder);

  // The active cells of a domain by their columns, zoneOf(row, col) giving
  // the zone of a cell.
  template <class ZoneOf>
  static std::shared_ptr<const ZoneCells> OfDomain(const ActiveDomain& domain, int zoneCount, ZoneOf zoneOf);

  int ZoneCount() const { return static_cast<int>(zoneFirstRun_.size()) - 2; }
  // The zones 0..n, largest first: the order in which threads take them.
  int ZoneBySize(int i) const { return bySize_[static_cast<std::size_t>(i)]; }
  // Calls f(row, position) for the cells of a zone in cell order.
  template <class F>
  void ForEachCell(int zone, F f) const {
    const std::size_t end = zoneFirstRun_[static_cast<std::size_t>(zone) + 1];
    for (std::size_t r = zoneFirstRun_[static_cast<std::size_t>(zone)]; r < end; ++r) {
      const Run& run = runs_[r];
      for (int col = run.first; col <= run.last; ++col) f(run.row, col);
    }
  }

 private:
  struct Run {
    int row;
    int first;
    int last;
  };
  std::vector<std::size_t> zoneFirstRun_;  // zones 0..n + 1
  std::vector<Run> runs_;                  // zone by zone, in cell order
  std::vector<int> bySize_;
};

template <class CellsInOrder>
ZoneCells::ZoneCells(int zoneCount, CellsInOrder cellsInOrder) {
  const std::size_t zones = static_cast<std::size_t>(std::max(zoneCount, 0)) + 1;
  std::vector<std::vector<Run>> byZone(zones);
  std::vector<long long> cellCount(zones, 0);
  cellsInOrder([&](int row, int col, int zone) {
    if (zone < 0 || static_cast<std::size_t>(zone) >= zones) return;
    std::vector<Run>& z = byZone[static_cast<std::size_t>(zone)];
    ++cellCount[static_cast<std::size_t>(zone)];
    if (!z.empty() && z.back().row == row && z.back().last == col - 1) {
      z.back().last = col;
    } else {
      z.push_back(Run{row, col, col});
    }
  });
  zoneFirstRun_.assign(zones + 1, 0);
  for (std::size_t z = 0; z < zones; ++z) {
    zoneFirstRun_[z] = runs_.size();
    runs_.insert(runs_.end(), byZone[z].begin(), byZone[z].end());
  }
  zoneFirstRun_[zones] = runs_.size();
  bySize_.resize(zones);
  for (std::size_t z = 0; z < zones; ++z) bySize_[z] = static_cast<int>(z);
  std::stable_sort(bySize_.begin(), bySize_.end(), [&](int a, int b) {
    return cellCount[static_cast<std::size_t>(a)] > cellCount[static_cast<std::size_t>(b)];
  });
}

template <class ZoneOf>
std::shared_ptr<const ZoneCells> ZoneCells::OfDomain(const ActiveDomain& domain, int zoneCount, ZoneOf zoneOf) {
  return std::make_shared<const ZoneCells>(zoneCount, [&](auto add) {
    for (int row = 1; row <= domain.nrows; ++row) {
      const RowRange span = domain.Span(row);
      for (int col = span.first; col <= span.last; ++col) {
        if (domain.IsActive(row, col)) add(row, col, zoneOf(row, col));
      }
    }
  });
}

// Calls cellBody(row, position, zone) for every cell of the zones, zones in
// parallel and the cells of a zone in cell order, so that what the body
// adds to its zone's sums is added in the order of a serial pass.
template <class CellBody>
void ForEachZoneCell(DiagLog& log, const ZoneCells& cells, CellBody&& cellBody) {
  ForEachIndex(log, 0, cells.ZoneCount(), [&](int i) {
    const int zone = cells.ZoneBySize(i);
    cells.ForEachCell(zone, [&](int row, int col) { cellBody(row, col, zone); });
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
