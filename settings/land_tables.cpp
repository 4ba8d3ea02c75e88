// The land-use, soil and multilayer land-use tables of the settings object,
// the checks that recode the grids of their codes into table positions, and
// the soil parameter grids derived from the soil types.
#include <cmath>
#include <string>

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "landparams/landuse_table.h"
#include "settings/defaultini.h"
#include "settings/grid_names.h"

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

// The soil parameter grids of the soil types that are not given: usable
// field capacity of the root zone (mm), saturated conductivity and fillable
// porosity. The soil-type grid holds soil table positions by now.
void defaultini::make_nFK_kWert_and_Na() {
  const int soilIndex = FindGridIndex("soil_types");
  if (soilIndex == 0) return;
  const std::string soilFile = (*gridMemory)[soilIndex].fileName;
  const auto derive = [&](const char* internalName, const char* suffix, SoilParameter parameter) {
    if (FindGridIndex(internalName) > 0) return;
    const int index = FreeSettingsEntry("FATAL: no free grid found in memeory (at position 1000)");
    NewSettingsGrid(index, DerivedGridName(soilFile, suffix), internalName);
    derivedSoilGrids.push_back({index, parameter});
    FillSoilParameterGrid(derivedSoilGrids.back());
    WriteGridOnce(index);
  };
  if (FindGridIndex("available_soil_moisture") == 0 && FindGridIndex("root_depth1") == 0) {
    *log << "FATAL: the grid available_soil_moisture is neither given nor derivable from soil_types: "
            "it needs the root depths of the grid root_depth1, which exists only with a [multilayer_landuse] "
            "section or as a standard or variable grid\n"
         << "[end-entry]";
    throw exit_code::kGridMissing;
  }
  derive("available_soil_moisture", ".$fk", SoilParameter::AvailableMoisture);
  derive("hydraulic_conductivity", ".$k", SoilParameter::Conductivity);
  derive("fillable_porosity", ".$na", SoilParameter::Porosity);
}

// Fills the spans of a derived soil grid: active cells with a soil type get
// its parameter, all others nodata.
void defaultini::FillSoilParameterGrid(const DerivedSoilGrid& derived) {
  const Matrix2D& soilTypes = *(*gridMemory)[FindGridIndex("soil_types")].grid;
  const Matrix2D* rootDepth = derived.parameter == SoilParameter::AvailableMoisture
                                  ? (*gridMemory)[FindGridIndex("root_depth1")].grid
                                  : nullptr;
  Matrix2D& grid = *(*gridMemory)[derived.index].grid;
  for (int r = 1; r <= nrows; ++r) {
    const RowRange span = SpanOfRow(r);
    for (int c = span.first; c <= span.last; ++c) {
      const double position = std::trunc(soilTypes[r][c]);
      const bool hasSoil = (*zoneGrid)[r][c] > nodata_value && position >= 1.0 &&
                           position < static_cast<double>(soilTable.size());
      if (!hasSoil) {
        grid[r][c] = nodata_value;
        continue;
      }
      const soiltype_class& soil = soilTable[static_cast<std::size_t>(position)];
      switch (derived.parameter) {
        case SoilParameter::AvailableMoisture:
          grid[r][c] = (*rootDepth)[r][c] > nodata_value ? (*rootDepth)[r][c] * soil.FCap * 10.0 : nodata_value;
          break;
        case SoilParameter::Conductivity:
          grid[r][c] = soil.ksat_topmodel;
          break;
        case SoilParameter::Porosity:
          grid[r][c] = soil.mSB * 0.01;
          break;
      }
    }
  }
}

}  // namespace zentrova
