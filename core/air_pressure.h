// Air pressure from the elevation: the two models of the system, each under
// its own name.
//
// Units: elevation in m above sea level, temperature in degrees C, pressure
// in hPa.
#pragma once

#include <cmath>

namespace zentrova {

// The evapotranspiration's barometric formula: an isothermal atmosphere whose
// scale height grows with the air temperature, 7991 m + 29.33 m/K x T, over
// 1013 hPa at sea level.
inline constexpr double kStandardAirPressure = 1013.0;      // hPa
inline constexpr double kBarometricScale = 7991.0;          // m
inline constexpr double kBarometricScalePerKelvin = 29.33;  // m/K

// elevation z [m], temperature T [C] -> air pressure 1013 exp(-z / (29.33 T + 7991)) [hPa]
inline double BarometricAirPressure(double z, double T) {
  return kStandardAirPressure * std::exp(-z / (kBarometricScalePerKelvin * T + kBarometricScale));
}

// The ICAO standard atmosphere (ISO 2533:1975) of the snow model's wet-bulb
// temperature: 1013.25 hPa and 288.15 K at sea level, a lapse rate of 0.0065
// K/m and the exponent g / (R L) rounded to 5.255.
inline constexpr double kIcaoSeaLevelPressure = 1013.25;    // hPa
inline constexpr double kIcaoSeaLevelTemperature = 288.15;  // K
inline constexpr double kIcaoLapseRate = 0.0065;            // K/m
inline constexpr double kIcaoExponent = 5.255;              // -

// elevation z [m] -> air pressure 1013.25 (1 - 0.0065 z / 288.15)^5.255 [hPa]
inline double StandardAtmosphereAirPressure(double z) {
  return kIcaoSeaLevelPressure * std::pow(1.0 - kIcaoLapseRate * z / kIcaoSeaLevelTemperature, kIcaoExponent);
}

}  // namespace zentrova
