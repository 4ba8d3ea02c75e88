#include "landsurface/interzeptionsmodellklasse.h"

#include "core/exit_codes.h"
#include "core/not_available.h"

namespace zentrova {

interzeptionsmodellklasse::interzeptionsmodellklasse(int& errorCode, const SubmodelSettings& settings)
try : teilmodellklasse(settings, "interception_model", 1, true) {
  errorCode = 0;
  if (flowControlParameter != 0) SubmodelNotAvailable(*log, name);
} catch (...) {
  errorCode = CurrentFailureCode(exit_code::kOtherException, settings.log, "the interception model");
  throw errorCode;
}

void interzeptionsmodellklasse::InitTracerGrids(int& errorCode, int, const tracer_info*, StatisticsRegistry*, int) {
  errorCode = 0;
}

}  // namespace zentrova
