#include "meteo/thiessen.h"

namespace zentrova {

namespace {
// Squared distance (m2) that every station is nearer than.
constexpr double kFarAway = 1e20;
}  // namespace

double Thiessen(const StationFile& file, double x, double y) {
  double best = kFarAway;
  double value = file.Missing();
  for (int i = 1; i <= file.Count(); ++i) {
    const double v = file.Value(i);
    if (!file.IsValid(v)) continue;
    const double dx = file.X(i) - x;
    const double dy = file.Y(i) - y;
    const double q = dx * dx + dy * dy;
    if (q <= best) {
      best = q;
      value = v;
    }
  }
  return value;
}

}  // namespace zentrova
