#include "core/solar_geometry.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>

#include "core/ModelDate.h"

namespace zentrova::solar {
namespace {

TEST(SolarDate, MonthsOutsideTheYearIndexNoTable) {
  // The date of a step without meteorological data is -9999 in every field.
  EXPECT_DOUBLE_EQ(TimeEquation(1, -9999), -3.2 / 60.0);
  EXPECT_DOUBLE_EQ(TimeEquation(1, 9999), 11.3 / 60.0);
}

TEST(SolarDeclination, FirstOfJanuary) {
  EXPECT_DOUBLE_EQ(Declination(1), -23.4 * std::cos(11.0 / 58.09155423));
  EXPECT_NEAR(Declination(1), -22.98, 0.005);
}

TEST(SolarDeclination, SolsticesReachTheMaximum) {
  // (N + 10) / (365 / 2 pi) is pi at N = 172.5 (21/22 June).
  EXPECT_NEAR(Declination(172), 23.4, 0.001);
  EXPECT_NEAR(Declination(355), -23.4, 0.001);
}

TEST(SolarTimeEquation, LinearBetweenTheFirstsOfTwoMonths) {
  EXPECT_DOUBLE_EQ(TimeEquation(1, 1), -3.2 / 60.0);
  EXPECT_DOUBLE_EQ(TimeEquation(16, 1), (16.0 / 31.0 * -3.2 + 15.0 / 31.0 * -13.6) / 60.0);
  // The last day of December leans towards the next January (index 13).
  EXPECT_DOUBLE_EQ(TimeEquation(31, 12), (1.0 / 31.0 * 11.3 + 30.0 / 31.0 * -3.2) / 60.0);
}

TEST(SolarTimeEquation, TableAgreesWithSpencer1971) {
  // Spencer's Fourier series (Search 2(5), 1971) is good to about half a
  // minute; the table rounds to a tenth of a minute.
  for (long m = 1; m <= 12; ++m) {
    const double b = 2.0 * M_PI * (DayOfYearWithoutLeapDay(1, m) - 1) / 365.0;
    const double spencer = 229.18 * (0.000075 + 0.001868 * std::cos(b) - 0.032077 * std::sin(b) -
                                     0.014615 * std::cos(2 * b) - 0.040849 * std::sin(2 * b));
    EXPECT_NEAR(kTimeEquationMinutes[static_cast<std::size_t>(m)], spencer, 0.75) << "month " << m;
  }
}

TEST(SolarSunTimes, EquatorAtEquinoxRisesAtSixAndSetsAtEighteen) {
  const SunTimes t = SunriseSunsetSolar(0.0, 0.0);
  EXPECT_EQ(t.sunrise, 6.0);
  EXPECT_EQ(t.sunset, 18.0);
  EXPECT_EQ(t.daylight, Daylight::RiseAndSet);
}

TEST(SolarSunTimes, FaoExampleNineDayLength) {
  // FAO Irrigation and Drainage Paper 56, Examples 8 and 9: 3 September at
  // 20 degrees south, declination 0.120 rad, sunset hour angle 1.527 rad,
  // N = 24 / pi * 1.527 = 11.67 h (11.7 in the paper). The cosine formula
  // gives a declination 0.003 rad above FAO's sine formula, which moves the
  // sunset hour angle by about 0.001 rad and the day length by 0.01 h.
  const double declination = Declination(DayOfYearWithoutLeapDay(3, 9));
  EXPECT_NEAR(declination / kDegreesPerRadian, 0.120, 0.005);
  const SunTimes t = SunriseSunsetSolar(-20.0, declination);
  const double sunsetHourAngle = (t.sunset - 12.0) * kPi / 12.0;
  EXPECT_NEAR(sunsetHourAngle, 1.527, 0.005);
  EXPECT_NEAR(t.sunset - t.sunrise, 24.0 / M_PI * 1.527, 0.03);
  EXPECT_NEAR(t.sunset - t.sunrise, 11.7, 0.05);
}

TEST(SolarSunTimes, PolarDayAndPolarNightAreTold) {
  struct Case {
    double latitude, declination;
    Daylight daylight;
  };
  for (const Case& c : {Case{80, 23, Daylight::PolarDay}, Case{80, -23, Daylight::PolarNight},
                        Case{-80, 23, Daylight::PolarNight}, Case{-80, -23, Daylight::PolarDay}}) {
    const SunTimes t = SunriseSunsetSolar(c.latitude, c.declination);
    EXPECT_EQ(t.daylight, c.daylight) << c.latitude << " " << c.declination;
    EXPECT_EQ(t.sunrise, 24.0);
    EXPECT_EQ(t.sunset, 0.0);
  }
}

TEST(SolarClock, ShiftByLongitudeAndEquationOfTime) {
  // 15 degrees west of the reference meridian the sun is an hour late.
  EXPECT_DOUBLE_EQ(SolarToClock(12.0, 0.0, 15.0, 0.0), 13.0);
  EXPECT_DOUBLE_EQ(SolarToClock(12.0, 0.25, 0.0, 0.0), 11.75);
  EXPECT_DOUBLE_EQ(SolarTime(13.0, 0.0, 15.0, 0.0), 12.0);
  EXPECT_DOUBLE_EQ(SolarTime(23.5, 0.0, 0.0, 15.0), 0.5);
  EXPECT_DOUBLE_EQ(ReduceDegrees(370.0), 10.0);
  EXPECT_DOUBLE_EQ(ReduceDegrees(-370.0), -10.0);
}

TEST(SolarPosition, HandWorkedPositions) {
  const double halfPi = 0.5 * kPi;
  struct Case {
    double latitude, declination, solarTime, azimuth, elevation;
  };
  const Case cases[] = {
      {50, 0, 12, kPi, 40.0 / kDegreesPerRadian},   // noon at 50 N, equinox: due south, 40 degrees
      {0, 0, 6, halfPi, 0.0},                       // sunrise on the equator: due east on the horizon
      {0, 0, 18, 3 * halfPi, 0.0},                  // sunset: due west
      {-30, 0, 12, 0.0, 60.0 / kDegreesPerRadian},  // noon at 30 S: due north
  };
  for (const Case& c : cases) {
    const SunPosition p = SunPositionAt(c.latitude, c.declination, c.solarTime);
    EXPECT_NEAR(p.azimuth, c.azimuth, 1e-6) << c.latitude << " " << c.solarTime;
    EXPECT_NEAR(p.elevation, c.elevation, 1e-6) << c.latitude << " " << c.solarTime;
  }
}

TEST(SolarPosition, SunInTheZenithHasAzimuthPi) {
  const SunPosition p = SunPositionAt(0.0, 0.0, 12.0);
  EXPECT_EQ(p.azimuth, kAzimuthHalfTurn);
  EXPECT_NEAR(p.elevation, 0.5 * kPi, 1e-7);
}

TEST(SolarPosition, SunDueNorthIsNorthNotSouth) {
  // The azimuth cosine rounds to just above 1 here; taken unclamped it
  // would put the sun in the south.
  for (const auto& [latitude, declination] : {std::pair{0.0, 10.0}, std::pair{10.0, 20.0}}) {
    const SunPosition p = SunPositionAt(latitude, declination, 12.0);
    EXPECT_NEAR(p.azimuth, 0.0, 1e-6) << latitude;
    EXPECT_NEAR(p.elevation, (90.0 - (declination - latitude)) / kDegreesPerRadian, 1e-6);
  }
}

TEST(SolarIncidence, SlopesAgainstTheSun) {
  EXPECT_DOUBLE_EQ(CosIncidence(1.0, 0.0, 2.0, 0.3), std::cos(0.3));  // flat ground: cos of the zenith angle
  EXPECT_NEAR(CosIncidence(kPi, 0.5 * kPi, kPi, 0.5 * kPi), 1.0, 1e-12);   // wall facing a low sun
  EXPECT_NEAR(CosIncidence(0.0, 0.5 * kPi, kPi, 0.5 * kPi), -1.0, 1e-12);  // wall turned away
}

struct StepCase {
  const char* what;
  double sunrise, sunset;
  Daylight daylight;
  double stepEnd, interval;
  double before, after, night, day;
  int flag;
  friend void PrintTo(const StepCase& c, std::ostream* os) { *os << c.what; }
};

class SolarDayNight : public ::testing::TestWithParam<StepCase> {};

TEST_P(SolarDayNight, SplitsTheStep) {
  const StepCase& c = GetParam();
  const DayNight r = SplitStepDayNight(c.sunrise, c.sunset, c.daylight, c.stepEnd, c.interval);
  EXPECT_DOUBLE_EQ(r.nightBeforeSunrise, c.before);
  EXPECT_DOUBLE_EQ(r.nightAfterSunset, c.after);
  EXPECT_DOUBLE_EQ(r.nightFraction, c.night);
  EXPECT_DOUBLE_EQ(r.dayFraction, c.day);
  EXPECT_EQ(r.nightFlag, c.flag);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, SolarDayNight,
    ::testing::Values(
        StepCase{"daily step ending at 24", 6, 18, Daylight::RiseAndSet, 24, 1440, 6, 6, 0.5, 0.5, 0},
        StepCase{"hour after sunset", 6, 18, Daylight::RiseAndSet, 21, 60, 0, 1, 1, 0, 1},
        StepCase{"hour at noon", 6, 18, Daylight::RiseAndSet, 12, 60, 0, 0, 0, 1, 0},
        StepCase{"sunrise inside the hour", 5.5, 18, Daylight::RiseAndSet, 6, 60, 0.5, 0, 0.5, 0.5, 0},
        StepCase{"sunset inside the hour", 6, 18.25, Daylight::RiseAndSet, 19, 60, 0, 0.75, 0.75, 0.25, 0},
        StepCase{"two-day step counts by 24 h", 6, 18, Daylight::RiseAndSet, 24, 2880, 6, 6, 0.5, 0.5, 0},
        StepCase{"clock times wrap into 0..24", 30, -6, Daylight::RiseAndSet, 24, 1440, 6, 6, 0.5, 0.5, 0},
        StepCase{"polar day", 24, 0, Daylight::PolarDay, 0.5, 60, 0, 0, 0, 1, 0},
        StepCase{"polar night, hourly", 24, 0, Daylight::PolarNight, 12, 60, 0, 1, 1, 0, 1},
        StepCase{"polar night, daily", 24, 0, Daylight::PolarNight, 24, 1440, 0, 24, 1, 0, 1}),
    [](const ::testing::TestParamInfo<StepCase>& p) {
      std::string n = p.param.what;
      for (char& ch : n) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return n;
    });

}  // namespace
}  // namespace zentrova::solar
