// Names of the per-layer grids and files of the land-surface submodels.
// Layer 0 holds the cell totals, layers 1..n the vegetation layers.
#pragma once

#include <string>

namespace zentrova {

// "stem" followed by the layer number: "pot_transpiration0", "landuse1".
inline std::string LayerGridName(const std::string& stem, int layer) { return stem + std::to_string(layer); }

// The file name of layer k >= 1: "_Layer_" and k before the last "." of the
// layer-0 name ("etp.grd" -> "etp_Layer_2.grd"), or appended when it has no
// "."; layer 0 keeps the name.
inline std::string LayerFileName(const std::string& name, int layer) {
  if (layer == 0) return name;
  const std::string tag = "_Layer_" + std::to_string(layer);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return name + tag;
  return name.substr(0, dot) + tag + name.substr(dot);
}

}  // namespace zentrova
