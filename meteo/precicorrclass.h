// The correction of measured precipitation by a factor linear in the wind
// speed, with one pair of constants for rain and one for snow: either of the
// station values before the interpolation (regional superposition off) or
// of the superposed precipitation grid (regional superposition on).
//
// The correction itself is not available yet in this version: a section
// "[precipitation_correction]" whose do_it is not 0 ends the run.
#pragma once

#include <string>
#include <vector>

#include "core/modelobject.h"
#include "core/teilmodellklasse.h"

namespace zentrova {

class meteointerpol;

class precicorrclass : public modelobject {
 public:
  // interpolators and variableNames hold the meteorological inputs in the
  // order of "[meteo_names]"; regionCount is the number of regions of
  // "regression_regions". Reads "[precipitation_correction]". A failure is
  // stored in errorCode (103 for anything but a thrown integer) and thrown
  // on.
  precicorrclass(int& errorCode, const SubmodelSettings& settings, const std::vector<meteointerpol*>& interpolators,
                 const std::vector<std::string>& variableNames, int regionCount);

  // The highest elevation of the elevation model (m).
  virtual void SetMaxElevation(double elevation) { maxElevation = elevation; }
  // Both corrections do nothing while do_it is 0.
  virtual void CorrectStationData() {}
  virtual void CorrectPrecipitationGrid() {}

 private:
  void ReadSection();

  int do_it = 0;
  double thresholdTemperature = 0.0;  // above: rain, else snow (degrees C)
  double rainConstant = 0.0;
  double rainSlope = 0.0;  // per m/s of wind speed
  double snowConstant = 0.0;
  double snowSlope = 0.0;
  double maxElevation = 0.0;
};

}  // namespace zentrova
