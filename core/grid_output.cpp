/*
 * Keeps the running sums, minima, maxima and vegetation-period totals of grid memory entries and
 * writes their files when they are due. UpdateGridOutput takes one entry through one step: it
 * folds the current grid into the entry's accumulators and ends in WriteDueFiles, which
 * WriteEndOfRunFiles also calls, with a moment marked as the end. The state between steps lives in
 * the GridMemoryEntry, so each call of UpdateGridOutput that gets past its guards counts as a
 * step. Accumulating goes on whatever regionNumber is, but files are written only where it is 0.
 * RewriteEndStateGrid and WriteStackOutput write current values and accumulate nothing.
 */
#include <algorithm>

#include "core/cell_loop.h"
#include "core/grid_output_names.h"
#include "core/modelobject.h"

namespace zentrova {

namespace {

// The cells the interval output works on: the cells of every row's span,
// each either active (inside the domain and, with the region filter, in the
// object's region) or inactive in range. Cells outside the spans are never
// visited. Every operation on them works on each cell alone, so the rows
// run in parallel.
template <class SpanOf>
class SpanCells {
 public:
  // Holds references and pointers to the log and the grids, so these must outlive the object; the
  // callers build it on the stack for one call. A null zoneGrid or a null regions switches off
  // that test.
  SpanCells(DiagLog& log, int nrows, int ncols, SpanOf spanOf, const Matrix2D* zoneGrid, const Matrix2D* regions,
            int regionNumber, double nodata)
      : log_(log),
        nrows_(nrows),
        ncols_(ncols),
        spanOf_(spanOf),
        zoneGrid_(zoneGrid),
        regions_(regions),
        region_(regionNumber),
        nodata_(nodata) {}

  // Calls exactly one of the two functions for each cell in range. Because rows may run at the
  // same time, the functions must write nothing that cells of different rows share.
  template <class Active, class Inactive>
  void ForEach(Active onActive, Inactive onInactive) const {
    ForEachIndex(log_, 1, nrows_, [&](int i) {
      const RowRange span = spanOf_(i);
      // Clips the span to the columns of the grid: with 10 columns, a span of 0 to 12 becomes 1 to
      // 10. A span whose last column lies before its first visits nothing.
      const int first = std::max(span.first, 1);
      const int last = std::min(span.last, ncols_);
      for (int j = first; j <= last; ++j) {
        if (IsActive(i, j)) {
          onActive(i, j);
        } else {
          onInactive(i, j);
        }
      }
    });
  }

  template <class Active>
  void ForEachActive(Active onActive) const {
    ForEach(onActive, [](int, int) {});
  }

  // Active cells get 0, inactive cells of the spans nodata.
  void Reset(Matrix2D& grid) const {
    ForEach([&](int i, int j) { grid[i][j] = 0.0; }, [&](int i, int j) { grid[i][j] = nodata_; });
  }

 private:
  bool IsActive(int i, int j) const {
    // The negated comparison makes a NaN in the zone grid count as inactive, just like nodata.
    if (zoneGrid_ != nullptr && !((*zoneGrid_)[i][j] > nodata_)) return false;
    return regions_ == nullptr || (*regions_)[i][j] == region_;
  }

