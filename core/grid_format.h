// Grid and stack files: recognising their format, reading their header and
// their values. The reader reports what went wrong, and where, as a
// GridFileError; its caller turns that into its own message.
//
// The formats:
//  - text grid: begins with "ncol"; six header pairs of a word and a number
//    (columns, rows, x and y of the lower-left corner, cell size, nodata),
//    then rows x columns numbers separated by any white space, row 1 (the
//    northern edge) first. The word of a pair is not checked, except that
//    "xllcenter" / "yllcenter" give the centre of the lower-left cell, which
//    is turned into its corner;
//  - text stack: begins with "stack"; twelve header pairs, the last being the
//    number of levels n, then for every cell the n+1 values of levels 0..n;
//  - binary double or float: the twelve header values (GridHeader) as 8-byte
//    doubles or 4-byte floats in the machine's byte order, then the values
//    (row by row, or cell by cell with all levels of a stack). A binary file
//    is recognised only by its sixth header value being exactly -9999.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "core/file_io.h"
#include "core/matrix.h"

namespace zentrova {

enum class GridFileFormat { Text, Double, Float };

// The twelve header values of a grid or stack file.
using GridHeader = std::array<double, 12>;

namespace grid_header {
inline constexpr std::size_t kColumns = 0;
inline constexpr std::size_t kRows = 1;
inline constexpr std::size_t kXll = 2;
inline constexpr std::size_t kYll = 3;
inline constexpr std::size_t kCellSize = 4;
inline constexpr std::size_t kNodata = 5;
inline constexpr std::size_t kStatistics = 6;  // count, min, max, sum, mean, sd of a grid
inline constexpr std::size_t kLevels = 11;     // number of levels of a stack
}  // namespace grid_header

inline constexpr double kBinaryFileMark = -9999.0;  // sixth header value of a binary file
inline constexpr int kGridTextPairs = 6;
inline constexpr int kStackTextPairs = 12;
// Upper bound of the level count of a stack file (daily values of more than
// 270 years); a header asking for more is unreadable.
inline constexpr int kMaxStackLevels = 100000;

// Bytes of one value and of the header of a binary file.
std::size_t ValueBytes(GridFileFormat format);
std::size_t HeaderBytes(GridFileFormat format);

// The value as a file of the format holds it (a float file keeps it in
// single precision).
double AsStored(double value, GridFileFormat format);

// The level count n of a stack header: floor of its last value, or none when
// that is not a number from 0 to kMaxStackLevels.
std::optional<int> StackLevels(const GridHeader& header);

struct GridFileError {
  enum class Kind {
    TextHeader,    // header pair `item` (1-based) not read
    FloatHeader,   // float header value `item` missing
    DoubleHeader,  // double header short
    BinaryRow,     // binary row `row` short
    TextValue,     // text value at `row`, `column` missing or not a number
    BinaryCell,    // binary stack cell `row`, `column` short
    TextLevel,     // text stack value of `level` at `row`, `column`
    BinaryValue,   // binary grid value at `row`, `column` not finite
    BinaryLevel,   // binary stack value of `level` at `row`, `column` not finite
  };
  Kind kind;
  int item = 0;
  int row = 0;
  int column = 0;
  int level = 0;
};

// "the value in row R, col C is not a finite number" for a BinaryValue error.
std::string NotFiniteValueText(const GridFileError& e);

// Reads one grid or stack file: Recognise, ReadHeader, then its values.
// Every read failure throws GridFileError.
class GridFileReader {
 public:
  explicit GridFileReader(InputFile& file) : file_(file) {}

  // The format by the start of the file: textMark ("ncol" for grids,
  // "stack" for stacks) means text, else the binary mark; none when neither.
  std::optional<GridFileFormat> Recognise(std::string_view textMark);
  // Bytes the file holds at its start, up to a double header.
  std::size_t LeadBytes() const { return leadBytes_; }

  // Reads the header from the start of the file: textPairs pairs in a text
  // file, twelve values in a binary one (the rest of `header` becomes 0).
  void ReadHeader(int textPairs, GridHeader& header);
  // Rows 1..rows, columns 1..columns of the grid (which must be that large).
  void ReadGridRows(Matrix2D& grid, int rows, int columns);
  // The most values the rest of the file can hold.
  long long ValueCapacity();
  // Levels 0..levels of every cell, rows 1..rows and columns 1..columns;
  // without a stack the values are read and dropped.
  void ReadStackCells(Matrix3D* stack, int rows, int columns, int levels);

 private:
  InputFile& file_;
  GridFileFormat format_ = GridFileFormat::Text;
  std::optional<TextScanner> scanner_;
  std::array<unsigned char, 96> lead_{};
  std::size_t leadBytes_ = 0;
};

}  // namespace zentrova
