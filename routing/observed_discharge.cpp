/*
 * Keeps a sliding window of observed discharge beside the simulation and sums up how well the two
 * agree. Open searches the start date and fills the window from there; Advance then shifts it by
 * one row per step and loads the row the table stands on. The table runs one row ahead of the
 * window, so ReadNextRow has to follow FillRingRow. Steps beyond the last row are counted in
 * endEvents_, and that count ends the comparison.
 */
#include "routing/observed_discharge.h"

#include <algorithm>
#include <cmath>

#include "core/DiagLog.h"
#include "core/exit_codes.h"

namespace zentrova {
namespace {

constexpr unsigned long kObservedBudget = 1000000;  // bytes of rows kept in memory
constexpr const char* kUnreadableRow = "\nthe row holds fewer values than the first one, or one that is no finite number";

void AddToRecord(FitSums& r, double simulated, double observed) {
  const double d = simulated - observed;
  r.pairs += 1.0;
  r.sumDifferences += d;
  r.sumSquaredDifferences += d * d;
  r.observations += 1.0;
  r.sumObserved += observed;
  r.sumSquaredObserved += observed * observed;
}

}  // namespace

void AddFitPair(FitSumTable& linear, FitSumTable& logarithmic, int shiftRow, int zone, double simulated,
                double observed) {
  if (!(observed > 0.0)) return;
  const auto s = static_cast<std::size_t>(shiftRow);
  const auto z = static_cast<std::size_t>(zone);
  AddToRecord(linear[s][z], simulated, observed);
  // A simulated 0 against an observed 2 enters the linear sums (difference -2, square 4) but has
  // no logarithm.
  if (simulated > 0.0) AddToRecord(logarithmic[s][z], std::log(simulated), std::log(observed));
}

void ObservedDischarge::Unreadable(DiagLog& log, const std::string& reason) const {
  log << "FATAL: error analysing or reading " << path_ << " at row " << table_.GetDataRow() << " or before \n"
      << "(e.g. due to wrong formatting or wrong number of columns or start date not found)" << reason
      << "[end-entry]";
  throw exit_code::kObservedTable;
}

ModelDate ObservedDischarge::CurrentDate(DiagLog& log) {
  int year = 0, month = 0, day = 0, hour = 0;
  table_.GetRowDate(year, month, day, hour);
  ModelDate d{hour, day, month, year < kTwoDigitYearLimit ? year + kTwoDigitYearBase : year};
  const long key = DateKey(d);
  // A repeated date fails like an earlier one, since the key has to grow from row to row.
  if (key <= lastKey_) Unreadable(log, "\nthe dates of the rows are not in ascending order");
  lastKey_ = key;
  return d;
}

// Moves the table and nextDate_ on but leaves the ring alone. Past the end nextDate_ keeps the
// last date read, which Advance names in its message.
void ObservedDischarge::ReadNextRow(DiagLog& log) {
  table_.NextRow();
  if (table_.GetState() == TableFileBuffer::kUnreadable) Unreadable(log, kUnreadableRow);
  if (table_.GetState() == TableFileBuffer::kPastEnd) {
    ++endEvents_;
    return;
  }
  nextDate_ = CurrentDate(log);
}

void ObservedDischarge::FillRingRow(int row) {
  std::vector<double>& r = ring_[static_cast<std::size_t>(row)];
  // Ring columns count from 1 and table values from 0, so ring column 3 takes value 2; column 0
  // stays at 0.0.
  for (std::size_t c = 1; c < r.size(); ++c) {
    r[c] = endEvents_ >= kEndEventsToStop ? 0.0 : table_.GetValue(static_cast<long>(c) - 1);
  }
}

bool ObservedDischarge::Open(DiagLog& log, const std::string& path, const ModelDate& start,
                             std::vector<int>& columnOfZone) {
  path_ = path;
  table_.Open(path, kObservedBudget);
  if (table_.GetState() == TableFileBuffer::kCannotOpen) {
    log << "INFO: error opening " << path << "\nRouting will be done without comparison to observed discharge data!"
        << "[end-entry]";
    return false;
  }
  if (table_.GetState() == TableFileBuffer::kUnreadable) {
    Unreadable(log, table_.GetDataRow() == 0 ? "\nthe table holds no data row" : kUnreadableRow);
  }
  opened_ = true;
  endEvents_ = 0;
  // The ring keeps the columns up to the last one a zone compares with.
  int lastUsed = 0;
  // A column the table lacks becomes 0 in the caller's vector, so that it does not widen the ring.
  for (int& c : columnOfZone) {
    if (c > table_.GetValueCount()) c = 0;
    lastUsed = std::max(lastUsed, c);
  }
  for (auto& r : ring_) r.assign(static_cast<std::size_t>(lastUsed) + 1, 0.0);

  nextDate_ = CurrentDate(log);
  // The date has to match exactly: a start date between two rows is passed over and the search
  // runs to the end of the table.
  while (!(nextDate_ == start)) {
    ReadNextRow(log);
    if (table_.GetState() == TableFileBuffer::kPastEnd) break;
  }
  for (int row = kRingNow; row < kRingRows; ++row) {
    FillRingRow(row);
    ReadNextRow(log);
  }
  // No rows before the start date are kept, so the rows for earlier steps begin as copies of the
  // start row.
  for (int row = 0; row < kRingNow; ++row) ring_[static_cast<std::size_t>(row)] = ring_[kRingNow];
  return true;
}

void ObservedDischarge::Advance(DiagLog& log, const ModelDate& step) {
  if (endEvents_ >= kEndEventsToStop) {
    log << "INFO: observed runoff: actual date " << step.day << "." << step.month << "." << step.year << " "
        << step.hour << "h not found (end of discharge file at " << nextDate_.day << "." << nextDate_.month << "."
        << nextDate_.year << ", " << nextDate_.hour << "h)" << "[end-entry]";
  }
  for (int row = 0; row + 1 < kRingRows; ++row) {
    ring_[static_cast<std::size_t>(row)] = ring_[static_cast<std::size_t>(row) + 1];
  }
  FillRingRow(kRingRows - 1);
  // Once past the end there is no row left to read, so the step itself counts as an end event.
  if (table_.GetState() == TableFileBuffer::kPastEnd) {
    ++endEvents_;
    return;
  }
  ReadNextRow(log);
  if (table_.GetState() == TableFileBuffer::kPastEnd) log << "INFO: end of discharge file reached!" << "[end-entry]";
}

}  // namespace zentrova