  DiagLog& log_;
  int nrows_;
  int ncols_;
  SpanOf spanOf_;
  const Matrix2D* zoneGrid_;
  const Matrix2D* regions_;
  double region_;
  double nodata_;
};

// An entry with all of these settings at 0 is passed over by both UpdateGridOutput and
// WriteEndOfRunFiles.
bool HasIntervalOutput(const GridMemoryEntry& e) {
  return e.d1 != 0 || e.d2 != 0 || e.minFlag != 0 || e.maxFlag != 0 || e.d4 != 0;
}
// This test and the three below ask for both the setting and an allocated grid, so a setting
// without its grid is skipped instead of indexing an empty matrix.
bool KeepsSum(const GridMemoryEntry& e) { return e.d2 != 0 && !e.sumGrid.empty(); }
bool KeepsMinimum(const GridMemoryEntry& e) { return e.minFlag != 0 && !e.minGrid.empty(); }
bool KeepsMaximum(const GridMemoryEntry& e) { return e.maxFlag != 0 && !e.maxGrid.empty(); }
bool KeepsVegetationPeriod(const GridMemoryEntry& e) { return e.d4 != 0 && !e.vegGrid.empty(); }

// Puts level 1 into the entry's plain grid, which is where the sum and the extremes read their
// values. The caller must have checked that the stack has a level 1.
void CopyStackLevel1(GridMemoryEntry& e, const auto& cells) {
  Matrix2D& grid = *e.grid;
  const Matrix3D& stack = *e.stack;
  cells.ForEachActive([&](int i, int j) { grid[i][j] = stack[i][j][1]; });
}

void AccumulateSum(GridMemoryEntry& e, const auto& cells, double nodata) {
  const Matrix2D& grid = *e.grid;
  Matrix2D& sum = e.sumGrid;
  cells.ForEach([&](int i, int j) { sum[i][j] += grid[i][j]; }, [&](int i, int j) { sum[i][j] = nodata; });
}

// The first call seeds both grids with the current values, so no artificial start value is needed;
// later calls only compare. Values 5, 3 and 8 in a cell leave a minimum of 3 and a maximum of 8.
void TrackExtremes(GridMemoryEntry& e, const auto& cells, double nodata) {
  const Matrix2D& grid = *e.grid;
  const bool keepMin = KeepsMinimum(e);
  const bool keepMax = KeepsMaximum(e);
  Matrix2D& minimum = e.minGrid;
  Matrix2D& maximum = e.maxGrid;
  // One flag serves both grids. Inactive cells got nodata in the seeding pass, so later steps need
  // to visit active cells only.
  if (e.minMaxStarted == 1) {
    cells.ForEachActive([&](int i, int j) {
      const double v = grid[i][j];
      if (keepMin && v < minimum[i][j]) minimum[i][j] = v;
      if (keepMax && v > maximum[i][j]) maximum[i][j] = v;
    });
    return;
  }
  cells.ForEach(
      [&](int i, int j) {
        if (keepMin) minimum[i][j] = grid[i][j];
        if (keepMax) maximum[i][j] = grid[i][j];
      },
      [&](int i, int j) {
        if (keepMin) minimum[i][j] = nodata;
        if (keepMax) maximum[i][j] = nodata;
      });
  e.minMaxStarted = 1;
}

// Finds "VegetationStart", "VegetationStop" and "VegetationDuration" of the
// entry's land-use layer; a missing one ends the run (33).
void LookUpVegetationGrids(modelobject& object, GridMemory& pool, GridMemoryEntry& e) {
  // The layer part of the output name is appended to all three grid names, so each land-use layer
  // finds its own period.
  const std::string layer = VegetationLayerText(e.outputName);
  e.vegStart = pool[object.GetGridIndex("VegetationStart" + layer)].grid;
  e.vegStop = pool[object.GetGridIndex("VegetationStop" + layer)].grid;
  e.vegDuration = pool[object.GetGridIndex("VegetationDuration" + layer)].grid;
}

void AccumulateVegetationPeriod(GridMemoryEntry& e, const auto& cells, double nodata) {
  const Matrix2D& grid = *e.grid;
  const Matrix2D& start = *e.vegStart;
  const Matrix2D& stop = *e.vegStop;
  Matrix2D& sum = e.vegGrid;
  cells.ForEachActive([&](int i, int j) {
    // A cell adds its value only while start is at least 0 and stop is at most 0. With start 4 and
    // stop 2 it adds nothing, and a nodata value is left out so that it cannot distort the total.
    if (start[i][j] >= 0.0 && stop[i][j] <= 0.0 && grid[i][j] != nodata) sum[i][j] += grid[i][j];
  });
}

// Mean over the vegetation period; a cell without a period has no mean.
void DivideByVegetationDuration(GridMemoryEntry& e, const auto& cells, double nodata) {
  const Matrix2D& duration = *e.vegDuration;
  Matrix2D& sum = e.vegGrid;
  cells.ForEachActive([&](int i, int j) {
    // Replaces the total in place: 120 over a duration of 40 becomes 3. The test for 0 also avoids
    // a division by zero.
    sum[i][j] = duration[i][j] != 0.0 ? sum[i][j] / duration[i][j] : nodata;
  });
}

}  // namespace

// Writes the grid once more under the name WriteDueFiles builds for it from the same entry and
// date. It applies only to entries set to kGridAtEnd, and only when the end has been reached.
void modelobject::RewriteEndStateGrid(int index) {
  if (gridMemory == nullptr || index < 1 || index >= GridMemory::kEntries || regionNumber != 0) return;
  GridMemoryEntry& e = (*gridMemory)[index];
  if (e.grid == nullptr || e.d1 != kGridAtEnd) return;
  if (!MomentOf(actualDate, min_to_int_end_hours, endDateKey).endReached) return;
  WriteGrid(GridFileName(e.d1, e.outputName, actualDate), *e.grid, WriteAsciiGrids, WriteDoubleGrids);
}

// When the region grids exist, "MPIRegions" and "MPIHelper" are kept once.
void modelobject::LookUpRegionGrids() {
  // A missing "MPIRegions" leaves the flag unset, so the search is repeated on the next call.
  // FindGridIndex comes first to test for the grid without requiring it. Callers must have checked
  // gridMemory for null.
  if (regionGridsLookedUp || FindGridIndex("MPIRegions") <= 0) return;
  mpiRegions = (*gridMemory)[GetGridIndex("MPIRegions")].grid;
  mpiHelper = (*gridMemory)[GetGridIndex("MPIHelper")].grid;
  regionGridsLookedUp = true;
}

void modelobject::WriteEndOfRunFiles(int index) {
  if (gridMemory == nullptr || index < 1 || index >= GridMemory::kEntries) return;
  GridMemoryEntry& e = (*gridMemory)[index];
  if (!HasIntervalOutput(e) || e.grid == nullptr) return;
  // No step is added here: the moment only carries the date and the end mark, and WriteDueFiles
  // decides what that makes due.
  OutputMoment moment;
  moment.date = actualDate;
  moment.endReached = true;
  WriteDueFiles(e, moment, 1);
}

void modelobject::UpdateGridOutput(int index, int regionFilter) {
  if (gridMemory == nullptr || index < 1 || index >= GridMemory::kEntries) return;
  GridMemoryEntry& e = (*gridMemory)[index];
  if (!HasIntervalOutput(e) || e.grid == nullptr) return;

  LookUpRegionGrids();
  // With a filter requested but no region grid found, mpiRegions is null and every cell passes the
  // region test.
  const SpanCells cells(*log, nrows, ncols, [this](int row) { return SpanOfRow(row); }, ReferenceGrid(),
                        regionFilter != 0 ? mpiRegions : nullptr, regionNumber, nodata_value);
  const OutputMoment moment = MomentOf(actualDate, min_to_int_end_hours, endDateKey);
  const bool writes = regionNumber == 0;

  // Counted before WriteDueFiles runs, so that a mean written in this step divides by a count that
  // includes it.
  e.stepsAccumulated += 1.0;
  const bool stackIsUsable = e.stack != nullptr && e.stack->levelHigh() >= 1;
  // Must come before the sum and the extremes, which read the plain grid. An entry with only d1 or
  // d4 set does not trigger the copy.
  if (stackIsUsable && e.noStackCopy == 0 && (e.d2 != 0 || e.minFlag != 0 || e.maxFlag != 0)) {
    CopyStackLevel1(e, cells);
  }
  if (KeepsSum(e)) AccumulateSum(e, cells, nodata_value);
  if (KeepsMinimum(e) || KeepsMaximum(e)) TrackExtremes(e, cells, nodata_value);

  if (KeepsVegetationPeriod(e)) {
    // The pointers stay in the entry, so the lookup by name is not repeated once all three are
    // set.
    if (e.vegStart == nullptr || e.vegStop == nullptr || e.vegDuration == nullptr) {
      LookUpVegetationGrids(*this, *gridMemory, e);
    }
    if (e.vegStart != nullptr && e.vegStop != nullptr && e.vegDuration != nullptr) {
      AccumulateVegetationPeriod(e, cells, nodata_value);
      // Handled after this step's value has been added, so the file includes it. The flag is
      // cleared and the mean formed even where no file is written, which keeps the state the same
      // for every regionNumber.
      if (e.vegWriteFlag == 1) {
        e.vegWriteFlag = 0;
        if (e.d4 == kVegetationMean) DivideByVegetationDuration(e, cells, nodata_value);
        if (writes) {
          WriteGridMasked(VegetationPeriodFileName(e.vegFileName, e.d4, actualDate.year), e.vegGrid,
                          WriteAsciiGrids, WriteDoubleGrids);
        }
      }
      // Comes after the write: when both flags are set in one step, the finished period reaches
      // its file before the totals go back to 0.
      if (e.vegResetFlag == 1) {
        cells.Reset(e.vegGrid);
        e.vegResetFlag = 0;
      }
    }
  }

  WriteDueFiles(e, moment, regionFilter);
}

// The files of the entry that are due at the moment; a sum or mean written
// restarts (one that has collected no step since it was written last has
// nothing to write).
void modelobject::WriteDueFiles(GridMemoryEntry& e, const OutputMoment& moment, int regionFilter) {
  // Repeated here because WriteEndOfRunFiles arrives without passing through UpdateGridOutput.
  LookUpRegionGrids();
  const SpanCells cells(*log, nrows, ncols, [this](int row) { return SpanOfRow(row); }, ReferenceGrid(),
                        regionFilter != 0 ? mpiRegions : nullptr, regionNumber, nodata_value);
  const bool writes = regionNumber == 0;
  if (writes && GridWriteDue(e.d1, moment)) {
    WriteGrid(GridFileName(e.d1, e.outputName, actualDate), *e.grid, WriteAsciiGrids, WriteDoubleGrids);
  }
  if (writes && moment.endReached) {
    if (KeepsMinimum(e)) WriteGrid(MinimumFileName(e.minFileName), e.minGrid, WriteAsciiGrids, WriteDoubleGrids);
    if (KeepsMaximum(e)) WriteGrid(MaximumFileName(e.maxFileName), e.maxGrid, WriteAsciiGrids, WriteDoubleGrids);
  }
  if (KeepsSum(e) && e.stepsAccumulated > 0.0 && SumWriteDue(e.d2, moment)) {
    // The division has to precede the write. A total of 12 after 4 steps is written as 3; the
    // counter is above 0 here because of the condition around it.
    if (IsMeanDigit(e.d2)) {
      const double steps = e.stepsAccumulated;
      Matrix2D& sum = e.sumGrid;
      cells.ForEachActive([&](int i, int j) { sum[i][j] /= steps; });
    }
    if (writes) {
      WriteGridMasked(SumFileName(e.sumFileName, e.d2, actualDate), e.sumGrid, WriteAsciiGrids,
                      WriteDoubleGrids);
    }
    // Counter and sum restart together, since the next mean needs both to cover the same steps.
    // Only active cells are cleared, so nodata stays in the inactive ones.
    e.stepsAccumulated = 0.0;
    Matrix2D& sum = e.sumGrid;
    cells.ForEachActive([&](int i, int j) { sum[i][j] = 0.0; });
  }
}

// Writes the stack as it stands, without region lookup or accumulation; the moment and d1 decide
// whether it is due.
void modelobject::WriteStackOutput(int index) {
  if (gridMemory == nullptr || index < 1 || index >= GridMemory::kEntries) return;
  GridMemoryEntry& e = (*gridMemory)[index];
  if ((e.d1 == 0 && e.d2 == 0) || e.stack == nullptr) return;
  const OutputMoment moment = MomentOf(actualDate, min_to_int_end_hours, endDateKey);
  if (regionNumber == 0 && StackWriteDue(e.d1, moment)) {
    WriteStack(StackFileName(e.d1, e.fileName, actualDate), *e.stack, e.levels, WriteAsciiGrids,
               WriteDoubleGrids);
  }
}

}  // namespace zentrova
