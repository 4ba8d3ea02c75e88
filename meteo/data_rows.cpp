/*
 * Cuts text lines into words, turns the leading columns of a row into a date and reads the lines
 * from a C stream. A line from TextLineReader goes to ParseRowDate, which moves a position past
 * the columns it reads, so NextWord can carry on from there. The reader holds only a reference to
 * the DataFileRows that words its errors, so that object must outlive it. Malformed rows end in a
 * logged message and a thrown int; the end of the data is reported as false.
 */
#include "meteo/data_rows.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "core/strings.h"

namespace zentrova {

namespace {
constexpr std::string_view kWhiteSpace = " \t\r\v\f";
}  // namespace

std::string_view NextWord(const std::string& line, std::size_t& pos) {
  const std::string_view text(line);
  // Both searches give npos at the line end; clamping to the size keeps pos a valid start for
  // substr. Further calls there return an empty word and leave pos alone.
  pos = std::min(text.find_first_not_of(kWhiteSpace, pos), text.size());
  const std::size_t start = pos;
  pos = std::min(text.find_first_of(kWhiteSpace, pos), text.size());
  return text.substr(start, pos - start);
}

bool IsBlankLine(const std::string& line) { return line.find_first_not_of(kWhiteSpace) == std::string::npos; }

NumberWord ReadNumberWord(std::string_view word, double& value) {
  if (ParseDouble(word, value)) return NumberWord::kFinite;
  return IsNonFiniteNumber(word) ? NumberWord::kNonFinite : NumberWord::kNone;
}

std::string DateText(const ModelDate& d) {
  return std::to_string(d.day) + "." + std::to_string(d.month) + "." + std::to_string(d.year) + " " +
         std::to_string(d.hour) + " h";
}

DataFileRows::DataFileRows(DiagLog& log, std::string kind, std::string fileName, std::string variableName)
    : log_(log), kind_(std::move(kind)), fileName_(std::move(fileName)), variableName_(std::move(variableName)) {}

void DataFileRows::Fail(const std::string& message, int code) const {
  log_ << message << "[end-entry]";
  throw code;
}

std::string DataFileRows::Place(long line) const {
  return kind_ + " " + fileName_ + " for " + variableName_ + ", line " + std::to_string(line);
}

void DataFileRows::FailAtLine(long line, const std::string& problem) const {
  Fail("FATAL: error reading " + Place(line) + ": " + problem, exit_code::kStationFile);
}

bool DataFileRows::ParseRowDate(const std::string& line, long lineNumber, int additionalColumns, std::size_t& pos,
                                ModelDate& date) {
  long fields[4] = {0, 0, 0, 0};
  for (long& field : fields) {
    if (!ParseLong(NextWord(line, pos), field)) {
      FailAtLine(lineNumber, "the date columns (year month day hour) must be integers");
    }
    if (field < -kDateFieldLimit || field > kDateFieldLimit) {
      FailAtLine(lineNumber, "a date column lies outside -" + std::to_string(kDateFieldLimit) + " .. " +
                                 std::to_string(kDateFieldLimit));
    }
  }
  // Tested on the year as written, before FullYear turns 0 into 1900. The hour must still parse,
  // but its value is ignored, and date and lastKey_ stay unchanged.
  if (fields[0] == 0 && fields[1] == 0 && fields[2] == 0) return false;
  date = ModelDate{fields[3], fields[2], fields[1], FullYear(fields[0])};
  const long key = DateKey(date);
  // An equal date fails too. The flag exempts the first row, which has no predecessor.
  if (haveLastRow_ && key <= lastKey_) {
    FailAtLine(lineNumber, "the date " + DateText(date) + " does not follow the date of the previous row");
  }
  lastKey_ = key;
  haveLastRow_ = true;
  for (int k = 0; k < additionalColumns; ++k) {
    // Additional words are only counted, not converted; pos ends behind the last one.
    if (NextWord(line, pos).empty()) FailAtLine(lineNumber, "the row ends inside its additional columns");
  }
  return true;
}

TextLineReader::~TextLineReader() {
  if (file_ != nullptr) std::fclose(file_);
}

bool TextLineReader::Open(const std::string& path, long long offset, long lineNumber) {
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) return false;
  line_ = lineNumber;
  // After a failed seek file_ stays set, so the destructor still closes it.
  return std::fseek(file_, static_cast<long>(offset), SEEK_SET) == 0;
}

bool TextLineReader::Next(std::string& line) {
  // getline gives the length, so a NUL byte cannot cut a line short unseen.
  char* buffer = nullptr;
  std::size_t capacity = 0;
  const ssize_t length = getline(&buffer, &capacity, file_);
  // getline can allocate even when it fails, so the buffer gets its owner before the length is
  // tested.
  const std::unique_ptr<char, decltype(&std::free)> owned(buffer, &std::free);
  if (length < 0) return false;
  line.assign(buffer, static_cast<std::size_t>(length));
  ++line_;
  // A successful getline returns at least one character, so back() is valid. The last line may
  // lack the newline.
  if (line.back() == '\n') line.pop_back();
  if (line.find('\0') != std::string::npos) {
    rows_.FailAtLine(line_, "the line holds a NUL byte; the file is no text file");
  }
  return true;
}

bool TextLineReader::NextNonBlank(std::string& line) {
  while (Next(line)) {
    if (!IsBlankLine(line)) return true;
  }
  return false;
}

long long TextLineReader::Offset() const { return std::ftell(file_); }

bool TextLineReader::Close() {
  const int rc = std::fclose(file_);
  // The stream is gone even when fclose fails; null keeps the destructor from closing it twice.
  file_ = nullptr;
  return rc == 0;
}

}  // namespace zentrova
