// Thiessen polygons: the value of the nearest valid station.
#pragma once

#include "meteo/station_file.h"

namespace zentrova {

// The value of the valid station of the file nearest to (x, y) (map
// coordinates, m); among equally near stations the last one. The missing
// marker -N-1 when no station is valid or the file has none.
double Thiessen(const StationFile& file, double x, double y);

}  // namespace zentrova
