// The soil model "soil_model": the TOPMODEL-type soil water balance that
// turns the water input of every cell into direct flow, interflow and base
// flow per subbasin (the SubbasinRunoff matrix that routing takes over). It
// is never built alone: the infiltration model is the soil model of a run.
//
// The soil water balance is not available yet in this version: a flow
// control parameter other than 0 ends the run. Switched off, the model
// reads nothing after the head of its section, registers no grid, builds no
// subbasin table and writes no file.
#pragma once

#include <optional>
#include <string>

#include "core/matrix.h"
#include "core/teilmodellklasse.h"
#include "core/zones.h"

namespace zentrova {

// The soil model's grids that the daily update of the vegetation parameter
// grids works on; none while the soil model is off.
struct SoilGridsOfDailyUpdate {
  Matrix2D* soilStorageOld = nullptr;           // "soil_storage_old"
  Matrix2D* saturatedSoilPartition = nullptr;   // "saturated_soil_partition"
  Matrix2D* inactiveFieldCapacity = nullptr;    // "inaktive_field_capacity"
  Matrix2D* inactiveSoilMoisture = nullptr;     // "inaktive_soil_moisture"
};

class bodenmodellklasse : public teilmodellklasse {
 public:
  // The runoff of every subbasin (row 0, columns 1..n, mm per step) when
  // the flow control parameter is 1; none while the model is off.
  virtual Matrix2D* GetSubbasinRunoff() { return nullptr; }
  // The name of the storage content file when the model is on.
  virtual std::optional<std::string> GetStorageFileName() const { return std::nullopt; }
  // 0 cold start; 1 state grids and storage section; other: section only.
  // A model that is off reads no flag: 0.
  int GetStorageReadFlag() const { return 0; }
  // The subbasins of "zonegrid_soilmodel", built when the model is on; a
  // routing model built with none stays off.
  const ZoneTable* GetZoneTable() const { return nullptr; }
  SoilGridsOfDailyUpdate GetDailyUpdateGrids() const { return {}; }
  virtual void FlushStatistics() {}

 protected:
  // A failure is stored in errorCode (103 for anything but a thrown
  // integer) and thrown on.
  bodenmodellklasse(int& errorCode, const SubmodelSettings& settings);

  // Where the soil section goes at the end of a run: appended after
  // routing's, or creating the file when routing wrote none.
  StorageContentFile* storageContentFile = nullptr;
};

}  // namespace zentrova
