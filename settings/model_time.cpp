// The model period of "[model_time]" and the switch of the radiation
// correction, read from the open preprocessed copy.
#include <algorithm>

#include "settings/defaultini.h"

namespace zentrova {
namespace {

constexpr long kCenturyOffset = 1900;  // added to years of 999 or less

void CorrectYearAndMonth(ModelDate& date) {
  if (date.year <= 999) date.year += kCenturyOffset;
  date.month = std::clamp(date.month, 1L, 12L);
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

  CorrectYearAndMonth(startDate);
  CorrectYearAndMonth(end);
  monthLength[2] = IsLeapYear(end.year) ? 29 : 28;
  end.day = std::clamp(end.day, 1L, static_cast<long>(monthLength[static_cast<std::size_t>(end.month)]));
  startDate.day = std::clamp(startDate.day, 1L, static_cast<long>(DaysInMonth(startDate.year, startDate.month)));
  SetEndDate(end.year, end.month, end.day, end.hour);
}

void defaultini::ReadRadiationCorrectionFlag() {
  FindSection("[radiation_correction]", true);
  ReadControlValue(controlFile, radiationCorrection, "switch of the radiation correction");
}

}  // namespace zentrova
