// The waterlevel-volume table of a lake: for levels from the lake's top down
// to its bottom the volume of water a flat surface at that level holds over
// the lake's cells.
//
// Rows run from 0 (the top T, the highest elevation + maximum ponding storage
// of the cells) down to R - 1 (the bottom B, the lowest elevation, volume 0).
// From the top down the rows are 0.01 m apart over the first 4 m, 0.02 m over
// the next 10 m and 0.05 m below. Levels in m a.s.l., volumes in m3.
#pragma once

#include <string>
#include <vector>

#include "core/units.h"

namespace zentrova {

struct LevelVolumeTable {
  std::vector<double> level;   // descending
  std::vector<double> volume;  // descending, the last row 0

  int Rows() const { return static_cast<int>(level.size()); }
};

// One cell of a lake: its elevation [m a.s.l.] and maximum ponding storage
// [mm, not below 0].
struct LakeCellHeight {
  double elevation = 0.0;
  double maxPonding = 0.0;
};

// The top (the highest elevation + maximum ponding storage) and the bottom
// (the lowest elevation) of a lake of at least one cell [m a.s.l.], and
// the cells (indices into the cells) that give them.
struct LakeExtent {
  double top = 0.0;
  double bottom = 0.0;
  std::size_t topCell = 0;
  std::size_t bottomCell = 0;
};
LakeExtent ExtentOf(const std::vector<LakeCellHeight>& cells);

// The most rows a table keeps: a lake of about 4970 m depth (the deepest
// lake on Earth needs some 33000).
inline constexpr double kMaxLevelVolumeRows = 100000.0;
// The rows of the table of a lake of this extent.
double LevelVolumeRows(const LakeExtent& extent);

// The table of a lake of at least one cell of area cellArea [m2] whose
// rows are at most kMaxLevelVolumeRows.
LevelVolumeTable BuildLevelVolumeTable(const std::vector<LakeCellHeight>& cells, double cellArea);

// The level [m a.s.l.] of volume v [m3], interpolated linearly between two
// rows and extended linearly above the top and below the last pair. Where
// both rows hold one volume (a lake without depth) the level is the upper
// row's.
double LevelFromVolume(const LevelVolumeTable& table, double v);

// The volume [m3] at level x [m a.s.l.], the same way; where both rows have
// one level, the upper row's volume.
double VolumeFromLevel(const LevelVolumeTable& table, double x);

// "W_V_Table_%02d.dat" of lake n.
std::string LevelVolumeFileName(int lake);

// The file text: "waterlevel-volume-table lake " n, the column heads, then
// level and volume of every row (six significant digits, tab-separated).
std::string LevelVolumeFileText(const LevelVolumeTable& table, int lake);

}  // namespace zentrova
