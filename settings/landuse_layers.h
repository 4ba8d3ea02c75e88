// The land-use code of one vegetation layer of a cell with a multilayer
// land use.
#pragma once

#include <vector>

#include "landparams/multilayer_landuse_class.h"

namespace zentrova {

// Code of layer `layer` (1-based) of the multilayer row selected by the
// cell's "landuse" value (a table position after the code check); -9999
// when that row has fewer layers or the value selects no row.
double LayerCodeOfCell(const std::vector<multilayer_landuse_class>& table, double landuseValue, int layer);

}  // namespace zentrova
