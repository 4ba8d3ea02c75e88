// The statistics file of routed discharge: one column per subbasin (or per
// subbasin of the output list), one row per output interval, no basin total,
// and at the end of the run four goodness-of-fit tables that compare the
// simulated with the observed discharge for time shifts of -10..+10 steps.
//
// The routing model adds every subbasin's routed discharge of a step with
// AddRoutedDischarge and closes the step with EndStepRouted. Header line 3
// holds the per-zone values the routing model passes (the subbasins' shares
// of the basin area). WriteHeader enters two registry entries: the view of
// the file and, right after it, the observed-values entry into whose values
// the routing model writes the observed discharge of every column.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/zonalstatistic.h"

namespace zentrova {

// The sums of one subbasin and time shift from which a fit value follows.
struct FitSums {
  double pairs = 0.0;                  // n: pairs of simulated and observed values
  double sumDifferences = 0.0;         // sum of d = simulated - observed
  double sumSquaredDifferences = 0.0;  // sum of d^2
  double observations = 0.0;           // m
  double sumObserved = 0.0;            // sum of o
  double sumSquaredObserved = 0.0;     // sum of o^2
};

inline constexpr int kFitShifts = 21;  // index s holds the time shift s - 10 (steps)
// Per time shift the records of subbasins 1..n (record 0 unused).
using FitSumTable = std::array<std::vector<FitSums>, kFitShifts>;

// The fit value of a record that cannot be judged.
inline constexpr double kNoFit = -9999.0;

// Variance of the observations, (sum o^2 - (sum o)^2 / m) / (m - 1), for
// m > 2; 0 for fewer observations and for a constant series (a residue of
// rounding below 1e-9 of sum o^2 counts as constant).
double ObservedVariance(const FitSums& sums);
// Model efficiency (Nash & Sutcliffe 1970): 1 - E / V_o with
// E = sum d^2 / (n - 1). kNoFit for n <= 2 or V_o = 0.
double RSquare(const FitSums& sums);
// Model efficiency with the mean difference removed: 1 - V_d / V_o with
// V_d = (sum d^2 - (sum d)^2 / n) / (n - 1). kNoFit for n <= 2 or V_o = 0.
double CoeffVar(const FitSums& sums);

class routstatistic : public zonalstatistic {
 public:
  // As zonalstatistic, with zoneValues (1-based, zones 1..zoneCount) for
  // header line 3; a shorter array fails construction with error code 1.
  routstatistic(int& errorCode, DiagLog& log, const Matrix2D* cellArea, int gridRows, int gridColumns,
                const std::vector<ZoneInfo>& zones, const std::vector<double>& zoneValues, int zoneCount,
                int statisticsCode, int precision, const std::string& fileName, const std::string& outputDirectory,
                const std::vector<int>& outputList);

  // Replaces the file by its header lines and registers the file's view in
  // the first free entry and the observed values in the entry after it.
  // Returns the index of the observed-values entry; -1 when the two entries
  // are not both free (then the observed values have no entry); 0 when the
  // file is off.
  int WriteHeader(const std::string& description, const std::string& moduleName,
                  StatisticsRegistry* registry) override;
  // Appends the remaining rows, clears both registry entries and frees the
  // buffers.
  void Finish() override;
  // Appends the buffered rows, then the tables "lin. R-square",
  // "log. R-square", "coeff.var.lin" and "coeff.var.log" for the shifts
  // -10..+10, each between two lines of dashes. A subbasin without a record
  // gets kNoFit.
  virtual void WriteFitStatistics(const FitSumTable& linear, const FitSumTable& logarithmic);
  // Closes a routing step; stores a row when the interval is complete.
  virtual void EndStepRouted(long year, long month, long day, long hour);

  // Adds the routed discharge of a subbasin (zone index 1..n) in this step.
  void AddRoutedDischarge(int zone, double discharge);

 protected:
  double HeaderShare(int zone) const override { return zoneValues_[static_cast<std::size_t>(zone)]; }

 private:
  // The mean routed discharge of a zone over the steps of the interval.
  double RoutedMean(int zone) const;
  void AppendFitTable(std::string& text, const std::string& name, const FitSumTable& sums,
                      double (*fit)(const FitSums&)) const;

  std::vector<double> zoneValues_;
  RegistryView observedView_;
};

}  // namespace zentrova
