/*
 * Computes how water flows through one channel at a series of discharges and derives its delays
 * from that. WithChannelDefaults prepares the values, BuildWQTable fills the rows from the largest
 * discharge down, and FirstBadRow, TravelSteps and QueueLength check the result before
 * BuildTranslation converts and allocates. FormatWQTable prints the table and needs the
 * translation to be built, since it shows N, the storage count and the delays.
 */
#include "routing/wqtab.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <utility>

#include "core/linear_storage.h"

namespace zentrova {
namespace {

// Defaults of channel values not above 0.
constexpr double kDefaultStorageConstant = 0.01;  // h
constexpr double kDefaultWidth = 0.1;             // m
constexpr double kDefaultDepth = 0.1;             // m
constexpr double kDefaultManning = 1.0;
constexpr double kDefaultRootSlope = 0.0316;
constexpr double kDefaultLength = 1.0;          // m
constexpr double kDefaultCatchmentArea = 1e-6;  // km2

constexpr double kStartVelocity = 1.0;       // m/s, mean channel of the top row
constexpr int kFloodPlainPasses = 50;
constexpr double kFloodPlainTolerance = 0.01;  // m, mean-channel depth against flood-plain depth + Dm
constexpr double kNoConstant = -9999.0;

// NaN fails the comparison as well and takes the fallback.
double Positive(double value, double fallback) { return value > 0.0 ? value : fallback; }

void Append(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& text, const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // vsnprintf returns the length the full text would have had, so a longer text is cut to the 255
  // characters that are in the buffer.
  if (n > 0) text.append(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1));
}

// The storage constant [h] of a factor exp(-1 / k).
double StorageConstant(double factor) {
  // Inverts exp(-1 / k): k = 2 gives 0.6065, and -1 / ln(0.6065) is 2 again. ln(1) is 0 and would
  // divide by zero, so that factor is answered first.
  if (factor == 1.0) return 0.0;
  // A very small k, such as 0.001 h, underflows to a factor of 0, which has no logarithm. The
  // negated test catches NaN too.
  if (!(factor > 0.0)) return kNoConstant;
  return -1.0 / std::log(factor);
}

// The depths and velocities of one row; vm and vf carry the velocities of
// the row above into this row's iterations.
struct RowFlow {
  double Qm = 0.0, Qf = 0.0;
  ManningFlow mean, flood;
};

// Moves discharge between the two sections until their water levels agree. What one gains the
// other loses, so Qm + Qf stays the discharge of the row.
void SplitIntoFloodPlain(RowFlow& r, const ChannelValues& c) {
  // With a velocity of 0 the exchange below would be 0 and the flood plain would never receive
  // water.
  r.flood.velocity = r.mean.velocity;
  for (int pass = 0; pass < kFloodPlainPasses; ++pass) {
    // Midway between the two water levels, both measured from the bed of the mean channel. With a
    // mean depth of 1.4, Dm 1.0 and a dry flood plain, level is 1.2 and change 0.2.
    const double level = (r.flood.depth + r.mean.depth + c.meanDepth) * 0.5;
    r.flood.depth = level - c.meanDepth;
    const double change = std::fabs(r.mean.depth - level);
    // The smaller of the two flows that a layer of this thickness carries, which limits the step
    // to what either section can pass.
    const double exchange = std::min(c.meanWidth * change * r.mean.velocity, change * c.floodWidth * r.flood.velocity);
    if (r.mean.depth > level) {
      r.Qm -= exchange;
      r.Qf += exchange;
    } else {
      r.Qm += exchange;
      r.Qf -= exchange;
    }
    // Both solutions start from the velocity of the previous pass, which is close to the new one.
    r.mean = SolveManningVelocity(r.Qm, c.meanWidth, r.mean.velocity, c.manningMean, c.slope, kManningTolerance,
                                  kManningIterations);
    r.flood = SolveManningVelocity(r.Qf, c.floodWidth, r.flood.velocity, c.manningFlood, c.slope,
                                   kManningTolerance, kManningIterations);
    if (std::fabs(r.mean.depth - r.flood.depth - c.meanDepth) <= kFloodPlainTolerance) break;
  }
}

void ResizeRows(wqtab& w) {
  const auto n = static_cast<std::size_t>(w.rows) + 1;
  for (std::vector<double>* a : {&w.q, &w.qmm, &w.Q, &w.v, &w.vm, &w.vf, &w.t, &w.Rm, &w.Rf, &w.dm, &w.df,
                                 &w.floodShare}) {
    a->assign(n, 0.0);
  }
  w.delay.assign(n, 0);
}

// True when t1 / n <= ttop / n + the step in hours.
bool SpreadFits(double t1, double ttop, double stepHours, double n) { return t1 / n <= ttop / n + stepHours; }

// The smallest n >= 2 with SpreadFits: a first guess in closed form, then
// moved to exactly the smallest such n (the condition holds for every n
// above its boundary). The travel times span at most kMaxTravelSteps.
int SubChannelCount(double t1, double ttop, double stepHours) {
  if (t1 <= ttop + stepHours) return 1;
  // With t1 = 10, ttop = 2 and a step of 1 h the guess is 8. It fits, as 1.25 <= 0.25 + 1, while 7
  // does not, as 1.43 > 1.29, so 8 is returned. The loops only correct a guess that rounding has
  // moved off the boundary.
  int n = std::max(2, static_cast<int>(std::ceil((t1 - ttop) / stepHours)));
  while (n > 2 && SpreadFits(t1, ttop, stepHours, n - 1)) --n;
  while (!SpreadFits(t1, ttop, stepHours, n)) ++n;
  return n;
}

// The delay of a row in sub-intervals with N sub-channels.
double RowDelay(const wqtab& w, int row, int N) { return w.t[row] / N / w.dt * kMinutesPerHour * w.nSub; }

}  // namespace

