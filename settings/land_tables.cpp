// The land-use, soil and multilayer land-use tables of the settings object
// and the checks that recode the grids of their codes into table positions.
#include <string>

#include "core/not_available.h"
#include "landparams/landuse_table.h"
#include "settings/defaultini.h"

namespace zentrova {

void defaultini::ReadMultiLayerLanduseTable(int variant) {
  multilayerTable.clear();
  if (auto table = zentrova::ReadMultiLayerLanduseTable(*this, *log, variant)) multilayerTable = std::move(*table);
}

void defaultini::ReadLanduseTable(int variant) { landuseTable = zentrova::ReadLanduseTable(*this, *log, variant); }

void defaultini::ReadSoilTable(int variant) { soilTable = zentrova::ReadSoilTable(*this, *log, variant); }

CodeGrid defaultini::CodeGridAt(int index) {
  const GridMemoryEntry& entry = (*gridMemory)[index];
  return CodeGrid{*entry.grid, *zoneGrid, nrows, ncols, nodata_value, entry.fileName, entry.internalName};
}

void defaultini::CheckLanduseCodes(int landuseIndex) {
  if (landuseIndex == 0) return;
  zentrova::CheckLanduseCodes(*log, CodeGridAt(landuseIndex), landuseTable,
                              multilayerTable.empty() ? nullptr : &multilayerTable);
}

void defaultini::check_SOIL_Codes(int soilIndex) {
  if (soilIndex == 0) return;
  ReplaceSoilCodes(*log, CodeGridAt(soilIndex), soilTable);
}

// Without a soil-type grid there is nothing to derive; given soil parameter
// grids are used as they are.
void defaultini::make_nFK_kWert_and_Na() {
  if (FindGridIndex("soil_types") == 0) return;
  if (FindGridIndex("available_soil_moisture") > 0 && FindGridIndex("hydraulic_conductivity") > 0 &&
      FindGridIndex("fillable_porosity") > 0) {
    return;
  }
  ModuleNotAvailable(*log, "soil parameter grids derived from \"soil_types\"",
                     "give \"available_soil_moisture\", \"hydraulic_conductivity\" and \"fillable_porosity\" as "
                     "standard or variable grids, or leave out \"soil_types\"");
}

}  // namespace zentrova
