// Interpolation from the nearest station and from the rectangle of four
// look-up stations: Thiessen with a lapse rate (method 12) and bilinear
// interpolation in a station mesh (methods 5, 6). Plain Thiessen polygons
// are in thiessen.h.
//
// Station values below -N (N the station nodata value) are missing; a
// result of -N-1 means no station gave a value.
#pragma once

#include <optional>
#include <vector>

#include "core/DiagLog.h"
#include "core/matrix.h"
#include "core/zones.h"
#include "meteo/station_view.h"

namespace zentrova {

// Lapse rates of method 12. Without an inversion (inversion height not
// above -9998) the lapse rate holds at every elevation.
struct LapseRateSettings {
  double lapseRate = 0.0;          // per m, below the inversion
  double inversionHeight = -9999;  // m
  double upperLapseRate = -9999;   // per m, above the inversion
  bool pType = false;              // a station reporting exactly 0 gives 0 (precipitation)
};

// The settings the cell loop uses: the inversion counts only when the upper
// lapse rate is given too.
LapseRateSettings EffectiveLapseRates(const LapseRateSettings& read);

// The nearest valid station's value (the first of equally near ones) moved
// from its altitude to elevation z (m) by the lapse rates; -N-1 without a
// valid station.
double ThiessenLapseRate(const StationView& stations, double x, double y, double z,
                         const LapseRateSettings& rates, double stationNodata);

// The four look-up stations of a cell, at the corners of its mesh rectangle
// in the rotated frame; 0 for none.
struct LookUpCorners {
  int ne = 0;
  int nw = 0;
  int sw = 0;
  int se = 0;
};

// The look-up stations of every cell of the grid.
class LookUpStations {
 public:
  LookUpStations() = default;
  LookUpStations(int nrows, int ncols)
      : ncols_(ncols), cells_(static_cast<std::size_t>(nrows + 1) * static_cast<std::size_t>(ncols + 1)) {}
  LookUpCorners& At(int row, int col) { return cells_[Index(row, col)]; }
  const LookUpCorners& At(int row, int col) const { return cells_[Index(row, col)]; }

 private:
  std::size_t Index(int row, int col) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(ncols_ + 1) + static_cast<std::size_t>(col);
  }
  int ncols_ = 0;
  std::vector<LookUpCorners> cells_;
};

// Bilinear value at the rotated point (xr, yr) (m) from the cell's look-up
// stations (rotated coordinates in stations.x, stations.y). Empty when the
// rectangle gives none (a corner without a valid station, or a rectangle of
// no width or height): the caller falls back to anisotropic IDW.
std::optional<double> Bilinear(const StationView& stations, const LookUpCorners& corners, double xr, double yr,
                               double stationNodata);

// The first station (ascending) whose coordinates lie strictly inside
// x + x1 .. x + x2 and y + y1 .. y + y2; 0 when none does.
int FindStationInWindow(const StationView& stations, double x, double y, double x1, double x2, double y1, double y2);

// 1 when any of flags[1..n] is not 0, else 0.
int AnyFlagSet(const std::vector<int>& flags, int n);

// What the look-up search needs of the grid: the cells' rotated
// coordinates and the domain.
struct LookUpGrid {
  const Matrix2D* xr = nullptr;
  const Matrix2D* yr = nullptr;
  const Matrix2D* zones = nullptr;  // cells at the nodata value are skipped
  const std::vector<RowRange>* rowRange = nullptr;
  double nodata = -9999.0;
  int nrows = 0;
  int ncols = 0;
};

// The look-up stations of every domain cell: the station nearest to the cell
// in the rotated frame and its neighbours in the mesh found in windows of
// the average horizontal and vertical station distances h and v (m).
LookUpStations ChooseLookUpStations(DiagLog& log, const StationView& rotated, const LookUpGrid& grid, double h,
                                    double v);

}  // namespace zentrova
