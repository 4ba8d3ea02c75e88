// The correction of measured precipitation by a factor linear in the wind
// speed, with one pair of constants for rain and one for snow; the air
// temperature decides which pair applies. It corrects either the station
// values of the precipitation input before they are interpolated (regional
// superposition off), with temperature and wind speed interpolated at every
// station, or the finished "precipitation" grid cell by cell with the grids
// "temperature" and "wind_speed" (regional superposition on).
//
// Section "[precipitation_correction]": do_it (1 corrects, 0 off), the
// threshold temperature (deg C; above it precipitation is rain), the rain
// constant and slope (per m/s), the snow constant and slope. All six values
// are read whatever do_it says.
#pragma once

#include <string>
#include <vector>

#include "core/cell_loop.h"
#include "core/modelobject.h"
#include "core/teilmodellklasse.h"

namespace zentrova {

class meteointerpol;

// The constants of the correction.
struct GaugeCorrection {
  double thresholdTemperature = 0.0;  // deg C
  double rainConstant = 0.0;          // -
  double rainSlope = 0.0;             // per m/s
  double snowConstant = 0.0;          // -
  double snowSlope = 0.0;             // per m/s

  // air temperature [deg C], wind speed [m/s] -> factor on measured
  // precipitation [-]: the rain pair above the threshold, the snow pair at
  // or below it
  double Factor(double temperature, double windSpeed) const {
    return temperature > thresholdTemperature ? rainSlope * windSpeed + rainConstant
                                              : snowSlope * windSpeed + snowConstant;
  }
};

class precicorrclass : public modelobject {
 public:
  // interpolators and variableNames hold the meteorological inputs in the
  // order of "[meteo_names]"; regionCount is the number of regions of
  // "regression_regions". Reads "[precipitation_correction]". A failure is
  // stored in errorCode (103 for anything but a thrown integer) and thrown
  // on.
  precicorrclass(int& errorCode, const SubmodelSettings& settings, const std::vector<meteointerpol*>& interpolators,
                 const std::vector<std::string>& variableNames, int regionCount);

  // Corrects the current station values of the precipitation input and,
  // for the regression methods (2, 3, 10, 11), re-fits its regression
  // lines; does nothing while do_it is 0 or when an input exists only as a
  // grid.
  virtual void CorrectStationData();
  // Corrects the active cells of the "precipitation" grid; does nothing
  // while do_it is 0.
  virtual void CorrectPrecipitationGrid();
  // The highest elevation of the elevation model (m).
  virtual void SetMaxElevation(double elevation) { maxElevation = elevation; }
  void ReleaseModule() override;

  const GaugeCorrection& Constants() const { return constants; }
  // Set when an input exists only as a grid: the station correction is off.
  bool IsIncomplete() const { return incomplete; }

 private:
  // An input: its interpolator (none when it is only a grid) and its grid.
  struct Input {
    meteointerpol* interpolator = nullptr;
    Matrix2D* grid = nullptr;
    bool missing = true;  // neither an interpolator nor a grid
  };

  void ReadSection();
  Input FindInput(const std::string& variable, bool gridRequired);
  void TakeStations();
  void CorrectStationValues();
  void RefitRegression();
  // The variable at a point, or fallback when it is missing there.
  static double ValueAt(const Input& input, double x, double y, double z, double fallback);

  GaugeCorrection constants;
  int do_it = 0;
  bool incomplete = false;
  std::vector<meteointerpol*> interpolators;
  std::vector<std::string> variableNames;
  Input precipitation, temperature, wind;
  int precipitationMethod = 0;
  double precipitationNodata = 9999.0;  // N of the precipitation input (or of the last one)
  int stationCount = 0;
  std::vector<double> stationTemperature;  // 1..stations
  std::vector<double> stationWind;         // 1..stations
  double maxElevation = 0.0;
  ActiveDomain domain;
  bool domainReady = false;
};

}  // namespace zentrova
