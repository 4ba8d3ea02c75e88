// Local topography of a grid cell from the elevations of its four direct
// neighbours (centred differences). Angles are in degrees; the aspect is the
// direction the slope faces, clockwise from north, in [0, 360); a flat cell
// has slope 0 and aspect 0.
#pragma once

namespace zentrova {

inline constexpr double kDegreesPerRadian = 57.29577951307855;

// Rise of the surface per unit length toward the east (gx) and toward the
// north (gy), from the elevations of the western, eastern, northern and
// southern neighbours (m) and the cell size (m).
struct TerrainGradient {
  double gx = 0.0;
  double gy = 0.0;
};
TerrainGradient CentredGradient(double west, double east, double north, double south, double cellsize);

// Slope angle (degrees, 0..90) of a gradient.
double SlopeDegrees(const TerrainGradient& g);

// Aspect (degrees, [0, 360)) of a gradient: 270 where the surface rises
// toward the east, 180 where it rises toward the north.
double AspectDegrees(const TerrainGradient& g);

// Mean direction (degrees, [0, 360)) of count angles given by the sums of
// their sines and cosines: 350 and 10 give 0. Directions that cancel out
// (90 and 270) have no mean and give 0, the aspect of a flat cell.
double CircularMeanDegrees(double sumSin, double sumCos, int count);

}  // namespace zentrova
