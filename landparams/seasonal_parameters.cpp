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
// The range starts at -1 and not at 1 because -1 marks a start that has not come yet and must pass
// the range check.
constexpr int kLowestSampleDay = -1;
constexpr int kHighestSampleDay = 366;
// Converting a double beyond the range of int is undefined, so magnitudes from this bound on are
// not cast.
constexpr double kNoWholeNumber = 1e9;

// The log is not thread-safe and the snow model evaluates rows from its
// worker threads: entries are written inside the one unnamed critical
// section.
void LogEntry(DiagLog& log, const std::string& text) {
#pragma omp critical
  { log << text << "[end-entry]"; }
}

// Requires x0 != x1; the Locate methods set holdsLeftValue for equal ends so that this division is
// not reached. Between (100, 2) and (140, 4), day 110 gives 2 * 30/40 + 4 * 10/40 = 2.5.
double Interpolate(double x0, double y0, double x1, double y1, double x) {
  return y0 * (x1 - x) / (x1 - x0) + y1 * (x - x0) / (x1 - x0);
}

// A negative index would turn into a huge one here, which is why layer < 0 is tested before a
// layer is passed in.
std::size_t At(int i) { return static_cast<std::size_t>(i); }

bool InTheYear(double sampleDay) { return sampleDay >= kLowestSampleDay && sampleDay <= kHighestSampleDay; }

// Kept out of line and marked cold so that building the message does not weigh on the sample-day
// loop. It throws the exit code after logging; GetRootDepthJD catches it to add the cell.
[[noreturn, gnu::cold, gnu::noinline]] void SampleDayOutsideTheYear(DiagLog& log, const char* what, double day,
                                                                     int i) {
  std::ostringstream message;
  message << "FATAL: \n---ERROR--\n" << what << " resulted in a Julian day of " << day << " for fix point " << i
          << " (JD should be between 1 and 366)";
  LogEntry(log, message.str());
  throw exit_code::kSampleDay;
}

}  // namespace

// DynamicPhenology_3 is left out: it has no start grid here and works with the stage days of the
// cell, or with altitude-corrected days when there are none.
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
  // The sample day after the start is stored as an offset from the start, so a start at this limit
  // puts that day exactly on maxStartJDforDP1: with 150 and an offset of 20 the limit is 130.
  if (maxStartJDforDP1 < julianDay) PhenoStartLimit = maxStartJDforDP1 - JulDays[At(TStartIndex + 1)];
}

// Returns -1 when the method has no start, the layer has no grid, or the cell value is NaN or too
// large. The checks run from left to right, so the grid is reached only after its layer is known
// to exist.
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

// Sample day i as it applies to this cell. The start itself is replaced by startDay, the one after
// it is an offset from startDay (25 with start 110 gives 135), and the others move with altitude.
// An unknown start yields -1 at TStartIndex, which the interval search treats as an end not
// reached yet.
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
    day = AltitudeCorrectedDay(i, altitude);
  }
  // Checked before the cast to int, so that a value outside the range is reported as computed.
  if (!InTheYear(day)) SampleDayOutsideTheYear(log, what, day, i);
  return static_cast<int>(day);
}

double landuse_class::AltitudeCorrectedDay(int i, double altitude) const {
  // The shift is cut toward zero to whole days: 250 m above the reference at 0.025 days per metre
  // gives 6.25, so day 120 becomes 126; 250 m below it becomes 114.
  return JulDays[At(i)] + std::trunc((altitude - kReferenceAltitude) * AltDep[At(i)]);
}

// Tests the altitude shift without throwing. Returns the index of the first day that leaves the
// range, or 0 if there is none; movedDay then holds the last day computed, not a fault.
int landuse_class::FirstDayMovedOutOfTheYear(double altitude, double& movedDay) const {
  for (int i = 1; i <= SampleDayCount; ++i) {
    if (HasPhenologyStart() && (i == TStartIndex || i == TStartIndex + 1)) continue;  // moved by the start
    movedDay = AltitudeCorrectedDay(i, altitude);
    if (!InTheYear(movedDay)) return i;
  }
  return 0;
}

void landuse_class::ShiftSampleDays(DiagLog& log, int startDay, double altitude, std::span<int> eff) const {
  const int n = SampleDayCount;
  // A span that is too short is left untouched, so the caller must size it to at least
  // SampleDayCount + 1.
  if (n < 1 || eff.size() < At(n + 1)) return;
  for (int i = 1; i <= n; ++i) eff[At(i)] = EffectiveSampleDay(log, i, startDay, altitude);
  // Element 0 is the last sample day placed in the year before: 320 becomes -46.
  eff[0] = eff[At(n)] - kDaysPerYearShift;
}

