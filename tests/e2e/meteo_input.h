// The meteorological inputs of the example basins as the hostile-input
// tables change them: a station file copied beside the control file and
// edited there, a regression file or grid list written for a variable, and
// the few daily steps of the glacierized basin that show a fault.
#pragma once

#include <functional>
#include <string>

#include "support/example_basin.h"

namespace zentrova::test {

// The glacierized basin (20 x 20 cells, daily temperature and
// precipitation of three stations from 1.10.2000).
inline constexpr const char* kGlacierBasin = "../glacier/glacier.ctl";

// The model period of the glacierized basin: the days 1.10.2000 to
// days.10.2000, one step each.
void SetGlacierDays(ExampleBasin& basin, int days);

// The example's station file "$meteo//<fileName>" edited into a copy of
// the same name beside the control file, which the section then reads.
void EditStationFile(ExampleBasin& basin, const std::string& fileName,
                     const std::function<std::string(const std::string&)>& edit);

// The edit of a hostile-input case: `days` steps of the glacierized basin
// with the first occurrence of `from` in the station file replaced by `to`.
std::function<void(ExampleBasin&)> GlacierStationFileWith(int days, const std::string& fileName,
                                                          const std::string& from, const std::string& to);

// The start of the row of a date in the example's station files
// ("2000\t10\t3\t0\t").
std::string RowStart(int year, int month, int day, int hour);
// The text without the row that begins with rowStart (which must be there).
std::string WithoutRow(const std::string& text, const std::string& rowStart);
// The text up to the row that begins with rowStart (which must be there),
// without it.
std::string EndBeforeRow(const std::string& text, const std::string& rowStart);
// Replaces the first occurrence of a text (which must be there).
std::string Replaced(std::string text, const std::string& from, const std::string& to);

// The temperature section of the glacierized basin with the interpolation
// method, its station file line and its line 3 (regression file, grid list
// or parameters) as given; everything after as in the example.
void SetGlacierTemperature(ExampleBasin& basin, int method, const std::string& stationLine,
                           const std::string& line3);

// The text form of a regression file with one row per day of October 2000
// from day 1 to lastDay, every parameter set giving -5 degrees C everywhere,
// without the day skipDay (0: none).
std::string RegressionRows(int lastDay, int skipDay = 0);
// Writes the regression file beside the control file; returns its path.
std::string WriteRegressionFile(ExampleBasin& basin, const std::string& content);

// A grid list naming, for every day of October 2000 from day 1 to lastDay,
// a grid of the glacierized basin that holds -5 everywhere; returns its
// path.
std::string WriteGridList(ExampleBasin& basin, int lastDay, bool dosLineEnds = false);

}  // namespace zentrova::test
