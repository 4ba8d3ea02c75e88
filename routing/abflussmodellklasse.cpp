#include "routing/abflussmodellklasse.h"

#include "core/exit_codes.h"
#include "core/not_available.h"

namespace zentrova {
namespace {

SubmodelSettings RoutingSettings(const SubmodelSettings& settings, const ZoneTable* soilZoneTable,
                                 const ModelDate& startDate) {
  SubmodelSettings s = settings;
  s.zoneTable = soilZoneTable;
  s.endDate = startDate;
  return s;
}

}  // namespace

abflussmodellklasse::abflussmodellklasse(int& errorCode, const SubmodelSettings& settings,
                                         const ZoneTable* soilZoneTable, const ModelDate& startDate,
                                         int storageReadFlag)
try : teilmodellklasse(RoutingSettings(settings, soilZoneTable, startDate), "routing_model", 1, true),
      storageReadFlag(storageReadFlag),
      storageContentFile(settings.storageContentFile) {
  errorCode = 0;
  if (flowControlParameter != 0) SubmodelNotAvailable(*log, name);
} catch (...) {
  errorCode = CurrentFailureCode(exit_code::kOtherException, settings.log, "the routing model");
  throw errorCode;
}

}  // namespace zentrova
