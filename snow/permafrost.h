// Permafrost thaw depth: the ground thaws as alpha x sqrt(days since the
// snow cover disappeared) and refreezes under a snow cover that has lasted
// long enough; the thaw depth limits the root depth of the first land-use
// layer.
#pragma once

namespace zentrova::snow {

struct PermafrostSettings {
  double minSnowAgeRefreeze = 0.0;  // days of snow cover after which the ground refreezes
  double maxSweSnowFree = 0.0;      // mm: up to this snow water equivalent a cell counts as snow free
  double stepsPerDay = 1.0;
};

struct PermafrostCell {
  double snowFreeDays = 0.0;   // d
  double snowCoverDays = 0.0;  // d
  double thawDepth = 0.0;      // m
};

// swe [mm], alpha [m / sqrt(d)], root depth [m], cell state -> the capped
// root depth [m]; the state is updated. The thaw depth is never negative.
double UpdatePermafrostCell(const PermafrostSettings& settings, double swe, double alpha, double rootDepth,
                            PermafrostCell& cell);

}  // namespace zentrova::snow