// Returns the index of the first sample day that is on or after julianDay or is negative, and n +
// 1 if there is none. dayOf supplies the days, either computed on demand or read from a prepared
// array.
template <class DayOf>
int landuse_class::FirstIntervalOf(const DayOf& dayOf, int julianDay) const {
  const int n = SampleDayCount;
  int found = n + 1;
  // Every sample day is asked for (and so checked), also those after the one found.
  for (int i = 1; i <= n; ++i) {
    const int day = dayOf(i);
    if (found > n && (day >= julianDay || day < 0)) found = i;
  }
  return found;
}

int landuse_class::FindSampleInterval(DiagLog& log, int julianDay, int startDay, double altitude) const {
  return FirstIntervalOf([&](int i) { return EffectiveSampleDay(log, i, startDay, altitude); }, julianDay);
}

// Finds the interval on the sample days of the land use, with the year closed into a ring. For
// days 15, 110, 250 and 320, day 350 lies after the last one: the index becomes 1, the abscissa
// 350 - 366 = -16, and the interval runs from -46 to 15, so the value is 30/61 of the way to the
// first one.
template <class DayOf>
void landuse_class::LocateOnSharedDays(const DayOf& dayOf, int julianDay, SampleInterval& s) const {
  s = SampleInterval();
  s.index = FirstIntervalOf(dayOf, julianDay);
  s.abscissa = julianDay;
  if (s.index == SampleDayCount + 1) {  // after the last sample day: toward the first one of the next year
    s.index = 1;
    s.abscissa = julianDay - kDaysPerYearShift;
  }
  const int i = s.index;
  // Index, abscissa and right day are filled before the early return below because
  // VegetationStartIn and VegetationStopIn read them even when the left value is held.
  s.rightDay = dayOf(i);
  // Until the phenological start has come, the value of the sample day
  // before it holds; so it does while the right end is not known yet.
  if ((HasPhenologyStart() && i == TStartIndex) || s.rightDay < 0) {
    s.holdsLeftValue = true;
    return;
  }
  const int left = i > 1 ? dayOf(i - 1) : dayOf(SampleDayCount) - kDaysPerYearShift;
  // Two sample days on the same day would divide by zero in Interpolate.
  s.holdsLeftValue = s.rightDay == left;
  s.x0 = left;
  s.x1 = s.rightDay;
  s.x = s.abscissa;
}

// Decides between stage days per cell and shared sample days. The stack must reach level
// SampleDayCount, since the search reads up to that level. If it is missing or too low, method 3
// falls back to altitude-corrected days and method 4 to its start grid.
bool landuse_class::UsesCellSampleDays(int layer) const {
  if (Method != LanduseMethod::DynamicPhenology_3 && Method != LanduseMethod::DynamicPhenology_4) return false;
  if (MultipleStartTimesStacks == nullptr || layer < 0 || At(layer) >= MultipleStartTimesStacks->size()) {
    return false;
  }
  const Matrix3D* stack = (*MultipleStartTimesStacks)[At(layer)];
  return stack != nullptr && stack->levelHigh() >= SampleDayCount;
}

// Call this only after UsesCellSampleDays has returned true for the layer; the pointers are
// followed without a check. The result is indexed by stage.
const double* landuse_class::CellStageDays(int layer, int row, int col) const {
  return (*(*MultipleStartTimesStacks)[At(layer)])[row][col];
}

// Unlike on shared days, a day equal to a stage day already belongs to the next interval. With
// stage days 100, 140 and 0, day 120 gives 2, and day 150 gives 3 because a stage day of 0 stops
// the search. The result stays within 1..n, with no step into the next year.
int landuse_class::CellInterval(const double* q, double d) const {
  const int n = SampleDayCount;
  if (d < q[1] || n <= 1 || q[1] <= 0.0) return 1;
  int i = 2;
  while (!(d < q[i] || q[i] <= 0.0 || i == n)) ++i;
  return i;
}

