/*
 * Counts the snow-free and snow-covered days of a cell and turns the snow-free days into a thaw
 * depth that caps the root depth.
 */
#include "snow/permafrost.h"

#include <algorithm>
#include <cmath>

namespace zentrova::snow {

double UpdatePermafrostCell(const PermafrostSettings& settings, double swe, double alpha, double rootDepth,
                            PermafrostCell& cell) {
  const double perStep = 1.0 / settings.stepsPerDay;
  if (swe <= settings.maxSweSnowFree) {
    cell.snowCoverDays = 0.0;
    cell.snowFreeDays += perStep;
    cell.thawDepth = std::max(0.0, alpha * std::sqrt(cell.snowFreeDays));
  } else {
    cell.snowCoverDays += perStep;
    // Under a younger snow cover the snow-free days and thaw depth stand still, so thawing resumes
    // where it stopped. With alpha 0.1, 25 snow-free days give 0.5 m.
    if (cell.snowCoverDays >= settings.minSnowAgeRefreeze) {
      cell.snowFreeDays = 0.0;
      cell.thawDepth = 0.0;
    }
  }
  return std::min(rootDepth, std::max(0.0, cell.thawDepth));
}

}  // namespace zentrova::snow