ChannelValues WithChannelDefaults(ChannelValues v) {
  v.kh = Positive(v.kh, kDefaultStorageConstant);
  v.kv = Positive(v.kv, kDefaultStorageConstant);
  v.meanWidth = Positive(v.meanWidth, kDefaultWidth);
  v.floodWidth = Positive(v.floodWidth, kDefaultWidth);
  v.meanDepth = Positive(v.meanDepth, kDefaultDepth);
  v.manningMean = Positive(v.manningMean, kDefaultManning);
  v.manningFlood = Positive(v.manningFlood, kDefaultManning);
  // The default is already a root, of a slope of about 0.001. Apply this function once only: a
  // second call would take the root of the root.
  v.slope = v.slope > 0.0 ? std::sqrt(v.slope) : kDefaultRootSlope;
  v.length = Positive(v.length, kDefaultLength);
  v.catchmentArea = Positive(v.catchmentArea, kDefaultCatchmentArea);
  return v;
}

// Needs the values as read, because after WithChannelDefaults none is below 0. A value of 0 is not
// listed although it is replaced too.
std::string NegativeChannelValues(const ChannelValues& v) {
  const std::pair<const char*, double> values[] = {
      {"kh", v.kh},          {"kv", v.kv},           {"Bm", v.meanWidth}, {"Bf", v.floodWidth},
      {"Dm", v.meanDepth},   {"Mm", v.manningMean},  {"Mf", v.manningFlood}, {"slope", v.slope},
      {"L", v.length},       {"Ac", v.catchmentArea}};
  std::string text;
  for (const auto& [name, value] : values) {
    if (!(value < 0.0)) continue;
    if (!text.empty()) text += ", ";
    Append(text, "%s %g", name, value);
  }
  return text;
}

ManningFlow SolveManningVelocity(double discharge, double width, double startVelocity, double manning,
                                 double rootSlope, double tolerance, int iterations) {
  ManningFlow f;
  double u = startVelocity;
  for (int i = 0; i < iterations; ++i) {
    // For 2 m3/s in a width of 2 m at 1 m/s the area is 2, the depth 1, the wetted perimeter 4 and
    // the radius 0.5. A velocity of 0 gives an area of 0 instead of a division by zero.
    const double area = u > 0.0 ? discharge / u : 0.0;
    f.depth = area / width;
    const double perimeter = 2.0 * f.depth + width;
    f.radius = perimeter > 0.0 ? area / perimeter : 0.0;
    // A radius below 0, from a negative discharge, would make pow return NaN. The velocity becomes
    // 0 instead, and the next pass settles depth and radius at 0.
    f.velocity = f.radius > 0.0 ? std::pow(f.radius, kManningExponent) * manning * rootSlope : 0.0;
    if (std::fabs(u - f.velocity) <= tolerance) break;
    u = f.velocity;
  }
  return f;
}