void landuse_class::LocateOnCellDays(int julianDay, int layer, int row, int col, SampleInterval& s) const {
  const double* q = CellStageDays(layer, row, col);
  const double d = julianDay;
  s = SampleInterval();
  s.onCellDays = true;
  s.index = CellInterval(q, d);
  const int i = s.index;
  // Set before the branch on forcing, since the vegetation start and stop compare days with it in
  // both cases.
  s.leftStageDay = q[i - 1];
  // Needs a positive threshold for the stage ahead and a grid of forcing sums for the layer;
  // otherwise the interpolation runs over days. Layer is known to be at least 0 from
  // UsesCellSampleDays.
  const bool byForcing = Method == LanduseMethod::DynamicPhenology_3 && ForcingThreshold[At(i)] > 0.0 &&
                         SumOfForcingUnitsGrids != nullptr && At(layer) < SumOfForcingUnitsGrids->size() &&
                         (*SumOfForcingUnitsGrids)[At(layer)] != nullptr;
  if (byForcing) {
    // Between the forcing sum at the previous stage and the threshold of the next one.
    s.x0 = q[0];
    s.x1 = ForcingThreshold[At(i)];
    s.holdsLeftValue = s.x1 == s.x0;
    // The sum is kept between both ends so that the value does not run past the one at the
    // threshold: from 80 to 200, a sum of 140 is halfway and 230 counts as 200. The min and max
    // are needed because clamp is undefined when its lower bound exceeds the upper one.
    s.x = std::clamp((*(*SumOfForcingUnitsGrids)[At(layer)])[row][col], std::min(s.x0, s.x1),
                     std::max(s.x0, s.x1));
    return;
  }
  // A stage day of 0 or below is not known yet: the value of the stage before holds.
  s.holdsLeftValue = q[i] <= 0.0 || q[i] == q[i - 1];
  s.x0 = q[i - 1];
  s.x1 = q[i];
  s.x = d;
}

// Searches anew at each call and keeps nothing, so it suits single queries. Several parameters of
// one cell and day are cheaper through the CellDay version.
SampleInterval landuse_class::Locate(DiagLog& log, int julianDay, int layer, int row, int col,
                                     double altitude) const {
  SampleInterval s;
  if (UsesCellSampleDays(layer)) {
    LocateOnCellDays(julianDay, layer, row, col, s);
    return s;
  }
  const int startDay = StartDayOfCell(layer, row, col);
  LocateOnSharedDays([&](int i) { return EffectiveSampleDay(log, i, startDay, altitude); }, julianDay, s);
  return s;
}

const SampleInterval& landuse_class::Locate(DiagLog& log, CellDay& cell) const {
  // The interval is reused as long as the same row asks. Only the row is compared, so layer,
  // position, day and altitude of the cell must not change while locatedFor_ is set.
  if (cell.locatedFor_ == this) return cell.interval_;
  if (UsesCellSampleDays(cell.layer_)) {
    LocateOnCellDays(cell.julianDay_, cell.layer_, cell.row_, cell.col_, cell.interval_);
  } else {
    std::vector<int>& eff = cell.effectiveDays_;
    // The buffer only grows, so it may be longer than this row needs; the search therefore goes by
    // SampleDayCount and not by its size.
    if (eff.size() < At(SampleDayCount + 1)) eff.resize(At(SampleDayCount + 1));
    ShiftSampleDays(log, StartDayOfCell(cell.layer_, cell.row_, cell.col_), cell.altitude_, eff);
    LocateOnSharedDays([&eff](int i) { return eff[At(i)]; }, cell.julianDay_, cell.interval_);
  }
  // Set last: if a sample day throws, the cell is not marked as located with a half-filled
  // interval. The returned reference points into the cell and is overwritten when another row is
  // located.
  cell.locatedFor_ = this;
  return cell.interval_;
}

// Elements 0 to SampleDayCount are needed because an interval with index 1 takes its left value
// from element 0. A row without such a list gives -9999 instead of an error.
bool landuse_class::HasValues(const std::vector<double>& v) const {
  return SampleDayCount >= 1 && v.size() >= At(SampleDayCount + 1);
}

double landuse_class::ValueIn(const std::vector<double>& v, const SampleInterval& s) const {
  const double left = v[At(s.index - 1)];
  // Must come before the interpolation, because x0, x1 and x may be unset or the ends equal in
  // this case.
  if (s.holdsLeftValue) return left;
  return Interpolate(s.x0, left, s.x1, v[At(s.index)], s.x);
}

double landuse_class::ValueJD(const std::vector<double>& v, DiagLog& log, int julianDay, int layer, int row,
                              int col, double altitude) const {
  if (!HasValues(v)) return kNoValue;
  return ValueIn(v, Locate(log, julianDay, layer, row, col, altitude));
}

double landuse_class::ValueJD(const std::vector<double>& v, DiagLog& log, CellDay& cell) const {
  if (!HasValues(v)) return kNoValue;
  return ValueIn(v, Locate(log, cell));
}

