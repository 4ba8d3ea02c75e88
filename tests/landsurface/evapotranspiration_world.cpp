/*
 * Sets up the input of evapotranspiration tests: the text of the control-file section and a grid
 * pool filled with uniform values. The constructor links the land use tables to the settings, and
 * the Add methods then register grids that a test can fetch by name and alter.
 */
#include "evapotranspiration_world.h"

#include <gtest/gtest.h>

namespace zentrova::test {

// The section is positional, so the order of these calls is the format.
std::string EvapotranspirationSection::Text() const {
  std::string t = "[evapotranspiration]\n";
  const auto line = [&t](const std::string& s) { t += s + "\n"; };
  line(std::to_string(flowControl) + " flow control");
  line(std::to_string(interval) + " interval");
  line(std::to_string(method) + " method");
  line(pec);
  line(fh);
  line(fk);
  for (const char* stem : {"etp", "etr", "evap", "evar", "evsnow"}) {
    // Only the etp grid name can be changed by a test; the others follow from the stem.
    line(stem == std::string("etp") ? etpGrid : std::string(stem) + ".grd");
    line("0 writecode");
    line(std::string(stem) + ".stat " + statCode);
  }
  line("eip.grd");
  line("0 writecode");
  line("eip.stat " + statCode);
  line("rgex.stat " + statCode);
  line(a);
  line(cs);
  line(transmissivity);
  line(elevationScale);
  line(amplitudes);
  line(fraction);
  line(cloudinessLine);
  return t;
}

EvapotranspirationWorld::EvapotranspirationWorld(int nrows, int ncols, int n)
    : SubmodelWorld(nrows, ncols), layers(n), landuse(3) {
  Add("elevation", 100.0);
  if (n > 1) {
    multilayer.resize(2);
    // Row 0 stays empty, as codes start at 1. For n = 3 LayerCodes becomes {3, 1, 1, 1}, with the
    // count in front.
    multilayer[1].LayerCount = n;
    multilayer[1].LayerCodes.assign(static_cast<std::size_t>(n) + 1, 1);
    multilayer[1].LayerCodes[0] = n;
    settings.multilayerTable = &multilayer;
    Add("landuse", 1.0);
  }
  for (std::size_t i = 0; i < landuse.size(); ++i) landuse[i].SetCode(static_cast<int>(i));
  settings.landuseTable = &landuse;
}

Matrix2D& EvapotranspirationWorld::Add(const std::string& internalName, double value) {
  auto grid = std::make_unique<Matrix2D>(zoneGrid.rowHigh(), zoneGrid.colHigh());
  for (int r = 1; r <= zoneGrid.rowHigh(); ++r) {
    // Cells outside the zones keep nodata, as in a real grid.
    for (int c = 1; c <= zoneGrid.colHigh(); ++c) (*grid)[r][c] = zoneGrid[r][c] == -9999.0 ? -9999.0 : value;
  }
  // Taken before the move, which leaves the pointer null; the matrix itself stays in place.
  Matrix2D& g = *grid;
  grids_[internalName] = std::move(grid);
  Register(next_++, internalName, &g, internalName + ".asc");
  return g;
}

Matrix2D& EvapotranspirationWorld::Grid(const std::string& internalName) {
  for (int i = 1; i < GridMemory::kEntries; ++i) {
    if (pool[i].internalName == internalName) return *pool[i].grid;
  }
  // This marks the test as failed without ending it, so a valid reference must still be returned.
  ADD_FAILURE() << internalName << " is not in the pool";
  return zoneGrid;
}

void EvapotranspirationWorld::AddPenmanInputs() {
  Add("temperature", 20.0);
  Add("wind_speed", 2.0);
  Add("air_humidity", 0.6);
  Add("global_radiation", 400.0);
  Add("albedo", 0.2);
}

void EvapotranspirationWorld::AddLayer(int k) {
  const std::string n = std::to_string(k);
  Add("landuse" + n, 1.0);
  Add("leaf_area_index" + n, 3.0);
  Add("root_depth" + n, 0.5);
  Add("vegetation_coverage_degree" + n, 0.8);
  Add("SurfaceCanopyResistance" + n, 80.0);
  Add("SurfaceIntercepResistance" + n, 10.0);
  Add("RoughnessLength" + n, 0.1);
  // This grid has no layer number and is therefore added only once, with layer 1.
  if (k == 1) Add("SurfaceEvaporationResistance", 200.0);
}

void EvapotranspirationWorld::AddSoilGrids(double relativeMoisture, double fieldCapacity) {
  Add("soil_storage", relativeMoisture);
  Add("available_soil_moisture", fieldCapacity);
}

}  // namespace zentrova::test
