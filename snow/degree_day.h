// Degree-day melt: the melt of one step is a degree-day factor times the
// degree-days of the step above the melt threshold, (T - T0) / n_d (Hock
// 2003, J. Hydrol. 282, 104-115). The snow model's temperature-index and
// temperature-wind methods and the snow, firn and ice melt of the degree-day
// glaciers use it.
//
// Units: degree-day factor in mm/(degree C day), temperatures in degrees C,
// n_d the steps per day; melt in mm per step.
#pragma once

namespace zentrova::snow {

// factor [mm/(degree C day)], T, T0 [degrees C], steps per day n_d [-] -> factor (T - T0) / n_d [mm per step]
inline double DegreeDayMelt(double factor, double T, double T0, double stepsPerDay) {
  return factor * ((T - T0) / stepsPerDay);
}

}  // namespace zentrova::snow
