// The value of a vegetation parameter of one land use for one cell and one
// day: the sample days are moved by the altitude of the cell or by its
// phenological start, the pair of sample days around the day is found and
// the value interpolated linearly between theirs.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "core/DiagLog.h"
#include "core/ModelDate.h"
#include "core/exit_codes.h"
#include "landparams/landuse_class.h"

namespace zentrova {

namespace {

constexpr double kNoValue = -9999.0;
constexpr int kDaysPerYearShift = 366;  // the sample days of the year before lie 366 days earlier
constexpr int kLowestSampleDay = -1;
constexpr int kHighestSampleDay = 366;
constexpr double kNoWholeNumber = 1e9;

// The log is not thread-safe and the snow model evaluates rows from its
// worker threads: entries are written inside the one unnamed critical
// section.
void LogEntry(DiagLog& log, const std::string& text) {
#pragma omp critical
  { log << text << "[end-entry]"; }
}

double Interpolate(double x0, double y0, double x1, double y1, double x) {
  return y0 * (x1 - x) / (x1 - x0) + y1 * (x - x0) / (x1 - x0);
}

std::size_t At(int i) { return static_cast<std::size_t>(i); }

}  // namespace

bool landuse_class::HasPhenologyStart() const {
  return Method == LanduseMethod::DynamicPhenology_1 || Method == LanduseMethod::DynamicPhenology_2 ||
         Method == LanduseMethod::DynamicPhenology_4;
}

int landuse_class::DateToJulianDay(DiagLog& log, long day, long month, long year) const {
  const long julianDay = DayOfYear(day, month, year);
  if (julianDay < 0 || julianDay > kHighestSampleDay) {
    std::ostringstream message;
    message << "FATAL: land use " << Code << ": the date " << day << "." << month << "." << year
            << " gives the day of year " << julianDay << ", which must lie between 0 and 366";
    LogEntry(log, message.str());
    throw exit_code::kDayOfYear;
  }
  return static_cast<int>(julianDay);
}

void landuse_class::LimitPhenoStart(DiagLog& log, long day, long month, long year) {
  if (!HasPhenologyStart()) return;
  PhenoStartLimited = true;
  const int julianDay = DateToJulianDay(log, day, month, year);
  if (maxStartJDforDP1 < julianDay) PhenoStartLimit = maxStartJDforDP1 - JulDays[At(TStartIndex + 1)];
}

int landuse_class::StartDayOfCell(int layer, int row, int col) const {
  if (!HasPhenologyStart() || PhenoStartGrids == nullptr || layer < 0 ||
      At(layer) >= PhenoStartGrids->size() || (*PhenoStartGrids)[At(layer)] == nullptr) {
    return -1;
  }
  const double start = std::trunc((*(*PhenoStartGrids)[At(layer)])[row][col]);
  // A value that is no whole number at all counts as no start; any other
  // value outside the days of a year is reported by the sample-day check.
  return std::fabs(start) < kNoWholeNumber ? static_cast<int>(start) : -1;
}

int landuse_class::EffectiveSampleDay(DiagLog& log, int i, int startDay, double altitude) const {
  const char* what = "altitude correction";
  double day = 0.0;
  if (HasPhenologyStart() && i == TStartIndex) {
    what = "dynamic phenology (method 1 or 2 at TStart)";
    day = startDay;
  } else if (HasPhenologyStart() && i == TStartIndex + 1) {
    what = "dynamic phenology (method 1 or 2 after TStart)";
    day = static_cast<double>(JulDays[At(i)]) + startDay;
  } else {
    day = JulDays[At(i)] + std::trunc((altitude - kReferenceAltitude) * AltDep[At(i)]);
  }
  if (!(day >= kLowestSampleDay && day <= kHighestSampleDay)) {
    std::ostringstream message;
    message << "FATAL: \n---ERROR--\n" << what << " resulted in a Julian day of " << day << " for fix point " << i
            << " (JD should be between 1 and 366)";
    LogEntry(log, message.str());
    throw exit_code::kSampleDay;
  }
  return static_cast<int>(day);
}

void landuse_class::ShiftSampleDays(DiagLog& log, int startDay, double altitude, std::span<int> eff) const {
  const int n = SampleDayCount;
  if (n < 1 || eff.size() < At(n + 1)) return;
  for (int i = 1; i <= n; ++i) eff[At(i)] = EffectiveSampleDay(log, i, startDay, altitude);
  eff[0] = eff[At(n)] - kDaysPerYearShift;
}

int landuse_class::FindSampleInterval(DiagLog& log, int julianDay, int startDay, double altitude) const {
  const int n = SampleDayCount;
  int found = n + 1;
  // Every sample day is checked, also those after the one found.
  for (int i = 1; i <= n; ++i) {
    const int day = EffectiveSampleDay(log, i, startDay, altitude);
    if (found > n && (day >= julianDay || day < 0)) found = i;
  }
  return found;
}

void landuse_class::SharedInterval(DiagLog& log, int julianDay, int startDay, double altitude, int& i,
                                   int& x) const {
  i = FindSampleInterval(log, julianDay, startDay, altitude);
  x = julianDay;
  if (i == SampleDayCount + 1) {  // after the last sample day: toward the first one of the next year
    i = 1;
    x = julianDay - kDaysPerYearShift;
  }
}

double landuse_class::ValueOnSharedDays(const std::vector<double>& v, DiagLog& log, int julianDay, int layer,
                                        int row, int col, double altitude) const {
  const int startDay = StartDayOfCell(layer, row, col);
  int i = 0;
  int x = 0;
  SharedInterval(log, julianDay, startDay, altitude, i, x);
  // Until the phenological start has come, the value of the sample day before it holds.
  if (HasPhenologyStart() && i == TStartIndex) return v[At(i - 1)];
  const int right = EffectiveSampleDay(log, i, startDay, altitude);
  if (right < 0) return v[At(i - 1)];  // the right end is not known yet
  const int left = i > 1 ? EffectiveSampleDay(log, i - 1, startDay, altitude)
                         : EffectiveSampleDay(log, SampleDayCount, startDay, altitude) - kDaysPerYearShift;
  if (right == left) return v[At(i - 1)];
  return Interpolate(left, v[At(i - 1)], right, v[At(i)], x);
}

bool landuse_class::UsesCellSampleDays(int layer) const {
  if (Method != LanduseMethod::DynamicPhenology_3 && Method != LanduseMethod::DynamicPhenology_4) return false;
  if (MultipleStartTimesStacks == nullptr || layer < 0 || At(layer) >= MultipleStartTimesStacks->size()) {
    return false;
  }
  const Matrix3D* stack = (*MultipleStartTimesStacks)[At(layer)];
  return stack != nullptr && stack->levelHigh() >= SampleDayCount;
}

const double* landuse_class::CellStageDays(int layer, int row, int col) const {
  return (*(*MultipleStartTimesStacks)[At(layer)])[row][col];
}

int landuse_class::CellInterval(const double* q, double d) const {
  const int n = SampleDayCount;
  if (d < q[1] || n <= 1 || q[1] <= 0.0) return 1;
  int i = 2;
  while (!(d < q[i] || q[i] <= 0.0 || i == n)) ++i;
  return i;
}

double landuse_class::ValueOnCellDays(const std::vector<double>& v, int julianDay, int layer, int row,
                                      int col) const {
  const double* q = CellStageDays(layer, row, col);
  const double d = julianDay;
  const int i = CellInterval(q, d);
  const bool byForcing = Method == LanduseMethod::DynamicPhenology_3 && ForcingThreshold[At(i)] > 0.0 &&
                         SumOfForcingUnitsGrids != nullptr && At(layer) < SumOfForcingUnitsGrids->size() &&
                         (*SumOfForcingUnitsGrids)[At(layer)] != nullptr;
  if (byForcing) {
    // Between the forcing sum at the previous stage and the threshold of the next one.
    const double x0 = q[0];
    const double x1 = ForcingThreshold[At(i)];
    if (x1 == x0) return v[At(i - 1)];
    const double x = std::clamp((*(*SumOfForcingUnitsGrids)[At(layer)])[row][col], std::min(x0, x1),
                                std::max(x0, x1));
    return Interpolate(x0, v[At(i - 1)], x1, v[At(i)], x);
  }
  // A stage day of 0 or below is not known yet: the value of the stage before holds.
  if (q[i] <= 0.0 || q[i] == q[i - 1]) return v[At(i - 1)];
  return Interpolate(q[i - 1], v[At(i - 1)], q[i], v[At(i)], d);
}

double landuse_class::ValueJD(const std::vector<double>& v, DiagLog& log, int julianDay, int layer, int row,
                              int col, double altitude) const {
  if (SampleDayCount < 1 || v.size() < At(SampleDayCount + 1)) return kNoValue;
  if (UsesCellSampleDays(layer)) return ValueOnCellDays(v, julianDay, layer, row, col);
  return ValueOnSharedDays(v, log, julianDay, layer, row, col, altitude);
}

double landuse_class::MonthlyValue(const std::vector<double>& v, DiagLog& log, long day, long month,
                                   long year) const {
  if (month < 1 || month > 12) {
    std::ostringstream message;
    message << "FATAL: land use " << Code << ": the date " << day << "." << month << "." << year
            << " has no month between 1 and 12 for the monthly resistances";
    LogEntry(log, message.str());
    throw exit_code::kResistanceMonth;
  }
  const auto length = [year](long m) { return m == 0 ? 31 : DaysInMonth(year, m); };
  // Each monthly value holds on the 15th; in the first half of a month the
  // interval starts at the month before.
  const long m = day <= 14 ? month - 1 : month;
  const double d = day <= 14 ? static_cast<double>(day + length(month - 1) - 1) : static_cast<double>(day);
  const double weight = std::clamp((d - 15.0) / length(month), 0.0, 1.0);
  return v[At(static_cast<int>(m))] * (1.0 - weight) + v[At(static_cast<int>(m) + 1)] * weight;
}

double landuse_class::ResistanceByDate(const std::vector<double>& v, DiagLog& log, long day, long month,
                                       long year, int layer, double altitude, int row, int col) const {
  if (Method == LanduseMethod::OneLine) return MonthlyValue(v, log, day, month, year);
  return ValueJD(v, log, DateToJulianDay(log, day, month, year), layer, row, col, altitude);
}

double landuse_class::GetSurfaceCanopyResistance(DiagLog& log, long day, long month, long year, int layer,
                                                 double altitude, int row, int col) const {
  return ResistanceByDate(rsc, log, day, month, year, layer, altitude, row, col);
}

double landuse_class::GetSurfaceIntercepResistance(DiagLog& log, long day, long month, long year, int layer,
                                                   double altitude, int row, int col) const {
  return ResistanceByDate(rs_interception, log, day, month, year, layer, altitude, row, col);
}

double landuse_class::GetSurfaceEvaporationResistance(DiagLog& log, long day, long month, long year, int layer,
                                                      double altitude, int row, int col) const {
  return ResistanceByDate(rs_evaporation, log, day, month, year, layer, altitude, row, col);
}

double landuse_class::GetAlbedo(DiagLog& log, long day, long month, long year, int layer, double altitude,
                                int row, int col) const {
  return GetAlbedoJD(log, DateToJulianDay(log, day, month, year), layer, row, col, altitude);
}

double landuse_class::GetVegetationStart(DiagLog& log, long day, long month, long year, int layer,
                                         double altitude, int row, int col) const {
  return GetVegetationStartJD(log, DateToJulianDay(log, day, month, year), layer, row, col, altitude);
}

double landuse_class::GetRoughnessLengthJD(DiagLog& log, int julianDay, int layer, int row, int col,
                                           double altitude) const {
  return ValueJD(Z0, log, julianDay, layer, row, col, altitude);
}

double landuse_class::GetLeafAreaIndexJD(DiagLog& log, int julianDay, int layer, int row, int col,
                                         double altitude) const {
  return ValueJD(LAI, log, julianDay, layer, row, col, altitude);
}

double landuse_class::GetVegetationCoverageJD(DiagLog& log, int julianDay, int layer, int row, int col,
                                              double altitude) const {
  return ValueJD(VCF, log, julianDay, layer, row, col, altitude);
}

double landuse_class::GetRootDepthJD(DiagLog& log, int julianDay, int layer, int row, int col,
                                     double altitude) const {
  try {
    return ValueJD(RootDepth, log, julianDay, layer, row, col, altitude);
  } catch (int) {
    std::ostringstream message;
    message << "FATAL: Coordinates: i=" << row << ", j=" << col << "\nLayer=" << layer << "\nAltitude=" << altitude
            << "m\nJulday=" << julianDay << "\nLanduse Code=" << Code << "\nTStart=" << PhenoStartLimit;
    LogEntry(log, message.str());
    throw;
  }
}

double landuse_class::GetAlbedoJD(DiagLog& log, int julianDay, int layer, int row, int col,
                                  double altitude) const {
  return ValueJD(Albedo, log, julianDay, layer, row, col, altitude);
}

double landuse_class::GetVegetationStartJD(DiagLog& log, int julianDay, int layer, int row, int col,
                                           double altitude) const {
  const int s = StartVegetationPeriodForBalance;
  const int e = StopVegetationPeriodForBalance;
  if (s == 0 || SampleDayCount < 1) return 0.0;
  if (UsesCellSampleDays(layer)) {
    const double* q = CellStageDays(layer, row, col);
    const double d = julianDay;
    const int c = CellInterval(q, d) - 1;
    return c >= s && (c < e || s > e) && d >= q[c] ? d : -1.0;
  }
  const int startDay = StartDayOfCell(layer, row, col);
  int i = 0;
  int x = 0;
  SharedInterval(log, julianDay, startDay, altitude, i, x);
  const int day = EffectiveSampleDay(log, i, startDay, altitude);
  return i >= s && (i < e || s > e) && day > 0 && day <= x ? x : -1.0;
}

double landuse_class::GetVegetationStopJD(DiagLog& log, int julianDay, int layer, int row, int col,
                                          double altitude) const {
  const int e = StopVegetationPeriodForBalance;
  if (e == 0 || SampleDayCount < 1) return 0.0;
  if (UsesCellSampleDays(layer)) {
    const double* q = CellStageDays(layer, row, col);
    const double d = julianDay;
    const int c = CellInterval(q, d) - 1;
    return c == e && d == q[e] ? d : -1.0;
  }
  const int startDay = StartDayOfCell(layer, row, col);
  int i = 0;
  int x = 0;
  SharedInterval(log, julianDay, startDay, altitude, i, x);
  return i == e && EffectiveSampleDay(log, e, startDay, altitude) == x ? x : -1.0;
}

}  // namespace zentrova
