// The station mesh of the spline methods (7 and 8): the stations arranged
// into columns running north-south, every column with the same number of
// stations.
#pragma once

#include "core/DiagLog.h"
#include "core/matrix.h"
#include "meteo/station_view.h"

namespace zentrova {

struct SplineMesh {
  int rows = 0;     // stations per column
  int columns = 0;  // in the order they were built, west first
  // Node (j, k): the j-th station from the north of column k.
  Matrix2D station;  // station number
  Matrix2D x;        // its coordinates, m
  Matrix2D y;
};

// Arranges the stations (rotated coordinates) into a mesh, with gx and gy
// the average horizontal and vertical distance between neighbouring
// stations (m). Throws 70 (logged, naming the station file) when the
// columns differ in length.
SplineMesh BuildSplineMesh(DiagLog& log, const StationView& rotated, double gx, double gy,
                           const std::string& stationFile);

}  // namespace zentrova
