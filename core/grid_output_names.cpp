/*
 * Decides which grid, stack and sum output falls due at a model step and builds the file names for
 * it. MomentOf condenses the date of a step into four flags; the due functions pick one of them by
 * the write digit, and the name functions turn the same digit and date into a path. Dated, sum,
 * minimum, maximum and vegetation-period names start from OutputNameStem, and Formatted adds the
 * numeric suffixes. No state is kept between calls, but the moment must be built before a due
 * function can be asked.
 */
#include "core/grid_output_names.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string_view>

namespace zentrova {

namespace {

// Measures the text with a first vsnprintf, then prints it into a string of exactly that length,
// so no fixed buffer can cut a suffix short.
__attribute__((format(printf, 1, 2))) std::string Formatted(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::va_list copy;
  // The measuring pass uses up its argument list, so it gets a copy and args stays intact for the
  // second pass.
  va_copy(copy, args);
  const int size = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  // A negative size reports a format error; it is raised to 0 and the result is an empty string.
  std::string text(static_cast<std::size_t>(std::max(size, 0)), '\0');
  // The extra 1 is room for the terminator, which lands on the string's own closing null.
  std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  return text;
}

}  // namespace

OutputMoment MomentOf(const ModelDate& date, double minToIntEndHours, long endDateKey) {
  OutputMoment m;
  m.date = date;
  m.endsDay = EndsDay(date.hour, minToIntEndHours);
  // Month and year ends also require the end of the day, so with several steps on 31 January just
  // those that end the day count.
  m.endsMonth = m.endsDay && date.day == DaysInMonth(date.year, date.month);
  m.endsYear = m.endsDay && date.day == 31 && date.month == 12;
  // The comparison is "at or after", so a step that passes the end without hitting it still makes
  // end output due.
  m.endReached = DateKey(date) >= endDateKey;
  return m;
}

bool GridWriteDue(int gridDigit, const OutputMoment& moment) {
  switch (gridDigit) {
    case kGridEveryCall:
    case kGridEveryCallDated:
    case kGridFilled:
      return true;
    case kGridAtEnd:
      return moment.endReached;
    case kGridDaily:
    case kGridDailyDated:
      return moment.endsDay;
    case kGridMonthlyDated:
      return moment.endsMonth;
    case kGridYearlyDated:
      return moment.endsYear;
    default:
      return false;
  }
}

bool SumWriteDue(int sumDigit, const OutputMoment& moment) {
  switch (sumDigit) {
    case kSumRun:
    case kMeanRun:
      return moment.endReached;
    case kSumYear:
    case kMeanYear:
      return moment.endsYear;
    case kSumMonth:
    case kMeanMonth:
      return moment.endsMonth;
    case kSumDay:
    case kMeanDay:
      return moment.endsDay;
    // Covers 0 and 9: neither is ever due, although 9 stands for a sum that is kept.
    default:
      return false;
  }
}

// Narrower than GridWriteDue: monthly, yearly and filled digits (6, 7, 8) write a grid but no
// stack.
bool StackWriteDue(int gridDigit, const OutputMoment& moment) {
  switch (gridDigit) {
    case kGridEveryCall:
    case kGridEveryCallDated:
      return true;
    case kGridAtEnd:
      return moment.endReached;
    case kGridDaily:
    case kGridDailyDated:
      return moment.endsDay;
    default:
      return false;
  }
}

std::string OutputNameStem(const std::string& source, std::size_t maxBase) {
  const std::size_t slash = source.rfind('/');
  const std::size_t baseStart = slash == std::string::npos ? 0 : slash + 1;
  // The search starts behind the last "/", so a "." in a directory is ignored. For
  // "out/v1.2/prec.grd" baseStart is 9, dot is 13 and baseLength is 4, which gives
  // "out/v1.2/prec".
  const std::size_t dot = source.find('.', baseStart);
  const std::size_t baseLength = (dot == std::string::npos ? source.size() : dot) - baseStart;
  return source.substr(0, baseStart + std::min(baseLength, maxBase));
}

std::string DatedGridName(const std::string& outputName, const ModelDate& date) {
  return OutputNameStem(outputName) +
         Formatted("_%04ld%02ld%02ld.%03ld", date.year, date.month, date.day, date.hour);
}

std::string FilledGridName(const std::string& outputName) { return outputName + ".filled"; }

std::string GridFileName(int gridDigit, const std::string& outputName, const ModelDate& date) {
  switch (gridDigit) {
    case kGridEveryCallDated:
    case kGridDailyDated:
    case kGridMonthlyDated:
    case kGridYearlyDated:
      return DatedGridName(outputName, date);
    case kGridFilled:
      return FilledGridName(outputName);
    default:
      return outputName;
  }
}

std::string SumFileName(const std::string& sumFileName, int sumDigit, const ModelDate& date) {
  const std::string stem = OutputNameStem(sumFileName);
  const char* extension = IsMeanDigit(sumDigit) ? "mit" : "sum";
  // The year is cut to two digits, so 2001 and 2101 give the same name.
  const long year = date.year % 100;
  switch (sumDigit) {
    case kSumYear:
    case kMeanYear:
      return stem + Formatted("_%02ld00.%s", year, extension);
    case kSumMonth:
    case kMeanMonth:
      return stem + Formatted("_%02ld%02ld.%s", year, date.month, extension);
    // Daily files carry the day in the extension, and the last letter separates sums ("05s") from
    // means ("05m").
    case kSumDay:
      return stem + Formatted("_%02ld%02ld.%02lds", year, date.month, date.day);
    case kMeanDay:
      return stem + Formatted("_%02ld%02ld.%02ldm", year, date.month, date.day);
    // Reached by the run digits 1 and 5, whose single file at the end needs no date.
    default:
      return stem + "." + extension;
  }
}

std::string MinimumFileName(const std::string& minFileName) { return OutputNameStem(minFileName) + ".min"; }

std::string MaximumFileName(const std::string& maxFileName) { return OutputNameStem(maxFileName) + ".max"; }

std::string VegetationPeriodFileName(const std::string& vegFileName, int vegetationDigit, long year) {
  return OutputNameStem(vegFileName) +
         Formatted("_%04ld_vegper.%s", year % 100, vegetationDigit == kVegetationMean ? "mit" : "sum");
}

std::string VegetationLayerText(const std::string& outputName) {
  static constexpr std::string_view kLayerMark = "_Layer_";
  const std::size_t mark = outputName.find(kLayerMark);
  if (mark == std::string::npos) return "1";
  // For "lai_Layer_2.grd" mark is 3, start is 10 and dot is 11, so the text is "2".
  const std::size_t start = mark + kLayerMark.size();
  const std::size_t dot = outputName.find('.', start);
  return outputName.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
}

// Four characters limit the base, not the directory. Stacks of one directory therefore need bases
// that differ within their first four characters to get separate files.
std::string DatedStackName(const std::string& fileName, const ModelDate& date) {
  return OutputNameStem(fileName, 4) +
         Formatted("%04ld%02ld%02ld.%03ld", date.year, date.month, date.day, date.hour);
}

std::string StackFileName(int gridDigit, const std::string& fileName, const ModelDate& date) {
  return gridDigit == kGridEveryCallDated || gridDigit == kGridDailyDated ? DatedStackName(fileName, date)
                                                                          : fileName;
}

}  // namespace zentrova
