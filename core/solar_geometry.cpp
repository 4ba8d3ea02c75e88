/*
 * Computes where the sun stands and how much of a time step is dark. Declination and TimeEquation
 * supply the inputs; SunriseSunsetSolar then gives solar hours, which SolarToClock converts to
 * clock hours for SplitStepDayNight. That function wraps them into one day, lets DarkHours measure
 * the dark parts and reduces these to fractions and a flag. The functions keep no state, so their
 * order matters only through the values passed on.
 */
#include "core/solar_geometry.h"

#include <algorithm>
#include <cmath>

#include "core/ModelDate.h"
#include "core/units.h"

namespace zentrova::solar {
namespace {

constexpr double kRadiansPerDegree = kPi / 180.0;
constexpr double kDegreesPerHour = 15.0;
// A step counts as night above this night fraction, and as night when its
// day fraction is below the complement.
constexpr double kNightThreshold = 0.95;
constexpr double kDayThreshold = 0.05;

}  // namespace

double Declination(long dayOfYear) {
  // Day 355 gives an angle of one full turn and thus -23.4 degrees; day 172 lies near half a turn
  // and gives about +23.4.
  return -kMaxDeclination * std::cos((static_cast<double>(dayOfYear) + kSolsticeOffsetDays) / kDaysPerRadian);
}

double TimeEquation(long day, long month) {
  const auto m = static_cast<std::size_t>(ValidMonth(month));
  const double length = kMonthLengths365[m];
  const double d = static_cast<double>(day);
  // The two weights add up to 1 and shift from this month's first to the next one's. For 17
  // January they are 15/31 and 16/31, so -3.2 and -13.6 minutes blend to about -8.57 minutes, or
  // -0.143 hours.
  return ((length - d + 1.0) / length * kTimeEquationMinutes[m] +
          (d - 1.0) / length * kTimeEquationMinutes[m + 1]) /
         kMinutesPerHour;
}

double ReduceDegrees(double angle) { return std::fmod(angle, 360.0); }

double SolarTime(double clockHour, double timeEquation, double referenceMeridian, double longitude) {
  // fmod keeps the sign of its argument, so a day is added first. Clock hour 0.5 at longitude 0
  // with meridian 15 and no time equation gives 23.5, not -0.5.
  return std::fmod(timeEquation + clockHour - (referenceMeridian - longitude) / kDegreesPerHour + kHoursPerDay,
                   kHoursPerDay);
}

double SolarToClock(double solarTime, double timeEquation, double referenceMeridian, double longitude) {
  return solarTime + (referenceMeridian - longitude) / kDegreesPerHour - timeEquation;
}

SunPosition SunPositionAt(double latitude, double declination, double solarTime) {
  const double phi = latitude * kRadiansPerDegree;
  const double delta = declination * kRadiansPerDegree;
  const double hourAngleCos = std::cos((12.0 - solarTime) / 12.0 * kPi);
  // Rounding can push the sum just past 1, which would make the square root and acos below return
  // NaN.
  const double cosZ =
      std::clamp(std::sin(phi) * std::sin(delta) + std::cos(phi) * std::cos(delta) * hourAngleCos, -1.0, 1.0);
  const double sinZ = std::sqrt(1.0 - cosZ * cosZ);

  SunPosition p;
  p.elevation = 0.5 * kPi - std::acos(cosZ);
  if (sinZ > 0.0) {
    const double c = (std::cos(phi) * std::sin(delta) - std::cos(delta) * std::sin(phi) * hourAngleCos) / sinZ;
    p.azimuth = std::acos(std::clamp(c, -1.0, 1.0));
  } else {
    p.azimuth = kAzimuthHalfTurn;  // the sun in the zenith (or nadir)
  }
  // acos covers only the eastern half circle, so afternoon positions are mirrored to the west.
  if (solarTime > 12.0) p.azimuth = kAzimuthFullTurn - p.azimuth;
  return p;
}

Direction DirectionOf(double azimuth, double zenith) { return Direction{azimuth, std::cos(zenith), std::sin(zenith)}; }

double CosIncidence(double azimuth1, double zenith1, double azimuth2, double zenith2) {
  return CosIncidence(azimuth1, zenith1, DirectionOf(azimuth2, zenith2));
}

SunTimes SunriseSunsetSolar(double latitude, double declination) {
  const double phi = latitude * kRadiansPerDegree;
  const double delta = declination * kRadiansPerDegree;
  const double x = (std::sin(phi) / std::cos(phi)) * (std::sin(delta) / std::cos(delta));
  if (!(std::fabs(x) <= 1.0)) {
    // tan(phi) tan(delta) below -1: the sun stays below the horizon.
    return SunTimes{24.0, 0.0, x < -1.0 ? Daylight::PolarNight : Daylight::PolarDay};
  }
  // Exactly 6 and 18 are returned here, since the shortened kPi would leave a tiny remainder in
  // the general formula.
  if (x == 0.0) return SunTimes{6.0, 18.0, Daylight::RiseAndSet};
  // For x = 0.5 acos is a third of pi, giving sunrise at 4 and sunset at 20.
  const double sunrise = 12.0 / kPi * std::acos(x);
  return SunTimes{sunrise, kHoursPerDay - sunrise, Daylight::RiseAndSet};
}

DarkTime DarkHours(double sunrise, double sunset, double start, double end, double length) {
  const double R = sunrise;
  const double T = sunset;
  DarkTime d;
  d.beforeSunrise = (start <= R && end > R) ? R - start : 0.0;
  // Normal order, with daylight between R and T. For R = 6 and T = 18, a step from 17 to 20 has 2
  // dark hours after sunset, and one from 5 to 7 has 1 before sunrise.
  if (T > R) {
    if (R < end && end < T) {
      d.afterSunset = 0.0;
    } else if (start < T && T < end) {
      d.afterSunset = end - T;
    } else {
      d.afterSunset = length;
    }
  } else {
    // Here sunset has the smaller clock hour, as after wrapping past midnight, and the night lies
    // between T and R. With T = 2 and R = 10, a step from 4 to 5 is wholly dark.
    if (end < T) {
      d.afterSunset = 0.0;
    } else if (start < T) {
      d.afterSunset = end - T;
    } else if (end < R) {
      d.afterSunset = length;
    } else {
      d.afterSunset = 0.0;
    }
  }
  return d;
}

DayNight SplitStepDayNight(double sunrise, double sunset, Daylight daylight, double stepEnd,
                           double intervalMinutes) {
  const double e = stepEnd;
  const double length = intervalMinutes / kMinutesPerHour;
  const bool multiDay = intervalMinutes > kMinutesPerDay;
  // A step longer than a day is judged by its last 24 hours only, which is why the fraction below
  // is divided by 24 in that case.
  const double s = multiDay ? e - kHoursPerDay : e - length;

  DayNight r;
  const double R = std::fmod(sunrise + kHoursPerDay, kHoursPerDay);
  const double T = std::fmod(sunset + kHoursPerDay, kHoursPerDay);
  r.sunrise = R;
  r.sunset = T;
  if (daylight == Daylight::PolarDay) return r;  // the whole step is day
  if (daylight == Daylight::PolarNight) {
    r.nightAfterSunset = length;
    r.nightFraction = 1.0;
    r.dayFraction = 0.0;
    r.nightFlag = 1;
    return r;
  }

  const DarkTime dark = DarkHours(R, T, s, e, length);
  const double A = dark.beforeSunrise;
  const double N = dark.afterSunset;
  r.nightBeforeSunrise = A;
  r.nightAfterSunset = N;

  double F = (A + N) / (multiDay ? kHoursPerDay : length);
  if (F > 1.0) F -= 1.0;
  // Nearly dark steps are rounded up to full night: F = 0.96 becomes 1, while F = 0.9 keeps a day
  // fraction of 0.1 and flag 0.
  if (F > kNightThreshold) {
    r.nightFraction = 1.0;
    r.dayFraction = 0.0;
    r.nightFlag = 1;
  } else {
    r.nightFraction = F;
    r.dayFraction = 1.0 - F;
    r.nightFlag = r.dayFraction < kDayThreshold ? 1 : 0;
  }
  return r;
}

}  // namespace zentrova::solar
