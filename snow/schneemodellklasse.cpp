/*
 * Builds the snow model, links it to other modules and takes it down at the end of the run. The
 * constructor reads the settings, sets up the glaciers, finds the input grids in the shared pool,
 * fixes the active domain and only then creates the model's own grids. The pointers found on the
 * way stay in members for later use. ReleaseModule writes the last output before it frees those
 * grids. A model switched off has none of this, so methods such as GetSnowStorageGrid and
 * FlushStatistics test the flow control parameter first.
 */
#include "snow/schneemodellklasse.h"

#include "core/DiagLog.h"
#include "core/ModelDate.h"
#include "core/exit_codes.h"
#include "core/vapour_pressure.h"
#include "landparams/multilayer_landuse_class.h"

namespace zentrova {

namespace {
// The share of a slide passed to the four neighbours may exceed 1 by this
// much (rounding of the input grids).
constexpr double kShareTolerance = 1e-9;
}  // namespace

schneemodellklasse::schneemodellklasse(int& errorCode, const SubmodelSettings& settings)
try : teilmodellklasse(settings, "snow_model", 1, true), storageContentFile(settings.storageContentFile) {
  errorCode = 0;
  // A model that is off leaves here with error code 0, its grid pointers null and its statistics
  // empty.
  if (flowControlParameter == 0 || zoneTable == nullptr) return;
  *log << "file " << "snowmod" << ", compiled at " << __DATE__ << ", " << __TIME__ << "[end-entry]";
  elevation = (*gridMemory)[2].grid;
  subbasins = MakeZoneTable(subbasinGrid);
  ReadSettings();
  CloseControlFile("FATAL: cannot close ");
  CreateStatistics();
  // Mean and half range, so that mean plus or minus amplitude gives back the two limits: 0.2 and
  // 1.0 become 0.6 and 0.4.
  rmfMean = RMFMIN + (RMFMAX - RMFMIN) / 2.0;
  rmfAmplitude = (RMFMAX - RMFMIN) / 2.0;
  SetUpGlaciers();
  LookUpInputGrids();
  // Entry 0 means that the pool is full. This is tested before the model creates its own grids.
  if (gridMemory->FirstFreeEntry() == 0) {
    *log << "FATAL: no free grid left. Please contact the author to set the number of available grids to a "
            "larger number "
         << GridMemory::kEntries - 1 << "[end-entry]";
    throw exit_code::kNoFreeGrid;
  }
  if (traits.temperatureGrids) LookUpSlideInputs();
  domain = CellDomain();
  CreateGrids();
  if (glacierModel) CreateGlacierGrids();
  SetUpPermafrost();
  CorrectThresholds();
  // One element more than there are subbasins, so that the numbers 1..n index directly and element
  // 0 stays unused. The zeros let GetQice, GetQfirn and GetQsnow be read for a model without
  // glaciers.
  const std::size_t n = static_cast<std::size_t>(subbasins.zoneCount) + 1;
  if (!glacierModel) {
    Qice_slr.assign(n, 0.0);
    Qfirn_slr.assign(n, 0.0);
    Qsnow_slr.assign(n, 0.0);
  }
  storageWrite = false;
} catch (...) {
  // This handler also catches failures of the base class and of the member initializers. Members
  // and base are already destroyed when it runs, so it may use only the constructor's parameters.
  // The code goes out both through errorCode and as the thrown integer.
  errorCode = CurrentFailureCode(exit_code::kOtherException, settings.log, "the snow model");
  throw errorCode;
}

schneemodellklasse::~schneemodellklasse() = default;

const Matrix2D* schneemodellklasse::InputGrid(const std::string& gridName) {
  return (*gridMemory)[GetGridIndex(gridName)].grid;
}

const Matrix2D* schneemodellklasse::InputGridIfPresent(const std::string& gridName) const {
  const int index = FindGridIndex(gridName);
  // An index of 0 or below counts as not found, so the caller must be ready for a null pointer.
  return index > 0 ? (*gridMemory)[index].grid : nullptr;
}

void schneemodellklasse::LookUpInputGrids() {
  albedo = (*gridMemory)[GetGridIndex("albedo")].grid;
  const int evaporation = FindGridIndex("snow_evaporation");
  if (evaporation > 0) snowEvaporation = (*gridMemory)[evaporation].grid;
  // The layer count comes from entry 1 of the land-use table, which exists only if the table holds
  // more than one entry; otherwise one layer is assumed. With 3 layers the vector gets 4 elements:
  // landuse1 to landuse3 sit at 1 to 3 and element 0 stays null.
  const int layers = multilayerTable != nullptr && multilayerTable->size() > 1 ? (*multilayerTable)[1].LayerCount : 1;
  landuse.assign(static_cast<std::size_t>(layers) + 1, nullptr);
  for (int k = 1; k <= layers; ++k) landuse[static_cast<std::size_t>(k)] = InputGrid("landuse" + std::to_string(k));
  if (traits.measuredVapour) vapourPressure = InputGrid("vapor_pressure");
  if (method > 1) windSpeed = InputGrid("wind_speed");
  temperature = (*gridMemory)[GetGridIndex3("corr_temperature", "temperature", "temperature_14")].grid;
  precipitation = (*gridMemory)[GetGridIndex("precipitation")].grid;
  // For short intervals the night temperature is the same grid as the day temperature, which must
  // therefore be looked up first.
  temperatureNight = timeInterval > snow::kSingleCallInterval ? InputGrid("temperature_night") : temperature;
}

void schneemodellklasse::LookUpSlideInputs() {
  for (int k = 0; k < 4; ++k) {
    slideFraction[static_cast<std::size_t>(k)] = InputGrid("slidefraction" + std::to_string(k + 1));
  }
  depositionIndex = InputGrid("deposition_index");
  slope = InputGrid("slope_angle");
  cloudiness = InputGrid("cloudiness");
  airHumidity = InputGrid("air_humidity");
  globalRadiation = InputGrid("AspectCorrectedGlobalRadiation");
  maxDeposition = InputGridIfPresent("max_deposition");
}

// Shares that sum above 1 (or a negative share) would make snow out of
// nothing in the slides.
void schneemodellklasse::CheckSlideShares() const {
  // Needs the domain and the four slide grids to be set. The first bad cell ends the check with a
  // log entry that names its row and column.
  for (int i = 1; i <= nrows; ++i) {
    const RowRange span = domain.Span(i);
    for (int j = span.first; j <= span.last; ++j) {
      if (!domain.IsActive(i, j)) continue;
      double sum = 0.0;
      bool negative = false;
      for (const Matrix2D* share : slideFraction) {
        sum += (*share)[i][j];
        negative = negative || (*share)[i][j] < 0.0;
      }
      // The sign is tested apart from the sum because a sum can hide it: 0.5, 0.6, -0.1 and 0 add
      // up to 1 and are still refused. A sum of 1.0000000005 passes, 1.01 does not.
      if (sum <= 1.0 + kShareTolerance && !negative) continue;
      *log << "FATAL: the slide fractions of cell (row " << i << ", column " << j << ") of " << name
           << " sum to " << sum << (negative ? " with a negative share" : "")
           << "; each must be at least 0 and the four together at most 1" << "[end-entry]";
      throw exit_code::kSlideShares;
    }
  }
}

void schneemodellklasse::CorrectThresholds() {
  if (T0 <= T0R) return;
  *log << "FATAL: \n-----------------------------------------------------------------------\n"
       << "   T0R (Grenztemperatur Regen-Schnee) < T0 (Grenztemperatur Schmelze)  \n"
       << "   das kann nicht sein, es wurde T0R = T0 gesetzt !                    \n"
       << "-----------------------------------------------------------------------" << "[end-entry]";
  // The run goes on with the raised threshold: with T0 at 0.5 and T0R at 0, T0R becomes 0.5. The
  // parameter set carries its own copy, so both must change together.
  T0R = T0;
  parameters.T0R = T0;
}

// ------------------------------------------------------------------ links

void schneemodellklasse::SetRadiationCorrectionGrid(const Matrix2D* grid) {
  if (flowControlParameter != 0) radiationCorrection = grid;
}

Matrix2D* schneemodellklasse::GetSnowStorageGrid() {
  // The index is above 0 only while the grid is registered. ReleaseModule sets it back to 0, after
  // which no pointer to the freed grid is handed out.
  return flowControlParameter != 0 && solid.index > 0 ? &solid.grid : nullptr;
}

void schneemodellklasse::SetGlacierRunoffTarget(Matrix2D* runoff) {
  if (flowControlParameter == 0) return;
  glacierRunoff = runoff;
  // ReleaseModule writes the snow section only if this flag is set; the constructor leaves it off.
  storageWrite = true;
}

double schneemodellklasse::GetSeasonalRMF(int day, int month) const {
  return snow::SeasonalFactor(rmfMean, rmfAmplitude, DayOfYearWithoutLeapDay(day, month));
}

double schneemodellklasse::GetSeasonalAice(int day, int month) const {
  return snow::SeasonalFactor(aiceMean, aiceAmplitude, DayOfYearWithoutLeapDay(day, month));
}

double schneemodellklasse::GetSeasonalAsnow(int day, int month) const {
  return snow::SeasonalFactor(asnowMean, asnowAmplitude, DayOfYearWithoutLeapDay(day, month));
}

double schneemodellklasse::SatVapPressIce(double T) const { return zentrova::SatVapPressIce(T); }

// ------------------------------------------------------- end of the run

void schneemodellklasse::FlushStatistics() {
  if (flowControlParameter == 0) return;
  ForEachStatistic([](zonalstatistic& s) { s.FlushBuffer(); });
}

void schneemodellklasse::InitTracerGrids(int& errorCode, int count, const tracer_info* table,
                                         StatisticsRegistry* registry, int registrySize) {
  errorCode = 0;
  if (flowControlParameter == 0) return;
  teilmodellklasse::InitTracerGrids(errorCode, count, table, registry, registrySize);
  // A failure in the base class is thrown on here, before the flux grids are looked up.
  if (errorCode != 0) throw errorCode;
  for (int t = 1; t <= count; ++t) {
    const std::string irrigation = "concflux_tracer_" + std::to_string(t) + "_irrigation";
    const std::string input = "concflux_tracer_" + std::to_string(t) + "_input";
    GetGridIndex3(irrigation, input, "$$no_tracer_grid$$");
  }
}

void schneemodellklasse::FreeTracerGrids() {
  if (flowControlParameter != 0) teilmodellklasse::FreeTracerGrids();
}

void schneemodellklasse::ReleaseModule() {
  if (flowControlParameter > 0) {
    // Must come before the grids, the firn stack and the glacier list are freed below.
    if (storageWrite) WriteStorageContent(true);
    // The snow evaporation takes its share of the solid storage after the
    // snow step has written it: the end state holds the last step's share.
    RewriteEndStateGrid(solid.index);
    // The files are finished before their objects are destroyed. The reset leaves null pointers,
    // which ForEachStatistic skips, so a later flush does nothing.
    ForEachStatistic([](zonalstatistic& s) { s.Finish(); });
    for (auto& s : statistics) s.reset();
    for (OwnedGrid* g : {&solid, &liquid, &total, &daysSnow, &snowAge, &snowTemp, &surfTemp, &maxDepositionGrid,
                         &elevOrderRow, &elevOrderCol, &inputMass, &mobileMass, &deposition, &snowFraction,
                         &rainFraction, &outflow, &meltOutflow, &snowFreeDays, &snowCoverDays, &meltFromFirn,
                         &meltFromIce, &firnTotal, &massBalance, &oldMassBalance}) {
      // The pool entry is given up before the matrix is freed, since the pool refers to grids by
      // pointer. Grids that were never registered have index 0 and no entry to release.
      if (g->index > 0) ReleaseGrid(g->index);
      g->index = 0;
      free_matrix(g->grid);
    }
    free_matrix(landuseAlbedo);
    free_matrix(snowOnGlacier);
    glaciers.reset();
    firnStack.reset();
    glacierShare.clear();
  }
  // Runs for a model that is off as well, so the base class can always do its own release.
  teilmodellklasse::ReleaseModule();
}

}  // namespace zentrova
