// A small model world for the evapotranspiration and interception tests: the
// submodel world with an elevation model, the meteorological grids, the
// vegetation parameter grids of every layer and the soil grids, all filled
// with one value that a test changes cell by cell; and the control-file
// section of the evapotranspiration model built from its values.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/submodel_world.h"
#include "landparams/landuse_class.h"
#include "landparams/multilayer_landuse_class.h"

namespace zentrova::test {

// The values of "[evapotranspiration]", one field per line of the section.
struct EvapotranspirationSection {
  int flowControl = 1;
  double interval = 60.0;
  int method = 1;
  std::string pec = "1.2 1.2 1.2 1.2 1.2 1.2 1.2 1.2 1.2 1.2 1.2 1.2";
  std::string fh = "0.29 0.29 0.29 0.29 0.29 0.29 0.29 0.29 0.29 0.29 0.29 0.29";
  std::string fk = "0.5 fk";
  std::string etpGrid = "etp.grd";
  std::string statCode = "0";  // the code of every statistics file
  std::string a = "0.23 0.5 0.27 0.0   a0..a3";
  std::string cs = "0.072 -0.808 1.749 -0.239   CS0..CS3";
  std::string transmissivity = "0.7 0.05   transmissivity";
  std::string elevationScale = "5000   elevation scale";
  std::string amplitudes = "0 0 0 0 0 0 0 0 0 0 0 0   amplitudes";
  std::string fraction = "0.6 0.0   amplitude_fraction_day, variability";
  std::string cloudinessLine = "cloud.stat 0";

  std::string Text() const;
};

class EvapotranspirationWorld : public SubmodelWorld {
 public:
  // nrows x ncols cells of zone 1 with n vegetation layers (a multilayer
  // table of n layers when n > 1, every cell of its row 1).
  EvapotranspirationWorld(int nrows, int ncols, int layers = 1);

  // A grid of the pool, registered at the next entry with the value in every
  // cell of the domain (and nodata outside).
  Matrix2D& Add(const std::string& internalName, double value);
  // The grid of the pool registered under the name (the test fails when none).
  Matrix2D& Grid(const std::string& internalName);
  // The meteorological grids of Penman-Monteith: temperature, wind,
  // humidity and global radiation.
  void AddPenmanInputs();
  // The vegetation grids of layer k (and the layer-independent ones).
  void AddLayer(int k);
  void AddSoilGrids(double relativeMoisture, double fieldCapacity);

  int layers;
  std::vector<multilayer_landuse_class> multilayer;
  std::vector<landuse_class> landuse;

 private:
  std::map<std::string, std::unique_ptr<Matrix2D>> grids_;
  int next_ = 2;
};

}  // namespace zentrova::test
