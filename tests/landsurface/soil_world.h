// A small model world for the soil and infiltration model: a zone grid of
// subbasins, the grids the soil model needs (conductivity in m/s,
// topographic index, soil moisture, an elevation model, available soil moisture, root depth,
// soil types, a "precipitation" grid as the water input, fillable
// porosity), a soil table and the two control-file sections. The world runs
// in its own temporary directory (the soil model writes "modell.log" into
// the working directory).
#pragma once

#include <array>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/StorageContentFile.h"
#include "core/model_build.h"
#include "core/submodel_world.h"
#include "landparams/soiltype_class.h"
#include "landsurface/infiltrationsmodellklasse.h"

namespace zentrova::test {

// The parameters of one listed subbasin as the control file gives them.
struct SubbasinRow {
  double m = 0.03;       // m
  double Tkorr = 1e-4;
  double Kkorr = 1.0;
  double kQD = 2.0;      // h
  double SHmax = 20.0;   // mm
  double kQI = 5.0;      // h
  double kQBB = 50.0;    // h
  double alpha = 0.0;    // mm/h
  double QBBini = 0.0;
  double SUZini = 0.0;
  double SDini = 0.3;
  double Pgrenz = 5.0;   // mm/h
  double Rrueck = 0.0;
  double QDsnow = 0.0;
  std::array<double, 14> Values() const {
    return {m, Tkorr, Kkorr, kQD, SHmax, kQI, kQBB, alpha, QBBini, SUZini, SDini, Pgrenz, Rrueck, QDsnow};
  }
};

// The sections "[soil_model]" and "[infiltration_model]".
struct SoilControl {
  int flow = 1;
  double dt = 60.0;
  int method = 2;
  std::array<int, 8> gridCodes{};  // SD, SUZ, SIF, SBia, nFKia, SSP, QD, QI
  std::array<int, 9> statCodes{1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000};
  std::vector<int> codes{1};
  std::vector<SubbasinRow> rows{SubbasinRow{}};
  int readFlag = 0;
  std::string storage = "storage.ftz";
  int infiltration = 0;  // W
  double infiltrationDt = 60.0;
  double macropores = 0.0;
  int infiltrationStatCode = 1000;
  std::string extra;  // further sections

