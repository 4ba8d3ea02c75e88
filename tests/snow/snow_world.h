// A small world for the snow model: the submodel world with an elevation
// model (pool entry 2), the subbasin grid and every input grid the 14
// methods look up, and the section "[snow_model]" as text.
#pragma once

#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include "core/model_build.h"
#include "core/submodel_world.h"
#include "snow/schneemodellklasse.h"

namespace zentrova::test {

// Values such as T0R and C0 are written without a label, so their place in the text is all that
// identifies them: a field added here needs its line at the matching place in Text.
struct SnowSection {
  int flow = 1;
  double interval = 60.0;
  int method = 1;
  double transzone = 1.0, T0R = 1.0, T0 = 0.0, CWH = 0.1, CRFR = 0.5, C0 = 4.0, C1 = 2.0, C2 = 0.5;
  int statisticsCode = 0;  // of every statistics file
  int writeCode = 0;       // of every grid
  int readGrid = 0;
  std::string snowTempLine = "snowtemp.bin";
  // Streamed unchanged, so a test can write a line that a double could not express. They reach the
  // text only from method 5 on.
  std::string maxDepositionSlope = "55", maxDepositionFactor = "1", minSlideSlope = "30";
  std::string slideMassFrac = "0.1", LWINcorr = "1", LWOUTcorr = "1";

  std::string Text() const {
    std::ostringstream s;
    // A statistics code shares the line of its file name, hence the leading blank, while a write
    // code takes the line after its grid's name. With writeCode 3 and statisticsCode 0 the rain
    // entries are "rain.bin", "3" and "p_rain.txt 0" on three lines.
    std::string stat = " ";
    stat += std::to_string(statisticsCode);
    stat += "\n";
    const std::string code = std::to_string(writeCode) + "\n";
    s << "[snow_model]\n" << flow << "\n" << interval << "\n" << method << " method\n"
      << transzone << "\n" << T0R << "\n" << T0 << "\n" << CWH << "\n" << CRFR << "\n" << C0 << "\n" << C1 << "\n"
      << C2 << "\n0.01 z0\n1 RMFMIN\n3 RMFMAX\n0.45\n0.9\n"
      << "rain.bin\n" << code << "p_rain.txt" << stat << "snow.bin\n" << code << "p_snow.txt" << stat
      << "days.bin\n" << code << "days.txt" << stat << "age.bin\n" << code << "age.txt" << stat
      << "albedo.txt" << stat << "outflow.bin\n" << code << "outflow.txt" << stat << "meltonly.bin\n" << code
      << "meltonly.txt" << stat << "solid.bin\n" << code << "liquid.bin\n" << code << "storage.txt" << stat
      << "total.bin\n" << code << readGrid << " readgrid\n";
    if (method >= 5) {
      s << snowTempLine << "\n" << code << "snowtemp.txt" << stat << "surftemp.bin\n" << code << "surftemp.txt"
        << stat << "input.bin\n" << code << "input.txt" << stat << "mobile.bin\n" << code << "mobile.txt" << stat
        << "deposition.bin\n" << code << "deposition.txt" << stat << maxDepositionSlope << "\n"
        << maxDepositionFactor << "\n" << minSlideSlope << "\n" << slideMassFrac << "\n" << LWINcorr << "\n"
        << LWOUTcorr << "\n";
    }
    return s.str();
  }
};

class SnowWorld {
 public:
  SnowWorld(int nrows, int ncols) : world(nrows, ncols), rows(nrows), cols(ncols) {
    elevation = Grid(0.0);
    for (int i = 1; i <= nrows; ++i) {
      // Heights drop by 50 per row and rise by 10 per column: with 3 rows, cell [1][1] is 1110 and
      // [3][1] is 1010.
      for (int j = 1; j <= ncols; ++j) elevation[i][j] = 1000.0 + 50.0 * (nrows - i) + 10.0 * j;
    }
    world.Register(2, "[elevation_model]", &elevation);
    world.settings.InitialStateDirectory = world.dir.path() + "/";
    // Entry 2 holds the elevation model, so the zone grid takes 3. The 15 grids below follow at 4
    // to 18 in the map's sorted key order, not in the order listed.
    int index = 3;
    world.Register(index++, "zonegrid_soilmodel", &world.zoneGrid, "zones.asc");
    for (const auto& [gridName, value] : std::map<std::string, double>{
             {"albedo", 0.2}, {"landuse1", 1.0}, {"precipitation", 0.0}, {"temperature", -5.0},
             {"wind_speed", 2.0}, {"vapor_pressure", 4.0}, {"slidefraction1", 0.25}, {"slidefraction2", 0.25},
             {"slidefraction3", 0.25}, {"slidefraction4", 0.25}, {"deposition_index", 0.2}, {"slope_angle", 35.0},
             {"cloudiness", 0.5}, {"air_humidity", 0.7}, {"AspectCorrectedGlobalRadiation", 150.0}}) {
      grids[gridName] = Grid(value);
      // A std::map does not move its elements, so this address stays valid when Add inserts more
      // grids later.
      world.Register(index++, gridName, &grids[gridName]);
    }
  }

  Matrix2D Grid(double value) const {
    Matrix2D g(rows, cols);
    for (int i = 1; i <= rows; ++i) {
      for (int j = 1; j <= cols; ++j) g[i][j] = value;
    }
    return g;
  }

  // Adds a grid under a name (e.g. "temperature_night").
  Matrix2D& Add(const std::string& gridName, double value) {
    int index = world.pool.FirstFreeEntry();
    // A name already in grids has its matrix overwritten in place and is registered once more.
    grids[gridName] = Grid(value);
    world.Register(index, gridName, &grids[gridName]);
    return grids[gridName];
  }

  // Hides a grid from the lookups (the pool is searched up to its first
  // free entry, so the entry keeps a name).
  void Remove(const std::string& gridName) {
    for (int i = 1; i < GridMemory::kEntries; ++i) {
      if (world.pool[i].internalName == gridName) world.pool[i].internalName = "removed " + gridName;
    }
  }

  Built<schneemodellklasse> Build(const SnowSection& section, const std::string& more = "") {
    // BuildModel is given only world.settings, so the control text must reach the world first.
    // Text ends with a newline, so "more" starts on a line of its own.
    world.ControlFile(section.Text() + more);
    return BuildModel<schneemodellklasse>(world.settings);
  }

  // The grid the model registered under a name.
  Matrix2D& Pool(const std::string& gridName) {
    // Finds input grids as well as the model's own; the first match wins.
    for (int i = 1; i < GridMemory::kEntries; ++i) {
      if (world.pool[i].internalName == gridName) return *world.pool[i].grid;
    }
    throw std::runtime_error("no grid " + gridName);
  }

  SubmodelWorld world;
  int rows, cols;
  Matrix2D elevation;
  std::map<std::string, Matrix2D> grids;
};

}  // namespace zentrova::test
