// The control-file section of one meteorological variable ("[<variable>]"),
// read by meteointerpol::ReadInterpolationParameters in this order:
//   1  interpolation method 1..12
//   2  station file line (two lines for methods 6 and 8; the grid list of
//      method 9): the file name first, "AdditionalColumns=<n>" anywhere
//   3  regression file name (methods 1 to 9), the regression parameters
//      (methods 10 and 11) or the lapse-rate parameters (method 12)
//   4  result grid file name      5  its write code
//   6  scaling factor             7  statistics file name and code
//   8  station nodata value N     9  IDW weight
//  10  IDW fraction (methods 3 and 11)
//  11  maximum distance (m)      12  anisotropy slope (degrees)
//  13  anisotropy ratio b/a      14  lower limit of results
//  15  replacement below it      16  upper limit of results
//  17  replacement above it      18  SzenUse (1: climate scenario on)
//  19  SzenMeth; then 12 monthly grid names (SzenMeth 5 and 6), or SzenNum
//      and SzenNum rows of x, y and 12 monthly values.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace zentrova {

// The methods of line 1.
namespace interpolation_method {
inline constexpr int kIdw = 1;
inline constexpr int kRegression = 2;
inline constexpr int kIdwRegression = 3;
inline constexpr int kThiessen = 4;
inline constexpr int kBilinear = 5;
inline constexpr int kBilinearGradients = 6;
inline constexpr int kSpline = 7;
inline constexpr int kSplineGradients = 8;
inline constexpr int kGridList = 9;
inline constexpr int kElevationRegression = 10;
inline constexpr int kIdwElevationRegression = 11;
inline constexpr int kThiessenLapseRate = 12;
inline constexpr int kFirst = 1;
inline constexpr int kLast = 12;

// Methods that read station files (all but 2 and 9).
constexpr bool ReadsStationFiles(int method) { return method != kRegression && method != kGridList; }
// Methods with two station files.
constexpr int StationFileCount(int method) {
  return method == kBilinearGradients || method == kSplineGradients ? 2 : 1;
}
}  // namespace interpolation_method

// The climate scenario methods of line 19.
namespace scenario_method {
inline constexpr int kAddPoints = 1;      // summand from the nearest scenario point
inline constexpr int kPercentPoints = 3;  // monthly values in percent, stored as factor
inline constexpr int kFactorGrids = 5;    // factor from the monthly grid
inline constexpr int kAddGrids = 6;       // summand from the monthly grid
constexpr bool UsesGrids(int method) { return method == kFactorGrids || method == kAddGrids; }
constexpr bool Adds(int method) { return method == kAddPoints || method == kAddGrids; }
}  // namespace scenario_method

struct StationFileLine {
  std::string fileName;
  int additionalColumns = 0;
  std::string line;  // the whole line of the control file
};

// One point of the scenario table: x, y, the values of January..December
// (months 1..12) and the value of the current day.
struct ScenarioPoint {
  double x = 0.0;
  double y = 0.0;
  std::array<double, 13> monthly{};
  double today = 0.0;
};

struct InterpolationSection {
  static constexpr double kUnset = -9999.0;

  int method = 0;
  std::vector<StationFileLine> stationLines;
  std::string regressionFileName;

  // Methods 10 and 11.
  double lowerInversion = 0.0;
  double upperInversion = 0.0;
  double tolerance = 0.0;
  int overlap = 0;
  double clusterRange = 0.0;
  double lapseRateAboveUpperInversion = kUnset;

  // Method 12.
  double lapseRate = 0.0;
  double inversionHeight = kUnset;
  double fixedUpperLapseRate = kUnset;
  bool pType = false;

  std::string resultGridFileName;
  int writeCode = 0;
  double scalingFactor = 1.0;
  std::string statisticsFileName;
  int statisticsCode = 0;
  double nodata = 9999.0;  // N: station values below -N are missing
  double idwWeight = 2.0;
  double idwFraction = 0.0;
  double maxDistance = 0.0;  // m, as written in the section
  double anisotropySlope = 0.0;  // degrees in the section
  double anisotropyRatio = 1.0;  // b/a
  double lowerLimit = 0.0;
  double lowerReplacement = 0.0;
  double upperLimit = 0.0;
  double upperReplacement = 0.0;

  int szenUse = 0;
  int szenMeth = 0;
  std::array<std::string, 13> scenarioGridNames;  // months 1..12
  std::vector<ScenarioPoint> scenarioPoints;
};

}  // namespace zentrova
