// The time step of the snow model: the cell model over all active cells in
// one parallel loop, the slides, the statistics and the grid output.
#include "core/DiagLog.h"
#include "core/lake_cells.h"
#include "landparams/landuse_class.h"
#include "landparams/root_zone.h"
#include "snow/schneemodellklasse.h"

namespace zentrova {

namespace {
constexpr double kSnowDaySWE = 5.0;              // mm: more makes a snow day, a snow albedo and fresh snow
constexpr double kFreshSnowPrecipitation = 1.0;  // mm per step
}  // namespace

// Called in every step. The region grid is looked for until it exists, while the other grids are
// looked up once only, in the first call.
void schneemodellklasse::LookUpStepGrids() {
  if (domain.regions == nullptr && FindGridIndex("MPIRegions") > 0) {
    domain.regions = (*gridMemory)[GetGridIndex("MPIRegions")].grid;
  }
  if (stepGridsLookedUp) return;
  const int evaporation = FindGridIndex("snow_evaporation");
  if (evaporation > 0) snowEvaporation = (*gridMemory)[evaporation].grid;
  if (permafrostModel) LookUpRootZoneGrids();
  stepGridsLookedUp = true;
}

// All five grids or none: without them the thaw depth caps only the root depth.
void schneemodellklasse::LookUpRootZoneGrids() {
  // Filled locally and copied to the member only when the last name is found, so an early return
  // never leaves a half-filled set behind.
  RootZoneGrids g;
  Matrix2D** grids[] = {&g.capacity, &g.filling, &g.capacityBelow, &g.fillingBelow, &g.saturatedPartition};
  const char* names[] = {"available_soil_moisture", "soil_storage", "inaktive_field_capacity",
                         "inaktive_soil_moisture", "saturated_soil_partition"};
  for (std::size_t k = 0; k < std::size(names); ++k) {
    const int index = FindGridIndex(names[k]);
    if (index <= 0) return;
    *grids[k] = (*gridMemory)[index].grid;
  }
  rootZone = g;
}

// The snow-free albedo of every active cell for the day of the step, from
// the land-use table by the code in "landuse1"; nodata where the table has
// none (the cell then keeps its albedo).
void schneemodellklasse::UpdateLanduseAlbedo() {
  const ModelDate& d = stepDate;
  const long dayKey = DateKey(d.year, d.month, d.day, 0);
  // The key is built with hour 0, so all steps of one day share it and the table is asked only in
  // the first step of a day.
  if (dayKey == landuseAlbedoDay && !landuseAlbedo.empty()) return;
  if (landuseAlbedo.empty()) landuseAlbedo = matrix(1, nrows, 1, ncols);
  landuseAlbedoDay = dayKey;
  const Matrix2D& codes = *landuse[1];
  for (int i = 1; i <= nrows; ++i) {
    const RowRange span = domain.Span(i);
    for (int j = span.first; j <= span.last; ++j) {
      if (!domain.IsActive(i, j)) continue;
      const double code = codes[i][j];
      // The lower limit also keeps out code 0 and a negative nodata value, the upper one keeps the
      // index inside the table. The cast cuts off decimals.
      const bool known = landuseTable != nullptr && code >= 1.0 &&
                         code < static_cast<double>(landuseTable->size());
      landuseAlbedo[i][j] =
          known ? (*landuseTable)[static_cast<std::size_t>(code)].GetAlbedo(*log, d.day, d.month, d.year, 1,
                                                                            (*elevation)[i][j], i, j)
                : nodata_value;
    }
  }
}

// Collects the inputs of one cell. Grids that depend on the method are read only when the traits
// ask for them, and the optional ones only when their pointer is set; otherwise the field keeps
// the default of SnowForcing.
snow::SnowForcing schneemodellklasse::ForcingOf(int row, int col) const {
  snow::SnowForcing f;
  f.precipitation = (*precipitation)[row][col];
  if (traits.deposition) f.depositionIndex = (*depositionIndex)[row][col];
  // True only for a lake cell that holds ponding water at the moment; a lake cell that has fallen
  // dry is treated like land.
  f.rainOnly = lakeModel.LakesOn() && IsLakeCell((*lakeModel.lakeCodes)[row][col], nodata_value) &&
               (*lakeModel.ponding)[row][col] > 0.0;
  if (windSpeed != nullptr) f.windSpeed = (*windSpeed)[row][col];
  if (vapourPressure != nullptr) f.vapourPressure = (*vapourPressure)[row][col];
  if (radiationCorrection != nullptr) f.radiationCorrection = (*radiationCorrection)[row][col];
  if (traits.melt == snow::MeltKind::EnergyBalance) {
    f.humidity = (*airHumidity)[row][col];
    f.cloudiness = (*cloudiness)[row][col];
    f.globalRadiation = (*globalRadiation)[row][col];
    f.albedo = (*albedo)[row][col];
    f.elevation = (*elevation)[row][col];
  }
  return f;
}

// For methods without temperature grids both temperatures are 0 and StoreState does not write them
// back, so those grids are never touched.
snow::SnowState schneemodellklasse::LoadState(int row, int col) const {
  snow::SnowState s{solid.grid[row][col], liquid.grid[row][col], 0.0, 0.0};
  if (traits.temperatureGrids) {
    s.snowTemp = snowTemp.grid[row][col];
    s.surfTemp = surfTemp.grid[row][col];
  }
  return s;
}

// The counterpart of LoadState. It also renews the total, so that solid, liquid and total agree
// again after each store; the slides take their snow from the total.
void schneemodellklasse::StoreState(int row, int col, const snow::SnowState& s, double evaporation) {
  solid.grid[row][col] = s.solid;
  liquid.grid[row][col] = s.liquid;
  total.grid[row][col] = s.solid + s.liquid;
  if (traits.temperatureGrids) {
    snowTemp.grid[row][col] = s.snowTemp;
    surfTemp.grid[row][col] = s.surfTemp;
  }
  if (traits.melt == snow::MeltKind::EnergyBalance && snowEvaporation != nullptr) {
    (*snowEvaporation)[row][col] = evaporation;
  }
}

// A single call of the snow model for one cell that loads and stores the state itself. The melt is
// the return value, the snow share of the precipitation comes back through the last parameter.
double schneemodellklasse::CalcSnowCell(double T, double w, int row, int col, double& snowShare) {
  const snow::SnowForcing f = ForcingOf(row, col);
  snow::SnowState s = LoadState(row, col);
  const snow::SnowCallResult r =
      snow::CalcSnowCall(parameters, GetSeasonalRMF(static_cast<int>(stepDate.day), static_cast<int>(stepDate.month)),
                         f, T, w, s);
  StoreState(row, col, s, r.evaporation);
  snowShare = r.snowShare;
  return r.melt;
}

// The state is loaded once and changed in place by whichever branch runs, so FinishCell works with
// the storages at the end of the step.
void schneemodellklasse::StepCell(int row, int col, const StepFactors& k) {
  snow::SnowState s = LoadState(row, col);
  const double T = (*temperature)[row][col];
  double P = 0.0;
  // Cleared for all cells first, so that a cell without glacier shows 0 and not the melt of an
  // earlier step.
  if (glacierModel) {
    meltFromFirn.grid[row][col] = 0.0;
    meltFromIce.grid[row][col] = 0.0;
  }
  if (glacierModel && GlacierFractionOf(row, col) > 0.0) {
    P = StepGlacierCell(row, col, k, s);
  } else {
    const snow::SnowForcing f = ForcingOf(row, col);
    // Receives the second temperature and the night and day fractions along with the flag for two
    // calls, and updates s in place.
    const snow::SnowStepResult r = snow::StepSnowCell(parameters, k.rmf, f, T, (*temperatureNight)[row][col],
                                                      k.twoCalls, dayNight.nightFraction, dayNight.dayFraction, s);
    StoreState(row, col, s, r.evaporation);
    outflow.grid[row][col] = r.outflow;
    meltOutflow.grid[row][col] = r.meltOutflow;
    P = r.precipitation;
    // The precipitation after deposition replaces the input grid, so whatever reads that grid
    // later in the step gets the changed amount.
    if (traits.deposition) (*precipitation)[row][col] = P;
    // Both parts always add up to P: 10 mm with a snow share of 0.3 give 3 mm snow and 7 mm rain.
    snowFraction.grid[row][col] = P * r.snowShare;
    rainFraction.grid[row][col] = (1.0 - r.snowShare) * P;
  }
  FinishCell(row, col, T, P, s);
}

// Snow days, snow age, albedo, total storage and permafrost of every cell.
void schneemodellklasse::FinishCell(int row, int col, double T, double P, const snow::SnowState& s) {
  const double swe = s.solid + s.liquid;
  const double perStep = 1.0 / stepsPerDay;
  // Each step adds its part of a day: with 24 steps per day a full day of snow cover sums up to 1.
  daysSnow.grid[row][col] = swe > kSnowDaySWE ? perStep : 0.0;
  double& age = snowAge.grid[row][col];
  // All three conditions are needed: cold enough for snowfall, enough precipitation in this step,
  // and a pack above the snow day limit. In all other cases the age grows, also while the cell is
  // bare.
  if (T <= T0R + transzone && P > kFreshSnowPrecipitation && swe > kSnowDaySWE) {
    age = 0.0;
  } else {
    age += perStep;
  }
  // Uses the age just updated, so fresh snow acts on the albedo in the same step.
  if (swe > kSnowDaySWE) {
    (*albedo)[row][col] = snow::SnowAlbedo(ALBsnow_min, ALBsnow_max, age, T);
  } else if (landuseAlbedo[row][col] != nodata_value) {
    (*albedo)[row][col] = landuseAlbedo[row][col];
  }
  total.grid[row][col] = swe;
  if (permafrostModel) UpdatePermafrost(row, col, swe);
}

// A cell without a thaw coefficient, thaw depth or day count (nodata) is
// left out: it has no permafrost.
void schneemodellklasse::UpdatePermafrost(int row, int col, double swe) {
  // These are references into the grids, so the assignments at the end of the method write
  // straight back.
  double& depth = (*thawDepth)[row][col];
  double& freeDays = (*snowFreeDaysGrid)[row][col];
  double& coverDays = (*snowCoverDaysGrid)[row][col];
  const double alpha = (*thawCoefficient)[row][col];
  if (alpha == nodata_value || depth == nodata_value || freeDays == nodata_value || coverDays == nodata_value) {
    return;
  }
  // The calculation works on a copy of the three values; the grids change only after the root zone
  // has been adjusted.
  snow::PermafrostCell cell{freeDays, coverDays, depth};
  double& root = (*rootDepth1)[row][col];
  const double capped = snow::UpdatePermafrostCell(permafrost, swe, alpha, root, cell);
  // Must come before the new root depth is stored, because root still holds the old depth that the
  // exchange needs. An unchanged depth skips the exchange.
  if (capped != root) MoveRootZoneCapacity(row, col, root, capped);
  root = capped;
  freeDays = cell.snowFreeDays;
  coverDays = cell.snowCoverDays;
  depth = cell.thawDepth;
}

// The capacity the thaw depth takes from the root zone goes with its water
// into the soil below it; the next day end hands it back to the root depth
// of the vegetation. The thaw depth only lowers the root depth, so nothing
// comes from the saturated zone here.
void schneemodellklasse::MoveRootZoneCapacity(int row, int col, double oldDepth, double newDepth) {
  const RootZoneGrids& g = rootZone;
  // A null capacity means that the set of grids was incomplete. The negated comparison also skips
  // NaN besides negative values such as nodata.
  if (g.capacity == nullptr || !((*g.capacity)[row][col] >= 0.0)) return;
  RootZoneCell cell{(*g.capacity)[row][col], (*g.filling)[row][col], (*g.capacityBelow)[row][col],
                    (*g.fillingBelow)[row][col], (*g.saturatedPartition)[row][col]};
  ExchangeRootZone(oldDepth, newDepth, cell);
  (*g.capacity)[row][col] = cell.capacity;
  (*g.filling)[row][col] = cell.filling;
  (*g.capacityBelow)[row][col] = cell.capacityBelow;
  (*g.fillingBelow)[row][col] = cell.fillingBelow;
  (*g.saturatedPartition)[row][col] = cell.saturatedPartition;
}

void schneemodellklasse::TimeStepCells(const StepFactors& k) {
  // The cells run in parallel, so StepCell must write only to its own row and column; anything
  // shared between cells has to be prepared beforehand.
  ForEachActiveCell(*log, domain, [&](int row, int col) { StepCell(row, col, k); });
}

// The order matters: day values first, then the cells, the slides, the statistics, the glacier
// storages and the mass balance, and the output last, so that statistics and files show the
// storages after the slides.
void schneemodellklasse::RunTimeStep(const ModelDate& date) {
  teilmodellklasse::RunTimeStep(date);
  // With 0 the step ends after the base class part: no snow is calculated and no statistics or
  // grids are written.
  if (flowControlParameter == 0) return;
  LookUpStepGrids();
  const int day = static_cast<int>(date.day);
  const int month = static_cast<int>(date.month);
  // The seasonal factors depend only on the date, so they are computed once here and shared by all
  // cells. The last one asks for two calls per cell when the interval is longer than the
  // single-call limit.
  const StepFactors factors{GetSeasonalRMF(day, month), GetSeasonalAsnow(day, month), GetSeasonalAice(day, month),
                            timeInterval > snow::kSingleCallInterval};
  ComputeDayNightFractions();
  ForEachStatistic([](zonalstatistic& s) { s.BeginStep(); });
  // Has to run before the cells, because FinishCell reads this grid for every cell with little or
  // no snow.
  UpdateLanduseAlbedo();
  TimeStepCells(factors);
  // Runs after the cell loop and not inside it, since a slide changes neighbouring cells and needs
  // the finished storages of all of them.
  if (traits.slides) {
    snow::SlideGrids g;
    g.total = &total.grid;
    g.solid = &solid.grid;
    g.liquid = &liquid.grid;
    g.slope = slope;
    // The order of the four share grids must be north, west, south, east, as in the neighbour
    // table of the slides.
    g.share = slideFraction;
    g.maxDeposition = maxDeposition;
    g.inputMass = &inputMass.grid;
    g.mobileMass = &mobileMass.grid;
    g.deposition = &deposition.grid;
    const snow::SlideSettings settings{minSlideSlope, slideMassFrac, nodata_value};
    slideEdgeLoss = snow::RunSnowSlides(g, settings, elevationOrder, domain, ncols);
  }
  AddStatistics();
  if (glacierModel) AddGlacierStatistics();
  for (int k = 0; k < kStatisticCount; ++k) {
    // The glacier runoff is left out here because its step is closed only after RunGlacierStorages
    // below.
    if (statistics[k] && k != kGlacierRunoffStat) statistics[k]->EndStep(date.year, date.month, date.day, date.hour);
  }
  if (glacierModel && regionNumber == 0) {
    RunGlacierStorages();
    statistics[kGlacierRunoffStat]->EndStep(date.year, date.month, date.day, date.hour);
  }
  if (DynamicGlaciers() && IsMassBalanceDate(date)) EvaluateMassBalance();
  WriteStepGrids();
}

// The statistics of the main zone table that are on, and the cells of its
// zones (made again once "MPIRegions" exists).
void schneemodellklasse::AddStatistics() {
  // The list of cells and statistics is kept between steps and built again only when it is missing
  // or the region grid has changed.
  if (cellStatisticsCells == nullptr || cellStatisticsRegions != domain.regions) {
    cellStatistics.clear();
    for (int k = 0; k < kStatisticCount; ++k) {
      if (overSubbasins[static_cast<std::size_t>(k)]) continue;  // the glacier statistics
      if (statistics[k] && !statistics[k]->IsOff()) cellStatistics.emplace_back(static_cast<Statistic>(k), statistics[k].get());
    }
    const std::vector<int>& zoneMap = zoneTable->zoneMap;
    const Matrix2D& zones = *ReferenceGrid();
    // The value in the reference grid is not used as the zone directly; it is the index into
    // zoneMap, which gives the zone of the table.
    cellStatisticsCells = ZoneCells::OfDomain(domain, zoneTable->zoneCount, [&](int i, int j) {
      return zoneMap[static_cast<std::size_t>(zones[i][j])];
    });
    cellStatisticsRegions = domain.regions;
  }
  // With all statistics off the pass over the cells is saved.
  if (cellStatistics.empty()) return;
  ForEachZoneCell(*log, *cellStatisticsCells, [this](int i, int j, int zone) { AddStatistics(i, j, zone); });
}

void schneemodellklasse::AddStatistics(int i, int j, int zone) {
  // Stays one above nodata: with -9999 everything up to -9998 counts as unknown, so the test does
  // not depend on exact equality.
  const double validTemperature = nodata_value + 1.0;
  for (const auto& [which, s] : cellStatistics) {
    double value = 0.0;
    switch (which) {
      case kStorageStat: value = solid.grid[i][j] + liquid.grid[i][j]; break;
      case kOutflowStat: value = outflow.grid[i][j]; break;
      case kMeltOnlyStat: value = meltOutflow.grid[i][j]; break;
      case kDaysStat: value = daysSnow.grid[i][j]; break;
      case kAgeStat: value = snowAge.grid[i][j]; break;
      case kSnowStat: value = snowFraction.grid[i][j]; break;
      case kRainStat: value = rainFraction.grid[i][j]; break;
      case kAlbedoStat: value = (*albedo)[i][j]; break;
      case kSnowTempStat: value = snowTemp.grid[i][j]; break;
      case kSurfTempStat: value = surfTemp.grid[i][j]; break;
      case kInputMassStat: value = inputMass.grid[i][j]; break;
      case kMobileMassStat: value = mobileMass.grid[i][j]; break;
      case kDepositionStat: value = deposition.grid[i][j]; break;
      case kThawDepthStat: value = (*thawDepth)[i][j]; break;
      case kFirnMeltStat: case kIceMeltStat: case kGlacierRunoffStat: case kSnowOnGlacierStat:
      case kFirnStat: case kMassBalanceStat: case kGlacierMassBalanceStat: case kStatisticCount: break;
    }
    // Unknown pack and surface temperatures are left out.
    if ((which == kSnowTempStat || which == kSurfTempStat) && value <= validTemperature) continue;
    // Cells without permafrost are left out of the thaw depth.
    if (which == kThawDepthStat && value == nodata_value) continue;
    // Every cell enters with the same weight of 1.
    s->AddCellValue(i, j, zone, value, 1.0);
  }
}

void schneemodellklasse::WriteStepGrids() {
  actualDate = stepDate;
  for (const OwnedGrid* g : {&total, &solid, &liquid, &daysSnow, &snowAge, &snowFraction, &rainFraction, &outflow,
                             &meltOutflow}) {
    UpdateGridOutput(g->index, 1);
  }
  if (traits.temperatureGrids) {
    // The slide grids are tied to the temperature grids here, not to the slides trait, just as
    // ReadSlideSettings reads their entries together.
    for (const OwnedGrid* g : {&snowTemp, &surfTemp, &inputMass, &mobileMass, &deposition}) {
      UpdateGridOutput(g->index, 1);
    }
  }
  if (!glacierModel) return;
  UpdateGridOutput(meltFromFirn.index, 1);
  UpdateGridOutput(meltFromIce.index, 1);
  // The firn stack and the mass balance grids are written only for dynamic glaciers; the two melt
  // grids above are written for every glacier model.
  if (!DynamicGlaciers()) return;
  WriteStackOutput(firnTotal.index);
  UpdateGridOutput(massBalance.index, 1);
  UpdateGridOutput(oldMassBalance.index, 1);
}

}  // namespace zentrova
