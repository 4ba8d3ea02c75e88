/*
 * Gives every model object its shared services: geometry, a view of the grid pool, control-file
 * reading, weighted statistics and uniform fatal errors. The constructor only stores settings;
 * geometry, pool and row spans arrive through setters, and until then the grid searches find
 * nothing. Grids enter the pool through RegisterGrid, are found again by internal name and leave
 * through ReleaseGrid. Control-file work runs in the order open, FindSection, one value per line,
 * close, on one stream whose position all readers share. Failures log a FATAL entry and throw an
 * exit code, so callers need no check of their own.
 */
#include "core/modelobject.h"

#include <cmath>
#include <ctime>
#include <fstream>

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "core/write_error.h"

namespace zentrova {

modelobject::modelobject(DiagLog* log, const std::string& controlFileName, bool writeAsciiGrids,
                         bool writeDoubleGrids, const std::string& initialStateDirectory,
                         const std::string& defaultOutputDirectory, const ProcessRegionTables* regionTables)
    : memory_handling(log),
      controlFileName(controlFileName),
      WriteAsciiGrids(writeAsciiGrids),
      WriteDoubleGrids(writeDoubleGrids),
      InitialStateDirectory(initialStateDirectory),
      DefaultOutputDirectory(defaultOutputDirectory),
      regionTables(regionTables) {}

void modelobject::SetGeometry(int columns, int rows, double xll, double yll, double cell, double nodata) {
  ncols = columns;
  nrows = rows;
  xllcorner = xll;
  yllcorner = yll;
  cellsize = cell;
  nodata_value = nodata;
}

// The table is indexed by the row number itself. A row outside it gets the whole width, 1 to
// ncols. The negative test comes before the cast, which would turn -1 into a huge index.
RowRange modelobject::SpanOfRow(int row) const {
  if (RowRangeTable == nullptr || row < 0 || static_cast<std::size_t>(row) >= RowRangeTable->size()) {
    return RowRange{1, ncols};
  }
  return (*RowRangeTable)[static_cast<std::size_t>(row)];
}

const Matrix2D* modelobject::ReferenceGrid() const {
  return gridMemory ? (*gridMemory)[1].grid : nullptr;
}

// FindGridIndex gives 0 when "MPIRegions" is absent, and the domain then carries a null region
// grid.
ActiveDomain modelobject::CellDomain() const {
  const int regions = gridMemory != nullptr ? FindGridIndex("MPIRegions") : 0;
  return ActiveDomain{RowRangeTable, ReferenceGrid(), regions > 0 ? (*gridMemory)[regions].grid : nullptr,
                      nodata_value, regionNumber, nrows};
}

void modelobject::WriteModelLog(int, const std::string& text) {
  if (regionNumber != 0) return;
  std::ofstream out("modell_" + std::to_string(regionNumber) + ".log", std::ios::app);
  const std::time_t now = std::time(nullptr);
  char stamp[64];
  // The text from ctime_r ends with a line break, so each entry takes two lines: the time, then ":
  // " and the text.
  ctime_r(&now, stamp);
  out << stamp << ": " << text << "\n";
}

void modelobject::SetEndDate(long year, long month, long day, long hour) {
  // The aggregate starts with the hour, the reverse of the parameter order. The key is derived at
  // once so that date and key always agree.
  endDate = ModelDate{hour, day, month, year};
  endDateKey = DateKey(endDate);
}

// ---------------------------------------------------------------- grid pool

void modelobject::RegisterGrid(int index, const std::string& fileName, Matrix2D* grid, Matrix3D* stack,
                               int levels, const std::string& internalName, int writeCode) {
  // A used slot is refused as well as an index out of range, because overwriting it would lose the
  // accumulation grids held by the earlier entry.
  if (index < 1 || index > GridMemory::kLastUsable) {
    *log << "FATAL: no free grid in memory,(max. " << GridMemory::kEntries - 1 << ")!" << "[end-entry]";
    throw exit_code::kNoFreeGrid;
  }
  GridMemoryEntry& e = (*gridMemory)[index];
  if (!e.IsFree()) {
    *log << "FATAL: grid memory entry " << index << " is already taken by " << e.internalName
         << ", cannot register " << internalName << "[end-entry]";
    throw exit_code::kNoFreeGrid;
  }
  e.fileName = fileName;
  e.hasFileName = true;
  // An output name set beforehand is kept. The flag marks a name copied from fileName, and
  // ReleaseGrid clears only such a name.
  if (e.outputName.empty()) {
    e.outputName = fileName;
    e.outputNameOwned = 1;
  }
  e.internalName = internalName;
  e.grid = grid;
  e.stack = stack;
  e.levels = levels;
  e.stepsAccumulated = 0.0;
  e.minMaxStarted = 0;

  // writeCode packs four decimal digits, lowest first. 1318 gives d1 = 8, d2 = 1, d3 = 3 and d4 =
  // 1: a sum grid, both extreme grids and a vegGrid are allocated. The third digit selects 1 for
  // minimum, 2 for maximum, 3 for both.
  e.d1 = writeCode % 10;
  e.d2 = (writeCode / 10) % 10;
  const int d3 = (writeCode / 100) % 10;
  e.d4 = (writeCode / 1000) % 10;
  e.minFlag = (d3 == 1 || d3 == 3) ? 1 : 0;
  e.maxFlag = (d3 == 2 || d3 == 3) ? 1 : 0;

  if (e.d2 != 0) {
    e.sumGrid = grid_matrix(1, nrows, 1, ncols);
    e.sumFileName = fileName;
  }
  if (e.minFlag) {
    e.minGrid = matrix(1, nrows, 1, ncols);
    e.minFileName = fileName;
  }
  if (e.maxFlag) {
    e.maxGrid = matrix(1, nrows, 1, ncols);
    e.maxFileName = fileName;
  }
  if (e.d4 != 0) {
    e.vegGrid = grid_matrix(1, nrows, 1, ncols);
    e.vegFileName = fileName;
  }
  // This call stays last because the output step works on the entry, whose pointers, flags and
  // accumulation grids must be set by then.
  if (e.d1 == 8) UpdateGridOutput(index, 1);
}

// Frees the accumulation grids that RegisterGrid allocated, but only drops the pointers to grid
// and stack, which belong to whoever registered them. An index out of range is ignored.
void modelobject::ReleaseGrid(int index) {
  if (index < 1 || index >= GridMemory::kEntries) return;
  GridMemoryEntry& e = (*gridMemory)[index];
  e.fileName.clear();
  e.hasFileName = false;
  e.internalName.clear();
  e.d1 = 0;
  e.levels = 0;
  e.grid = nullptr;
  e.stack = nullptr;
  e.stepsAccumulated = 0.0;
  free_grid_matrix(e.sumGrid);
  e.sumFileName.clear();
  free_matrix(e.minGrid);
  e.minFileName.clear();
  free_matrix(e.maxGrid);
  e.maxFileName.clear();
  free_grid_matrix(e.vegGrid);
  e.vegFileName.clear();
  if (e.outputNameOwned) {
    e.outputName.clear();
    e.outputNameOwned = 0;
  }
}

int modelobject::FindGridIndex(const std::string& internalName) const {
  if (gridMemory == nullptr || internalName.empty()) return 0;
  for (int i = 1; i <= GridMemory::kLastUsable; ++i) {
    const GridMemoryEntry& e = (*gridMemory)[i];
    // The search ends at the first entry from 2 on without a two-dimensional grid, so an entry
    // holding only a stack ends it too. Entry 1 may be empty without stopping the search.
    if (i >= 2 && e.grid == nullptr) return 0;
    if (e.internalName == internalName) return i;
  }
  return 0;
}

namespace {

// The search of GetGridIndex: it ends at the first entry from 2 on that has
// no internal name.
int SearchRegistered(const GridMemory* pool, const std::string& internalName) {
  if (pool == nullptr || internalName.empty()) return 0;
  for (int i = 1; i <= GridMemory::kLastUsable; ++i) {
    const GridMemoryEntry& e = (*pool)[i];
    if (i >= 2 && e.IsFree()) return 0;
    if (e.internalName == internalName) return i;
  }
  return 0;
}

}  // namespace

// Unlike FindGridIndex, a missing name ends the run here, so the result is always a usable index
// of at least 1.
int modelobject::GetGridIndex(const std::string& internalName) {
  const int index = SearchRegistered(gridMemory, internalName);
  if (index > 0) return index;
  *log << "FATAL: \n---------------- !!! ERROR !!!  --------------------------\n" << internalName
       << " not found in memory,\nThese data are needed within " << name
       << " \nif they are interpolated data, please specify an interpolator for\n" << internalName
       << " in the control file or read it in as a standardfile,\n"
          "-----------------------------------------------------------\n"
       << "[end-entry]";
  throw exit_code::kGridMissing;
}

int modelobject::GetGridIndex3(const std::string& a, const std::string& b, const std::string& c) {
  // The argument order sets the priority: the whole search is done for a before b is tried, so a
  // at entry 9 wins over b at entry 2.
  for (const std::string* n : {&a, &b, &c}) {
    if (const int index = SearchRegistered(gridMemory, *n); index > 0) return index;
  }
  *log << "FATAL: \n---------------- !!! ERROR !!!  ------------------------------------\n"
       << "Wether " << a << ", " << b << " or " << c << " \nwhere found in memory,\n"
       << "One of these data sets has to be present within " << name << " \n"
       << "If the data are to be interpolated, please specify an interpolatior for\n"
       << a << ", " << b << " or " << c << " in the control file,\n"
       << "or read it as a standard grid \n"
       << "-----------------------------------------------------------------------\n"
       << "[end-entry]";
  throw exit_code::kGridMissing;
}

int modelobject::GetGridIndex4(const std::string& a, const std::string& b, const std::string& c,
                               const std::string& d) {
  for (const std::string* n : {&a, &b, &c, &d}) {
    if (const int index = SearchRegistered(gridMemory, *n); index > 0) return index;
  }
  *log << "FATAL: \n---------------- !!! ERROR !!!  ------------------------------------\n"
       << "Wether " << a << ", " << b << ", " << c << " or " << d << " \nwhere found in memory,\n"
       << "One of these data sets has to be present within " << name << " \n"
       << "If the data are to be interpolated, please specify an interpolatior for\n"
       << a << ", " << b << ", " << c << " or " << d << " in the control file,\n"
       << "or read it as a standard grid \n"
       << "-----------------------------------------------------------------------\n"
       << "[end-entry]";
  throw exit_code::kGridMissing;
}

// ------------------------------------------------------------- control file

void modelobject::ControlFileError(const std::string& label, const std::string& secondText) {
  *log << "FATAL: error in control file, " << label << "; " << secondText << "not found!" << "[end-entry]";
  throw exit_code::kControlFile;
}

void modelobject::InvalidControlValue(const std::string& section, const std::string& label,
                                      const std::string& problem, int code) {
  *log << "FATAL: error in control file " << controlFileName << ", section " << section << ": " << label << " "
       << problem << "[end-entry]";
  throw code;
}

void modelobject::CheckControlValue(double value, const ValueRange& range, const std::string& section,
                                    const std::string& label, int code, const std::string& why) {
  // Returns only for a value inside the range; otherwise InvalidControlValue throws the caller's
  // code.
  if (range.Contains(value)) return;
  const std::string reason = why.empty() ? "" : ", " + why;
  InvalidControlValue(section, label, "must be " + range.Text() + reason + " (read: " + MessageNumber(value) + ")",
                      code);
}

void modelobject::WriteError(const std::string& fileName, int code) { FatalWriteError(*log, fileName, code); }

void modelobject::ReadError(const std::string& fileName, int code) {
  *log << "FATAL: read error " << fileName << " ! (" << code << ")" << "[end-entry]";
  throw exit_code::kRead;
}

void modelobject::OpenControlFile(const std::string& message, int code) {
  if (controlFile.Open(controlFileName)) return;
  *log << message << controlFileName << "[end-entry]";
  throw code;
}

void modelobject::CloseControlFile(const std::string& message, const std::string& detail) {
  if (controlFile.Close()) return;
  *log << message << controlFileName << detail << "[end-entry]";
  throw exit_code::kCloseControlFile;
}

// The buffer is emptied first, so a failed read leaves it empty instead of holding the text of an
// earlier line.
void modelobject::ReadRestOfLine(ControlFileStream& in) {
  linebuffer.clear();
  std::string piece;
  if (in.ReadWholeLine(piece)) linebuffer = piece;
}

void modelobject::ValueReadFailed(const std::string& label, const std::string& nextWord) {
  *log << "--> In ." << "\n" << "  Next line in Zentrova control file: " << "[end-entry]";
  *log << nextWord.substr(0, 999) << "[end-entry]";
  ControlFileError(label, name);
}

// Takes the first word of the line and converts it by the type of target; a string is taken as it
// stands. A missing word and a failed conversion end the run alike.
template <class T>
int modelobject::ReadTypedValue(ControlFileStream& in, T& target, const std::string& label) {
  std::string word;
  bool ok = in.ReadWord(word);
  if (ok) {
    if constexpr (std::is_same_v<T, std::string>) {
      target = word;
    } else if constexpr (std::is_same_v<T, int>) {
      ok = ParseInt(word, target);
    } else if constexpr (std::is_same_v<T, long>) {
      ok = ParseLong(word, target);
    } else {
      ok = ParseDouble(word, target);
    }
  }
  if (!ok) ValueReadFailed(label, word);
  // Consuming the trailing comment puts the stream at the next line, where the following value is
  // expected first.
  ReadRestOfLine(in);
  return 1;
}

int modelobject::ReadControlValue(ControlFileStream& in, int& target, const std::string& label) {
  return ReadTypedValue(in, target, label);
}
int modelobject::ReadControlValue(ControlFileStream& in, long& target, const std::string& label) {
  return ReadTypedValue(in, target, label);
}
int modelobject::ReadControlValue(ControlFileStream& in, double& target, const std::string& label) {
  return ReadTypedValue(in, target, label);
}
int modelobject::ReadControlValue(ControlFileStream& in, std::string& target, const std::string& label) {
  return ReadTypedValue(in, target, label);
}

int modelobject::FindSection(const std::string& sectionName, bool mandatory) {
  ControlFileStream& in = controlFile;
  // Starting from the top lets sections be looked up in any order, but it discards the current
  // reading position.
  in.Rewind();
  std::string word;
  std::string rest;
  bool wordRead = true;
  while (word != sectionName) {
    if (in.Eof() || !wordRead || !in.IsOpen()) break;
    wordRead = in.ReadWord(word, ControlFileStream::kLinePiece);
    // Dropping the rest of each line means only first words are compared, so a section name inside
    // a comment does not match. After a match the stream is already past the header line.
    in.ReadWholeLine(rest);
  }
  // The end of the file is tested even when the word matches: a header with which the stream has
  // reached its end counts as not found.
  if (in.Eof() || !in.IsOpen() || word != sectionName) {
    if (mandatory) ControlFileError(sectionName, "(EOF)");
    return 0;
  }
  return 1;
}

// ---------------------------------------------------------- grid statistics

void modelobject::ResetGridStatistics(double threshold) {
  statThreshold = threshold;
  statWeightSum = statMinimum = statMaximum = statSum = statSumOfSquares = 0.0;
  statStarted = false;
}

void modelobject::AddToGridStatistics(double value, double weight) {
  // A value must exceed the threshold by more than 1: with -9999, -9998 is skipped and -9997.5
  // counts. The negated form also skips NaN.
  if (!(value > statThreshold + 1.0)) return;
  statWeightSum += weight;
  statSum += value * weight;
  statSumOfSquares += value * value * weight;
  if (!statStarted) {
    statMinimum = statMaximum = value;
    statStarted = true;
  } else {
    if (value < statMinimum) statMinimum = value;
    if (value > statMaximum) statMaximum = value;
  }
}

// The count is the sum of weights, not the number of cells. When nothing was added, minimum,
// maximum and sum are 0 and the mean is -9999.
GridStatistics modelobject::GetGridStatistics() const {
  GridStatistics s;
  s.count = statWeightSum;
  s.minimum = statMinimum;
  s.maximum = statMaximum;
  s.sum = statSum;
  s.mean = s.count > 0.0 ? statSum / s.count : -9999.0;
  if (s.count > 2.0) {
    // Values 2, 4 and 6 of weight 1 give sum 12 and squares 56, so (56 - 144 / 3) / 2 = 4 and a
    // deviation of 2. Rounding can push the variance of equal values slightly below 0, hence the
    // guard before the root.
    const double variance = (statSumOfSquares - statSum * statSum / s.count) / (s.count - 1.0);
    s.standardDeviation = variance > 0.0 ? std::sqrt(variance) : 0.0;
  } else {
    s.standardDeviation = -9999.0;
  }
  return s;
}

// ------------------------------------------------------------------ others

double modelobject::Interpolate(double x0, double y0, double x1, double y1, double x) const {
  if (x1 == x0) return y0;
  // Between (0, 10) and (10, 20), x = 2.5 gives 7.5 + 5 = 12.5. x is not limited to the interval:
  // 12 extends the line to 22.
  return y0 * (x1 - x) / (x1 - x0) + y1 * (x - x0) / (x1 - x0);
}

void modelobject::ReleaseModule() {
  // A null log is tolerated here, and the result of Close is ignored, so releasing does not end
  // the run as CloseControlFile can.
  if (log) *log << "DEBUG: deleting module " << name << "[end-entry]";
  controlFile.Close();
  linebuffer.clear();
  sectionbuffer.clear();
}

}  // namespace zentrova
