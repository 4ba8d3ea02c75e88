// The state grids a warm start reads (the snow, interception, soil and firn
// states an earlier run wrote): every value of an active cell must be one
// the state can hold. The grid reader already refuses numbers that are not
// finite; a stored water content, count or share outside its range (a
// negative store, a relative content above 1) ends the run with the code of
// a grid that cannot be read (22), naming the grid, the file, the cell, the
// range and the value.
#pragma once

#include <string>

#include "core/cell_loop.h"
#include "core/matrix.h"
#include "core/value_range.h"

namespace zentrova {

class DiagLog;

// Whether a cell may hold the nodata value: no state (no water, no firn).
enum class NodataState { kRefused, kAllowed };

// The state grid what, read from path.
void CheckStateGrid(DiagLog& log, const ActiveDomain& domain, const Matrix2D& grid, const std::string& what,
                    const std::string& path, const ValueRange& range, NodataState nodata = NodataState::kRefused);
// Every level 0..levelHigh of a state stack.
void CheckStateStack(DiagLog& log, const ActiveDomain& domain, const Matrix3D& stack, const std::string& what,
                     const std::string& path, const ValueRange& range, NodataState nodata = NodataState::kRefused);

}  // namespace zentrova
