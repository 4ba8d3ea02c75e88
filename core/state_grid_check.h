// The state grids a warm start reads (the snow, interception, soil and firn
// states an earlier run wrote): every value of an active cell must be one
// the state can hold. The grid reader already refuses numbers that are not
// finite; a stored water content, count or share outside its range (a
// negative store, a relative content above 1) ends the run with the code of
// a grid that cannot be read (22), naming the grid, the file, the value,
// its range and the cell.
#pragma once

#include <limits>
#include <string>

#include "core/cell_loop.h"
#include "core/matrix.h"

namespace zentrova {

class DiagLog;

struct StateRange {
  double low = 0.0;
  double high = std::numeric_limits<double>::max();
  bool nodataAllowed = false;  // a cell may hold the nodata value (no state)
};

inline constexpr StateRange kNotNegative{};
inline constexpr StateRange kNotNegativeOrNodata{0.0, std::numeric_limits<double>::max(), true};
inline constexpr StateRange kShare{0.0, 1.0, false};

// The state grid what, read from path.
void CheckStateGrid(DiagLog& log, const ActiveDomain& domain, const Matrix2D& grid, const std::string& what,
                    const std::string& path, StateRange range);
// Every level 0..levelHigh of a state stack.
void CheckStateStack(DiagLog& log, const ActiveDomain& domain, const Matrix3D& stack, const std::string& what,
                     const std::string& path, StateRange range);

}  // namespace zentrova
