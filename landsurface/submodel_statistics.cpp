/*
 * Builds a zone statistics file from the settings held in the context and hands it to the caller
 * as sole owner.
 */
#include "landsurface/submodel_statistics.h"

namespace zentrova {

std::unique_ptr<zonalstatistic> StatisticsContext::Open(const std::string& fileName, int code, int precision,
                                                        const std::string& title, const std::string& second) const {
  int errorCode = 0;
  auto statistics = std::make_unique<zonalstatistic>(errorCode, *log, cellArea, nrows, ncols, zones->zones,
                                                     zones->zoneCount, code, precision, fileName, outputDirectory,
                                                     outputList);
  // The constructor reports failure through errorCode, so testing it here keeps WriteHeader away
  // from a half-built object.
  if (errorCode != 0) throw errorCode;
  statistics->WriteHeader(title, second, registry);
  return statistics;
}

}  // namespace zentrova
