// The regions of the grid "regression_regions", shared by the settings that
// build them and the interpolators that use them.
#pragma once

#include <vector>

namespace zentrova {

// One region of the grid "regression_regions"; entries 1..n in ascending
// order of their codes, entry 0 stays zero.
struct RegionInfo {
  int centreRow = 0;     // mean row index of the region's cells, truncated
  int centreColumn = 0;  // mean column index, truncated
  double meanRow = 0.0;
  double meanColumn = 0.0;
  double cellCount = 0.0;
};

// The regions as the settings object hands them over.
struct RegionTable {
  const std::vector<RegionInfo>* regions = nullptr;  // rows 1..count
  int count = 0;
  int highestCode = 0;
  const std::vector<int>* regionMap = nullptr;  // region code -> region number, codes 0..highestCode
};

}  // namespace zentrova
