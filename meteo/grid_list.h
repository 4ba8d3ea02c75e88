// The grid list of interpolation method 9: one ready grid file per time
// step.
//   lines 1..5  header (skipped)
//   line 6+     year month day hour, A additional words, the grid file name
// Rows follow the rules of data_rows.h. The list is positioned at the start
// date at construction and then read row by row; it stays open from the
// first step on and is closed at the end of the data or of the model period.
#pragma once

#include <string>

#include "core/ModelDate.h"
#include "meteo/data_rows.h"

namespace zentrova {

class GridList {
 public:
  static constexpr int kHeaderLines = 5;

  GridList(DiagLog& log, const std::string& variableName, const std::string& fileName, int additionalColumns);

  // Finds the row of the start date (51 when it is not there).
  void LookForStartingDate(const ModelDate& start);
  // Makes the next row current; false (and the list closed) at the end of
  // the list or when the current row reaches endKey (a DateKey).
  bool Next(long endKey);

  const ModelDate& Date() const { return date_; }
  const std::string& GridFileName() const { return gridFileName_; }
  // The line of the current row.
  long Line() const { return line_; }
  // Where the current row stands: "grid list <file> for <variable>, line <n>".
  std::string CurrentRow() const { return rows_.Place(line_); }
  const std::string& FileName() const { return rows_.FileName(); }

 private:
  // The grid file name of the row after its date (49 when there is none).
  std::string ReadGridName(const std::string& line, std::size_t pos, long lineNumber) const;
  void OpenFail() const;

  DataFileRows rows_;
  int additionalColumns_ = 0;
  TextLineReader reader_;
  long long startOffset_ = 0;
  long startLine_ = 0;
  bool ended_ = false;
  ModelDate date_;
  std::string gridFileName_;
  long line_ = 0;
};

}  // namespace zentrova
