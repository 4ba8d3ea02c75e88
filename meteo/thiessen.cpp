/*
 * Scans the stations once for the smallest squared distance, passing over missing values; the
 * missing marker is the starting result.
 */
#include "meteo/thiessen.h"

namespace zentrova {

namespace {
// Squared distance (m2) that every station is nearer than.
constexpr double kFarAway = 1e20;
}  // namespace

double Thiessen(const StationView& s, double x, double y, double stationNodata) {
  double best = kFarAway;
  double value = -stationNodata - 1.0;
  for (int i = 1; i <= s.n; ++i) {
    if (s.value[i] < -stationNodata) continue;
    const double dx = s.x[i] - x;
    const double dy = s.y[i] - y;
    const double q = dx * dx + dy * dy;
    // With <= a later station at equal distance replaces the earlier one, whereas
    // ThiessenLapseRate keeps the first.
    if (q <= best) {
      best = q;
      value = s.value[i];
    }
  }
  return value;
}

double Thiessen(const StationFile& file, double x, double y) { return Thiessen(file.View(), x, y, file.Nodata()); }

}  // namespace zentrova
