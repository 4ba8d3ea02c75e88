// Thiessen polygons: the value of the nearest valid station.
#pragma once

#include "meteo/station_file.h"
#include "meteo/station_view.h"

namespace zentrova {

// The value of the valid station (not below -N) nearest to (x, y) (map
// coordinates, m); among equally near stations the last one. The missing
// marker -N-1 when no station is valid or there is none.
double Thiessen(const StationView& stations, double x, double y, double stationNodata);
double Thiessen(const StationFile& file, double x, double y);

}  // namespace zentrova
