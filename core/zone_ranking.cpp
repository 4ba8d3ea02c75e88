#include "core/zone_ranking.h"

#include <algorithm>
#include <cmath>

namespace zentrova {
namespace {

// The code of a cell value, or -1 when it is no valid zone code.
int CodeOf(double value, ZoneCodeRule rule) {
  if (!std::isfinite(value)) return -1;
  const double code = rule == ZoneCodeRule::Round ? std::floor(value + 0.5) : std::trunc(value);
  if (code < 0.0 || code > kMaxZoneCode) return -1;
  return static_cast<int>(code);
}

// The columns of a row that the first pass visits, kept inside the grid.
RowRange SpanOf(const ZoneRankingInput& in, int row) {
  if (in.spans == nullptr) return RowRange{1, in.ncols};
  if (static_cast<std::size_t>(row) >= in.spans->size()) return RowRange{};
  const RowRange span = (*in.spans)[static_cast<std::size_t>(row)];
  return RowRange{std::max(span.first, 1), std::min(span.last, in.ncols)};
}

}  // namespace

ZoneTable RankZoneGrid(const ZoneRankingInput& in, std::vector<RowRange>* rowRange) {
  const Matrix2D& grid = *in.grid;
  const bool buildRowRange = in.spans == nullptr && rowRange != nullptr;
  if (buildRowRange) rowRange->assign(static_cast<std::size_t>(in.nrows) + 1, RowRange{});

  // First pass: find the zones.
  std::vector<int> map(kMaxZoneCode + 1, 0);
  std::vector<int> codes;  // code of zone k at codes[k - 1]
  int highest = 0;
  for (int i = 1; i <= in.nrows; ++i) {
    const RowRange span = SpanOf(in, i);
    for (int j = span.first; j <= span.last; ++j) {
      const double value = grid[i][j];
      if (value == in.nodata) continue;
      if (buildRowRange) {
        RowRange& r = (*rowRange)[static_cast<std::size_t>(i)];
        if (r.first == 0) r.first = j;
        r.last = j;
      }
      const int code = CodeOf(value, in.rule);
      if (code < 0) throw ZoneRankingFailure{ZoneRankingFailure::Kind::InvalidCode};
      if (map[static_cast<std::size_t>(code)] != 0) continue;
      if (static_cast<int>(codes.size()) >= kMaxZones) {
        throw ZoneRankingFailure{ZoneRankingFailure::Kind::TooManyZones};
      }
      codes.push_back(code);
      map[static_cast<std::size_t>(code)] = static_cast<int>(codes.size());
      highest = std::max(highest, code);
    }
  }
  if (codes.empty()) throw ZoneRankingFailure{ZoneRankingFailure::Kind::AllNodata};

  std::sort(codes.begin(), codes.end());
  ZoneTable table;
  table.zoneCount = static_cast<int>(codes.size());
  table.highestCode = highest;
  table.zones.assign(codes.size() + 1, ZoneInfo{});
  table.zoneMap.assign(static_cast<std::size_t>(highest) + 1, 0);
  for (std::size_t k = 0; k < codes.size(); ++k) {
    table.zoneMap[static_cast<std::size_t>(codes[k])] = static_cast<int>(k) + 1;
    table.zones[k + 1].code = codes[k];
  }

  // Second pass: count the cells of every zone. It visits the cells of the
  // first pass and takes their codes the same way, so every counted cell
  // belongs to a zone the first pass found.
  for (int i = 1; i <= in.nrows; ++i) {
    const RowRange span = SpanOf(in, i);
    for (int j = span.first; j <= span.last; ++j) {
      const double value = grid[i][j];
      if (value == in.nodata) continue;
      const int code = CodeOf(value, in.rule);
      ZoneInfo& zone = table.zones[static_cast<std::size_t>(table.zoneMap[static_cast<std::size_t>(code)])];
      // A relative area at nodata weighs the cell 1, as in the zone statistics.
      double weight = 1.0;
      if (in.weights != nullptr && (*in.weights)[i][j] != in.nodata) weight = (*in.weights)[i][j];
      zone.weightedCellSum += weight;
      zone.cellCount += 1.0;
      zone.weightedCellSum2 += weight;
    }
  }

  double total = 0.0;
  for (std::size_t k = 1; k < table.zones.size(); ++k) total += table.zones[k].weightedCellSum;
  if (!(total > 0.0)) throw ZoneRankingFailure{ZoneRankingFailure::Kind::AllNodata};
  for (std::size_t k = 1; k < table.zones.size(); ++k) table.zones[k].share = table.zones[k].weightedCellSum / total;
  table.zones[0].share = total * in.cellsize * in.cellsize / 1000000.0;
  return table;
}

}  // namespace zentrova
