#include "meteo/elevation_regression.h"

#include <limits>

namespace zentrova {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Value of the zone line of elevation z (m).
double ZoneLineValue(const RegressionParameters& p, double z) {
  const int k = z < p.zlow ? 1 : (z > p.zup ? 3 : 2);
  return p.a[k] + p.b[k] * z;
}

// The stations of one elevation group: sums for the least-squares line
// value = a + b * z.
struct Group {
  int count = 0;
  double sumZ = 0.0;
  double sumValue = 0.0;
  double sumValueZ = 0.0;
  double sumZ2 = 0.0;
  double lowestZ = kInfinity;
  double highestZ = -kInfinity;

  void Add(double z, double value) {
    ++count;
    sumZ += z;
    sumValue += value;
    sumValueZ += value * z;
    sumZ2 += z * z;
    if (z < lowestZ) lowestZ = z;
    if (z > highestZ) highestZ = z;
  }
  Group& operator+=(const Group& o) {
    count += o.count;
    sumZ += o.sumZ;
    sumValue += o.sumValue;
    sumValueZ += o.sumValueZ;
    sumZ2 += o.sumZ2;
    if (o.lowestZ < lowestZ) lowestZ = o.lowestZ;
    if (o.highestZ > highestZ) highestZ = o.highestZ;
    return *this;
  }
  double MeanZ() const { return sumZ / count; }
  double MeanValue() const { return sumValue / count; }

  // A group spanning less than the cluster range becomes one point at its
  // mean altitude with its mean value. So does a group whose stations all
  // stand at one altitude, which has no line of its own.
  void ClusterIfNarrow(double clusterRange) {
    if (count < 2) return;
    const double span = highestZ - lowestZ;
    if (span >= clusterRange && span != 0.0) return;
    const double z = MeanZ();
    const double value = MeanValue();
    *this = Group{};
    Add(z, value);
  }

  // The least-squares line; false (a and b unchanged) with fewer than two
  // points or a zero denominator.
  bool FitLine(double& a, double& b) const {
    if (count < 2) return false;
    const double denominator = sumZ2 - sumZ * sumZ / count;
    if (denominator == 0.0) return false;
    b = (sumValueZ - sumZ * sumValue / count) / denominator;
    a = (sumValue - b * sumZ) / count;
    return true;
  }
};

struct Line {
  double a;
  double b;
  double At(double z) const { return a + b * z; }
};

// The line through (z0, v0) and (z1, v1); the given fallback when both lie
// at one elevation.
Line ThroughPoints(double z0, double v0, double z1, double v1, const Line& fallback) {
  if (z0 == z1) return fallback;
  const double b = (v0 - v1) / (z0 - z1);
  return Line{v0 - b * z0, b};
}

// Step 1 and 2 of the fit: the valid stations split at L, plus the station
// nearest to L on the other side where the overlap or a lone station asks
// for it.
void SplitAtLowerInversion(const StationView& s, const EDRSettings& e, double nodata, Group& lower,
                           Group& upper) {
  const double L = e.lowerInversion;
  double highestBelow = -kInfinity;
  double lowestAbove = kInfinity;
  for (int i = 1; i <= s.n; ++i) {
    const double z = s.altitude[i];
    if (s.value[i] > -nodata) (z > L ? upper : lower).Add(z, s.value[i]);
    if (z < L && z > highestBelow) highestBelow = z;
    if (z > L && z < lowestAbove) lowestAbove = z;
  }
  for (int i = 1; i <= s.n; ++i) {
    if (!(s.value[i] > -nodata)) continue;
    const double z = s.altitude[i];
    if (z == highestBelow && (e.overlap > 0 || upper.count == 1)) upper.Add(z, s.value[i]);
    if (z == lowestAbove && (e.overlap > 0 || lower.count == 1)) lower.Add(z, s.value[i]);
  }
}

// Step 6: the line a group could not give follows from the other one.
void CompleteLines(const Group& lower, const Group& upper, double L, Line& line1, Line& line2) {
  const int E = lower.count;
  const int M = upper.count;
  if (E > 1 && M == 0) {
    line2 = line1;
  } else if (E > 1 && M == 1) {
    line2 = ThroughPoints(L, line1.At(L), upper.sumZ, upper.sumValue, line1);
  } else if (E == 1 && M == 0) {
    line1 = line2 = Line{lower.sumValue, 0.0};
  } else if (E == 1 && M > 1) {
    line1 = ThroughPoints(L, line2.At(L), lower.sumZ, lower.sumValue, line2);
  } else if (E == 0 && M > 1) {
    line1 = line2;
  } else if (E == 0 && M == 1) {
    line1 = line2 = Line{upper.sumValue, 0.0};
  }
}

// Steps 7 to 9: zone bounds and the lines of the three zones.
void SetZones(const EDRSettings& e, double nodata, Line line1, Line line2, RegressionParameters& p) {
  const double L = e.lowerInversion;
  p.zup = (line2.a > -nodata && line1.b != line2.b) ? (line2.a - line1.a) / (line1.b - line2.b) : L;
  p.zlow = 0.0;
  if (p.zup < L - e.tolerance || p.zup > e.upperInversion + e.tolerance) {
    p.zlow = L;
    p.zup = e.upperInversion;
  }
  const Line line3 = line2;
  if (p.zlow > 0.0) {
    // Line 2 connects line 1 at zlow with line 3 at zup.
    line2 = ThroughPoints(p.zlow, line1.At(p.zlow), p.zup, line3.At(p.zup), line1);
  } else {
    line2 = line1;
    line1.b = 0.0;
  }
  p.a[1] = line1.a;
  p.b[1] = line1.b;
  p.a[2] = line2.a;
  p.b[2] = line2.b;
  p.a[3] = line3.a;
  p.b[3] = line3.b;
  if (e.upperLapseRate > -9998.0) {
    p.a[3] = p.a[3] + p.b[3] * p.zup - e.upperLapseRate * p.zup;
    p.b[3] = e.upperLapseRate;
  }
}

// Step 10: the least-squares plane of the residuals over the map
// coordinates, by Cramer's rule on the normal equations. The coordinates are
// taken relative to the first valid station, which leaves the plane as it is
// and keeps the sums small. No plane with three stations or fewer, or when
// the stations lie on one straight line.
void FitResidualPlane(const StationView& s, double nodata, RegressionParameters& p) {
  int count = 0;
  double x0 = 0.0, y0 = 0.0;
  double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0, syy = 0.0, sr = 0.0, sxr = 0.0, syr = 0.0;
  for (int i = 1; i <= s.n; ++i) {
    if (!(s.value[i] > -nodata)) continue;
    if (count == 0) {
      x0 = s.x[i];
      y0 = s.y[i];
    }
    const double x = s.x[i] - x0;
    const double y = s.y[i] - y0;
    const double r = p.a[1] + s.value[i] - ZoneLineValue(p, s.altitude[i]);
    ++count;
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
    syy += y * y;
    sr += r;
    sxr += x * r;
    syr += y * r;
  }
  p.c = p.cx = p.cy = -nodata - 1.0;
  if (count <= 3 || p.a[1] < -nodata) return;
  const std::array<double, 3> row1{static_cast<double>(count), sx, sy};
  const std::array<double, 3> row2{sx, sxx, sxy};
  const std::array<double, 3> row3{sy, sxy, syy};
  const std::array<double, 3> rhs{sr, sxr, syr};
  const double det = Determinant3(row1, row2, row3);
  if (det == 0.0) return;
  p.cx = Determinant3(row1, rhs, row3) / det;
  p.cy = Determinant3(row1, row2, rhs) / det;
  p.c = (sr - sx * p.cx - sy * p.cy) / count - p.cx * x0 - p.cy * y0;
}

}  // namespace

