// Operating rules of reservoirs and abstractions: a table that gives a rate
// [m3/s] as a function of a state (stored volume [m3], or a discharge
// [m3/s]), one column per period of the year, with the days of the week
// and the hours of the day in which the table applies.
//
// Section layout, line by line after the head line "[name]":
//   N d1 d2 .. dP          row count, then the start day of every period
//                          (day of the year without leap days, strictly
//                          ascending); one or two numbers: one period; a
//                          word that begins with a letter or a bracket
//                          begins the comment
//   key v1 .. vP           N table rows, keys ascending; keys and values
//                          are finite and not below 0
//   TargetCap = c1 .. cP   (abstractions only) largest flow in the
//                          receiving subbasin [m3/s]
//   WeekDays = 12345 ..    the digits of the days (1 Monday .. 7 Sunday)
//   start_hour = h1 .. hP
//   stop_hour = h1 .. hP
// Each of the optional lines is consumed whether or not it holds its key;
// a line without the key leaves its values at -1.
#pragma once

#include <string>
#include <vector>

#include "core/ModelDate.h"

namespace zentrova {

class ControlFileStream;
class DiagLog;

struct OperatingRule {
  int rows = 0;                    // N
  int periods = 1;                 // P
  std::vector<int> startDay;       // 1..P
  std::vector<long> weekDays;      // 1..P, -1 when the line is missing
  std::vector<int> startHour;      // 1..P, -1 when the line is missing
  std::vector<int> stopHour;       // 1..P, -1 when the line is missing
  std::vector<double> targetCap;   // 1..P, -1.0 when the line is missing (abstractions)
  std::vector<double> key;         // 1..N, ascending
  std::vector<std::vector<double>> value;  // [period 1..P][row 1..N]
  std::vector<std::vector<double>> slope;  // [period][row]: towards the next row, 0 at row N
  double largestKey = 0.0;                 // key[N]

  // The period of day D: the first period from 2 on whose start day is not
  // below D, the last one beyond every start day, and period 1 on or
  // before the first start day.
  int Period(int dayOfYear) const;
  // The table of period i at state x: linear between the rows, 0 at or
  // below the first key; above the largest key the last row extended by
  // the slope of the last interval (0 for a one-row table).
  double ExtrapolatedValue(int period, double x) const;
  // The same, but above the largest key the value of the last row.
  double CappedValue(int period, double x) const;
  // True when the decimal digits of weekDays of the period hold the step's
  // weekday and start_hour <= hour <= stop_hour.
  bool ActiveAt(int period, const ModelDate& date) const;
};

// What the reader names in its messages and which optional lines it reads.
struct OperatingRuleFormat {
  std::string owner;  // e.g. "reservoir 3 (routing description 2, subbasin 5)"
  bool targetCap = false;
};

// Reads the rule from the line after the head line of its section. A table
// that cannot be read is one FATAL entry naming the owner, the section and
// the row (17: a missing row, a value that is no finite number or a
// negative key or value; 76: start days or keys out of order).
OperatingRule ReadOperatingRule(ControlFileStream& in, const std::string& section, const OperatingRuleFormat& format,
                                DiagLog& log);

// Positions the control file on the line after the head line "section";
// a missing section is "FATAL: section ... not found in control file" (34).
void SeekRuleSection(ControlFileStream& in, const std::string& section, DiagLog& log);

}  // namespace zentrova
