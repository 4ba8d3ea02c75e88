#include "core/state_grid_check.h"

#include <sstream>

#include "core/DiagLog.h"
#include "core/exit_codes.h"

namespace zentrova {
namespace {

bool InRange(double value, const StateRange& range, double nodata) {
  return (range.nodataAllowed && value == nodata) || (value >= range.low && value <= range.high);
}

[[noreturn]] void Refuse(DiagLog& log, const std::string& what, const std::string& path, double value, int row,
                         int col, const std::string& level, const StateRange& range) {
  std::ostringstream text;
  text << "FATAL: error in the state grid " << what << " read from " << path << ": the value " << value
       << " at row " << row << ", col " << col << level << " is outside its range of " << range.low;
  if (range.high == StateRange{}.high) {
    text << " or more";
  } else {
    text << " to " << range.high;
  }
  if (range.nodataAllowed) text << " (or nodata)";
  log << text.str() << "[end-entry]";
  throw exit_code::kGridRead;
}

// The first active cell, rows and columns in order, whose value is out of
// range: calls the fault with its row and column.
template <class ValueAt, class Fault>
void FindFirstOutOfRange(const ActiveDomain& domain, const StateRange& range, ValueAt valueAt, Fault fault) {
  for (int row = 1; row <= domain.nrows; ++row) {
    const RowRange span = domain.Span(row);
    for (int col = span.first; col <= span.last; ++col) {
      if (domain.IsActive(row, col) && !InRange(valueAt(row, col), range, domain.nodata)) fault(row, col);
    }
  }
}

}  // namespace

void CheckStateGrid(DiagLog& log, const ActiveDomain& domain, const Matrix2D& grid, const std::string& what,
                    const std::string& path, StateRange range) {
  FindFirstOutOfRange(
      domain, range, [&](int r, int c) { return grid[r][c]; },
      [&](int r, int c) { Refuse(log, what, path, grid[r][c], r, c, "", range); });
}

void CheckStateStack(DiagLog& log, const ActiveDomain& domain, const Matrix3D& stack, const std::string& what,
                     const std::string& path, StateRange range) {
  for (int level = 0; level <= stack.levelHigh(); ++level) {
    FindFirstOutOfRange(
        domain, range, [&](int r, int c) { return stack[r][c][level]; },
        [&](int r, int c) {
          Refuse(log, what, path, stack[r][c][level], r, c, ", level " + std::to_string(level), range);
        });
  }
}

}  // namespace zentrova
