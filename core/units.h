// The units of the model and the constants that convert between them.
//
// Internal units: water in mm (1 mm = 1 kg/m2) for storages and in mm per
// time step for fluxes, discharge inside routing in mm per time step over
// an area; temperatures in degrees C (the snow model's energy balance works
// in K); time intervals in minutes, times of the day in hours; radiation sums
// in Wh/m2 per step, energy fluxes in W/m2; pressures in hPa. Grids have
// rows 1..nrows and columns 1..ncols; -9999 marks nodata.
#pragma once

namespace zentrova {

inline constexpr double kSecondsPerMinute = 60.0;
inline constexpr double kMinutesPerHour = 60.0;
inline constexpr double kSecondsPerHour = 3600.0;
inline constexpr double kHoursPerDay = 24.0;
inline constexpr double kMinutesPerDay = 1440.0;
// The longest time step the model takes: a year of 366 days.
inline constexpr double kLongestStepMinutes = 366.0 * kMinutesPerDay;
inline constexpr double kMillimetresPerMetre = 1000.0;

// 0 degrees C in K.
inline constexpr double kZeroCelsius = 273.15;
// 0 degrees C in K as the snow model's energy-balance methods take it (the
// triple point of water): their melting point, and the offset by which they
// turn degrees C into K.
inline constexpr double kEnergyBalanceMeltingPoint = 273.16;

// Solar constant, as adopted by the World Meteorological Organization in
// 1981 (Froehlich and Brusa 1981) [W/m2].
inline constexpr double kSolarConstant = 1367.0;

// Stefan-Boltzmann constant, rounded as the radiation balances use it
// (CODATA 2018: 5.670374419e-8) [W/(m2 K4)].
inline constexpr double kStefanBoltzmann = 5.67e-8;

}  // namespace zentrova
