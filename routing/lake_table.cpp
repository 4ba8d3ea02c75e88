#include "routing/lake_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace zentrova {
namespace {

// The three bands of rows from the top down: row spacing [m] and band depth [m].
constexpr double kFineStep = 0.01;
constexpr double kFineDepth = 4.0;
constexpr double kMiddleStep = 0.02;
constexpr double kMiddleDepth = 10.0;
constexpr double kCoarseStep = 0.05;
// Row counts are whole rows of a depth; a depth that is a whole number of
// rows but computed a hair short or long still gets that number.
constexpr double kRowTolerance = 1e-9;

int WholeRows(double depth, double step) { return static_cast<int>(std::floor(depth / step + kRowTolerance)); }

// The rows of the three bands of a lake from its top down to its bottom:
// the fine band over at most kFineDepth, the middle one over at most the
// next kMiddleDepth, the coarse one over the rest (a last partial step
// included); at least one fine row.
struct RowBands {
  int fineRows = 0;
  int middleRows = 0;
  double coarseRows = 0.0;
  double fine = 0.0;    // depth of the fine band [m]
  double middle = 0.0;  // depth of the middle band [m]
};

RowBands BandsOf(double top, double bottom) {
  const double depth = top - bottom;
  RowBands b;
  double rest = 0.0;
  if (depth >= kFineDepth) {
    b.fineRows = WholeRows(kFineDepth, kFineStep);
    b.fine = kFineDepth;
    rest = depth - kFineDepth;
  } else {
    b.fineRows = WholeRows(depth, kFineStep);
    b.fine = depth;
  }
  if (rest >= kMiddleDepth) {
    b.middleRows = WholeRows(kMiddleDepth, kMiddleStep);
    b.middle = kMiddleDepth;
  } else {
    b.middleRows = WholeRows(rest, kMiddleStep);
    b.middle = rest;
  }
  b.coarseRows = std::ceil((rest - b.middle) / kCoarseStep - kRowTolerance);
  b.fineRows = std::max(b.fineRows, 1);
  return b;
}

std::vector<double> TableLevels(double top, double bottom) {
  const RowBands b = BandsOf(top, bottom);
  const int coarseRows = static_cast<int>(b.coarseRows);
  std::vector<double> level;
  level.reserve(static_cast<std::size_t>(b.fineRows + b.middleRows + coarseRows) + 1);
  for (int i = 0; i < b.fineRows; ++i) level.push_back(top - kFineStep * i);
  for (int i = 0; i < b.middleRows; ++i) level.push_back(top - b.fine - kMiddleStep * i);
  for (int i = 0; i < coarseRows; ++i) level.push_back(top - b.fine - b.middle - kCoarseStep * i);
  level.push_back(bottom);
  return level;
}

// The pair of rows (i, i + 1) whose values bracket x in a descending
// column: i + 1 is the first row from 2 on at or below x, the last pair when
// there is none, the first pair when row 1 is not above x.
int BracketRow(const std::vector<double>& column, double x) {
  const int rows = static_cast<int>(column.size());
  if (rows <= 2 || !(column[1] > x)) return 0;
  const auto below = std::partition_point(column.begin() + 2, column.end(), [x](double c) { return c > x; });
  return below == column.end() ? rows - 2 : static_cast<int>(below - column.begin()) - 1;
}

// y at x on the line through (x[i], y[i]) and (x[i+1], y[i+1]); y[i] when
// the two x are equal.
double Along(const std::vector<double>& xs, const std::vector<double>& ys, double x) {
  const auto i = static_cast<std::size_t>(BracketRow(xs, x));
  const double x0 = xs[i], x1 = xs[i + 1];
  if (x0 == x1) return ys[i];
  return ((x0 - x) * ys[i + 1] + (x - x1) * ys[i]) / (x0 - x1);
}

}  // namespace

LakeExtent ExtentOf(const std::vector<LakeCellHeight>& cells) {
  LakeExtent e;
  e.top = cells.front().elevation + cells.front().maxPonding / kMillimetresPerMetre;
  e.bottom = cells.front().elevation;
  for (std::size_t k = 0; k < cells.size(); ++k) {
    const double top = cells[k].elevation + cells[k].maxPonding / kMillimetresPerMetre;
    if (top > e.top) {
      e.top = top;
      e.topCell = k;
    }
    if (cells[k].elevation < e.bottom) {
      e.bottom = cells[k].elevation;
      e.bottomCell = k;
    }
  }
  return e;
}

double LevelVolumeRows(const LakeExtent& extent) {
  const RowBands b = BandsOf(extent.top, extent.bottom);
  return b.fineRows + b.middleRows + b.coarseRows + 1.0;
}

LevelVolumeTable BuildLevelVolumeTable(const std::vector<LakeCellHeight>& cells, double cellArea) {
  const LakeExtent extent = ExtentOf(cells);
  LevelVolumeTable t;
  t.level = TableLevels(extent.top, extent.bottom);
  t.volume.assign(t.level.size(), 0.0);
  for (std::size_t i = 0; i + 1 < t.level.size(); ++i) {
    double v = 0.0;
    for (const LakeCellHeight& c : cells) {
      if (c.elevation < t.level[i]) v += cellArea * (t.level[i] - c.elevation);
    }
    t.volume[i] = v;
  }
  return t;
}

double LevelFromVolume(const LevelVolumeTable& table, double v) { return Along(table.volume, table.level, v); }

double VolumeFromLevel(const LevelVolumeTable& table, double x) { return Along(table.level, table.volume, x); }

std::string LevelVolumeFileName(int lake) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "W_V_Table_%02d.dat", lake);
  return buffer;
}

std::string LevelVolumeFileText(const LevelVolumeTable& table, int lake) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << "waterlevel-volume-table lake " << lake << "\n" << "Level[m a.s.l.]\tVolume[m^3]\n";
  for (int i = 0; i < table.Rows(); ++i) {
    const auto k = static_cast<std::size_t>(i);
    out << table.level[k] << "\t" << table.volume[k] << "\n";
  }
  return out.str();
}

}  // namespace zentrova