RegressionParameters RegressionParameters::Missing(double stationNodata) {
  const double m = -stationNodata - 1.0;
  RegressionParameters p;
  p.a.fill(m);
  p.b.fill(m);
  p.zlow = p.zup = p.c = p.cx = p.cy = m;
  return p;
}

double RegressionValue(const RegressionParameters& p, double x, double y, double z, double stationNodata) {
  if (p.a[1] < -stationNodata) return -stationNodata - 1.0;
  double value = ZoneLineValue(p, z);
  if (!(p.c < -stationNodata)) value += p.c + p.cx * x + p.cy * y - p.a[1];
  return value;
}

double Determinant3(const std::array<double, 3>& r1, const std::array<double, 3>& r2,
                    const std::array<double, 3>& r3) {
  return r1[0] * (r2[1] * r3[2] - r2[2] * r3[1]) - r1[1] * (r2[0] * r3[2] - r2[2] * r3[0]) +
         r1[2] * (r2[0] * r3[1] - r2[1] * r3[0]);
}

RegressionParameters FitElevationRegression(const StationView& stations, const EDRSettings& settings,
                                       double stationNodata) {
  const double missing = -stationNodata - 1.0;
  const double L = settings.lowerInversion;
  Group lower;
  Group upper;
  SplitAtLowerInversion(stations, settings, stationNodata, lower, upper);
  lower.ClusterIfNarrow(settings.clusterRange);
  upper.ClusterIfNarrow(settings.clusterRange);

  RegressionParameters p = RegressionParameters::Missing(stationNodata);
  if (lower.count == 0 && upper.count == 0) {
    // Nothing to fit: the set stays missing.
    return p;
  }
  if (lower.count == 1 && upper.count == 1) {
    if (upper.sumZ - lower.sumZ >= settings.clusterRange) {
      Group both = lower;
      both += upper;
      lower = upper = both;
    } else {
      upper = Group{};
    }
  }
  Line line1{missing, missing};
  Line line2{missing, missing};
  lower.FitLine(line1.a, line1.b);
  upper.FitLine(line2.a, line2.b);
  CompleteLines(lower, upper, L, line1, line2);
  SetZones(settings, stationNodata, line1, line2, p);
  FitResidualPlane(stations, stationNodata, p);
  return p;
}

}  // namespace zentrova
