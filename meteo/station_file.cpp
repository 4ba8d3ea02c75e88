/*
 * Reads a text table of station values, one column per station and one dated row per time step,
 * and hands it out row by row. ReadDescription must run first, since the station count it finds
 * sizes every array; LookForStartingDate then finds the start row and remembers the file position
 * behind it. From there NextRecord serves rows out of a memory block that FillBlock refills from
 * the remembered position. Station arrays are 1-based, with slot 0 unused.
 */
#include "meteo/station_file.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "core/strings.h"
#include "meteo/rotation.h"

namespace zentrova {

// rows_ has to be declared ahead of variableName_ and fileName_: members are initialised in
// declaration order, and these two move the strings that rows_ is built from.
StationFile::StationFile(DiagLog& log, std::string variableName, std::string fileName, int additionalColumns,
                         double nodata)
    : log_(log),
      rows_(log, "station data file", fileName, variableName),
      variableName_(std::move(variableName)),
      fileName_(std::move(fileName)),
      additionalColumns_(additionalColumns),
      nodata_(nodata) {}

void StationFile::ReadDescription() {
  log_ << "reading station description for " << variableName_ << " from " << fileName_ << " ..." << "[end-entry]";
  TextLineReader in(rows_);
  if (!in.Open(fileName_)) rows_.Fail("FATAL: \nerror opening " + fileName_, exit_code::kStationFile);
  std::string line;
  if (!in.Next(line)) rows_.FailAtLine(1, "the file is empty");
  if (!in.Next(line)) rows_.FailAtLine(2, "the line of the station altitudes is missing");
  std::size_t pos = 0;
  SkipDateAndAdditionalWords(line, 2, pos);
  // The dummy entry puts station i at index i; it also makes altitudes.size() the number of the
  // station being read, as the message below uses it.
  std::vector<double> altitudes(1, 0.0);
  double value = 0.0;
  for (std::string_view word = NextWord(line, pos); !word.empty(); word = NextWord(line, pos)) {
    const NumberWord number = ReadNumberWord(word, value);
    // The first word that is not a number ends the list, so the altitude line alone decides how
    // many stations there are. Three altitudes followed by a text word give count_ = 3.
    if (number == NumberWord::kNone) break;
    if (number == NumberWord::kNonFinite) {
      rows_.FailAtLine(2, "the altitude of station " + std::to_string(altitudes.size()) + " is no finite number: \"" +
                              std::string(word) + "\"");
    }
    altitudes.push_back(value);
  }
  if (altitudes.size() == 1) {
    rows_.FailAtLine(2, "no station: no altitude follows the " + std::to_string(kDateColumns) +
                            " date columns and the " + std::to_string(additionalColumns_) + " additional columns");
  }
  count_ = static_cast<int>(altitudes.size()) - 1;
  altitude_ = std::move(altitudes);
  log_ << " (" << count_ << ") Stationen " << "[end-entry]";
  ReadCoordinateLine(in, x_, "x coordinates");
  ReadCoordinateLine(in, y_, "y coordinates");
  if (!in.Close()) rows_.Fail("FATAL: error closing " + fileName_, exit_code::kStationFileClose);
  values_.assign(static_cast<std::size_t>(count_) + 1, Missing());
  // Until SetRotation runs, the rotated coordinates equal the original ones.
  xr_ = x_;
  yr_ = y_;
  cornerDistance_.assign(static_cast<std::size_t>(count_) + 1, 0.0);
}

void StationFile::SkipDateAndAdditionalWords(const std::string& line, long lineNumber, std::size_t& pos) const {
  for (long k = 0; k < kDateColumns + static_cast<long>(additionalColumns_); ++k) {
    if (NextWord(line, pos).empty()) rows_.FailAtLine(lineNumber, "fewer words than the date and additional columns");
  }
}

void StationFile::ReadCoordinateLine(TextLineReader& in, std::vector<double>& target, const char* what) {
  std::string line;
  // Taken before the read, so that a missing line is still reported under its own number.
  const long lineNumber = in.Line() + 1;
  if (!in.Next(line)) rows_.FailAtLine(lineNumber, std::string("the line of the ") + what + " is missing");
  std::size_t pos = 0;
  SkipDateAndAdditionalWords(line, lineNumber, pos);
  target.assign(static_cast<std::size_t>(count_) + 1, 0.0);
  // Words after the last station are ignored, but each station needs a finite number here, because
  // a coordinate has no missing value to fall back on.
  for (int i = 1; i <= count_; ++i) {
    const std::string_view word = NextWord(line, pos);
    const NumberWord number = ReadNumberWord(word, target[static_cast<std::size_t>(i)]);
    if (number != NumberWord::kFinite) {
      rows_.FailAtLine(lineNumber, std::string("the ") + what + " must hold " + std::to_string(count_) +
                                       (number == NumberWord::kNone ? " numbers" : " finite numbers") +
                                       ", station " + std::to_string(i) + " has \"" + std::string(word) + "\"");
    }
  }
}

// Writes values[1] to values[count_] and leaves values[0] alone, so the target needs count_ + 1
// entries. A row with too few words is fatal, whereas a word that is no finite number, or lies
// outside -nodata_ to nodata_, only makes that station missing. With nodata_ = 9999, a 10000
// becomes Missing().
void StationFile::ParseRowValues(const std::string& line, long lineNumber, std::size_t pos, double* values) const {
  for (int i = 1; i <= count_; ++i) {
    const std::string_view word = NextWord(line, pos);
    if (word.empty()) {
      rows_.FailAtLine(lineNumber, "the row holds " + std::to_string(i - 1) + " values for " +
                                       std::to_string(count_) + " stations");
    }
    double value = 0.0;
    const bool number = ParseDouble(word, value) && std::isfinite(value);
    values[i] = number && value >= -nodata_ && value <= nodata_ ? value : Missing();
  }
}

// Scans from the top of the file and parses the station values of the matching row only. A row
// whose date cannot be taken ends the search just as the end of the file does, and both lead to
// the fatal message.
void StationFile::LookForStartingDate(const ModelDate& start) {
  log_ << "looking for starting date " << start.day << "." << start.month << "." << start.year << " for "
       << variableName_ << " in " << fileName_ << "[end-entry]";
  TextLineReader in(rows_);
  if (!in.Open(fileName_)) rows_.Fail("FATAL: \nerror opening file " + fileName_, exit_code::kStationFile);
  std::string line;
  for (int k = 0; k < kHeaderLines && in.Next(line); ++k) {
  }
  std::fill(values_.begin(), values_.end(), Missing());
  bool found = false;
  while (!found && in.NextNonBlank(line)) {
    std::size_t pos = 0;
    ModelDate date;
    if (!rows_.ParseRowDate(line, in.Line(), additionalColumns_, pos, date)) break;
    // Prints one progress dot per month in a long search, at the midnight row of its first day.
    if (date.day == 1 && (date.hour == 0 || date.hour > 23)) log_ << ".";
    if (date == start) {
      ParseRowValues(line, in.Line(), pos, values_.data());
      date_ = date;
      line_ = in.Line();
      found = true;
    }
  }
  if (!found) {
    rows_.Fail("FATAL: \nfile " + fileName_ + " dosnt contain date " + std::to_string(start.day) + "." +
                   std::to_string(start.month) + "." + std::to_string(start.year) + ", hour " +
                   std::to_string(start.hour) + "(feof)!",
               exit_code::kStartDateMissing);
  }
  allEqual_ = false;
  log_ << "[end-entry]";
  // FillBlock continues from this offset and line number, so the start row is not delivered a
  // second time.
  nextOffset_ = in.Offset();
  nextLine_ = in.Line();
  if (!in.Close()) rows_.Fail("FATAL: error closing " + fileName_, exit_code::kStationFileClose);

  const long rowBytes = (static_cast<long>(count_) + 1) * 8 + kRowOverheadBytes;
  // At least one row per block, even when a single row is larger than kBlockBytes; with zero rows
  // FillBlock would never advance.
  rowsPerBlock_ = std::max(1L, kBlockBytes / rowBytes);
  blockCount_ = 0;
  readPosition_ = 0;
}

// Loads up to rowsPerBlock_ rows, opening the file for this block only. The buffers are allocated
// on the first call and reused afterwards; the values of row r start at r * stride in one flat
// array. With 25 rows left and 10 per block, three calls load 10, 10 and 5, and the third sets
// fileExhausted_.
void StationFile::FillBlock() {
  const std::size_t stride = static_cast<std::size_t>(count_) + 1;
  if (blockRows_.empty()) {
    blockRows_.resize(static_cast<std::size_t>(rowsPerBlock_));
    blockValues_.assign(static_cast<std::size_t>(rowsPerBlock_) * stride, Missing());
  }
  TextLineReader in(rows_);
  if (!in.Open(fileName_, nextOffset_, nextLine_)) {
    rows_.Fail("FATAL: \nerror opening file " + fileName_, exit_code::kStationFile);
  }
  blockCount_ = 0;
  std::string line;
  while (blockCount_ < rowsPerBlock_) {
    Row& row = blockRows_[static_cast<std::size_t>(blockCount_)];
    std::size_t pos = 0;
    if (!in.NextNonBlank(line) || !rows_.ParseRowDate(line, in.Line(), additionalColumns_, pos, row.date)) {
      fileExhausted_ = true;
      break;
    }
    row.line = in.Line();
    ParseRowValues(line, in.Line(), pos, &blockValues_[static_cast<std::size_t>(blockCount_) * stride]);
    ++blockCount_;
  }
  nextOffset_ = in.Offset();
  nextLine_ = in.Line();
  if (!in.Close()) rows_.Fail("FATAL: error closing " + fileName_, exit_code::kStationFileClose);
  readPosition_ = 0;
}

// May read from the file, but leaves the current date and values untouched, so it can be called
// repeatedly before NextRecord. If the rows ended exactly at a block boundary, the next fill loads
// none and the answer is false.
bool StationFile::HasNextRecord() {
  if (readPosition_ < blockCount_) return true;
  if (fileExhausted_) return false;
  FillBlock();
  return blockCount_ > 0;
}

// On false the last record stays in place. The row is copied out of the block, so a later refill
// cannot change the current values.
bool StationFile::NextRecord() {
  if (!HasNextRecord()) return false;
  const std::size_t stride = static_cast<std::size_t>(count_) + 1;
  date_ = blockRows_[static_cast<std::size_t>(readPosition_)].date;
  line_ = blockRows_[static_cast<std::size_t>(readPosition_)].line;
  const double* row = &blockValues_[static_cast<std::size_t>(readPosition_) * stride];
  std::copy(row, row + stride, values_.begin());
  UpdateAllEqual();
  ++readPosition_;
  return true;
}

// Missing stations are skipped, and the first valid value seeds both extremes. Values 2.0,
// missing, 2.0 count as equal, as does a row with one valid value or none.
void StationFile::UpdateAllEqual() {
  bool any = false;
  double lowest = 0.0;
  double highest = 0.0;
  for (int i = 1; i <= count_; ++i) {
    const double v = values_[static_cast<std::size_t>(i)];
    if (!IsValid(v)) continue;
    lowest = any ? std::min(lowest, v) : v;
    highest = any ? std::max(highest, v) : v;
    any = true;
  }
  allEqual_ = !any || lowest == highest;
}

// Starts from x_ and y_ each time, so repeated calls do not add up. The corner distance is stored
// even when rotate is false. With the corner at (0, 0) and a slope of a quarter turn, a station at
// (0, 10) moves to about (10, 0), at distance 10.
void StationFile::SetRotation(double xll, double yll, double slope, bool rotate) {
  for (int i = 1; i <= count_; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    const RotatedPoint p = RotatePoint(x_[k], y_[k], xll, yll, slope);
    cornerDistance_[k] = p.distance;
    xr_[k] = rotate ? p.x : x_[k];
    yr_[k] = rotate ? p.y : y_[k];
  }
}

}  // namespace zentrova
