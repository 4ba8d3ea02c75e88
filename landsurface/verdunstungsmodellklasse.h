// The evapotranspiration submodel "evapotranspiration": potential and real
// evapotranspiration of every vegetation layer and the evaporation of the
// snow cover.
//
// Evapotranspiration is not available yet in this version: a flow control
// parameter other than 0 ends the run. Switched off, the submodel keeps no
// link and computes nothing; it still takes the snow method and reads its
// lake settings.
#pragma once

#include <string>

#include "core/ModelDate.h"
#include "core/matrix.h"
#include "core/teilmodellklasse.h"

namespace zentrova {

class verdunstungsmodellklasse : public teilmodellklasse {
 public:
  // A failure is stored in errorCode (103 for anything but a thrown
  // integer) and thrown on.
  verdunstungsmodellklasse(int& errorCode, const SubmodelSettings& settings);

  virtual void FlushStatistics() {}
  // Looks up "soil_storage" and "available_soil_moisture" when the model is
  // on.
  virtual void LinkSoilMoistureGrids() {}
  // The snow model's "snowstorage_solid" (or none), kept when the model is on.
  virtual void SetSnowStorageGrid(Matrix2D* /*grid*/) {}
  // The radiation correction factors (or none), kept when the model is on.
  virtual void SetRadiationCorrectionGrid(const Matrix2D* /*grid*/) {}
  virtual void CalcPotentialEvapotranspiration(const ModelDate& /*date*/) {}
  virtual void CalcSnowEvaporation(const ModelDate& /*date*/) {}
  virtual void CalcRealEvapotranspiration(const ModelDate& /*date*/) {}
  // The lake switch, initialization method, open-water albedo and roughness
  // of "[lake_model]" and the lake grids, when a grid "lake_codes" exists.
  virtual void ReadLakeModelSection(const std::string& sectionName);
  virtual void SetSnowMethod(int method) { snowMethod = method; }

  int GetLakeFlowControlParameter() const { return lakeFlowControlParameter; }
  // "ponding_storage", else "ponding_storage_top"; none while lakes are off.
  const Matrix2D* GetPondingStorageGrid() const { return pondingStorage; }

 private:
  void CloseLakeSection(const std::string& sectionName);

  int snowMethod = 0;
  int lakeFlowControlParameter = 0;  // 0: no lakes
  int lakeInitializationMethod = 0;  // 1 or 2
  double albedoOpenWater = 0.0;
  double z0OpenWater = 0.0;  // m
  const Matrix2D* lakeCodes = nullptr;
  const Matrix2D* pondingStorage = nullptr;  // mm
};

}  // namespace zentrova