wqtab BuildWQTable(const ChannelValues& c, const TableHead& head) {
  wqtab w;
  w.rows = static_cast<int>(head.nInt) + 1;
  w.logStep = std::log(head.qmax / head.qmin) / head.nInt;
  w.qmin = head.qmin;
  w.dt = head.dt;
  w.nSub = head.nSub;
  ResizeRows(w);
  double vm = kStartVelocity;
  // The order matters: each row starts its iteration from the mean-channel velocity of the row
  // above, and only the top row uses kStartVelocity.
  for (int i = w.rows; i >= 1; --i) {
    // Equals qmin * exp((i - 1) * logStep). For qmin 1, qmax 100 and nInt 4 the rows are 1, 3.16,
    // 10, 31.6 and 100.
    w.q[i] = std::exp(std::log(head.qmax) - (head.nInt + 1.0 - i) * w.logStep);
    w.qmm[i] = kSpecificToMMPerHour * w.q[i] * head.dt / kMinutesPerHour;
    w.Q[i] = w.q[i] / kLitresPerCubicMetre * c.catchmentArea;
    RowFlow r;
    r.Qm = w.Q[i];
    r.mean = SolveManningVelocity(r.Qm, c.meanWidth, vm, c.manningMean, c.slope, kManningTolerance,
                                  kManningIterations);
    if (r.mean.depth > c.meanDepth) SplitIntoFloodPlain(r, c);
    vm = r.mean.velocity;
    const double total = r.Qm + r.Qf;
    const double share = r.Qf / total;
    // Mean velocity weighted by discharge. The share is used unclamped here so that the two
    // weights add up to 1.
    w.v[i] = r.Qm / total * r.mean.velocity + share * r.flood.velocity;
    // The exchange between mean channel and flood plain may overshoot near
    // bankfull (a flood plain that gives more than it carries); the part
    // of the flow that takes the flood plain stays a share.
    w.floodShare[i] = std::clamp(share, 0.0, 1.0);
    w.vm[i] = r.mean.velocity;
    w.vf[i] = r.flood.velocity;
    w.Rm[i] = r.mean.radius;
    w.Rf[i] = r.flood.radius;
    w.dm[i] = r.mean.depth;
    w.df[i] = r.flood.depth;
    w.t[i] = c.length / w.v[i] / kSecondsPerHour;
  }
  // One unit of time per sub-interval: the factors depend neither on dt nor on nSub.
  w.meanFactor = LinearStorageFactor(1.0, c.kh);
  w.floodFactor = LinearStorageFactor(1.0, c.kv);
  return w;
}

int FirstBadRow(const wqtab& w) {
  for (int i = 1; i <= w.rows; ++i) {
    // A velocity of 0 makes the travel time infinite, and NaN fails both tests. The functions
    // below rely on usable rows.
    if (!(std::isfinite(w.v[i]) && w.v[i] > 0.0 && std::isfinite(w.t[i]) && w.t[i] > 0.0)) return i;
  }
  return 0;
}

double TravelSteps(const wqtab& w) { return w.t[1] * kMinutesPerHour / w.dt; }

// Works in double so that a count beyond the range of int can still be compared with the limit.
// The truncation matches the conversion in BuildTranslation: nSub 4, a largest delay of 5 and N 2
// give (4 + 5) * 2 + 4 = 22.
double QueueLength(const wqtab& w) {
  const int N = SubChannelCount(w.t[1], w.t[w.rows], w.dt / kMinutesPerHour);
  double largest = 0.0;
  for (int i = 1; i <= w.rows; ++i) largest = std::max(largest, std::trunc(RowDelay(w, i, N)));
  return (w.nSub + largest) * N + w.nSub;
}

