/*
 * Gives a value at a point either from the nearest station, moved by lapse rates, or from four
 * stations around the point. For the second way ChooseLookUpStations picks the corner stations of
 * the domain cells from coordinates, without looking at station values; Bilinear tests at the time
 * of its call whether those stations have values. Index 0 stands for no station, which is why the
 * loops start at 1.
 */
#include "meteo/station_methods.h"

namespace zentrova {
namespace {

constexpr double kFarAway = 1e20;      // m^2: start of the nearest-station search
constexpr double kWindowFactor = 0.25;  // half width of a neighbour window, in station distances
constexpr double kNoHeight = -9998.0;   // heights and lapse rates not above it are not given

double SquaredDistance(const StationView& s, int i, double x, double y) {
  const double dx = s.x[i] - x;
  const double dy = s.y[i] - y;
  return dx * dx + dy * dy;
}

// The neighbour of station s in the window centred (east, north) station
// distances away; 0 when s is 0 or the window holds no station.
int Neighbour(const StationView& st, int s, double east, double north, double h, double v) {
  if (s == 0) return 0;
  // With h = 1000 a step west searches between 1250 and 750 m west of s. A distance of -9999, the
  // mark for no spacing, swaps the window's bounds, so no station fits and the result is 0.
  const double cx = st.x[s] + east * h;
  const double cy = st.y[s] + north * v;
  return FindStationInWindow(st, cx, cy, -kWindowFactor * h, kWindowFactor * h, -kWindowFactor * v,
                             kWindowFactor * v);
}

// The station nearest to (x, y), the first of equally near ones.
int Nearest(const StationView& s, double x, double y) {
  int best = 0;
  double bestDistance = kFarAway;
  for (int i = 1; i <= s.n; ++i) {
    const double d = SquaredDistance(s, i, x, y);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

LookUpCorners CornersOfCell(const StationView& st, double x, double y, double h, double v) {
  LookUpCorners c;
  const int s = Nearest(st, x, y);
  if (s == 0) return c;
  // These tell where the station lies as seen from the point, which fixes its corner. Equal
  // coordinates count as neither east nor north, so a station exactly at the point becomes sw.
  const bool east = st.x[s] - x > 0.0;
  const bool north = st.y[s] - y > 0.0;
  if (east && north) {
    c.ne = s;
    c.nw = Neighbour(st, s, -1, 0, h, v);
    c.sw = Neighbour(st, c.nw, 0, -1, h, v);
    c.se = Neighbour(st, s, 0, -1, h, v);
  } else if (east) {
    c.se = s;
    c.sw = Neighbour(st, s, -1, 0, h, v);
    c.nw = Neighbour(st, c.sw, 0, 1, h, v);
    c.ne = Neighbour(st, s, 0, 1, h, v);
  } else if (!north) {
    c.sw = s;
    c.nw = Neighbour(st, s, 0, 1, h, v);
    c.ne = Neighbour(st, c.nw, 1, 0, h, v);
    c.se = Neighbour(st, s, 1, 0, h, v);
  } else {
    c.nw = s;
    c.sw = Neighbour(st, s, 0, -1, h, v);
    c.se = Neighbour(st, c.sw, 1, 0, h, v);
    c.ne = Neighbour(st, s, 1, 0, h, v);
  }
  return c;
}

}  // namespace

LapseRateSettings EffectiveLapseRates(const LapseRateSettings& read) {
  LapseRateSettings r = read;
  // Without this, -9999 would be applied as a rate above the inversion. The negated test also
  // catches a rate that is not a number.
  if (!(read.upperLapseRate > kNoHeight)) r.inversionHeight = r.upperLapseRate = -9999.0;
  return r;
}

double ThiessenLapseRate(const StationView& s, double x, double y, double z, const LapseRateSettings& r,
                         double stationNodata) {
  int nearest = 0;
  double best = kFarAway;
  for (int i = 1; i <= s.n; ++i) {
    if (s.value[i] < -stationNodata) continue;
    const double d = SquaredDistance(s, i, x, y);
    if (d < best) {
      best = d;
      nearest = i;
    }
  }
  if (nearest == 0) return -stationNodata - 1.0;
  const double m = s.value[nearest];
  const double zs = s.altitude[nearest];
  if (r.pType && m == 0.0) return 0.0;
  if (!(r.inversionHeight > kNoHeight)) return m + (z - zs) * r.lapseRate;
  const double hi = r.inversionHeight;
  if (zs <= hi) {
    // A value of 10 at 500 m, the inversion at 800 m and rates of -0.01 below and 0.005 above give
    // 10 - 3 + 1 = 8 at 1000 m. The last return takes 8 at 1000 m back to 10 at 500 m.
    return z <= hi ? m + (z - zs) * r.lapseRate : m + (hi - zs) * r.lapseRate + (z - hi) * r.upperLapseRate;
  }
  return z > hi ? m + (z - zs) * r.upperLapseRate : m + (hi - zs) * r.upperLapseRate + (z - hi) * r.lapseRate;
}

std::optional<double> Bilinear(const StationView& s, const LookUpCorners& corners, double xr, double yr,
                               double stationNodata) {
  const auto present = [&](int station) { return station != 0 && !(s.value[station] < -stationNodata); };
  if (!present(corners.ne) || !present(corners.nw) || !present(corners.sw) || !present(corners.se)) {
    return std::nullopt;
  }
  // Must come before the width test, which would give no value for a single station.
  if (corners.ne == corners.nw && corners.ne == corners.sw && corners.ne == corners.se) {
    return s.value[corners.ne];
  }
  const double width = s.x[corners.ne] - s.x[corners.nw];
  const double height = s.y[corners.sw] - s.y[corners.nw];
  if (width == 0.0 || height == 0.0) return std::nullopt;
  const double u = (xr - s.x[corners.nw]) / width;
  // With sw south of nw, height is negative, so w runs from 0 at nw to 1 at sw. A point a quarter
  // of the way east and south weighs nw 0.5625, ne and sw 0.1875, se 0.0625.
  const double w = (yr - s.y[corners.nw]) / height;
  return (1 - u) * (1 - w) * s.value[corners.nw] + u * (1 - w) * s.value[corners.ne] +
         (1 - u) * w * s.value[corners.sw] + u * w * s.value[corners.se];
}

int FindStationInWindow(const StationView& s, double x, double y, double x1, double x2, double y1, double y2) {
  for (int i = 1; i <= s.n; ++i) {
    if (s.x[i] > x + x1 && s.x[i] < x + x2 && s.y[i] > y + y1 && s.y[i] < y + y2) return i;
  }
  return 0;
}

int AnyFlagSet(const std::vector<int>& flags, int n) {
  for (int i = 1; i <= n; ++i) {
    if (flags[static_cast<std::size_t>(i)] != 0) return 1;
  }
  return 0;
}

LookUpStations ChooseLookUpStations(DiagLog& log, const StationView& rotated, const LookUpGrid& g, double h,
                                    double v) {
  LookUpStations result(g.nrows, g.ncols);
  log << "choosing look-up-stations...";
  for (int row = 1; row <= g.nrows; ++row) {
    const RowRange span = (*g.rowRange)[static_cast<std::size_t>(row)];
    for (int col = span.first; col <= span.last; ++col) {
      // Cells skipped here or outside the row's span keep corners of 0, for which Bilinear returns
      // no value.
      if ((*g.zones)[row][col] == g.nodata) continue;
      result.At(row, col) = CornersOfCell(rotated, (*g.xr)[row][col], (*g.yr)[row][col], h, v);
    }
    log << ".";
  }
  log << "[end-entry]";
  return result;
}

}  // namespace zentrova
