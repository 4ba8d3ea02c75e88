// File names and due dates of the interval output of grids and stacks.
//
// Every pool entry carries a four-digit write code: d1 (units) says when the
// grid itself is written, d2 (tens) which interval sums or means are kept,
// d3 (hundreds) minimum and maximum, d4 (thousands) the vegetation-period
// sums. The names of the derived files keep the directory and the part of the
// base name before its first "." and append a suffix with the date.
#pragma once

#include <cstddef>
#include <string>

#include "core/ModelDate.h"

namespace zentrova {

// Values of the grid digit d1; 0 and 9 never write the grid.
enum GridWriteDigit : int {
  kGridNever = 0,
  kGridEveryCall = 1,
  kGridEveryCallDated = 2,
  kGridAtEnd = 3,
  kGridDaily = 4,  // overwritten every day
  kGridDailyDated = 5,
  kGridMonthlyDated = 6,
  kGridYearlyDated = 7,
  kGridFilled = 8,
};

// Values of the sum digit d2: 1..4 sums, 5..8 the same periods as means,
// 9 a sum that is never written.
enum SumDigit : int {
  kSumNone = 0,
  kSumRun = 1,
  kSumYear = 2,
  kSumMonth = 3,
  kSumDay = 4,
  kMeanRun = 5,
  kMeanYear = 6,
  kMeanMonth = 7,
  kMeanDay = 8,
  kSumNeverWritten = 9,
};

// Vegetation-period digit d4 whose sum is written as a mean.
inline constexpr int kVegetationMean = 2;

constexpr bool IsMeanDigit(int sumDigit) { return sumDigit >= kMeanRun && sumDigit <= kMeanDay; }

// The moments of a step that make output due.
struct OutputMoment {
  ModelDate date;
  bool endsDay = false;
  bool endsMonth = false;  // the day is the last of its month (Gregorian)
  bool endsYear = false;   // 31 December
  bool endReached = false;
};

OutputMoment MomentOf(const ModelDate& date, double minToIntEndHours, long endDateKey);

bool GridWriteDue(int gridDigit, const OutputMoment& moment);
bool SumWriteDue(int sumDigit, const OutputMoment& moment);
bool StackWriteDue(int gridDigit, const OutputMoment& moment);

// The directory of source (up to and including its last "/") followed by the
// base name up to its first "." (the whole base without "."), keeping at
// most maxBase characters of the base.
std::string OutputNameStem(const std::string& source, std::size_t maxBase = std::string::npos);

// The file the grid itself is written to for grid digit d1.
std::string GridFileName(int gridDigit, const std::string& outputName, const ModelDate& date);
// a.grd at 3 h on 5 June 2001 -> a_20010605.003
std::string DatedGridName(const std::string& outputName, const ModelDate& date);
// a.grd -> a.grd.filled
std::string FilledGridName(const std::string& outputName);
// The file of a grid's state at the end of a run, which a warm start reads
// back: soil_types.$fk -> soil_types.$fk_End.
inline std::string EndStateName(const std::string& fileName) { return fileName + "_End"; }
// Sum or mean file of sum digit d2; years count modulo 100
// (prec.grd: prec.sum, prec_0100.sum, prec_0106.sum, prec_0106.05s, ...).
std::string SumFileName(const std::string& sumFileName, int sumDigit, const ModelDate& date);
std::string MinimumFileName(const std::string& minFileName);  // t.grd -> t.min
std::string MaximumFileName(const std::string& maxFileName);  // t.grd -> t.max
// lai.grd in 2001 -> lai_0001_vegper.mit (d4 = 2) or lai_0001_vegper.sum
std::string VegetationPeriodFileName(const std::string& vegFileName, int vegetationDigit, long year);
// The layer of the vegetation grids of an output name: the text after
// "_Layer_" up to the next "." (to the end without one), or "1" when the
// name has no "_Layer_".
std::string VegetationLayerText(const std::string& outputName);
// The dated stack file: at most four characters of the base, no underscore
// (snowpack.stk at 3 h on 5 June 2001 -> snow20010605.003).
std::string DatedStackName(const std::string& fileName, const ModelDate& date);
// The file the stack is written to for grid digit d1.
std::string StackFileName(int gridDigit, const std::string& fileName, const ModelDate& date);

}  // namespace zentrova
