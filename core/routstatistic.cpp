/*
 * Accumulates routed discharge per zone, stores its mean as one row per completed interval, and
 * finally appends goodness-of-fit tables. WriteHeader comes first, since it replaces the file;
 * then AddRoutedDischarge fills the shared sums_ during a step, EndStepRouted turns them into a
 * row, and WriteFitStatistics adds the tables before Finish. The free functions at the top turn
 * one FitSums record into a fit value and are handed to AppendFitTable as function pointers. Once
 * the file is off, the entry points here that check IsOff return without touching it.
 */
#include "core/routstatistic.h"

#include <cctype>

#include "core/DiagLog.h"
#include "core/StatisticsRegistry.h"
#include "core/signals.h"

namespace zentrova {
namespace {

constexpr const char* kFitSeparator = "----------------------\n";
// Rounding leaves sum o^2 - (sum o)^2 / m of a constant series at a few ulps
// of sum o^2 instead of 0.
constexpr double kConstantResidue = 1e-9;

}  // namespace

double ObservedVariance(const FitSums& sums) {
  const double m = sums.observations;
  // The negated comparisons here and below also send NaN sums to 0, which RSquare and CoeffVar
  // read as "cannot be judged". Observations 1, 2, 3 give 14 - 36 / 3 = 2, and 2 / (3 - 1) = 1.
  if (!(m > 2.0)) return 0.0;
  const double squares = sums.sumSquaredObserved - sums.sumObserved * sums.sumObserved / m;
  if (!(squares > kConstantResidue * sums.sumSquaredObserved)) return 0.0;
  return squares / (m - 1.0);
}

double RSquare(const FitSums& sums) {
  const double observedVariance = ObservedVariance(sums);
  if (!(sums.pairs > 2.0) || !(observedVariance > 0.0)) return kNoFit;
  // The raw squared differences are used, so a constant bias lowers the result. With an observed
  // variance of 1 and d = 2 in three pairs, 12 / 2 = 6 and the value is -5.
  const double errorVariance = sums.sumSquaredDifferences / (sums.pairs - 1.0);
  return 1.0 - errorVariance / observedVariance;
}

double CoeffVar(const FitSums& sums) {
  const double observedVariance = ObservedVariance(sums);
  if (!(sums.pairs > 2.0) || !(observedVariance > 0.0)) return kNoFit;
  const double n = sums.pairs;
  // Subtracting the squared mean removes a constant bias: the same three differences of 2 give 12
  // - 36 / 3 = 0 and a value of 1.
  const double differenceVariance =
      (sums.sumSquaredDifferences - sums.sumDifferences * sums.sumDifferences / n) / (n - 1.0);
  return 1.0 - differenceVariance / observedVariance;
}

routstatistic::routstatistic(int& errorCode, DiagLog& log, const Matrix2D* cellArea, int gridRows, int gridColumns,
                             const std::vector<ZoneInfo>& zones, const std::vector<double>& zoneValues,
                             int zoneCount, int statisticsCode, int precision, const std::string& fileName,
                             const std::string& outputDirectory, const std::vector<int>& outputList)
    : zonalstatistic(errorCode, log, cellArea, gridRows, gridColumns, zones, zoneCount, statisticsCode, precision,
                     fileName, outputDirectory, outputList),
      zoneValues_(zoneValues) {
  if (IsOff()) return;
  // Zones are used as indices from 1, so three zones need four entries; HeaderShare reads the
  // array without a bounds check and relies on this test.
  if (zoneValues_.size() <= static_cast<std::size_t>(zoneCount_)) {
    log_ << "FATAL: the per-zone values of the statistics file " << fileName_ << " end at zone "
         << static_cast<long>(zoneValues_.size()) - 1 << ", before zone " << zoneCount_ << "[end-entry]";
    errorCode = kSetupFailed;
    valid_ = false;
    kind_ = StatisticsKind::Off;
    return;
  }
  --columns_;  // no total column
  observedView_.values.assign(view_.values.size(), 0.0);
  observedView_.shares.assign(view_.shares.size(), 0.0);
  observedView_.codes.assign(view_.codes.size(), 0);
  observedView_.text = "observed Runoff";
}

int routstatistic::WriteHeader(const std::string& description, const std::string& moduleName,
                               StatisticsRegistry* registry) {
  if (IsOff()) return 0;
  IgnoreCtrlC();
  Open("wt");
  ReleaseRegistryEntries();
  registry_ = registry;
  const int first = registry != nullptr ? registry->FirstFreeEntry() : -1;
  int observedIndex = -1;
  // The second registration is tried only when the first succeeded. If it fails, -1 is returned
  // although the file's own view has been registered.
  if (first >= 0 && RegisterView(first, view_) && RegisterView(first + 1, observedView_)) observedIndex = first + 1;
  FillColumnView(view_, false);
  FillColumnView(observedView_, false);
  view_.text = description + "_submodel:" + moduleName;
  WriteText(HeaderLines(description, moduleName, false), kHeaderWrite);
  Close();
  RestoreCtrlCDefault();
  return observedIndex;
}

void routstatistic::AddRoutedDischarge(int zone, double discharge) {
  if (IsOff() || zone < 1 || zone > zoneCount_) return;
  ZoneSums& s = sums_[static_cast<std::size_t>(zone)];
  // Both counters rise by one per call, so they count the steps in which the zone received
  // discharge. Calls with 2 and 4 leave value 6 and weight 2, from which RoutedMean makes 3.
  s.weight += 1.0;
  s.area += 1.0;
  s.value += discharge;
}

double routstatistic::RoutedMean(int zone) const {
  const ZoneSums& s = sums_[static_cast<std::size_t>(zone)];
  // A zone that received nothing in the interval yields 0 instead of a division by zero.
  if (!(s.weight > 0.0) || !(s.area > 0.0)) return 0.0;
  return (s.value / s.weight) * (s.weight / s.area);
}

void routstatistic::EndStepRouted(long year, long month, long day, long hour) {
  if (IsOff()) return;
  AddIntervalAccumulators(1);
  const bool complete = BeginRowIfComplete(year, month, day, hour);
  if (complete) {
    // The means come from sums_, so they are stored after the row has begun and before EndInterval
    // closes the interval.
    for (int c = 1; c <= ZoneColumns(); ++c) StoreValue(RoutedMean(ZoneOfColumn(c)));
  }
  EndInterval(complete);
}

void routstatistic::AppendFitTable(std::string& text, const std::string& name, const FitSumTable& sums,
                                   double (*fit)(const FitSums&)) const {
  std::string upperName = name;
  // std::toupper is undefined for negative values, which a plain char can hold, hence the cast.
  for (char& c : upperName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const int zoneColumns = ZoneColumns();
  for (int s = 0; s < kFitShifts; ++s) {
    // Centres the index on zero: s = 0 is shift -10, s = 10 is shift 0 and s = 20 is shift +10.
    // The unshifted row stands out by its upper-case name.
    const int shift = s - (kFitShifts - 1) / 2;
    AppendFormatted(text, "%s\t%d", (shift == 0 ? upperName : name).c_str(), shift);
    const std::vector<FitSums>& records = sums[static_cast<std::size_t>(s)];
    for (int c = 1; c <= zoneColumns; ++c) {
      const auto zone = static_cast<std::size_t>(ZoneOfColumn(c));
      AppendFormatted(text, "\t%.*lf", precision_ - 1, zone < records.size() ? fit(records[zone]) : kNoFit);
    }
    text += '\n';
  }
  text += kFitSeparator;
}

void routstatistic::WriteFitStatistics(const FitSumTable& linear, const FitSumTable& logarithmic) {
  if (IsOff()) return;
  // The buffered rows must reach the file first, because the tables are appended behind whatever
  // it already holds.
  FlushBuffer();
  IgnoreCtrlC();
  Open("a+");
  std::string text = kFitSeparator;
  AppendFitTable(text, "lin. R-square", linear, RSquare);
  AppendFitTable(text, "log. R-square", logarithmic, RSquare);
  AppendFitTable(text, "coeff.var.lin", linear, CoeffVar);
  AppendFitTable(text, "coeff.var.log", logarithmic, CoeffVar);
  WriteText(text, kFitTablesWrite);
  Close();
  RestoreCtrlCDefault();
}

void routstatistic::Finish() {
  // The base class finishes first, while observedView_ still has its values; only afterwards is
  // the view emptied.
  zonalstatistic::Finish();
  observedView_ = RegistryView{};
}

}  // namespace zentrova
