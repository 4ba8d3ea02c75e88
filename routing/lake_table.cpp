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

std::vector<double> TableLevels(double top, double bottom) {
  const double depth = top - bottom;
  int fineRows = 0, middleRows = 0;
  double fine = 0.0, middle = 0.0, rest = 0.0;
  if (depth >= kFineDepth) {
    fineRows = WholeRows(kFineDepth, kFineStep);
    fine = kFineDepth;
    rest = depth - kFineDepth;
  } else {
    fineRows = WholeRows(depth, kFineStep);
    fine = depth;
  }
  if (rest >= kMiddleDepth) {
    middleRows = WholeRows(kMiddleDepth, kMiddleStep);
    middle = kMiddleDepth;
  } else {
    middleRows = WholeRows(rest, kMiddleStep);
    middle = rest;
  }
  const int coarseRows = static_cast<int>(std::ceil((rest - middle) / kCoarseStep - kRowTolerance));
  fineRows = std::max(fineRows, 1);
  std::vector<double> level;
  level.reserve(static_cast<std::size_t>(fineRows + middleRows + coarseRows) + 1);
  for (int i = 0; i < fineRows; ++i) level.push_back(top - kFineStep * i);
  for (int i = 0; i < middleRows; ++i) level.push_back(top - fine - kMiddleStep * i);
  for (int i = 0; i < coarseRows; ++i) level.push_back(top - fine - middle - kCoarseStep * i);
  level.push_back(bottom);
  return level;
}

// The pair of rows (i, i + 1) whose values bracket x in a descending column.
int BracketRow(const std::vector<double>& column, double x) {
  const int rows = static_cast<int>(column.size());
  if (rows <= 2 || !(column[1] > x)) return 0;
  for (int j = 2; j < rows; ++j) {
    if (column[static_cast<std::size_t>(j)] <= x) return j - 1;
  }
  return rows - 2;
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

LevelVolumeTable BuildLevelVolumeTable(const std::vector<LakeCellHeight>& cells, double cellArea) {
  double top = cells.front().elevation + cells.front().maxPonding / kMillimetresPerMetre;
  double bottom = cells.front().elevation;
  for (const LakeCellHeight& c : cells) {
    top = std::max(top, c.elevation + c.maxPonding / kMillimetresPerMetre);
    bottom = std::min(bottom, c.elevation);
  }
  LevelVolumeTable t;
  t.level = TableLevels(top, bottom);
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
