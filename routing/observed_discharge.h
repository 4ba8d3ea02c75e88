// The observed-discharge table of the routing model: a ring of 21 rows of
// observed values around the current step (row 10 the current step, row
// 10 + s the row s steps later), the column of every zone, and the fit sums
// of simulated against observed discharge for the shifts -10..+10.
//
// The table's rows hold year, month, day, hour and one value per column; a
// year below 1000 counts from 1900. Values of 0 and below are missing.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/ModelDate.h"
#include "core/TableFileBuffer.h"
#include "core/routstatistic.h"

namespace zentrova {

class DiagLog;

inline constexpr int kRingRows = kFitShifts;          // 21
inline constexpr int kRingNow = (kFitShifts - 1) / 2;  // 10
inline constexpr int kEndEventsToStop = 10;
inline constexpr long kTwoDigitYearBase = 1900;
inline constexpr long kTwoDigitYearLimit = 1000;

// Adds one pair to the records of a shift row and zone: always to the
// linear sums, to the logarithmic ones when the simulated value is above 0.
// Observed values not above 0 add nothing.
void AddFitPair(FitSumTable& linear, FitSumTable& logarithmic, int shiftRow, int zone, double simulated,
                double observed);

class ObservedDischarge {
 public:
  // Opens the table and fills the ring from the row of the start date on;
  // false (an INFO entry logged) when the file cannot be opened. A table
  // that cannot be read, a value that is no number and dates out of order
  // end the run (203). columnOfZone (1-based per zone, 0: none) loses the
  // columns beyond the table's last one.
  bool Open(DiagLog& log, const std::string& path, const ModelDate& start, std::vector<int>& columnOfZone);

  bool IsOpen() const { return opened_; }
  // Comparison goes on while fewer than ten end-of-data events were met.
  bool Comparing() const { return opened_ && endEvents_ < kEndEventsToStop; }
  // The value of a ring row (0..20) and column (1..n).
  double At(int row, int column) const { return ring_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]; }
  // Moves the ring on by one step (after the comparison of the step).
  void Advance(DiagLog& log, const ModelDate& step);

 private:
  // The next row of the table into ring row 20 (zeros after ten end events).
  void ReadNextRow(DiagLog& log);
  // The current row's date; a date that does not follow the last one ends
  // the run (203).
  ModelDate CurrentDate(DiagLog& log);
  [[noreturn]] void Unreadable(DiagLog& log, const std::string& reason) const;
  void FillRingRow(int row);

  TableFileBuffer table_;
  std::string path_;
  bool opened_ = false;
  int endEvents_ = kEndEventsToStop;
  long lastKey_ = -1;
  ModelDate nextDate_;
  std::array<std::vector<double>, kRingRows> ring_;
};

}  // namespace zentrova
