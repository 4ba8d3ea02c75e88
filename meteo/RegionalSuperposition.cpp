#include "meteo/RegionalSuperposition.h"

#include "core/not_available.h"

namespace zentrova {

RegionalSuperposition::RegionalSuperposition(const SubmodelSettings& settings, int /*regionCount*/,
                                             int /*highestRegionCode*/, const std::vector<int>* /*regionMap*/)
    : teilmodellklasse(settings, "RegionalSuperposition", 1, true) {
  if (flowControlParameter != 0) SubmodelNotAvailable(*log, name);
}

}  // namespace zentrova
