// The land-use layer grids of a multilayer land use.
#include "settings/landuse_layers.h"

#include <string>

#include "settings/defaultini.h"

namespace zentrova {

namespace {

constexpr double kNoLayer = -9999.0;

}  // namespace

double LayerCodeOfCell(const std::vector<multilayer_landuse_class>& table, double landuseValue, int layer) {
  const double position = std::trunc(landuseValue);
  // Written as a negated range so that a NaN, for which the comparisons are false, also leaves
  // before the cast. With a table size of 4 the positions 1 to 3 are rows; 0 and 4 are not.
  if (!(position >= 1.0 && position < static_cast<double>(table.size()))) return kNoLayer;
  const multilayer_landuse_class& row = table[static_cast<std::size_t>(position)];
  if (layer < 1 || layer > row.LayerCount || static_cast<std::size_t>(layer) >= row.LayerCodes.size()) {
    return kNoLayer;
  }
  return row.LayerCodes[static_cast<std::size_t>(layer)];
}

// One grid per layer of the multilayer land use, at consecutive pool
// entries from the first free one, named and filed "landuse1".."landuse"n.
// They are not written.
void defaultini::MakeMultiLayerLanduseGrids() {
  const int landuseIndex = FindGridIndex("landuse");
  landuseLayers.clear();
  landuseLayerCount = 0;
  if (landuseIndex == 0) return;
  // Row 1 sets the number of layer grids for the whole table; position 0 is not used as a row,
  // hence the test for more than one. Rows with fewer layers get -9999 in the surplus grids.
  const int layerCount = multilayerTable.size() > 1 ? multilayerTable[1].LayerCount : 0;
  landuseLayers.assign(static_cast<std::size_t>(layerCount) + 1, nullptr);
  landuseLayers[0] = (*gridMemory)[landuseIndex].grid;
  int index = FreeSettingsEntry("FATAL: no free grid found in memory (at position 1000)\n");
  for (int k = 1; k <= layerCount; ++k, ++index) {
    const std::string layerName = "landuse" + std::to_string(k);
    landuseLayers[static_cast<std::size_t>(k)] = &NewSettingsGrid(index, layerName, layerName);
  }
  // Set before the fill, whose loop runs up to this count.
  landuseLayerCount = layerCount;
  FillLanduseLayers();
}

// Runs again when a reload or restore changes the grid in slot 0, so it rewrites every cell:
// inactive cells get nodata_value, active ones without this layer -9999.
void defaultini::FillLanduseLayers() {
  const Matrix2D& landuse = *landuseLayers[0];
  for (int k = 1; k <= landuseLayerCount; ++k) {
    Matrix2D& layer = *landuseLayers[static_cast<std::size_t>(k)];
    for (int r = 1; r <= nrows; ++r) {
      for (int c = 1; c <= ncols; ++c) {
        layer[r][c] =
            (*zoneGrid)[r][c] > nodata_value ? LayerCodeOfCell(multilayerTable, landuse[r][c], k) : nodata_value;
      }
    }
  }
}

}  // namespace zentrova
