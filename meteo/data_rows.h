// Reading the dated rows of the text inputs of the interpolators (station
// data files and grid lists): line by line, with the line number of every
// row for the messages.
//
// A data row begins with year, month and day and hour (integers; years 0..99
// mean 1900..1999), then the file's additional words. Rows must follow each
// other strictly in time; a row with year, month and day 0 ends the data.
// Words are separated by white space, a carriage return among it, so files
// with DOS line ends read as any other; a NUL byte marks no text file.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "core/ModelDate.h"

namespace zentrova {

class DiagLog;

// The next word of a line (words separated by blanks, tabs, carriage
// returns, vertical tabs or form feeds), from pos on; empty at the line end.
std::string_view NextWord(const std::string& line, std::size_t& pos);
bool IsBlankLine(const std::string& line);

// How a word reads as a number: a finite one, one of the form of a number
// without a finite value ("nan", "inf"), or no number at all.
enum class NumberWord { kFinite, kNonFinite, kNone };
NumberWord ReadNumberWord(std::string_view word, double& value);

// Years 0..99 are 1900..1999.
constexpr long FullYear(long year) { return year >= 0 && year <= 99 ? year + 1900 : year; }

// Beyond this a date field would overflow the key that orders the rows.
inline constexpr long kDateFieldLimit = 1000000;

// "day.month.year hour h", the date of a row in messages.
std::string DateText(const ModelDate& date);

// The messages and the date order of one data file.
class DataFileRows {
 public:
  // kind names the file in messages ("station data file", "grid list").
  DataFileRows(DiagLog& log, std::string kind, std::string fileName, std::string variableName);

  // "<kind> <file> for <variable>, line <n>": where a row stands.
  std::string Place(long line) const;
  // Logs "FATAL: error reading <place>: <problem>" and throws 49.
  [[noreturn]] void FailAtLine(long line, const std::string& problem) const;
  // Logs the message and throws the code.
  [[noreturn]] void Fail(const std::string& message, int code) const;

  // Reads the date and the additional words of the row from pos on; false
  // for the end-of-data row. The date must be later than the previous row's.
  bool ParseRowDate(const std::string& line, long lineNumber, int additionalColumns, std::size_t& pos,
                    ModelDate& date);

  const std::string& FileName() const { return fileName_; }
  const std::string& VariableName() const { return variableName_; }
  DiagLog& Log() const { return log_; }

 private:
  DiagLog& log_;
  std::string kind_;
  std::string fileName_;
  std::string variableName_;
  long lastKey_ = 0;
  bool haveLastRow_ = false;
};

// A text file read line by line from a byte offset; it keeps the number of
// the last line read and the offset of the next one.
class TextLineReader {
 public:
  explicit TextLineReader(const DataFileRows& rows) : rows_(rows) {}
  ~TextLineReader();
  TextLineReader(const TextLineReader&) = delete;
  TextLineReader& operator=(const TextLineReader&) = delete;

  // Opens the file ("rb") at offset; the next line gets number lineNumber + 1.
  bool Open(const std::string& path, long long offset = 0, long lineNumber = 0);
  // The next line without its line end; false at the end of the file.
  bool Next(std::string& line);
  // The next line that is not blank; false at the end of the file.
  bool NextNonBlank(std::string& line);
  long Line() const { return line_; }
  long long Offset() const;
  bool IsOpen() const { return file_ != nullptr; }
  // False when closing fails.
  bool Close();

 private:
  const DataFileRows& rows_;
  std::FILE* file_ = nullptr;
  long line_ = 0;
};

}  // namespace zentrova
