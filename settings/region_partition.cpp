// The partition of the domain among the model instances. This system runs
// one instance (number 0) that computes every active cell.
#include <algorithm>
#include <cmath>

#include "core/DiagLog.h"
#include "settings/defaultini.h"

namespace zentrova {
namespace {

constexpr const char* kPoolFull =
    "FATAL: when trying to create MPI-Regions: no free grid found in memory (at position 1000)";

}  // namespace

ProcessRegionTables defaultini::MakeMPIRegions() {
  mpiRegionsIndex = FreeSettingsEntry(kPoolFull);
  Matrix2D& regions = NewSettingsGrid(mpiRegionsIndex, "", "MPIRegions");
  mpiHelperIndex = FreeSettingsEntry(kPoolFull);
  Matrix2D& helper = NewSettingsGrid(mpiHelperIndex, "", "MPIHelper");
  mpiHaloIndex = FreeSettingsEntry(kPoolFull);
  Matrix2D& halo = NewSettingsGrid(mpiHaloIndex, "", "MPIHalo");
  for (int r = 1; r <= nrows; ++r) {
    for (int c = 1; c <= ncols; ++c) regions[r][c] = halo[r][c] = nodata_value;
  }

  long long regularCells = 0;
  for (int r = 1; r <= nrows; ++r) {
    const RowRange span = SpanOfRow(r);
    for (int c = span.first; c <= span.last; ++c) {
      if ((*zoneGrid)[r][c] > nodata_value) ++regularCells;
    }
  }
  *log << "MPI regular cells: " << regularCells << "\nMPI river cells: " << 0 << "[end-entry]";
  const auto planned = static_cast<long long>(std::floor(static_cast<double>(regularCells) * 1.0 + 0.4999));
  *log << "MPI num cells: " << planned << " for instance: " << regionNumber << "[end-entry]";

  for (int r = 1; r <= nrows; ++r) {
    const RowRange span = SpanOfRow(r);
    for (int c = span.first; c <= span.last; ++c) {
      if ((*zoneGrid)[r][c] > nodata_value) regions[r][c] = regionNumber;
    }
  }
  FillRunLengths(regions, helper);
  MarkHalo(regions, halo);

  ProcessRegionTables tables;
  tables.cellCounts.assign(static_cast<std::size_t>(numberOfRegions), 0);
  for (int r = 1; r <= nrows; ++r) {
    const RowRange span = SpanOfRow(r);
    for (int c = span.first; c <= span.last; ++c) {
      const double instance = regions[r][c];
      if ((*zoneGrid)[r][c] > nodata_value && instance > nodata_value && instance < numberOfRegions) {
        ++tables.cellCounts[static_cast<std::size_t>(instance)];
      }
    }
  }
  return tables;
}

// Per row the runs of equal "MPIRegions" values along its span: run k holds
// its value in column 2k - 1 and its length in column 2k. Runs that do not
// fit into the row are dropped (one warning for the whole grid).
void defaultini::FillRunLengths(const Matrix2D& regions, Matrix2D& helper) {
  long droppedRuns = 0;
  int firstRowDropped = 0;
  for (int r = 1; r <= nrows; ++r) {
    const RowRange span = SpanOfRow(r);
    double previous = -1.0;
    int run = 0;
    for (int c = span.first; c <= span.last; ++c) {
      const double value = regions[r][c];
      if (run == 0 || value != previous) {
        ++run;
        previous = value;
        if (2 * run <= ncols) {
          helper[r][2 * run - 1] = value;
        } else {
          ++droppedRuns;
          if (firstRowDropped == 0) firstRowDropped = r;
        }
      }
      if (2 * run <= ncols) helper[r][2 * run] += 1.0;
    }
  }
  if (droppedRuns > 0) {
    *log << "WARNING: MPIHelper: " << droppedRuns << " runs of equal instance numbers do not fit into their rows "
         << "(first in row " << firstRowDropped << ") and are left out"
         << "[end-entry]";
  }
}

// A cell of another instance next to a cell of this instance, and that cell,
// hold the other instance's number.
void defaultini::MarkHalo(const Matrix2D& regions, Matrix2D& halo) {
  for (int r = 1; r <= nrows; ++r) {
    for (int c = 1; c <= ncols; ++c) {
      if (regions[r][c] != regionNumber) continue;
      for (int nr = std::max(r - 1, 1); nr <= std::min(r + 1, nrows); ++nr) {
        for (int nc = std::max(c - 1, 1); nc <= std::min(c + 1, ncols); ++nc) {
          const double other = regions[nr][nc];
          if (other == regions[r][c] || other == nodata_value) continue;
          halo[nr][nc] = other;
          halo[r][c] = other;
        }
      }
    }
  }
}

}  // namespace zentrova
