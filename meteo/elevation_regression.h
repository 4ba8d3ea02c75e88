// Elevation-dependent regression of a meteorological variable: three
// straight lines over three elevation zones and an optional plane over the
// map coordinates, read per step from a regression file (methods 2 and 3)
// or fitted per step to the current station values (methods 10 and 11).
#pragma once

#include <array>

#include "meteo/station_view.h"

namespace zentrova {

// One parameter set. Lines 1..3 are a[k] + b[k] * z; element 0 (and 4) of
// a and b is not used. Line 1 holds below zlow, line 3 above zup, line 2 in
// between. The plane c + cx * x + cy * y is not used when c is below -N; a1
// below -N marks the whole set as missing.
struct RegressionParameters {
  std::array<double, 5> a{};
  std::array<double, 5> b{};
  double zlow = 0.0;
  double zup = 0.0;
  double c = 0.0;
  double cx = 0.0;
  double cy = 0.0;

  // Every parameter set to the missing marker (-N-1).
  static RegressionParameters Missing(double stationNodata);
};

// Settings of the fit (methods 10 and 11).
struct EDRSettings {
  double lowerInversion = 0.0;  // L, m
  double upperInversion = 0.0;  // U, m
  double tolerance = 0.0;       // T, m: how far the lines may cross outside L..U
  int overlap = 0;              // > 0: the nearest station beyond L joins the other group
  double clusterRange = 0.0;    // R, m: a group spanning less is one mean point
  double upperLapseRate = -9999.0;  // slope above U (per m); -9999: the fitted one
};

// Value of the set at map coordinates x, y (m) and elevation z (m), in the
// variable's unit; -N-1 when the set is missing.
double RegressionValue(const RegressionParameters& p, double x, double y, double z, double stationNodata);

// Determinant of the 3x3 matrix of rows r1, r2, r3.
double Determinant3(const std::array<double, 3>& r1, const std::array<double, 3>& r2,
                    const std::array<double, 3>& r3);

// Fits the set to the current values of the stations (altitudes in m, map
// coordinates in m); values not above -N take no part.
RegressionParameters FitElevationRegression(const StationView& stations, const EDRSettings& settings,
                                       double stationNodata);

}  // namespace zentrova
