// Point output: time series of grid values at chosen map coordinates.
//
// The section "[special_output]" names, after its flow control parameter and
// time interval, the number of files ("numfiles = n;") and then one braced
// block per file with "header = ...;", "filename = ...;" and any number of
// entity blocks:
//   entity { ID = <internal grid name>; Symbol = <label>;
//            Xcoords = x1, x2; Ycoords = y1, y2; Level = l1, l2; }
// Every step samples each point into a row buffer; full buffers and, at the
// end of the run, the rest are appended to the tab-separated files, whose
// three header lines are written when the output is built.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ModelDate.h"
#include "core/teilmodellklasse.h"

namespace zentrova {

// Key readers of a block's text. A key is found as plain text anywhere in
// the text; its value stands between the next "=" and the next ";" (or the
// end of the text).
// The whole number after the first occurrence of key; none when the key, its
// "=" or a whole number is missing.
std::optional<int> GetIntValue(std::string_view text, std::string_view key);
// The first word after the first occurrence of key; none when there is none.
std::optional<std::string> GetStringValue(std::string_view text, std::string_view key);
// The numbers after the last occurrence of key, split at tab, blank, ";" and
// ",": empty when the key does not occur, none when a piece is no number.
std::optional<std::vector<double>> GetDoubleList(std::string_view text, std::string_view key);
std::optional<std::vector<int>> GetIntList(std::string_view text, std::string_view key);
// The characters after the first "{" up to and including the first "}"
// after it; text is then cut to what follows the first "}" in it. None (and
// text unchanged) when there is no such pair of braces.
std::optional<std::string> ExtractBraceBlock(std::string& text);

// What the files and entities take from the special output that builds them.
struct SpecialOutputContext {
  DiagLog* log = nullptr;
  const modelobject* owner = nullptr;  // finds the grids by internal name
  int ncols = 0;
  int nrows = 0;
  double xllcorner = 0.0;
  double yllcorner = 0.0;
  double cellsize = 0.0;
  std::string outputDirectory;
  int regionNumber = 0;
};

// One grid of the pool and its points.
class SpecialOutputEntity {
 public:
  // Reads the entity block; throws an integer on bad input.
  SpecialOutputEntity(const std::string& text, const SpecialOutputContext& context);

  int PointCount() const { return static_cast<int>(Xcoords.size()); }
  // Writes the current value of every point to values[0 .. PointCount-1]:
  // -9999 when the grid is not in the pool, the cell lies in another
  // region, or the point's level exceeds the stack.
  void Sample(const GridMemory* pool, const Matrix2D* regions, int regionNumber, double* values) const;
  // "\tSymbol/column/row[/level]" for every point.
  void AppendCellLabels(std::string& line) const;
  // "\tSymbol/x/y[/level]" for every point.
  void AppendCoordinateLabels(std::string& line) const;

 private:
  double StackValue(const GridMemoryEntry& entry, std::size_t point) const;
  double GridValue(const GridMemoryEntry& entry, std::size_t point) const;

  std::string ID;      // internal name of the sampled grid
  std::string Symbol;  // column label
  std::vector<double> Xcoords;
  std::vector<double> Ycoords;
  std::vector<int> Level;  // none, or one per point
  std::vector<int> columns;
  std::vector<int> rows;
  int gridIndex = 0;  // 0: no such grid in the pool
};

// One output file and its row buffer.
class SpecialOutputFile {
 public:
  static constexpr std::size_t kBufferBytes = 2097152;

  // Reads the file block and creates the file with its header (region 0);
  // throws an integer on bad input.
  SpecialOutputFile(const std::string& blockText, const SpecialOutputContext& context);

  // Samples every point into the row of the step; appends a full buffer.
  void WriteStep(const ModelDate& date, const GridMemory* pool, const Matrix2D* regions);
  // Appends the buffered rows to the file.
  void FlushBuffer();

  int RowsUsed() const { return rowsUsed; }
  int Capacity() const { return capacity; }
  int PointCount() const { return pointCount; }
  const std::string& Path() const { return path; }

 private:
  void CreateFile() const;
  double* Row(int row) { return &rowValues[static_cast<std::size_t>(row) * (static_cast<std::size_t>(pointCount) + 1)]; }

  DiagLog* log = nullptr;
  int regionNumber = 0;
  std::string header;
  std::string path;
  std::vector<SpecialOutputEntity> entities;
  int pointCount = 0;
  int capacity = 0;
  int rowsUsed = 0;
  bool newRow = true;
  std::vector<ModelDate> rowDates;  // rows 1..capacity
  std::vector<double> rowValues;    // per row elements 1..pointCount
};

class SpecialOutputClass : public teilmodellklasse {
 public:
  // errorCode: 0, the thrown integer on failure, 104 for any other
  // exception; a failure is thrown on as that integer.
  SpecialOutputClass(int& errorCode, const SubmodelSettings& settings);

  void WriteStep(const ModelDate& date);
  // Appends the buffered rows of every file that has any.
  void FlushAllFiles();
  void ReleaseModule() override;

  const std::vector<SpecialOutputFile>& Files() const { return files; }

 private:
  void LookUpRegionGrids();
  void ReadFiles();
  // The text of the block of file fileNumber, its opening line first.
  std::string ReadFileBlock(int fileNumber);

  std::vector<SpecialOutputFile> files;
};

}  // namespace zentrova
