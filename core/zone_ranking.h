// Ranking of the zones of a zone grid into a zone table: zones numbered 1..n
// in ascending order of their codes, a code map over 0..highest code, and
// per zone its weighted cell sum, cell count and share of the total.
#pragma once

#include <vector>

#include "core/matrix.h"
#include "core/zones.h"

namespace zentrova {

enum class ZoneCodeRule {
  Truncate,  // the code of a cell is its value truncated toward zero
  Round,     // the code of a cell is floor(value + 0.5)
};

struct ZoneRankingInput {
  const Matrix2D* grid = nullptr;  // rows 1..nrows, columns 1..ncols
  int nrows = 0;
  int ncols = 0;
  double nodata = -9999.0;
  double cellsize = 0.0;
  ZoneCodeRule rule = ZoneCodeRule::Truncate;
  // Spans that both passes visit; none: every cell, and the RowRange of the
  // grid is built.
  const std::vector<RowRange>* spans = nullptr;
  // Relative cell areas that weigh the cells; none, or a cell at nodata:
  // the cell weighs 1.
  const Matrix2D* weights = nullptr;
};

// Thrown by RankZoneGrid; the caller logs its own message and throws its code.
struct ZoneRankingFailure {
  enum class Kind { InvalidCode, TooManyZones, AllNodata };
  Kind kind;
};

// The first pass finds the zones among the cells inside the spans that
// differ from nodata, by the code rule; a cell there that is not a number,
// or whose code lies outside 0..32767, is an invalid code, and more than
// 16000 codes are too many zones. The second pass counts the same cells by
// the same codes, so every counted cell belongs to a zone the first pass
// found and no code indexes the map out of its range.
ZoneTable RankZoneGrid(const ZoneRankingInput& input, std::vector<RowRange>* rowRange);

}  // namespace zentrova
