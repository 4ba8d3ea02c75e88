/*
 * Finds a start date in a regression file and then hands out one record per call.
 * LookForStartingDateRegression must come first: it tells text from binary rows, makes the
 * matching row current and remembers the byte offset behind it. GetNextRegressionRecord drains the
 * block in memory and, once that is used up, has FillRegressionBuffer reopen the file at the
 * offset. The row counter runs on across blocks, so messages name the right place.
 */
#include "meteo/RegressionFile.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "core/exit_codes.h"
#include "core/strings.h"
#include "meteo/data_rows.h"

namespace zentrova {
namespace {

constexpr long kYearOffset = 1900;
constexpr long kLastShortYear = 999;
constexpr std::size_t kHeaderBytes = 5;
constexpr std::size_t kDateFields = 4;
constexpr std::size_t kParameters = 11;

bool IsTextHeader(const char* head) {
  return head[0] == 'j' && head[1] == 'r' && head[3] == 'm' && head[4] == 'o';
}

bool IsDay1Midnight(const ModelDate& d) { return d.day == 1 && (d.hour == 0 || d.hour > 23); }

// The 11 values in file order: a1 b1 zlow a2 b2 zup a3 b3 c cx cy.
RegressionParameters ParametersOf(const double* v) {
  RegressionParameters p;
  p.a[1] = v[0];
  p.b[1] = v[1];
  p.zlow = v[2];
  p.a[2] = v[3];
  p.b[2] = v[4];
  p.zup = v[5];
  p.a[3] = v[6];
  p.b[3] = v[7];
  p.c = v[8];
  p.cx = v[9];
  p.cy = v[10];
  return p;
}

// The word in double quotes.
std::string Quoted(std::string_view word) {
  std::string text(1, '"');
  text.append(word);
  text.push_back('"');
  return text;
}

}  // namespace

RegressionFile::RegressionFile(DiagLog& log, std::string fileName) : log_(log), fileName_(std::move(fileName)) {}

void RegressionFile::Open(std::ifstream& in, bool binaryMessage) {
  in.open(fileName_, std::ios::binary);
  if (in.is_open()) return;
  if (binaryMessage) {
    log_ << "FATAL: error opening regression file " << fileName_ << " in binary mode" << "[end-entry]";
  } else {
    log_ << "FATAL: \nerror opening file " << fileName_ << "[end-entry]";
  }
  throw exit_code::kStationFile;
}

// close() keeps an error state that was set earlier, so callers clear the stream first; otherwise
// the fail bit left by reading up to the end of the file would be reported here as a failed close.
void RegressionFile::Close(std::ifstream& in) {
  in.close();
  if (in.fail()) {
    log_ << "FATAL: error closing " << fileName_ << "[end-entry]";
    throw exit_code::kStationFileClose;
  }
}

std::string RegressionFile::Place(long row) const {
  return "regression file " + fileName_ + (text_ ? ", line " : ", record ") + std::to_string(row);
}

void RegressionFile::BadRow(const std::string& reason) {
  log_ << "FATAL: error reading " << Place(rowNumber_) << ": " << reason << "[end-entry]";
  throw exit_code::kStationFile;
}

bool RegressionFile::SetDate(RegressionRecord& record, const long* date) {
  for (std::size_t k = 0; k < kDateFields; ++k) {
    if (date[k] < -kDateFieldLimit || date[k] > kDateFieldLimit) {
      BadRow("a date field lies outside -" + std::to_string(kDateFieldLimit) + " .. " +
             std::to_string(kDateFieldLimit) + ": " + std::to_string(date[k]));
    }
  }
  // The limits are checked before this end test, so an ending row with an extreme hour is refused
  // too. On false the record keeps its old contents.
  if (date[0] == 0 && date[1] == 0 && date[2] == 0) return false;
  // Year 95 becomes 1995 and 999 becomes 2899, while 1000 stays 1000.
  record.date.year = date[0] <= kLastShortYear ? date[0] + kYearOffset : date[0];
  record.date.month = date[1];
  record.date.day = date[2];
  record.date.hour = date[3];
  record.row = rowNumber_;
  return true;
}

RegressionFile::Row RegressionFile::ReadRow(std::ifstream& in, RegressionRecord& record) {
  return text_ ? ReadTextRow(in, record) : ReadBinaryRow(in, record);
}

RegressionFile::Row RegressionFile::ReadTextRow(std::ifstream& in, RegressionRecord& record) {
  std::string line;
  std::vector<std::string_view> words;
  // Blank lines are counted as well. The words are views into line, which stays unchanged once a
  // line has given a word.
  while (words.empty()) {
    if (!std::getline(in, line)) return Row::kEndOfFile;
    ++rowNumber_;
    std::size_t pos = 0;
    for (std::string_view word = NextWord(line, pos); !word.empty(); word = NextWord(line, pos)) {
      words.push_back(word);
    }
  }
  // This comes before the end test in SetDate: a row of zeros that closes the data also needs 15
  // readable words.
  if (words.size() < kDateFields + kParameters) {
    BadRow("a row needs year, month, day, hour and 11 parameters, this one has " + std::to_string(words.size()) +
           " words");
  }
  long date[kDateFields];
  for (std::size_t k = 0; k < kDateFields; ++k) {
    if (!ParseLong(words[k], date[k])) BadRow(Quoted(words[k]) + " is no whole number");
  }
  double values[kParameters];
  for (std::size_t k = 0; k < kParameters; ++k) {
    const std::string_view w = words[kDateFields + k];
    const NumberWord number = ReadNumberWord(w, values[k]);
    if (number != NumberWord::kFinite) {
      BadRow(Quoted(w) + (number == NumberWord::kNone ? " is no number" : " is no finite number"));
    }
  }
  if (!SetDate(record, date)) return Row::kEndOfData;
  record.parameters = ParametersOf(values);
  return Row::kRead;
}

RegressionFile::Row RegressionFile::ReadBinaryRow(std::ifstream& in, RegressionRecord& record) {
  unsigned char bytes[kBinaryRecordBytes];
  in.read(reinterpret_cast<char*>(bytes), kBinaryRecordBytes);
  const std::streamsize got = in.gcount();
  // Nothing read at a record boundary is the regular end; 1 to 119 bytes are a record cut short.
  if (got == 0) return Row::kEndOfFile;
  ++rowNumber_;
  if (got != static_cast<std::streamsize>(kBinaryRecordBytes)) {
    BadRow("the record is cut short: " + std::to_string(got) + " of " + std::to_string(kBinaryRecordBytes) +
           " bytes");
  }
  long date[kDateFields];
  for (std::size_t k = 0; k < kDateFields; ++k) {
    std::int64_t v;
    std::memcpy(&v, bytes + 8 * k, 8);
    date[k] = static_cast<long>(v);
  }
  double values[kParameters];
  std::memcpy(values, bytes + 8 * kDateFields, sizeof values);
  for (std::size_t k = 0; k < kParameters; ++k) {
    if (!std::isfinite(values[k])) BadRow("parameter " + std::to_string(k + 1) + " is not finite");
  }
  if (!SetDate(record, date)) return Row::kEndOfData;
  record.parameters = ParametersOf(values);
  return Row::kRead;
}

void RegressionFile::LookForStartingDateRegression(const ModelDate& start, const std::string& variableName) {
  log_ << "looking for starting date " << start.day << "." << start.month << "." << start.year << " for "
       << variableName << " in " << fileName_ << "[end-entry]";
  std::ifstream in;
  Open(in, false);
  char head[kHeaderBytes] = {};
  in.read(head, kHeaderBytes);
  text_ = in.gcount() == static_cast<std::streamsize>(kHeaderBytes) && IsTextHeader(head);
  rowNumber_ = 0;
  if (text_) {
    std::string rest;
    std::getline(in, rest);
    rowNumber_ = 1;
  } else {
    // The bytes just inspected belong to the first binary record. The state is cleared first
    // because a short read sets the fail bit, and seekg does not move a failed stream.
    in.clear();
    in.seekg(0);
  }
  bool found = false;
  RegressionRecord record;
  while (!found && ReadRow(in, record) == Row::kRead) {
    if (IsDay1Midnight(record.date)) log_ << ".";
    found = record.date == start;
  }
  log_ << "[end-entry]";
  if (!found) {
    log_ << "FATAL: \nEOF reached: " << fileName_ << ", date " << start.day << "." << start.month << "."
         << start.year << ", " << start.hour << ". h not found!" << "[end-entry]";
    throw exit_code::kStartDateMissing;
  }
  current_ = record;
  // A last line without a newline leaves the end-of-file bit set, and tellg would then return -1
  // instead of the offset.
  in.clear();
  offset_ = in.tellg();
  Close(in);
  // A block from an earlier search is dropped. The start row is in current_ and not in block_, so
  // the next GetNextRegressionRecord gives the row after it.
  block_.clear();
  readPosition_ = 0;
  endOfData_ = false;
}

// A bad row is reported when its block is loaded, which can be thousands of calls before the row
// would become current.
void RegressionFile::FillRegressionBuffer() {
  std::ifstream in;
  Open(in, !text_);
  in.seekg(offset_);
  block_.clear();
  RegressionRecord record;
  while (block_.size() < kRowsPerBlock) {
    const Row row = ReadRow(in, record);
    if (row != Row::kRead) {
      // Rows already collected are still handed out; the flag only keeps the file from being
      // opened again.
      endOfData_ = true;
      break;
    }
    block_.push_back(record);
  }
  in.clear();
  offset_ = in.tellg();
  Close(in);
  readPosition_ = 0;
}

bool RegressionFile::GetNextRegressionRecord() {
  if (readPosition_ >= block_.size()) {
    if (endOfData_) return false;
    FillRegressionBuffer();
    // With exactly 16384 rows left the first block is full and the end is not yet seen; the second
    // fill comes back empty.
    if (block_.empty()) return false;
  }
  current_ = block_[readPosition_++];
  return true;
}

}  // namespace zentrova
