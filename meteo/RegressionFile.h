// Reader of a regression file: one parameter set of the elevation-dependent
// regression per time step (methods 2 and 3).
//
// Text form: a header line whose first five bytes are "jr?mo" (any third
// byte), then one row per line: year, month, day, hour and the 11 numbers
// a1 b1 zlow a2 b2 zup a3 b3 c cx cy; words after them are ignored, blank
// lines are skipped. Binary form (any other first five bytes): records of
// 15 values of 8 bytes, no header: year, month, day, hour as 64-bit integers
// and the 11 parameters as doubles, in the machine's byte order.
//
// In both forms a year up to 999 gets 1900 added, and a row dated year,
// month and day 0 ends the data. A row that is cut short, holds a word that
// is no number, a parameter that is no finite number or a date field beyond
// +-1000000 ends the run naming the file and the row.
//
// Rows are read in blocks; the file is open only while a block is read and
// the next block starts at the remembered offset.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "core/DiagLog.h"
#include "core/ModelDate.h"
#include "meteo/elevation_regression.h"

namespace zentrova {

struct RegressionRecord {
  ModelDate date;
  RegressionParameters parameters;
  long row = 0;  // text: its line; binary: its record number
};

class RegressionFile {
 public:
  static constexpr std::size_t kRowsPerBlock = 16384;
  static constexpr std::size_t kBinaryValues = 15;
  static constexpr std::size_t kBinaryRecordBytes = kBinaryValues * 8;

  RegressionFile(DiagLog& log, std::string fileName);

  // Finds the row of the start date; it becomes the current record.
  // Throws 49 (file not opened, row unreadable), 50 (not closed) or 51
  // (start date not in the file).
  void LookForStartingDateRegression(const ModelDate& start, const std::string& variableName);
  // Makes the next row current; false (current record unchanged) at the end
  // of the data.
  bool GetNextRegressionRecord();

  const RegressionRecord& Current() const { return current_; }
  // Where the current record stands: "regression file <file>, line <n>"
  // ("record <n>" in the binary form).
  std::string CurrentRow() const { return Place(current_.row); }
  const std::string& FileName() const { return fileName_; }
  bool IsText() const { return text_; }

 private:
  enum class Row { kRead, kEndOfFile, kEndOfData };

  // The binary form in a later block has its own message.
  void Open(std::ifstream& in, bool binaryMessage);
  void Close(std::ifstream& in);
  void FillRegressionBuffer();
  // Reads the next row of the file into record; throws 49 when it is not
  // whole.
  Row ReadRow(std::ifstream& in, RegressionRecord& record);
  Row ReadTextRow(std::ifstream& in, RegressionRecord& record);
  Row ReadBinaryRow(std::ifstream& in, RegressionRecord& record);
  std::string Place(long row) const;
  [[noreturn]] void BadRow(const std::string& reason);
  // Fills the date and row of the record; false for the row that ends the
  // data. A date field beyond +-kDateFieldLimit is a bad row.
  bool SetDate(RegressionRecord& record, const long* date);

  DiagLog& log_;
  std::string fileName_;
  bool text_ = true;
  std::streamoff offset_ = 0;  // where the next block begins
  long rowNumber_ = 0;         // text: line number; binary: record number of the last row read
  bool endOfData_ = false;
  std::vector<RegressionRecord> block_;
  std::size_t readPosition_ = 0;
  RegressionRecord current_;
};

}  // namespace zentrova
