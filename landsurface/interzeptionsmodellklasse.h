// The interception submodel "interception_model": the water input of every
// cell ("snowcover_outflow", or "precipitation" without a snow model) passes
// down through the vegetation layers; each layer stores part of it up to a
// capacity given by its leaf area index, lets the rest fall through and
// evaporates from its store against the demand the evapotranspiration model
// computed for it, which that demand then loses. "throughfall0", the water
// leaving the lowest layer, is the soil model's input.
//
// Grids of every layer k = 0..n (0: the cell totals), mm:
// "interception_storage"k, "interception_evaporation"k and "throughfall"k.
// A layer without land use at a cell passes its input on unchanged. Fully
// glacierized cells get no interception and no throughfall; partly
// glacierized ones count in the statistics for their ice-free share.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/cell_loop.h"
#include "core/teilmodellklasse.h"
#include "landsurface/interception.h"
#include "landsurface/submodel_statistics.h"

namespace zentrova {

class interzeptionsmodellklasse : public teilmodellklasse {
 public:
  // A failure is stored in errorCode (103 for anything but a thrown
  // integer) and thrown on.
  interzeptionsmodellklasse(int& errorCode, const SubmodelSettings& settings);

  void ReleaseModule() override;
  void InitTracerGrids(int& errorCode, int count, const tracer_info* table, StatisticsRegistry* registry,
                       int registrySize) override;
  void FreeTracerGrids() override;
  void RunTimeStep(const ModelDate& date) override;
  virtual void FlushStatistics();

  int GetLayerCount() const { return layerCount; }
  // With the snow model on, its glacier grid replaces the one found by
  // name, so that both models count the same cells as glacier.
  void SetGlacierGrid(const Matrix2D* glacierFraction) { glacier = glacierFraction; }

 private:
  // The grids of one layer k = 0..n.
  struct Layer {
    std::string storageFile, evaporationFile, throughfallFile;
    std::string storageStatFile, evaporationStatFile, throughfallStatFile;
    Matrix2D storage, evaporation, throughfall;
    int storageIndex = 0, evaporationIndex = 0, throughfallIndex = 0;
    std::unique_ptr<zonalstatistic> storageStatistics, evaporationStatistics, throughfallStatistics;
    // Links; vegetation grids only for k >= 1.
    const Matrix2D* landuse = nullptr;
    const Matrix2D* lai = nullptr;
    const Matrix2D* coverage = nullptr;
    Matrix2D* transpiration = nullptr;     // "pot_transpiration"k
    const Matrix2D* interceptionDemand = nullptr;  // "potential_InterceptionEvap"k
    const Matrix2D* realTranspiration = nullptr;   // "real_transpiration"k
  };

  void ReadSection();
  void LinkGrids();
  void CreateLayerGrids();
  // The storage grid of layer k, for a warm start.
  void ReadStorageGrid(Layer& layer, int k);
  void EnsureDomain();
  void Cell(int row, int col);
  void InactiveCell(int row, int col);
  // The layers of a cell with water input (mm).
  void SingleLayer(int row, int col, double input);
  void MultiLayer(int row, int col, double input);
  interception::LayerFluxes Intercept(int k, int row, int col, double input);
  double Capacity(int k, int row, int col) const;
  double GlacierFraction(int row, int col) const;
  bool AnyStatisticsOn() const;
  void AddStatistics(int row, int col, int zone, double glacierShare);

  bool Off() const { return flowControlParameter == 0; }
  Layer& L(int k) { return layers[static_cast<std::size_t>(k)]; }

  int method = 0;
  interception::Method evaporationMethod = interception::Method::None;
  double SIdicke = 0.0;  // mm of storage per unit of leaf area index
  int readFlag = 0;
  int layerCount = 1;
  int throughfallWrite = 0, evaporationWrite = 0, storageWrite = 0;
  int throughfallStatCode = 0, evaporationStatCode = 0, storageStatCode = 0;
  std::vector<Layer> layers;  // 0..n
  const Matrix2D* input = nullptr;
  const Matrix2D* glacier = nullptr;
  StatisticsContext statisticsContext;
  ActiveDomain domain;
  bool domainReady = false;
  std::shared_ptr<const ZoneCells> zoneCells;  // of the statistics
};

}  // namespace zentrova
