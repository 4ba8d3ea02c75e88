// Solar geometry of the submodels: declination, equation of time, the sun's
// position, sunrise and sunset, and the split of a time step into day and
// night. Simple approximations: a cosine formula for the declination, a
// monthly table of the equation of time and the spherical relations of
// solar elevation and azimuth.
//
// Units: latitude, longitude, reference meridian and declination in degrees
// (east and north positive); azimuth, elevation and zenith angles in
// radians, the azimuth counted from north (0) through east (pi/2), south
// (pi) and west; times in hours; time intervals in minutes. Days of the year
// count February with 28 days.
#pragma once

#include <array>
#include <cmath>

namespace zentrova::solar {

// The value of pi of every conversion between degrees, radians and hours.
inline constexpr double kPi = 3.141592653;
inline constexpr double kDegreesPerRadian = 57.29577952383886;
// Half and full turn of the azimuth.
inline constexpr double kAzimuthHalfTurn = 3.14159265359;
inline constexpr double kAzimuthFullTurn = 6.28318530718;
// Days of the year per radian of its cycle (365 / 2 pi), the maximum
// declination in degrees, and the day offset of the winter solstice.
inline constexpr double kDaysPerRadian = 58.09155423;
inline constexpr double kMaxDeclination = 23.4;
inline constexpr double kSolsticeOffsetDays = 10.0;

// Equation of time (apparent minus mean solar time) on the first day of
// month m at index m, in minutes; index 0 is the December before, index 13
// the next January.
inline constexpr std::array<double, 14> kTimeEquationMinutes{
    11.3, -3.2, -13.6, -12.6, -4.2, 2.8, 2.5, -3.5, -6.3, -0.3, 10.0, 16.4, 11.3, -3.2};

// day of the year N [days] -> declination -23.4 cos((N + 10) / 58.09155423) [degrees]
double Declination(long dayOfYear);
// day, month [-] -> equation of time, linear between month firsts of a year of 365 days [hours]
double TimeEquation(long day, long month);
// angle [degrees] -> remainder of angle / 360, sign of the angle kept [degrees]
double ReduceDegrees(double angle);
// clock hour [h], equation of time [h], reference meridian, longitude [degrees] -> solar time 0..24 [h]
double SolarTime(double clockHour, double timeEquation, double referenceMeridian, double longitude);
// solar time [h], equation of time [h], reference meridian, longitude [degrees] -> clock time [h]
double SolarToClock(double solarTime, double timeEquation, double referenceMeridian, double longitude);

struct SunPosition {
  double azimuth = 0.0;    // radians from north, clockwise
  double elevation = 0.0;  // radians above the horizon
};

// latitude, declination [degrees], solar time [h] -> azimuth, elevation [rad]
SunPosition SunPositionAt(double latitude, double declination, double solarTime);
// A direction whose zenith angle has its cosine and sine worked out once,
// for the angles between it and many other directions.
struct Direction {
  double azimuth = 0.0;  // rad
  double cosZenith = 1.0;
  double sinZenith = 0.0;
};
// azimuth, zenith angle [rad] -> the direction
Direction DirectionOf(double azimuth, double zenith);
// azimuth and zenith angle of one direction [rad], another direction -> cosine of the angle between them [-]
inline double CosIncidence(double azimuth1, double zenith1, const Direction& other) {
  return std::cos(zenith1) * other.cosZenith + std::sin(zenith1) * other.sinZenith * std::cos(other.azimuth - azimuth1);
}
// azimuth and zenith angle of two directions [rad] -> cosine of the angle between them [-]
double CosIncidence(double azimuth1, double zenith1, double azimuth2, double zenith2);

enum class Daylight {
  RiseAndSet,  // the sun crosses the horizon
  PolarDay,    // the sun stays above the horizon all day
  PolarNight,  // the sun stays below the horizon all day
};

struct SunTimes {
  double sunrise = 24.0;  // hours; 24 when the sun does not cross the horizon
  double sunset = 0.0;    // hours; 0 when the sun does not cross the horizon
  Daylight daylight = Daylight::PolarDay;
};

// latitude, declination [degrees] -> sunrise and sunset in solar time [h]
SunTimes SunriseSunsetSolar(double latitude, double declination);

// Night hours and fractions of one time step.
struct DayNight {
  double sunrise = 0.0;             // clock hours 0..24
  double sunset = 0.0;              // clock hours 0..24
  double nightBeforeSunrise = 0.0;  // hours from the step start to sunrise
  double nightAfterSunset = 0.0;    // night hours after sunset within the step
  double nightFraction = 0.0;       // 0..1
  double dayFraction = 1.0;         // 0..1
  int nightFlag = 0;                // 1: the step counts as night
};

// Dark hours of an interval of the day.
struct DarkTime {
  double beforeSunrise = 0.0;  // hours from the interval start to sunrise
  double afterSunset = 0.0;    // hours after sunset within the interval
};

// sunrise, sunset in [0, 24), interval start and end [clock h], the dark
// hours of an interval that lies wholly in the night [h] -> dark hours [h]
DarkTime DarkHours(double sunrise, double sunset, double start, double end, double length);

// sunrise, sunset [clock h], daylight kind of the day, step end [h], time
// interval [min] -> night hours and fractions of the step
DayNight SplitStepDayNight(double sunrise, double sunset, Daylight daylight, double stepEnd,
                           double intervalMinutes);

}  // namespace zentrova::solar
