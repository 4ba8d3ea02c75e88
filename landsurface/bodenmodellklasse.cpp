#include "landsurface/bodenmodellklasse.h"

#include "core/exit_codes.h"
#include "core/not_available.h"

namespace zentrova {

bodenmodellklasse::bodenmodellklasse(int& errorCode, const SubmodelSettings& settings)
try : teilmodellklasse(settings, "soil_model", 1, true), storageContentFile(settings.storageContentFile) {
  errorCode = 0;
  if (flowControlParameter != 0) SubmodelNotAvailable(*log, name);
} catch (...) {
  errorCode = CurrentFailureCode(exit_code::kOtherException, settings.log, "the soil model");
  throw errorCode;
}

}  // namespace zentrova
