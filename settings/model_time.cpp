// The model period of "[model_time]" and the switch of the radiation
// correction, read from the open preprocessed copy.
#include <algorithm>
#include <climits>

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "settings/defaultini.h"

namespace zentrova {
namespace {

constexpr long kCenturyOffset = 1900;  // added to years of 999 or less

void CorrectYearAndMonth(ModelDate& date) {
  if (date.year <= 999) date.year += kCenturyOffset;
  date.month = ValidMonth(date.month);
}

[[noreturn]] void DateOutOfRange(DiagLog& log, const char* date, const char* field, long value) {
  log << "FATAL: [model_time]: the " << date << " " << field << " " << value
      << " is out of the range of model dates" << "[end-entry]";
  throw exit_code::kControlFile;
}

// The years of which every date has a DateKey that fits a long (the first
// one rounded toward zero, so that its key fits too).
constexpr long kLastYear = (LONG_MAX - 12 * kDateKeyMonth - 31 * kDateKeyDay) / kDateKeyYear;
constexpr long kFirstYear = LONG_MIN / kDateKeyYear;

void CheckYear(DiagLog& log, long year, const char* date) {
  if (year < kFirstYear || year > kLastYear) DateOutOfRange(log, date, "year", year);
}

// The DateKey of a date whose year is checked and whose month and day are
// corrected; the run ends (17) when its hour makes it overflow a long.
long CheckedDateKey(DiagLog& log, const ModelDate& d, const char* date) {
  long key = 0;
  if (__builtin_add_overflow(DateKey(d.year, d.month, d.day, 0), d.hour, &key)) {
    DateOutOfRange(log, date, "hour", d.hour);
  }
  return key;
}

void CheckModelPeriod(DiagLog& log, const ModelDate& start, const ModelDate& end) {
  const long startKey = CheckedDateKey(log, start, "start");
  if (CheckedDateKey(log, end, "end") >= startKey) return;
  log << "FATAL: [model_time]: the end date (hour day month year) " << end.hour << " " << end.day << " "
      << end.month << " " << end.year << " lies before the start date " << start.hour << " " << start.day << " "
      << start.month << " " << start.year << "[end-entry]";
  throw exit_code::kControlFile;
}

}  // namespace

void defaultini::ReadModelTime() {
  FindSection("[model_time]", true);
  ModelDate end;
  ReadControlValue(controlFile, startDate.hour, "starting hour in ");
  ReadControlValue(controlFile, startDate.day, "starting day in ");
  ReadControlValue(controlFile, startDate.month, "starting month in ");
  ReadControlValue(controlFile, startDate.year, "starting year in ");
  ReadControlValue(controlFile, end.hour, "end hour in ");
  ReadControlValue(controlFile, end.day, "and day in ");
  ReadControlValue(controlFile, end.month, "end month in ");
  ReadControlValue(controlFile, end.year, "end year in ");

  CheckYear(*log, startDate.year, "start");
  CheckYear(*log, end.year, "end");
  CorrectYearAndMonth(startDate);
  CorrectYearAndMonth(end);
  end.day = std::clamp(end.day, 1L, static_cast<long>(DaysInMonth(end.year, end.month)));
  startDate.day = std::clamp(startDate.day, 1L, static_cast<long>(DaysInMonth(startDate.year, startDate.month)));
  CheckModelPeriod(*log, startDate, end);
  SetEndDate(end.year, end.month, end.day, end.hour);
}

void defaultini::ReadRadiationCorrectionFlag() {
  FindSection("[radiation_correction]", true);
  ReadControlValue(controlFile, radiationCorrection, "switch of the radiation correction");
}

}  // namespace zentrova