// Interpolates between the middles of two months. The list needs elements 0 to 13: the first half
// of January reads element 0, and December from the 15th on reads element 13. On 25 April the
// weight is (25 - 15) / 30 = 1/3, so the result is two thirds of element 4 and one third of
// element 5; on the 15th the monthly value itself holds.
double landuse_class::MonthlyValue(const std::vector<double>& v, DiagLog& log, long day, long month,
                                   long year) const {
  // Month is used as an index below, so it is checked before any element is read.
  if (month < 1 || month > 12) {
    std::ostringstream message;
    message << "FATAL: land use " << Code << ": the date " << day << "." << month << "." << year
            << " has no month between 1 and 12 for the monthly resistances";
    LogEntry(log, message.str());
    throw exit_code::kResistanceMonth;
  }
  // Month 0 stands for the December before January and has its 31 days; DaysInMonth is not asked
  // for it.
  const auto length = [year](long m) { return m == 0 ? 31 : DaysInMonth(year, m); };
  // Each monthly value holds on the 15th; in the first half of a month the
  // interval starts at the month before.
  const long m = day <= 14 ? month - 1 : month;
  const double d = day <= 14 ? static_cast<double>(day + length(month - 1) - 1) : static_cast<double>(day);
  const double weight = std::clamp((d - 15.0) / length(month), 0.0, 1.0);
  return v[At(static_cast<int>(m))] * (1.0 - weight) + v[At(static_cast<int>(m) + 1)] * weight;
}

// One-line rows carry monthly resistances and are read by calendar date; the other methods use the
// same sample days as the remaining parameters, which needs the day of the year first.
double landuse_class::ResistanceByDate(const std::vector<double>& v, DiagLog& log, long day, long month,
                                       long year, int layer, double altitude, int row, int col) const {
  if (Method == LanduseMethod::OneLine) return MonthlyValue(v, log, day, month, year);
  return ValueJD(v, log, DateToJulianDay(log, day, month, year), layer, row, col, altitude);
}

