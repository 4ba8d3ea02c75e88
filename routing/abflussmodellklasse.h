// The routing submodel "routing_model": the runoff of every subbasin is
// routed through the channel network of the routing descriptions, with
// inflows, abstractions, reservoirs and lakes, and compared with observed
// discharge.
//
// Routing is not available yet in this version: a flow control parameter
// other than 0 ends the run. Switched off, the submodel reads nothing after
// the head of its section, takes no runoff, sets up no lake and writes no
// file; the application calls its start-up operations only when it is on.
#pragma once

#include <optional>
#include <string>

#include "core/ModelDate.h"
#include "core/matrix.h"
#include "core/teilmodellklasse.h"
#include "core/zones.h"

namespace zentrova {

class abflussmodellklasse : public teilmodellklasse {
 public:
  // Built with the soil model's subbasin table in place of the settings'
  // zone table (none keeps routing off without reading its section), the
  // start of the model period in place of its end, and the soil model's
  // storage read flag. A failure is stored in errorCode (103 for anything
  // but a thrown integer) and thrown on.
  abflussmodellklasse(int& errorCode, const SubmodelSettings& settings, const ZoneTable* soilZoneTable,
                      const ModelDate& startDate, int storageReadFlag);

  // Looks up the lake grids and counts the lake cells when the lake model
  // is on; routing switched off never reads the lake settings.
  virtual void InitLakeModel() {}
  // The soil model's SubbasinRunoff, kept when routing is on.
  virtual void SetRunoffInput(const Matrix2D* /*runoff*/) {}
  // Flow arrays, connection checks and the routing of the initial
  // discharges, when routing is on.
  virtual void InitRouting() {}
  virtual void SetRiverflowTable(const Matrix2D* /*table*/) {}
  // The routing section of the storage content file, when routing is on.
  virtual void ReadStorageContent(const std::optional<std::string>& /*fileName*/, int /*readFlag*/) {}
  virtual void FlushRoutingOutput() {}

 private:
  int storageReadFlag = 0;  // readgrids of "[lake_model]" once read
  // Where the routing section goes at the end of a run: the first section,
  // creating the file.
  StorageContentFile* storageContentFile = nullptr;
};

}  // namespace zentrova
