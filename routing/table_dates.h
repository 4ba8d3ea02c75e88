// Dates of the time-series tables that routing reads (inflows, abstractions):
// a year below 1000 counts from 1900.
#pragma once

#include <string>

#include "core/ModelDate.h"
#include "core/TableFileBuffer.h"

namespace zentrova {

inline constexpr long kTableCentury = 1900;
inline constexpr long kTableFullYears = 1000;  // a year below counts from 1900

// The date of the current row of a table.
inline ModelDate RowDate(const TableFileBuffer& table) {
  int year = 0, month = 0, day = 0, hour = 0;
  table.GetRowDate(year, month, day, hour);
  return ModelDate{hour, day, month, year < kTableFullYears ? year + kTableCentury : year};
}

// "day.month.year, hour. h" of the messages.
inline std::string DateText(const ModelDate& d) {
  return std::to_string(d.day) + "." + std::to_string(d.month) + "." + std::to_string(d.year) + ", " +
         std::to_string(d.hour) + ". h";
}

}  // namespace zentrova
