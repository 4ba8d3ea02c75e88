/*
 * Multiplies precipitation by a correction factor that depends on temperature and wind speed. The
 * correction can act on the input of the interpolation, changing station values and regression
 * lines in place, or on the finished precipitation grid cell by cell. The constructor reads the
 * constants and links each variable to its interpolator and grid; if one exists only as a grid,
 * the station path is switched off and the grid path remains. The station path has to run after a
 * record is read and before it is interpolated. Both paths multiply in place, so using both in one
 * step, or one twice, applies the factor twice.
 */
#include "meteo/precicorrclass.h"

#include <algorithm>
#include <utility>

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "meteo/interpolation_section.h"
#include "meteo/meteointerpol.h"
#include "meteo/precipitation_refit.h"

namespace zentrova {
namespace {

constexpr const char* kModule = "precipitation_correction";
// A missing temperature counts as this much above the threshold: rain.
constexpr double kRainMargin = 1.0;

// Pure regression (methods 2 and 10) uses no station values.
bool UsesStationValues(int interpolationMethod) {
  return interpolationMethod != interpolation_method::kRegression &&
         interpolationMethod != interpolation_method::kElevationRegression;
}

// Methods that interpolate by regression lines, whose lines are re-fitted.
bool UsesRegressionLines(int interpolationMethod) {
  return interpolationMethod == interpolation_method::kRegression ||
         interpolationMethod == interpolation_method::kIdwRegression ||
         interpolationMethod == interpolation_method::kElevationRegression ||
         interpolationMethod == interpolation_method::kIdwElevationRegression;
}

}  // namespace

// The lists inputs and names belong together by position. Any exception, also one from the base
// class or a member, is turned into an exit code that is both stored in errorCode and thrown,
// since a constructor cannot finish normally after a failure.
precicorrclass::precicorrclass(int& errorCode, const SubmodelSettings& settings,
                               const std::vector<meteointerpol*>& inputs, const std::vector<std::string>& names,
                               int /*regionCount*/)
try : modelobject(settings.log, settings.controlFileName, settings.WriteAsciiGrids, settings.WriteDoubleGrids,
                  settings.InitialStateDirectory, settings.DefaultOutputDirectory, settings.processRegionTables),
      interpolators(inputs), variableNames(names) {
  errorCode = 0;
  name = kModule;
  SetGeometry(settings.ncols, settings.nrows, settings.xllcorner, settings.yllcorner, settings.cellsize,
              settings.nodata_value);
  SetGridMemory(settings.gridMemory);
  SetRowRange(settings.rowRange);
  ReadSection();
  // When switched off, no grid is looked up, so a model without these variables can still be set
  // up; the correction methods test do_it again before touching any input.
  if (do_it == 0) return;
  precipitation = FindInput("precipitation", true);
  temperature = FindInput("temperature", false);
  wind = FindInput("wind_speed", false);
  // The last interpolator supplies the nodata value when precipitation comes as a grid without an
  // interpolator of its own.
  if (!interpolators.empty()) precipitationNodata = interpolators.back()->GetNodata();
  if (precipitation.interpolator != nullptr) precipitationNodata = precipitation.interpolator->GetNodata();
  // TakeStations uses the precipitation interpolator without a test, which is why it is skipped
  // when a variable has only a grid.
  if (!incomplete) TakeStations();
} catch (...) {
  errorCode = CurrentFailureCode(exit_code::kOtherException, settings.log, "the precipitation correction");
  throw errorCode;
}

void precicorrclass::ReadSection() {
  // The values are read one after the other, so the order of these calls must match the order in
  // the section.
  OpenControlFile();
  FindSection("[precipitation_correction]", true);
  ReadControlValue(controlFile, do_it, "do_it fuer ");
  ReadControlValue(controlFile, constants.thresholdTemperature, "Grenztemperatur fuer ");
  ReadControlValue(controlFile, constants.rainConstant, "Konstante Regen fuer ");
  ReadControlValue(controlFile, constants.rainSlope, "Anstieg Regen fuer ");
  ReadControlValue(controlFile, constants.snowConstant, "Konstante Schnee fuer ");
  ReadControlValue(controlFile, constants.snowSlope, "Anstieg Schnee fuer ");
  CloseControlFile("FATAL: error closing");
  // The constants of a correction that is switched off are not checked.
  if (do_it == 0) return;
  // The factors, constant + slope x wind speed, never make a negative precipitation.
  const std::pair<double, const char*> notNegative[] = {{constants.rainConstant, "constant of the rain correction"},
                                                        {constants.rainSlope, "slope of the rain correction"},
                                                        {constants.snowConstant, "constant of the snow correction"},
                                                        {constants.snowSlope, "slope of the snow correction"}};
  for (const auto& [value, label] : notNegative) {
    CheckControlValue(value, kNotNegative, "[precipitation_correction]", label);
  }
}

// The interpolator of the variable and its grid; a variable that exists
// only as a grid makes the station correction incomplete.
precicorrclass::Input precicorrclass::FindInput(const std::string& variable, bool gridRequired) {
  Input input;
  const auto named = std::find(variableNames.begin(), variableNames.end(), variable);
  // A name may stand beyond the end of the interpolator list; it then counts as having no
  // interpolator.
  if (named != variableNames.end() && static_cast<std::size_t>(named - variableNames.begin()) < interpolators.size()) {
    input.interpolator = interpolators[static_cast<std::size_t>(named - variableNames.begin())];
  }
  int index = 0;
  // A grid must exist for a required variable and for one that has an interpolator. Otherwise the
  // search may fail, and index 0 leaves the input marked as missing, so that fallback values are
  // used.
  if (input.interpolator != nullptr || gridRequired) {
    index = GetGridIndex(variable);
  } else {
    index = FindGridIndex(variable);
  }
  if (index == 0) return input;
  input.grid = (*gridMemory)[index].grid;
  input.missing = false;
  if (input.interpolator == nullptr) incomplete = true;
  return input;
}

void precicorrclass::TakeStations() {
  precipitationMethod = precipitation.interpolator->GetInterpolationMethod();
  const bool stationValues = UsesStationValues(precipitationMethod) && precipitation.interpolator->StationFileCount() > 0;
  // Without station values the count is 1, so the arrays still have a valid size. They get one
  // element more than the count because stations are numbered from 1.
  stationCount = stationValues ? precipitation.interpolator->Stations(0).Count() : 1;
  stationTemperature.assign(static_cast<std::size_t>(stationCount) + 1, 0.0);
  stationWind.assign(static_cast<std::size_t>(stationCount) + 1, 0.0);
}

// InterpolatePoint returns missing values unreplaced, below -nodata; they become the fallback
// here, as does a variable without an interpolator.
double precicorrclass::ValueAt(const Input& input, double x, double y, double z, double fallback) {
  if (input.interpolator == nullptr) return fallback;
  const double value = input.interpolator->InterpolatePoint(x, y, z);
  return value < -input.interpolator->GetNodata() ? fallback : value;
}

// ------------------------------------------------------------------ steps

void precicorrclass::CorrectStationData() {
  if (do_it == 0 || incomplete) return;
  // Methods that combine stations and regression go through both corrections, because each part
  // enters the interpolated value separately.
  if (UsesStationValues(precipitationMethod) && precipitation.interpolator->StationFileCount() > 0) {
    CorrectStationValues();
  }
  if (UsesRegressionLines(precipitationMethod)) RefitRegression();
}

void precicorrclass::CorrectStationValues() {
  StationFile& stations = precipitation.interpolator->Stations(0);
  std::vector<double>& values = stations.Values();
  const double rain = constants.thresholdTemperature + kRainMargin;
  for (int i = 1; i <= stationCount; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // With a threshold of 0.5, a missing temperature is taken as 1.5 and the rain constants apply;
    // a missing wind speed counts as calm.
    stationTemperature[k] = ValueAt(temperature, stations.X(i), stations.Y(i), stations.Altitude(i), rain);
    stationWind[k] = ValueAt(wind, stations.X(i), stations.Y(i), stations.Altitude(i), 0.0);
    // Missing values are left alone, since multiplying one could turn the marker into a number
    // that passes as valid.
    if (stations.IsValid(values[k])) values[k] *= constants.Factor(stationTemperature[k], stationWind[k]);
  }
  // The interpolation takes a shortcut when every station reports the same
  // value; after the correction that may no longer hold.
  stations.UpdateAllEqual();
}

// The lines are sampled at the centre of the grid, where temperature and
// wind speed are interpolated at every sample height.
void precicorrclass::RefitRegression() {
  meteointerpol& p = *precipitation.interpolator;
  // The refit works on a set of parameters taken from the interpolator; the corrected lines take
  // effect when they are set again at the end.
  RegressionParameters set = p.GetRegressionParameters();
  const double x = xllcorner + ncols * cellsize / 2.0;
  const double y = yllcorner + nrows * cellsize / 2.0;
  const double rain = constants.thresholdTemperature + kRainMargin;
  // The factor changes with height because temperature and wind do, so it cannot simply be
  // multiplied into the coefficients of a line.
  const auto factorAt = [&](double z) {
    return constants.Factor(ValueAt(temperature, x, y, z, rain), ValueAt(wind, x, y, z, 0.0));
  };
  RefitCorrectedRegression(set, factorAt, maxElevation, p.GetNodata());
  p.SetRegressionParameters(set.a, set.b, set.zup);
}

void precicorrclass::CorrectPrecipitationGrid() {
  if (do_it == 0) return;
  // The active cells are collected at the first call and reused in later steps.
  if (!domainReady) {
    domain = CellDomain();
    domainReady = true;
  }
  Matrix2D& p = *precipitation.grid;
  const Matrix2D* t = temperature.grid;
  const Matrix2D* u = wind.grid;
  const double missingBelow = -precipitationNodata;
  const double rain = constants.thresholdTemperature + kRainMargin;
  const double nodata = nodata_value;
  const GaugeCorrection c = constants;
  ForEachActiveCell(*log, domain, [&](int row, int col) {
    const double value = p[row][col];
    // Two markers are passed over: values below the negative nodata of the input data, and the
    // nodata value of the grid itself.
    if (value < missingBelow || value == nodata) return;
    // A variable without a grid gets the same substitutes as at the stations: rain for
    // temperature, calm for wind.
    const double cellTemperature = t != nullptr ? (*t)[row][col] : rain;
    const double cellWind = u != nullptr ? (*u)[row][col] : 0.0;
    p[row][col] = c.Factor(cellTemperature, cellWind) * value;
  });
}

void precicorrclass::ReleaseModule() {
  stationTemperature.clear();
  stationWind.clear();
  modelobject::ReleaseModule();
}

}  // namespace zentrova
