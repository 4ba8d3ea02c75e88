// Block-wise reader of a text time-series table: rows of year, month, day,
// hour and then a fixed number of values.
//
// Lines before the first line that begins with a digit are header lines.
// From the first data row on the file is a sequence of white-space separated
// numbers: per row four integers and then the values, wherever the line
// breaks fall. The first data line holds the four date fields; the number of
// value columns is that of the numbers after them on that line. A value
// must be a finite number ("nan" or "inf" makes the table unreadable at its
// row). White space at the end of the file is no row.
//
// One block of rows is kept in memory; its size follows from a byte budget
// (and no more rows are allocated than the rest of the file can hold).
// The file is open only while a block is read, and the next block is read
// from the remembered file offset when the caller steps past the last row.
#pragma once

#include <string>
#include <vector>

namespace zentrova {

class TableFileBuffer {
 public:
  enum State : int {
    kNotOpened = 0,
    kMoreBlocks = 1,   // a block is buffered and the file has rows after it
    kLastBlock = 2,    // the buffered block is the last one
    kCannotOpen = 3,   // the file cannot be opened
    kPastEnd = 4,      // the caller stepped past the last row of the file
    kUnreadable = 5,   // no data row, file not reopened, or a number not read
  };
  static constexpr double kMissing = -9999.0;

  TableFileBuffer() = default;
  // Opens the table at once; the caller then tests the state.
  TableFileBuffer(const std::string& fileName, unsigned long byteBudget);

  // Finds the first data row, counts the value columns, sizes the block
  // (budget / (8 * value count + 16) rows, at least one) and reads the first
  // block. Returns the number of header lines, or 3 or 5 when the state
  // became that; does nothing and returns 0 unless the state is 0. Throws
  // 201 when the first data row cannot be collected and 202 when the file
  // position cannot be determined.
  long Open(const std::string& fileName, unsigned long byteBudget);
  // Reads the next block from the data offset; the current row becomes 0.
  void FillBuffer();
  // Advances the current row, refilling the block at its end; past the last
  // row of the file the state becomes 4. Without a buffered block (states 0,
  // 3, 4 and 5) it changes nothing, so a read failure stays state 5.
  void NextRow();
  // Sets the current row, or moves it by delta, within -1 .. row count - 1
  // (-1 stands before the first row); other targets leave it unchanged.
  void SetRow(long index);
  void MoveRow(long delta);
  // The date of the current row; -9999 in every field when there is none.
  void GetRowDate(int& year, int& month, int& day, int& hour) const;
  // A value column 0 .. value count - 1 of the current row; -9999 for any
  // other column or when there is no current row.
  double GetValue(long column) const;
  // Releases the rows of the block.
  void FreeBuffers();

  // The data row (from 1, counted over the whole file) of the current row;
  // past the end the row after the last one; in state 5 the row that could
  // not be read; 0 in the other states.
  long GetDataRow() const;

  int GetState() const { return state_; }
  long GetValueCount() const { return valueCount_; }
  long GetCurrentRow() const { return currentRow_; }
  long GetRowCount() const { return rowCount_; }

 private:
  struct RowDate {
    long year = 0;
    long month = 0;
    long day = 0;
    long hour = 0;
  };

  // True when the current row is a row of the buffered block.
  bool HasCurrentRow() const;

  std::string fileName_;
  unsigned long byteBudget_ = 0;
  std::vector<RowDate> dates_;   // capacity rows
  std::vector<double> values_;   // capacity x value count, row by row
  long capacity_ = 0;
  long rowCount_ = 0;
  long valueCount_ = 0;
  long currentRow_ = -1;
  long rowsBefore_ = 0;  // data rows of the blocks before the buffered one
  bool filled_ = false;  // a block was read before
  long unreadRow_ = 0;   // state 5: the data row that could not be read
  long dataOffset_ = 0;
  long fileSize_ = 0;
  int state_ = kNotOpened;
};

}  // namespace zentrova