double landuse_class::ResistanceOn(const std::vector<double>& v, DiagLog& log, CellDay& cell) const {
  // Reads the date of the cell and leaves its cached interval alone, so the call neither needs nor
  // changes a located cell.
  if (Method == LanduseMethod::OneLine) return MonthlyValue(v, log, cell.date_.day, cell.date_.month, cell.date_.year);
  return ValueJD(v, log, cell);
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

// The versions by date take altitude before row and col, those by day of the year take it last.
// Numbers convert silently between int and double, so a mixed-up order would still compile.
double landuse_class::GetAlbedo(DiagLog& log, long day, long month, long year, int layer, double altitude,
                                int row, int col) const {
  return GetAlbedoJD(log, DateToJulianDay(log, day, month, year), layer, row, col, altitude);
}

double landuse_class::GetVegetationStart(DiagLog& log, long day, long month, long year, int layer,
                                         double altitude, int row, int col) const {
  return GetVegetationStartJD(log, DateToJulianDay(log, day, month, year), layer, row, col, altitude);
}

// The getters by day of the year differ only in the list they pass; each call locates the interval
// again.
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

void landuse_class::LogRootDepthCell(DiagLog& log, int julianDay, int layer, int row, int col,
                                     double altitude) const {
  std::ostringstream message;
  message << "FATAL: Coordinates: i=" << row << ", j=" << col << "\nLayer=" << layer << "\nAltitude=" << altitude
          << "m\nJulday=" << julianDay << "\nLanduse Code=" << Code << "\nTStart=" << PhenoStartLimit;
  LogEntry(log, message.str());
}

double landuse_class::GetRootDepthJD(DiagLog& log, int julianDay, int layer, int row, int col,
                                     double altitude) const {
  // The sample-day message names no cell, so cell, layer and altitude are logged here before the
  // same exit code travels on.
  try {
    return ValueJD(RootDepth, log, julianDay, layer, row, col, altitude);
  } catch (int) {
    LogRootDepthCell(log, julianDay, layer, row, col, altitude);
    throw;
  }
}

double landuse_class::GetAlbedoJD(DiagLog& log, int julianDay, int layer, int row, int col,
                                  double altitude) const {
  return ValueJD(Albedo, log, julianDay, layer, row, col, altitude);
}

// Returns the day when it counts as vegetation start, else -1. With first = 2 and last = 4, stages
// 2 and 3 qualify; when first is greater than last, every stage from first on does.
double landuse_class::VegetationStartIn(const SampleInterval& s, int julianDay) const {
  const int first = StartVegetationPeriodForBalance;
  const int last = StopVegetationPeriodForBalance;
  if (s.onCellDays) {
    // Every day from the cell's stage day of the start on.
    const double d = julianDay;
    // The stage already reached is the left end of the interval, one below its index.
    const int c = s.index - 1;
    return c >= first && (c < last || first > last) && d >= s.leftStageDay ? d : -1.0;
  }
  // Only the effective sample day of the start itself.
  const int i = s.index;
  // A right day above 0 rules out a start that is still unknown (-1). After the last sample day
  // the abscissa is at most 0 for days up to 366, so the wrapped part of the year does not count
  // as a start.
  return i >= first && (i < last || first > last) && s.rightDay > 0 && s.rightDay <= s.abscissa ? s.abscissa
                                                                                                 : -1.0;
}

// Reports the stop on one day only, the day that equals the stage day or sample day of the stop;
// on other days it returns -1.
double landuse_class::VegetationStopIn(const SampleInterval& s, int julianDay) const {
  const int last = StopVegetationPeriodForBalance;
  if (s.onCellDays) {
    const double d = julianDay;
    return s.index - 1 == last && d == s.leftStageDay ? d : -1.0;
  }
  return s.index == last && s.rightDay == s.abscissa ? s.abscissa : -1.0;
}

double landuse_class::GetVegetationStartJD(DiagLog& log, int julianDay, int layer, int row, int col,
                                           double altitude) const {
  // 0 means that no start is defined, which callers can tell from -1, not the start day. The test
  // also keeps Locate from running without sample days, where it would ask for day 1 of an empty
  // list.
  if (StartVegetationPeriodForBalance == 0 || SampleDayCount < 1) return 0.0;
  return VegetationStartIn(Locate(log, julianDay, layer, row, col, altitude), julianDay);
}

double landuse_class::GetVegetationStopJD(DiagLog& log, int julianDay, int layer, int row, int col,
                                          double altitude) const {
  if (StopVegetationPeriodForBalance == 0 || SampleDayCount < 1) return 0.0;
  return VegetationStopIn(Locate(log, julianDay, layer, row, col, altitude), julianDay);
}

// ---- the same for one cell day ----

double landuse_class::GetRootDepthJD(DiagLog& log, CellDay& cell) const {
  try {
    return ValueJD(RootDepth, log, cell);
  } catch (int) {
    LogRootDepthCell(log, cell.julianDay_, cell.layer_, cell.row_, cell.col_, cell.altitude_);
    throw;
  }
}

// The getters with a CellDay share its interval: the first one for a row locates it, the following
// ones only interpolate in their own list.
double landuse_class::GetLeafAreaIndexJD(DiagLog& log, CellDay& cell) const { return ValueJD(LAI, log, cell); }

double landuse_class::GetVegetationCoverageJD(DiagLog& log, CellDay& cell) const { return ValueJD(VCF, log, cell); }

double landuse_class::GetRoughnessLengthJD(DiagLog& log, CellDay& cell) const { return ValueJD(Z0, log, cell); }

double landuse_class::GetAlbedoJD(DiagLog& log, CellDay& cell) const { return ValueJD(Albedo, log, cell); }

// For one-line rows the result comes from the date of the cell, for the others from the shared
// interval.
double landuse_class::GetSurfaceCanopyResistance(DiagLog& log, CellDay& cell) const {
  return ResistanceOn(rsc, log, cell);
}

double landuse_class::GetSurfaceIntercepResistance(DiagLog& log, CellDay& cell) const {
  return ResistanceOn(rs_interception, log, cell);
}

double landuse_class::GetSurfaceEvaporationResistance(DiagLog& log, CellDay& cell) const {
  return ResistanceOn(rs_evaporation, log, cell);
}

double landuse_class::GetVegetationStartJD(DiagLog& log, CellDay& cell) const {
  if (StartVegetationPeriodForBalance == 0 || SampleDayCount < 1) return 0.0;
  return VegetationStartIn(Locate(log, cell), cell.julianDay_);
}

double landuse_class::GetVegetationStopJD(DiagLog& log, CellDay& cell) const {
  // Same results as the version without a CellDay: 0 without a defined stop, -1 on days that are
  // not the stop.
  if (StopVegetationPeriodForBalance == 0 || SampleDayCount < 1) return 0.0;
  return VegetationStopIn(Locate(log, cell), cell.julianDay_);
}

}  // namespace zentrova
