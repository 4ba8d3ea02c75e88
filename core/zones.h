// Zone (subbasin) tables shared by every loop over grid cells.
#pragma once

#include <vector>

namespace zentrova {

// Per grid row the first and last active column; 0 and -1 for a row without
// active cells, so that a loop from first to last does nothing. Cells inside
// a span may still be inactive: every loop tests each cell again.
struct RowRange {
  int first = 0;
  int last = -1;
};

// One zone of a zone table. Entries 1..n are the zones in ascending order of
// their codes; entry 0 holds only the total area in km2 in its share field.
struct ZoneInfo {
  double weightedCellSum = 0.0;   // sum of the cell weights (relative areas)
  double cellCount = 0.0;         // number of cells
  double code = 0.0;              // zone code
  double share = 0.0;             // weighted cell sum / total over all zones
  double weightedCellSum2 = 0.0;  // built exactly like weightedCellSum
};

// A zone table with its code map: zoneMap[code] is the zone index of a code
// (0 for a code without cells), for codes 0..highestCode.
struct ZoneTable {
  std::vector<ZoneInfo> zones;  // 0..zoneCount
  std::vector<int> zoneMap;     // 0..highestCode
  int zoneCount = 0;
  int highestCode = 0;
};

inline constexpr int kMaxZoneCode = 32767;
inline constexpr int kMaxZones = 16000;

}  // namespace zentrova
