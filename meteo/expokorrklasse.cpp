/*
 * Computes, for each active cell, the ratio of the clear-sky beam on its slope to that on flat
 * ground, and from it optionally a corrected temperature. The constructor reads the settings,
 * looks up the input grids and registers the output grids; RunTimeStep then does the work. Within
 * a computing step every sub-step first settles the sun, then the shadow grid, then adds to the
 * slope sum, and only after the last one are sums turned into factors. The grid of factors doubles
 * as the accumulator, so its content is a factor only between computing steps. An index above 0
 * marks a grid as registered, which both the step and the release rely on.
 */
#include "meteo/expokorrklasse.h"

#include <cmath>

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "core/solar_geometry.h"
#include "core/units.h"
#include "meteo/radiation_correction_cell.h"

namespace zentrova {
namespace {

constexpr double kRadiansPerDegree = solar::kPi / 180.0;
constexpr int kFirstMethod = 1;
constexpr int kLastMethod = 4;
constexpr int kDefaultMethod = 2;
// The sub-step is written under the hour 10 * hour + sub-step, or
// 100 * hour + sub-step when there are more than 9 sub-steps.
constexpr int kNarrowSubStepField = 9;

bool ShadesByRayMarch(int method) { return method == 1 || method == 2; }
bool CorrectsTemperatureBy(int method) { return method == 2 || method == 4; }

}  // namespace

// The function try block also catches failures of the base class constructor. The handler turns
// whatever was thrown into an int code, stores it for the caller and throws it again. The order of
// the body matters: CreateGrids needs the names and codes from ReadSection, the elevation grid
// from LookUpInputs and the result of LookUpTemperature. With a flow control parameter of 0 only
// the night copy can be set up.
expokorrklasse::expokorrklasse(int& errorCode, const SubmodelSettings& settings)
try : teilmodellklasse(settings, "radiation_correction", 1, true) {
  errorCode = 0;
  if (zoneTable == nullptr) return;
  if (flowControlParameter != 0) {
    ReadSection();
    LookUpInputs();
  }
  LookUpTemperature();
  if (flowControlParameter != 0) CreateGrids();
  if (temperature != nullptr && timeInterval > kNightCopyInterval) {
    CreateGrid(nightTemperature, nightTemperatureIndex, "$$temperature_night$$", "temperature_night", 0);
  }
} catch (...) {
  errorCode = CurrentFailureCode(exit_code::kOtherException, settings.log, "the radiation correction");
  throw errorCode;
}

// ------------------------------------------------------------ construction

void expokorrklasse::ReadSection() {
  *log << "file " << "expokorrklasse.cpp" << ", compiled at " << __DATE__ << ", " << __TIME__ << "[end-entry]";
  ReadControlValue(controlFile, method, "methode of correction for ");
  // An unknown method is replaced silently, not reported as an error.
  if (method < kFirstMethod || method > kLastMethod) method = kDefaultMethod;
  ReadControlValue(controlFile, fileNames[kCorrectedTemperature], "name of the TKORR-Grid for");
  ReadControlValue(controlFile, writeCodes[kCorrectedTemperature], "Writegrid EXKORR for ");
  ReadControlValue(controlFile, spreadFactor, "spreizfaktor for Tkorr for ");
  ReadControlValue(controlFile, fileNames[kCorrection], "name of the EXKORR-Grids for");
  ReadControlValue(controlFile, writeCodes[kCorrection], "Writegrid EXKORR for ");
  ReadControlValue(controlFile, fileNames[kShadow], "name of the SHAPE-Grid for");
  ReadControlValue(controlFile, writeCodes[kShadow], "Writegrid SHAPE for ");
  ReadControlValue(controlFile, stepsPerComputation, "number if timesteps for ");
  ReadControlValue(controlFile, subSteps, "number of splittings for ");
  CheckSubSteps();
  // A full counter makes the first call of ComputesThisStep compute.
  stepCounter = stepsPerComputation;
  CloseControlFile("FATAL: error closing control file ");
}

// Sub-steps divide the step, and their number becomes part of the hour of
// the shading files: 1..99 of them.
void expokorrklasse::CheckSubSteps() {
  // Zero would divide by zero in ComputeCorrection, and more than 99 would not fit the two digits
  // WriteShadow reserves.
  if (subSteps >= 1 && subSteps <= kMaxSubSteps) return;
  *log << "FATAL: error in control file, number of splittings for " << name << " is " << subSteps
       << "; it has to be 1 to " << kMaxSubSteps << "!" << "[end-entry]";
  throw exit_code::kControlFile;
}

void expokorrklasse::LookUpInputs() {
  elevation = (*gridMemory)[GetGridIndex("[elevation_model]")].grid;
  aspect = (*gridMemory)[GetGridIndex("slope_aspect")].grid;
  slope = (*gridMemory)[GetGridIndex("slope_angle")].grid;
  const int sunshineIndex = FindGridIndex("sunshine_duration");
  // Without this grid the pointer stays null: no cell then counts as dull, and the temperature
  // correction uses the default weight.
  if (sunshineIndex > 0) sunshine = (*gridMemory)[sunshineIndex].grid;
}

void expokorrklasse::LookUpTemperature() {
  int index = FindGridIndex("temperature");
  if (index == 0) index = FindGridIndex("temperature_14");
  if (index == 0) return;
  temperature = (*gridMemory)[index].grid;
  temperatureIndex = index;
}

int expokorrklasse::NextFreeEntry() {
  const int index = gridMemory->FirstFreeEntry();
  if (index != 0) return index;
  *log << "FATAL: no free grid left" << GridMemory::kEntries - 1 << "[end-entry]";
  throw exit_code::kNoFreeGrid;
}

// A new grid of the model geometry: nodata outside the domain, 0 inside.
void expokorrklasse::CreateGrid(Matrix2D& grid, int& index, const std::string& fileName,
                                const std::string& internalName, int writeCode) {
  // The entry is fetched before the matrix is allocated, so a full grid memory throws with nothing
  // to free.
  const int entry = NextFreeEntry();
  grid = matrix(1, nrows, 1, ncols);
  const Matrix2D& reference = *ReferenceGrid();
  for (int i = 1; i <= nrows; ++i) {
    for (int j = 1; j <= ncols; ++j) grid[i][j] = reference[i][j] == nodata_value ? nodata_value : 0.0;
  }
  // Registration passes the address of the member, so the matrix must stay in place until
  // ReleaseModule.
  RegisterGrid(entry, fileName, &grid, nullptr, 1, internalName, writeCode);
  // Set last, so a nonzero index means that both the matrix and its registration exist.
  index = entry;
}

void expokorrklasse::CreateGrids() {
  CreateGrid(correction, correctionIndex, fileNames[kCorrection], "radiation_correction", writeCodes[kCorrection]);
  CreateGrid(shadow, shadowIndex, fileNames[kShadow], "Shadow", writeCodes[kShadow]);
  CreateGrid(maximumRadiation, maximumRadiationIndex, "Ieff_max", "Ieff_max", 0);
  // When this is skipped the index stays 0, and CorrectsTemperature then turns off every later use
  // of the grid.
  if (CorrectsTemperatureBy(method) && temperature != nullptr) {
    CreateGrid(correctedTemperature, correctedTemperatureIndex, fileNames[kCorrectedTemperature],
               "corr_temperature", writeCodes[kCorrectedTemperature]);
  }
  for (std::string& n : fileNames) n.clear();
  // Copies the elevation pointer, so LookUpInputs must have run before.
  terrain = ShadingTerrain{elevation, ReferenceGrid(), nodata_value, nrows, ncols, cellsize};
}

const Matrix2D* expokorrklasse::GetRadiationCorrectionGrid() const {
  // Other nonzero parameters still run the correction, but hand out no grid here.
  return flowControlParameter == 1 ? &correction : nullptr;
}

// -------------------------------------------------------------------- step

void expokorrklasse::LookUpRegionGrid() {
  domain = CellDomain();
  regionGridsLookedUp = true;
}

void expokorrklasse::CopyNightTemperature() {
  const Matrix2D& t = *temperature;
  ForEachActiveCell(*log, domain, [&](int i, int j) { nightTemperature[i][j] = t[i][j]; });
}

// The correction runs on the first call and then on every n-th.
bool expokorrklasse::ComputesThisStep() {
  // With n = 3 the counter starts at 3: call 1 computes and sets it to 1, calls 2 and 3 raise it
  // to 2 and 3, and call 4 computes again.
  if (stepCounter < stepsPerComputation) {
    ++stepCounter;
    return false;
  }
  stepCounter = 1;
  return true;
}

void expokorrklasse::RunTimeStep(const ModelDate& date) {
  if (!regionGridsLookedUp) LookUpRegionGrid();
  // Done before the early return, so the copy is renewed in every step, even where the correction
  // is off or pauses.
  if (nightTemperatureIndex > 0) CopyNightTemperature();
  if (flowControlParameter == 0 || !ComputesThisStep()) return;
  teilmodellklasse::RunTimeStep(date);
  ComputeCorrection(date);
}

void expokorrklasse::ComputeCorrection(const ModelDate& date) {
  double sunrise = 0.0;
  double sunset = 0.0;
  GetSunriseSunset(date.day, date.month, sunrise, sunset, latitude, longitude);
  // Brings the hour into one day: -1.5 becomes 22.5 and 25 becomes 1.
  sunrise = std::fmod(kHoursPerDay + sunrise, kHoursPerDay);
  sunset = std::fmod(kHoursPerDay + sunset, kHoursPerDay);
  ResetStepGrids();

  const double dt = timeInterval / kMinutesPerHour;
  const double length = dt / subSteps;
  const double stepEnd = static_cast<double>(date.hour) + min_to_int_end / kMinutesPerHour + timeShift;
  double horizontalSum = 0.0;
  for (int k = 0; k < subSteps; ++k) {
    // Sub-steps are counted forward from the start of the step. With dt = 1 h and 4 sub-steps the
    // centres lie 0.875, 0.625, 0.375 and 0.125 h before stepEnd.
    const double centre = stepEnd - (1.0 - (k + 0.5) / subSteps) * dt;
    const SubStepSun sun = SunOfSubStep(centre, length, sunrise, sunset);
    // The beam on flat ground is one sum for the whole domain, the divisor of every cell's factor.
    // A dark sub-step adds 0.
    horizontalSum += sun.beam * sun.cosZenith;
    // The march reaches every cell and so sets the whole grid.
    if (!sun.night && ShadesByRayMarch(method)) {
      CastTerrainShadows(*log, terrain, sun.azimuth, sun.elevation, shadow);
      shadowClear = false;
    } else {
      // Night sub-steps and methods 3 and 4 get a shadow grid of zeros, so shadows of an earlier
      // sub-step cannot linger.
      ResetShadow();
    }
    // Reads the shadow grid, so it has to follow the shading above.
    if (!sun.night && sun.beam > 0.0) AddSlopeRadiation(sun);
    WriteShadow(date, k);
  }
  FinishFactorsAndTemperature(horizontalSum);

  actualDate = date;
  UpdateGridOutput(correctionIndex, 1);
  if (CorrectsTemperature()) UpdateGridOutput(correctedTemperatureIndex, 1);
}

// "Ieff_max" and "corr_temperature" are set anew in every active cell at
// the end of the step; outside the domain "corr_temperature" keeps its
// nodata value.
void expokorrklasse::ResetStepGrids() {
  // The sub-steps add to this grid, which still holds the factors of the last computing step.
  ForEachActiveCell(*log, domain, [this](int i, int j) { correction[i][j] = 0.0; });
}

expokorrklasse::SubStepSun expokorrklasse::SunOfSubStep(double centre, double length, double sunrise,
                                                         double sunset) const {
  const radiation::SubStepLight light =
      radiation::LightOfSubStep(sunrise, sunset, centre - 0.5 * length, centre + 0.5 * length);
  SubStepSun sun;
  // The defaults returned here mean night with a beam of 0.
  if (light.dark) return sun;
  // Moves the sun's time from the centre to the middle of the sunlit part. With centre 6.5, length
  // 1, beforeSunrise 0.25 and darkShare 0.25 it gives 6.625, the middle of 6.25 to 7; with
  // beforeSunrise 0 it gives 6.375, the middle of 6 to 6.75.
  const double middleOfSunlight = centre + light.beforeSunrise - 0.5 * length * light.darkShare;
  GetSunPosition(stepDate.day, stepDate.month, sun.azimuth, sun.elevation, latitude, longitude, middleOfSunlight);
  sun.night = false;
  sun.zenith = 0.5 * solar::kPi - sun.elevation;
  sun.cosZenith = std::cos(sun.zenith);
  // A sun at or below the limit keeps beam 0 but is not night, so methods 1 and 2 still cast its
  // shadows.
  if (sun.elevation > radiation::kMinSunElevation) {
    sun.beam = radiation::ClearSkyBeam(sun.zenith, length, light.sunlitShare);
  }
  return sun;
}

void expokorrklasse::ResetShadow() {
  // Saves the loop while the grid is known to be zero, so whatever writes shadows must set
  // shadowClear to false.
  if (shadowClear) return;
  ForEachActiveCell(*log, domain, [this](int i, int j) { shadow[i][j] = 0.0; });
  shadowClear = true;
}

void expokorrklasse::AddSlopeRadiation(const SubStepSun& sun) {
  const Matrix2D& slopeDegrees = *slope;
  const Matrix2D& aspectDegrees = *aspect;
  const Matrix2D* dullness = sunshine;
  const double beam = sun.beam;
  const solar::Direction toSun = solar::DirectionOf(sun.azimuth, sun.zenith);
  ForEachActiveCell(*log, domain, [&](int i, int j) {
    // Shaded cells gain nothing in this sub-step; values from 0.5 up count as shaded.
    if (shadow[i][j] >= 0.5) return;
    const double ci =
        solar::CosIncidence(aspectDegrees[i][j] * kRadiansPerDegree, slopeDegrees[i][j] * kRadiansPerDegree, toSun);
    const bool dull = dullness != nullptr && (*dullness)[i][j] < radiation::kDullSunshine;
    correction[i][j] += radiation::SlopeCosine(ci, sun.cosZenith, dull) * beam;
  });
}

void expokorrklasse::FinishFactorsAndTemperature(double horizontalSum) {
  const bool correctTemperature = CorrectsTemperature();
  const Matrix2D* weights = sunshine;
  const double spread = spreadFactor;
  ForEachActiveCell(*log, domain, [&](int i, int j) {
    // The sum must be saved before the factor overwrites it two lines further down.
    maximumRadiation[i][j] = correction[i][j];
    const double f = radiation::CorrectionFactor(correction[i][j], horizontalSum);
    correction[i][j] = f;
    if (!correctTemperature) return;
    const double weight = weights != nullptr ? (*weights)[i][j] : radiation::kDefaultSunshineWeight;
    // Starts from the uncorrected temperature grid, so corrections do not build up from step to
    // step.
    correctedTemperature[i][j] =
        radiation::CorrectedTemperature((*temperature)[i][j], f, horizontalSum, spread, weight);
  });
}

// Every sub-step's shading goes to the interval output under its own hour.
void expokorrklasse::WriteShadow(const ModelDate& date, int subStep) {
  actualDate = date;
  const long field = subSteps <= kNarrowSubStepField ? 10 : 100;
  // Sub-step 2 of hour 14 gets 142 with 4 sub-steps and 1402 with 24.
  actualDate.hour = field * date.hour + subStep;
  UpdateGridOutput(shadowIndex, 1);
  // Restores the true hour for the output that follows.
  actualDate = date;
}

// ----------------------------------------------------------------- release

void expokorrklasse::ReleaseModule() {
  // Stands outside the flow control test because the constructor creates this grid whatever that
  // parameter is.
  if (nightTemperatureIndex > 0) {
    free_matrix(nightTemperature);
    ReleaseGrid(nightTemperatureIndex);
    nightTemperatureIndex = 0;
  }
  if (flowControlParameter != 0) {
    if (correctedTemperatureIndex > 0) {
      free_matrix(correctedTemperature);
      ReleaseGrid(correctedTemperatureIndex);
      correctedTemperatureIndex = 0;
    }
    // The pairs hold pointers, so clearing an index through them resets the member itself, and a
    // second call finds nothing left to free.
    for (auto [grid, index] : {std::pair{&shadow, &shadowIndex}, std::pair{&correction, &correctionIndex},
                               std::pair{&maximumRadiation, &maximumRadiationIndex}}) {
      if (*index == 0) continue;
      free_matrix(*grid);
      ReleaseGrid(*index);
      *index = 0;
    }
  }
  teilmodellklasse::ReleaseModule();
}

}  // namespace zentrova
