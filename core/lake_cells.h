// Which cells are lake cells: the one definition that the soil,
// evapotranspiration and snow models and the lake model share.
//
// The grid "lake_codes" carries on the cells of lake n the code n, the number
// of the reservoir ("SP n") whose water stands on them. Reservoir numbers
// start at 1, so a cell belongs to a lake when its lake code, truncated to a
// whole number, is 1 or above; 0, negative codes and the nodata value mark
// land. Only these cells are collected by a lake, so only on these cells may
// the other models treat the water as lake water.
//
// Whether the lake holds water on a cell is not part of the definition: a dry
// cell of a lake still belongs to it (the water falling on it joins the lake,
// and a rising level floods it again). Open-water rules that need standing
// water test the ponding storage of the cell besides.
#pragma once

#include <cmath>

namespace zentrova {

// The lake number of a "lake_codes" value: the value truncated to a whole
// number, 0 for land (below 1, the nodata value, not a number).
inline int LakeNumberOf(double lakeCode, double nodata) {
  if (!(lakeCode >= 1.0) || lakeCode == nodata || lakeCode > 2.0e9) return 0;
  return static_cast<int>(std::trunc(lakeCode));
}

// True when the cell with this "lake_codes" value belongs to a lake.
inline bool IsLakeCell(double lakeCode, double nodata) { return LakeNumberOf(lakeCode, nodata) > 0; }

}  // namespace zentrova