  std::string Text() const {
    static const std::array<const char*, 8> grids{"sd", "suz", "sif", "sbia", "nfkia", "ssp", "qd", "qi"};
    static const std::array<const char*, 9> stats{"qd", "qi", "qb", "qbb", "qg", "sb", "suz", "sif", "sd"};
    std::ostringstream t;
    t.precision(10);
    t << "[soil_model]\n" << flow << " flow\n" << dt << " dt\n";
    if (flow != 0) {
      t << method << " method\n";
      for (std::size_t g = 0; g < grids.size(); ++g) t << grids[g] << ".asc\n" << gridCodes[g] << "\n";
      t << "peak.asc\n";
      for (std::size_t f = 0; f < stats.size(); ++f) t << stats[f] << ".stat " << statCodes[f] << "\n";
      for (int c : codes) t << c << "\t";
      t << " codes\n";
      for (std::size_t r = 0; r < 14; ++r) {
        for (const SubbasinRow& row : rows) t << row.Values()[r] << "\t";
        t << " row\n";
      }
      t << readFlag << " read flag\n" << storage << "\n";
    }
    t << "[infiltration_model]\n" << infiltration << " W\n";
    if (infiltration != 0) {
      t << infiltrationDt << "\ninfex.asc\n0\ninfex.stat " << infiltrationStatCode << "\nsatt.asc\n0\n"
        << macropores << "\n";
    }
    t << extra;
    return t.str();
  }
};

class SoilWorld {
 public:
  // zoneCodes: row by row, nodata for cells outside the basin.
  SoilWorld(int nrows, int ncols, const std::vector<double>& zoneCodes)
      : w(nrows, ncols), storageFile(w.dir.path() + "/", w.dir.path() + "/") {
    oldCwd = std::filesystem::current_path();
    std::filesystem::current_path(w.dir.path());
    for (int i = 1; i <= nrows; ++i) {
      for (int j = 1; j <= ncols; ++j) w.zoneGrid[i][j] = zoneCodes[static_cast<std::size_t>((i - 1) * ncols + j - 1)];
    }
    ZoneRankingInput input;
    input.grid = &w.zoneGrid;
    input.nrows = nrows;
    input.ncols = ncols;
    input.cellsize = 100.0;
    w.zones = RankZoneGrid(input, &w.rowRange);
    for (Matrix2D* g : {&elevation, &conductivity, &topography, &soilStorage, &nfk, &rootDepth, &soilTypes, &precipitation,
                        &fillablePorosity}) {
      *g = Matrix2D(nrows, ncols);
    }
    for (int i = 1; i <= nrows; ++i) {
      for (int j = 1; j <= ncols; ++j) {
        elevation[i][j] = 300.0;
        conductivity[i][j] = 1e-6;
        topography[i][j] = 6.0;
        soilStorage[i][j] = 0.5;
        nfk[i][j] = 100.0;
        rootDepth[i][j] = 0.5;
        soilTypes[i][j] = 1.0;
      }
    }
    soilTable.resize(2);
    soilTable[1].MSBMinusFCap = 0.1;
    soilTable[1].suction = 300.0;
    w.settings.soilTable = &soilTable;
    w.settings.storageContentFile = &storageFile;
    w.settings.InitialStateDirectory = w.dir.path() + "/";
    Add("elevation", elevation);  // pool entry 2: the elevation model
    Add("zonegrid_soilmodel", w.zoneGrid);
    Add("hydraulic_conductivity", conductivity);
    Add("topographic_faktor", topography);
    Add("soil_storage", soilStorage);
    Add("available_soil_moisture", nfk);
    Add("root_depth1", rootDepth);
    Add("soil_types", soilTypes);
    Add("precipitation", precipitation);
    Add("fillable_porosity", fillablePorosity);
  }
  ~SoilWorld() { std::filesystem::current_path(oldCwd); }
  SoilWorld(const SoilWorld&) = delete;
  SoilWorld& operator=(const SoilWorld&) = delete;

  // Registers a further grid at the next pool entry (before Build).
  void Add(const std::string& name, Matrix2D& grid) { w.Register(nextEntry++, name, &grid, name + ".asc"); }
  // A grid of the world's size with one value in every cell.
  Matrix2D Uniform(double value) const {
    Matrix2D g(w.settings.nrows, w.settings.ncols);
    for (int i = 1; i <= w.settings.nrows; ++i) {
      for (int j = 1; j <= w.settings.ncols; ++j) g[i][j] = value;
    }
    return g;
  }
  void SetEverywhere(Matrix2D& grid, double value) {
    for (int i = 1; i <= w.settings.nrows; ++i) {
      for (int j = 1; j <= w.settings.ncols; ++j) grid[i][j] = value;
    }
  }

  Built<infiltrationsmodellklasse> Build(const SoilControl& control) {
    w.ControlFile(control.Text());
    return BuildModel<infiltrationsmodellklasse>(w.settings);
  }
  std::string File(const std::string& name) const { return w.dir.file(name); }

  SubmodelWorld w;
  StorageContentFile storageFile;
  std::filesystem::path oldCwd;
  int nextEntry = 2;
  Matrix2D elevation, conductivity, topography, soilStorage, nfk, rootDepth, soilTypes, precipitation, fillablePorosity;
  std::vector<soiltype_class> soilTable;
};

// The pool grid of a name (none: nullptr).
inline const Matrix2D* PoolGrid(const SoilWorld& world, const std::string& name) {
  for (int i = 1; i < GridMemory::kEntries; ++i) {
    if (world.w.pool[i].internalName == name) return world.w.pool[i].grid;
  }
  return nullptr;
}

}  // namespace zentrova::test
