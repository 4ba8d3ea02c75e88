// One substance of "[substance_transport]", shared by the settings that read
// it and the submodels that would create substance grids.
#pragma once

#include <string>

namespace zentrova {

// One substance of the tracer_info_table.
struct tracer_info {
  std::string name;     // three lower-case characters, "_" padded
  int radioactive = 0;  // 1 or 0
  int evaporating = 0;  // 1 or 0
  double min_conc = 0.0;
  double max_conc = 0.0;   // in mg/l, g/l or kg/kg as the control file says
  double half_time = 0.0;  // days; -9999 for a substance that is not radioactive
  double gwini = 0.0;      // initial concentration in the groundwater
  double soilini = 0.0;    // initial concentration in the soil
  double decay = 0.0;      // decay factor per time step, set by the submodels
  std::string path;
  std::string statext;
  std::string gridext;
  int statcode = 0;
  int gridcode = 0;
};

}  // namespace zentrova
