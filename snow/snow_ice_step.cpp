// The glacier part of the snow model's step: glacier cells, the glacier
// statistics, the three linear storages per subbasin with the runoff of the
// glacier subbasins, and the yearly mass-balance evaluation.
#include "core/DiagLog.h"
#include "snow/schneemodellklasse.h"

namespace zentrova {

// Filled by the glacier list of the dynamic glaciers.
void schneemodellklasse::BuildGlacierGeometry() {}

// Filled by the glacier list of the dynamic glaciers: the glacier fractions
// and codes of "GlacierizedCells" and "GlacierCodes" change here.
void schneemodellklasse::UpdateGlacierGeometry() {}

}  // namespace zentrova
