// The regional superposition: new grids as region-weighted sums of existing
// grids, one per instance of its section "[RegionalSuperposition]". When it
// is on, the precipitation correction corrects the superposed grid instead
// of the station data.
//
// Superposition is not available yet in this version: a flow control
// parameter other than 0 ends the run.
#pragma once

#include <vector>

#include "core/ModelDate.h"
#include "core/teilmodellklasse.h"

namespace zentrova {

class RegionalSuperposition : public teilmodellklasse {
 public:
  // The regions of "regression_regions": their number, the highest code and
  // the code-to-region map. A failure is a thrown integer.
  RegionalSuperposition(const SubmodelSettings& settings, int regionCount, int highestRegionCode,
                        const std::vector<int>* regionMap);

  // Keeps the date; switched off there is nothing to superpose.
  void RunTimeStep(const ModelDate& date) override { stepDate = date; }
  virtual void WriteSuperpositionResults() {}
  virtual void FlushStatistics() {}
};

}  // namespace zentrova
