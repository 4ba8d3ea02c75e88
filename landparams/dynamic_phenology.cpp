#include "landparams/dynamic_phenology.h"

#include <cmath>
#include <vector>

#include "landparams/landuse_class.h"

namespace zentrova {

namespace {

// Sigmoid forcing rate (Haenninen 1990): its maximum, steepness and the
// temperature above the base at which it reaches half its maximum.
constexpr double kForcingRateMaximum = 28.4;
constexpr double kForcingRateSteepness = 0.185;
constexpr double kForcingRateMidpoint = 18.4;
// DynamicPhenology_4 starts leaf fall after this many consecutive days with a
// moving mean below its temperature of xylem stop.
constexpr double kColdDaysForLeafFall = 5.0;

std::size_t At(int i) { return static_cast<std::size_t>(i); }

// At the yearly reset day the season starts again.
void ResetSeason(const landuse_class& row, PhenologyCell& cell, bool resetStageDays) {
  *cell.forcingSum = 0.0;
  *cell.start = -1.0;
  *cell.leafFallStart = 0.0;
  if (!resetStageDays) return;
  const std::vector<int>& days = row.GetJulDays();
  for (int i = 1; i <= row.GetSampleDayCount(); ++i) cell.stageDays[i] = days[At(i)];
}

// The start found today is the cell's day of its current stage; the next
// stage follows at its configured distance.
void SetStageOfStart(const landuse_class& row, int julianDay, PhenologyCell& cell, int stage) {
  const int m = row.GetSampleDayCount();
  cell.stageDays[stage] = julianDay;
  if (stage < m) cell.stageDays[stage + 1] = julianDay + row.GetJulDays()[At(stage + 1)];
}

// DynamicPhenology_1, and the first season of _2 and _4.
void AdvanceFirstSeason(const landuse_class& row, int julianDay, PhenologyCell& cell, double nodata) {
  if (*cell.start < 0.0 && julianDay >= row.GetDP1_t1_dorm()) {
    *cell.forcingSum += SigmoidForcingUnit(cell.temperature, row.GetDP1_T_Bf());
    if (*cell.forcingSum > row.GetFStar()) {
      *cell.start = julianDay;
      if (row.GetMethod() == static_cast<int>(LanduseMethod::DynamicPhenology_4)) {
        SetStageOfStart(row, julianDay, cell,
                        PhenologicalStage(cell.stageDays, row.GetSampleDayCount(), julianDay, nodata));
      }
    }
  }
  if (julianDay == row.GetJDReset_TStart()) ResetSeason(row, cell, cell.stageDays != nullptr);
}

// DynamicPhenology_2: the forcing threshold follows the chilling sum of the dormancy.
void AdvanceChillingForcing(const landuse_class& row, int julianDay, PhenologyCell& cell) {
  const int t0 = row.GetDP2_t0_dorm();
  const int t1 = row.GetDP2_t1_dorm();
  const double t = cell.temperature;
  if (*cell.start < 0.0 && julianDay >= t1) {
    *cell.forcingSum += SigmoidForcingUnit(t, row.GetDP2_T_Bf());
    if (*cell.forcingSum > *cell.forcingThreshold) *cell.start = julianDay;
  }
  if (julianDay >= t0 || julianDay < t1) {
    *cell.chillingSum += ChillingUnit(t, row.GetDP2_Offset_1(), row.GetDP2_T_Bc(), row.GetDP2_Offset_2());
  }
  if (julianDay == row.GetJDReset_TStart()) {
    *cell.forcingSum = 0.0;
    *cell.start = -1.0;
  }
  if (julianDay == t0 - 1) *cell.chillingSum = 0.0;
  if (julianDay == t1 - 1)
    *cell.forcingThreshold = row.GetDP2_Par_a() * std::exp(row.GetDP2_Par_b() * *cell.chillingSum);
}

// DynamicPhenology_3: every stage is reached by its own forcing threshold,
// at the latest on its sample day.
void AdvanceStagesByForcing(const landuse_class& row, int julianDay, PhenologyCell& cell, double nodata) {
  const int m = row.GetSampleDayCount();
  const std::vector<int>& days = row.GetJulDays();
  const std::vector<double>& thresholds = row.GetForcingThresholds();
  double* stageDays = cell.stageDays;
  const int i = PhenologicalStage(stageDays, m, julianDay, nodata);
  if (thresholds[At(i)] > 0.0 && julianDay >= days[At(i)]) {
    stageDays[i] = days[At(i)];
    stageDays[0] = thresholds[At(i)];
  }
  *cell.forcingSum += DegreeDayForcingUnit(cell.temperature, row.GetDP1_T_Bf());
  if (stageDays[i] < 0.0 && *cell.forcingSum >= thresholds[At(i)]) {
    stageDays[i] = julianDay;
    stageDays[0] = thresholds[At(i)];
  }
  if (julianDay == 1) {
    *cell.forcingSum = 0.0;
    stageDays[0] = 0.0;
    for (int k = 1; k <= m; ++k) stageDays[k] = thresholds[At(k)] < 0.0 || days[At(k)] <= 1 ? days[At(k)] : -1.0;
  }
}

// DynamicPhenology_4, leaf fall: stage s begins today; the next stage moves
// by as much, and earlier stages still ahead end the day before.
void StartLeafFall(const landuse_class& row, int julianDay, PhenologyCell& cell) {
  const int m = row.GetSampleDayCount();
  const int s = row.GetDP4_SPSLF();
  double* stageDays = cell.stageDays;
  if (s >= 0 && s <= m) {
    if (s < m) stageDays[s + 1] += julianDay - stageDays[s];
    stageDays[s] = julianDay;
    for (int j = 1; j < s; ++j) {
      if (stageDays[j] > julianDay || stageDays[j] < 0.0 || stageDays[j] < stageDays[j - 1]) {
        stageDays[j] = julianDay - 1;
      }
    }
  }
  *cell.leafFallStart = julianDay;
}

// DynamicPhenology_4: chilling days set the forcing threshold; a cold spell
// starts leaf fall.
void AdvanceColdDaysAndLeafFall(const landuse_class& row, int julianDay, PhenologyCell& cell, double nodata) {
  const int m = row.GetSampleDayCount();
  const int t0 = row.GetDP4_t0_dorm();
  const int t1 = row.GetDP4_t1_dorm();
  if (*cell.start < 0.0 && julianDay >= t1) {
    const int i = PhenologicalStage(cell.stageDays, m, julianDay, nodata);
    *cell.forcingSum += DegreeDayForcingUnit(cell.temperature, row.GetDP4_T1());
    if (*cell.forcingSum > *cell.forcingThreshold) {
      *cell.start = julianDay;
      SetStageOfStart(row, julianDay, cell, i);
    }
  }
  if (julianDay >= t0 || *cell.start < 0.0) *cell.chillingSum += cell.temperature <= row.GetDP4_T0() ? 1.0 : 0.0;
  if (julianDay == row.GetJDReset_TStart()) ResetSeason(row, cell, true);
  if (julianDay == t0 - 1) *cell.chillingSum = 0.0;
  if (julianDay >= t1 - 1 && *cell.start < 0.0) {
    *cell.forcingThreshold = *cell.chillingSum > 0.0
                                 ? row.GetDP4_Par_a() + row.GetDP4_Par_b() * std::log(*cell.chillingSum)
                                 : row.GetDP4_Par_a();
  }
  if (julianDay < row.GetDP4_t_xs1() || *cell.leafFallStart > 0.0 || *cell.start <= 0.0) return;
  const int s = row.GetDP4_SPSLF();
  const int latest = s >= 0 && s <= m ? row.GetJulDays()[At(s)] : -1;
  bool starts = julianDay >= latest;
  if (cell.movingMean >= row.GetDP4_T_xylstop()) {
    *cell.coldDays = 0.0;
  } else {
    *cell.coldDays += 1.0;
    starts = starts || *cell.coldDays >= kColdDaysForLeafFall;
  }
  if (starts) StartLeafFall(row, julianDay, cell);
}

}  // namespace

double SigmoidForcingUnit(double t, double tb) {
  if (!(t > tb)) return 0.0;
  return kForcingRateMaximum / (1.0 + std::exp(-kForcingRateSteepness * (t - tb - kForcingRateMidpoint)));
}

double DegreeDayForcingUnit(double t, double tb) { return t > tb ? t - tb : 0.0; }

double ChillingUnit(double t, double lower, double optimum, double upper) {
  if (t <= lower || t >= upper) return 0.0;
  if (t <= optimum) return (t - lower) / (optimum - lower);
  return (t - upper) / (optimum - upper);
}

int PhenologicalStage(const double* stageDays, int sampleDayCount, int julianDay, double nodata) {
  int i = 1;
  if (julianDay <= stageDays[1] || stageDays[1] <= 0.0) return i;
  while (true) {
    if (i >= sampleDayCount || stageDays[i + 1] == nodata) return i;
    ++i;
    if (julianDay <= stageDays[i] || stageDays[i] <= 0.0) return i;
  }
}

void AdvancePhenology(const landuse_class& row, int julianDay, PhenologyCell& cell, double nodata) {
  const auto method = static_cast<LanduseMethod>(row.GetMethod());
  if (method == LanduseMethod::DynamicPhenology_1 || row.GetPhenoStartLimited()) {
    AdvanceFirstSeason(row, julianDay, cell, nodata);
    return;
  }
  switch (method) {
    case LanduseMethod::DynamicPhenology_2:
      AdvanceChillingForcing(row, julianDay, cell);
      break;
    case LanduseMethod::DynamicPhenology_3:
      AdvanceStagesByForcing(row, julianDay, cell, nodata);
      break;
    case LanduseMethod::DynamicPhenology_4:
      AdvanceColdDaysAndLeafFall(row, julianDay, cell, nodata);
      break;
    default:
      break;
  }
}

}  // namespace zentrova