void BuildTranslation(wqtab& w) {
  w.N = SubChannelCount(w.t[1], w.t[w.rows], w.dt / kMinutesPerHour);
  int largest = 0;
  for (int i = 1; i <= w.rows; ++i) {
    // A travel time of 3 h over 2 sub-channels is 1.5 h each, which is 3 steps of 30 minutes and,
    // with nSub 4, a delay of 12. Fractions are dropped.
    w.delay[i] = static_cast<int>(RowDelay(w, i, w.N));
    largest = std::max(largest, w.delay[i]);
  }
  w.storageCount = (w.nSub + largest) * w.N;
  const auto n = static_cast<std::size_t>(w.N) + 2;
  w.queuePosition.assign(n, 0);
  w.account.assign(n, 0.0);
  w.qvzuq.assign(n, 0.0);
  w.Qaus = Matrix2D(w.N + 1, w.nSub + 1);
}

int wqtab::FindTableIndex(double mm) const {
  int k = 1;
  if (logStep > 0.0) {
    const double specific = kMMToSpecificPerMinute / dt * mm;
    // With qmin 1, logStep 0.5 and a specific discharge of 10, ln(10) / 0.5 is 4.6 and gives row
    // 5, whose q is 7.39; row 6 has 12.18. A discharge equal to a row's q falls to the row below.
    const double r = std::ceil(std::log(std::max(kSmallestLookupDischarge, specific) / qmin) / logStep);
    // The range is tested in double, before the conversion to int, so a huge quotient cannot
    // overflow.
    k = r > 1.0 ? (r < rows ? static_cast<int>(r) : rows) : 1;
  }
  return std::min(k, rows);
}

std::string FormatWQTable(const wqtab& w, const ChannelValues& c, const TableHead& head) {
  std::string s = "input parameters from the control file:\n";
  s += "------------------------------------------\n";
  Append(s, "storage constant mean channel [h] : %7.2f\n", StorageConstant(w.meanFactor));
  Append(s, "storage constant flood plain [h]  : %7.2f\n", StorageConstant(w.floodFactor));
  Append(s, "width of the mean channel [m]     : %7.2f\n", c.meanWidth);
  Append(s, "width of flood plains  [m]        : %7.2f\n", c.floodWidth);
  Append(s, "depth of mean channel  [m]        : %7.2f\n", c.meanDepth);
  Append(s, "Manning-coef. mean chan[m^(1/3)/s]: %7.2f\n", c.manningMean);
  Append(s, "Manning-ceof. flood pl.[m^(1/3)/s]: %7.2f\n", c.manningFlood);
  // Squared because the slope is held as its root, so c must have gone through
  // WithChannelDefaults.
  Append(s, "slope angle            [1/1]      : %7.4f\n", c.slope * c.slope);
  Append(s, "channel length         [m]        : %7.1f\n", c.length);
  Append(s, "catchment area         [km^2]     : %7.2f\n", c.catchmentArea);
  Append(s, "min. spec. discharge   [l/s/km^2] : %7.1f\n", head.qmin);
  Append(s, "max. spec. discharge   [l/s/km^2] : %7.1f\n", head.qmax);
  Append(s, "intervals for w-q-table[-]        : %7.0f\n", head.nInt + 1.0);
  Append(s, "sub-intervals (time)   [-]        : %7d  \n", head.nSub);
  Append(s, "number of sub-channels            : %7.0f\n", static_cast<double>(w.N));
  // The same sum that QueueLength returns.
  Append(s, "total number of storage elements  : %7d  \n", w.storageCount + head.nSub);
  const std::string dashes(79, '-');
  s += dashes + "\n";
  s += "  #    q      q       Q     dm    df     v      vm     vf     t   delta   Qm/Q \n";
  s += "     [mm]  l/s/km2 [m^3/s]  [m]   [m]   [m/s]  [m/s]  [m/s]  [h]  [Int]   [1/1]\n";
  s += dashes + "\n";
  for (int i = 1; i <= w.rows; ++i) {
    Append(s, "%3d  %5.3f %6.1f %7.2f  %5.2f %5.2f %5.2f  %5.2f  %5.2f  %5.2f  %3d   %5.3f\n", i, w.qmm[i], w.q[i],
           w.Q[i], w.dm[i], w.df[i], w.v[i], w.vm[i], w.vf[i], w.t[i], w.delay[i], w.floodShare[i]);
  }
  return s;
}

}  // namespace zentrova
