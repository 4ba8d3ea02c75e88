// The snow submodel "snow_model": rain and snow, the solid and liquid snow
// storage of every cell and its melt, snow slides, glaciers and permafrost.
//
// The snow model is not available yet in this version: a flow control
// parameter other than 0 ends the run. Switched off, the submodel reads
// nothing after the head of its section, creates no grid, keeps no link and
// writes no file; it still reads its lake switch.
#pragma once

#include <optional>
#include <string>

#include "core/matrix.h"
#include "core/teilmodellklasse.h"

namespace zentrova {

class schneemodellklasse : public teilmodellklasse {
 public:
  // A failure is stored in errorCode (103 for anything but a thrown
  // integer) and thrown on.
  schneemodellklasse(int& errorCode, const SubmodelSettings& settings);

  virtual void FlushStatistics() {}
  // The radiation correction factors (or none), kept when the model is on.
  virtual void SetRadiationCorrectionGrid(const Matrix2D* /*grid*/) {}
  // "snowstorage_solid" when the model is on; switched off there is none.
  virtual Matrix2D* GetSnowStorageGrid() { return nullptr; }
  // The soil model's SubbasinRunoff as the target of the glacier runoff,
  // kept when the model is on.
  virtual void SetGlacierRunoffTarget(Matrix2D* /*runoff*/) {}
  // The lake switch of "[lake_model]" and the lake grids, when a grid
  // "lake_codes" exists.
  virtual void ReadLakeModelSection(const std::string& sectionName);
  // The snow section of the storage content file, when the model is on.
  virtual void ReadStorageContent(const std::optional<std::string>& /*fileName*/, int /*readFlag*/) {}
  // The snow method of "[snow_model]"; 0 while the model is off.
  virtual int GetSnowMethod() const { return method; }
  // Switched off the model has no substance grids.
  void InitTracerGrids(int& errorCode, int count, const tracer_info* table, StatisticsRegistry* registry,
                       int registrySize) override;

  int GetLakeSwitch() const { return lakeSwitch; }
  // "ponding_storage", else "ponding_storage_top"; none while lakes are off.
  const Matrix2D* GetPondingStorageGrid() const { return pondingStorage; }

 private:
  int method = 0;
  int lakeSwitch = 0;  // 0: no lakes
  const Matrix2D* lakeCodes = nullptr;
  const Matrix2D* pondingStorage = nullptr;  // mm
  // Where the snow section goes at the end of a run: appended after
  // routing's and the soil model's, or creating the file when neither
  // wrote one.
  StorageContentFile* storageContentFile = nullptr;
};

}  // namespace zentrova
