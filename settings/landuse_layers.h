// The land use of one vegetation layer of a cell. With a multilayer land use
// the grid "landuse" holds multilayer table positions (after the code
// check), and the layer grids "landuse1".."landuse"n hold the land-use table
// positions of every layer.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "landparams/landuse_class.h"
#include "landparams/multilayer_landuse_class.h"

namespace zentrova {

// Code of layer `layer` (1-based) of the multilayer row selected by the
// cell's "landuse" value; -9999 when that row has fewer layers or the value
// selects no row.
double LayerCodeOfCell(const std::vector<multilayer_landuse_class>& table, double landuseValue, int layer);

// The land-use table position that a layer grid value (truncated toward
// zero) names; 0 when it names no row of the table (nodata: no land use in
// that layer).
inline int LanduseRowOf(const std::vector<landuse_class>& table, double layerValue) {
  const double code = std::trunc(layerValue);
  return code >= 1.0 && code < static_cast<double>(table.size()) ? static_cast<int>(code) : 0;
}

}  // namespace zentrova
