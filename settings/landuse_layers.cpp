#include "settings/landuse_layers.h"

namespace zentrova {

double LayerCodeOfCell(const std::vector<multilayer_landuse_class>& table, double landuseValue, int layer) {
  constexpr double kNoLayer = -9999.0;
  if (!(landuseValue >= 1.0) || landuseValue >= static_cast<double>(table.size())) return kNoLayer;
  const multilayer_landuse_class& row = table[static_cast<std::size_t>(landuseValue)];
  if (layer < 1 || layer > row.LayerCount || static_cast<std::size_t>(layer) >= row.LayerCodes.size()) {
    return kNoLayer;
  }
  return row.LayerCodes[static_cast<std::size_t>(layer)];
}

}  // namespace zentrova
