// Inverse distance weighting of station values, plain or anisotropic.
//
// The weight of a station at distance d is selected by the weight code
// floor(1000 w): 1000 gives 1/d, 2000 gives 1/d^2 and any other code d^-w. A
// station at the point itself counts as one at distance 1. Stations beyond
// the maximum distance D take no part; for code 2000 D is stored squared and
// compared with the squared distance. Anisotropy stretches the x difference
// in the rotated frame by the ratio b/a (1: plain weighting).
#pragma once

#include "meteo/station_file.h"

namespace zentrova {

inline constexpr int kIdwCodeInverse = 1000;         // 1/d
inline constexpr int kIdwCodeInverseSquare = 2000;  // 1/d^2

// floor(1000 w) for the IDW weight w.
int IdwWeightCode(double weight);

struct IdwSettings {
  int weightCode = kIdwCodeInverseSquare;
  double weight = 2.0;
  double maxDistance = 0.0;  // m, squared for code 2000
  double ratio = 1.0;        // anisotropy b/a, factor of the x difference
  bool rotated = false;      // use the rotated station coordinates
};

// The IDW value at (x, y) (rotated coordinates when settings.rotated) from
// the valid stations of the file within the maximum distance; the file's
// missing marker -N-1 when none takes part.
double InverseDistanceWeighting(const StationFile& file, const IdwSettings& settings, double x, double y);

// Files that InverseDistanceWeightingOfCells takes at once.
inline constexpr int kIdwFilesAtOnce = 8;

// The IDW values of a run of cells at (x[c], y[c]), c = 0..count-1, for up
// to kIdwFilesAtOnce station files at once: out[f][c] is what
// InverseDistanceWeighting gives for files[f] at cell c, to the last bit.
// The files must share their stations (SameStations) and which of their
// current values take part (SameValidValues); the weights of a cell are
// then computed once for all of them. The cells are taken in blocks,
// station by station, two cells at once in a vector register.
void InverseDistanceWeightingOfCells(const StationFile* const* files, int fileCount, const IdwSettings& settings,
                                     const double* x, const double* y, int count, double* const* out);

// Whether two files have the same stations (the rotated coordinates when
// rotated), and whether the same of their current values take part in the
// weighting (each file judged by its own nodata value).
bool SameStations(const StationFile& a, const StationFile& b, bool rotated);
bool SameValidValues(const StationFile& a, const StationFile& b);

}  // namespace zentrova
