/*
 * Scans the active cells of a grid, or of each level of a stack, and ends with an exception at the
 * first value outside the permitted range. Both public checks share one search template and differ
 * only in the lambda that fetches the value and the level text in the message.
 */
#include "core/state_grid_check.h"

#include "core/DiagLog.h"
#include "core/exit_codes.h"

namespace zentrova {
namespace {

[[noreturn]] void Refuse(DiagLog& log, const std::string& what, const std::string& path, double value, int row,
                         int col, const std::string& level, const ValueRange& range, NodataState nodata) {
  log << "FATAL: error in the state grid " << what << " read from " << path << ": the value at row " << row
      << ", col " << col << level << " must be " << range.Text()
      << (nodata == NodataState::kAllowed ? " or nodata" : "") << " (read: " << MessageNumber(value) << ")"
      << "[end-entry]";
  // The message is logged before the throw, as the exception carries only the exit code.
  throw exit_code::kGridRead;
}

// Calls fault(row, col) for the first active cell, rows and columns in
// order, whose value is out of range.
template <class ValueAt, class Fault>
void FindFirstOutOfRange(const ActiveDomain& domain, const ValueRange& range, NodataState nodata, ValueAt valueAt,
                         Fault fault) {
  for (int row = 1; row <= domain.nrows; ++row) {
    const RowRange span = domain.Span(row);
    for (int col = span.first; col <= span.last; ++col) {
      // The span merely narrows the columns; inactive cells inside it are still skipped here.
      if (!domain.IsActive(row, col)) continue;
      const double value = valueAt(row, col);
      // Nodata is matched by exact comparison and passes only if the caller allows it. The search
      // itself does not stop after a fault: it relies on the callback throwing.
      if (!range.Contains(value) && !(nodata == NodataState::kAllowed && value == domain.nodata)) fault(row, col);
    }
  }
}

}  // namespace

void CheckStateGrid(DiagLog& log, const ActiveDomain& domain, const Matrix2D& grid, const std::string& what,
                    const std::string& path, const ValueRange& range, NodataState nodata) {
  FindFirstOutOfRange(
      domain, range, nodata, [&](int r, int c) { return grid[r][c]; },
      [&](int r, int c) { Refuse(log, what, path, grid[r][c], r, c, "", range, nodata); });
}

void CheckStateStack(DiagLog& log, const ActiveDomain& domain, const Matrix3D& stack, const std::string& what,
                     const std::string& path, const ValueRange& range, NodataState nodata) {
  // Levels form the outer loop, so a bad cell in level 0 is reported before one in level 1,
  // whatever their rows.
  for (int level = 0; level <= stack.levelHigh(); ++level) {
    FindFirstOutOfRange(
        domain, range, nodata, [&](int r, int c) { return stack[r][c][level]; },
        [&](int r, int c) {
          Refuse(log, what, path, stack[r][c][level], r, c, ", level " + std::to_string(level), range, nodata);
        });
  }
}

}  // namespace zentrova
