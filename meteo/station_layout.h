// The layout of a station network: the main axis of a roughly regular
// station mesh and the average spacing of neighbouring stations.
#pragma once

#include "meteo/station_file.h"

namespace zentrova {

struct MeshAxis {
  double slopeDegrees = 0.0;  // main axis, -45..45 degrees from east
  double ratio = 1.0;         // anisotropy b/a: 1 for a mesh along the map axes
};

// The main direction of the lines from every station of the file to its
// nearest neighbour, in classes of 10 degrees (mutual neighbours are avoided
// unless the other choice is more than 1 % farther in squared distance). A
// mesh turned by some degrees gives that slope and the ratio 0.995; a mesh
// along the map axes, or no usable neighbour, gives slope 0 and ratio 1.
MeshAxis EstimateStationMeshAxis(const StationFile& file);

struct StationSpacing {
  double horizontal = -9999.0;  // mean distance to the nearest station eastwards (m); -9999 when none
  double vertical = -9999.0;    // mean distance to the nearest station northwards (m); -9999 when none
};

// From the rotated station coordinates: for every station the nearest other
// station that lies more east than north of it (|dy| <= |dx|, dx > 0), else
// north of it (dy > 0); the means of those distances.
StationSpacing AverageStationSpacing(const StationFile& file);

}  // namespace zentrova
