// Grid and stack files of a model object: reading with the geometry check and
// the nodata filling, writing in text, binary double or binary float format.
// SIGINT is ignored while a file is processed; afterwards the writers install
// the program's handler again and the readers restore its default action.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <utility>

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "core/file_io.h"
#include "core/grid_format.h"
#include "core/modelobject.h"
#include "core/nodata_search.h"
#include "core/signals.h"

namespace zentrova {
namespace {

// Six attempts with five waits between them, so a missing file costs about one second before the
// run ends.
constexpr int kOpenAttempts = 6;
constexpr auto kRetryWait = std::chrono::milliseconds(200);
constexpr std::size_t kMeasuresNameTail = 35;  // characters of a file name in the measures message
// The statistics follow six header values: 6 * 8 bytes in a double file, 6 * 4 in a float file.
constexpr long kDoubleStatisticsOffset = 48;
constexpr long kFloatStatisticsOffset = 24;

// Logs "FATAL: " + text as one entry and throws the code.
[[noreturn]] void Fail(DiagLog* log, const std::string& text, int code) {
  // The thrown int passes the GridFileError handlers of the readers, so a failure raised inside
  // their try blocks keeps its own code.
  if (log) *log << "FATAL: " << text << "[end-entry]";
  throw code;
}

std::string Tail(const std::string& text, std::size_t count) {
  return text.size() <= count ? text : text.substr(text.size() - count);
}

bool CoversModel(const Matrix2D& grid, int rows, int columns) {
  return !grid.empty() && grid.rowHigh() >= rows && grid.colHigh() >= columns;
}

// The count of a header (columns, rows) taken as floor, compared with the
// model's; a value that is not a number never matches.
bool SameCount(double model, double file) { return std::floor(file) == model; }

// A grid header already has its corner floored.
bool GridMatches(const GridHeader& model, const GridHeader& file, GridFileFormat format) {
  using namespace grid_header;
  // Both corners are compared after flooring: a model corner of 3500.7 and a file corner of 3500.2
  // both give 3500. The file's nodata value may lie below the model's, since FillNodata can
  // translate it; with -9999 in the model, -99999 passes and -1 fails.
  return SameCount(model[kColumns], file[kColumns]) && SameCount(model[kRows], file[kRows]) &&
         std::floor(AsStored(model[kXll], format)) == file[kXll] &&
         std::floor(AsStored(model[kYll], format)) == file[kYll] &&
         AsStored(model[kCellSize], format) == file[kCellSize] && file[kNodata] <= model[kNodata];
}

bool StackMatches(const GridHeader& model, const GridHeader& file, GridFileFormat format) {
  using namespace grid_header;
  // Stricter than for grids: the corners are compared without flooring and nodata must be equal,
  // because ReadStack does no nodata translation.
  return SameCount(model[kColumns], file[kColumns]) && SameCount(model[kRows], file[kRows]) &&
         AsStored(model[kXll], format) == file[kXll] && AsStored(model[kYll], format) == file[kYll] &&
         AsStored(model[kCellSize], format) == file[kCellSize] && AsStored(model[kNodata], format) == file[kNodata];
}

void OpenWithRetries(DiagLog* log, InputFile& file, const std::string& path) {
  for (int attempt = 1;; ++attempt) {
    if (file.Open(path)) return;
    if (attempt == kOpenAttempts) Fail(log, "still error opening " + path + " - no retry.", exit_code::kGridOpen);
    *log << "FATAL: error opening " << path << ". Will try again in 200ms... (retriesleft = " << kOpenAttempts - attempt
         << ")" << "[end-entry]";
    std::this_thread::sleep_for(kRetryWait);
  }
}

[[noreturn]] void GridReadFailed(DiagLog* log, const GridFileError& e, const std::string& path) {
  using Kind = GridFileError::Kind;
  // The kinds of error differ in the message alone; all of them leave with kGridRead. BinaryRow
  // shares the default text, which names the file without a position.
  std::string message;
  switch (e.kind) {
    case Kind::TextHeader:
      message = "error reading ascii value #" + std::to_string(e.item) + " from " + path;
      break;
    case Kind::FloatHeader:
      message = "error reading double value #" + std::to_string(e.item) + " from the header of " + path;
      break;
    case Kind::DoubleHeader:
      message = "error reading double value from the header of " + path;
      break;
    case Kind::TextValue:
      message = "error reading ascii grid " + path + " in ASCII-Format in row " + std::to_string(e.row) + ", col " +
                std::to_string(e.column);
      break;
    case Kind::BinaryValue:
      message = "error reading binary grid " + path + ": " + NotFiniteValueText(e);
      break;
    case Kind::BinaryRow:
    default:
      message = "error reading double grid " + path;
      break;
  }
  Fail(log, message, exit_code::kGridRead);
}

[[noreturn]] void StackReadFailed(DiagLog* log, const GridFileError& e, const std::string& path,
                                  GridFileFormat format) {
  using Kind = GridFileError::Kind;
  const std::string where = "at row " + std::to_string(e.row) + ", column " + std::to_string(e.column);
  std::string message;
  switch (e.kind) {
    case Kind::BinaryCell:
      message =
          std::string(format == GridFileFormat::Double ? "error reading double stack " : "error reading float stack ") +
          path + where;
      break;
    case Kind::TextLevel:
      message = "error reading ascii stack " + path + where + ", level " + std::to_string(e.level);
      break;
    case Kind::BinaryLevel:
      message = "error reading binary stack " + path + " " + where + ", level " + std::to_string(e.level) +
                ": not a finite number";
      break;
    default:
      message = "error reading from " + path;
      break;
  }
  Fail(log, message, exit_code::kGridRead);
}

void CloseAfterReading(DiagLog* log, InputFile& file, const std::string& closeMessage) {
  if (!file.Close()) Fail(log, closeMessage, exit_code::kGridClose);
}

// The active span of a row, kept inside the columns 1..columns.
RowRange ClampedSpan(RowRange span, int columns) {
  // An empty span stays empty: {0, 0} becomes {1, 0}, and a loop from first to last makes no turn.
  return RowRange{std::max(span.first, 1), std::min(span.last, columns)};
}

// Sets the cells of a row outside its span to nodata (the whole row when
// the span is empty).
void MaskRow(double* row, RowRange span, int columns, double nodata) {
  if (span.last < 1) {
    std::fill(row + 1, row + columns + 1, nodata);
    return;
  }
  // With 10 columns and the span 3..7, the first fill covers 1 and 2 and the second 8 to 10. The
  // min keeps a span that starts beyond the last column from filling past the row.
  std::fill(row + 1, row + std::min(span.first, columns + 1), nodata);
  std::fill(row + std::max(span.last + 1, 1), row + columns + 1, nodata);
}

void PutFloats(OutputFile& file, const double* values, std::size_t count, std::vector<float>& buffer, bool& good) {
  buffer.resize(count);
  // The buffer is reused over calls. A failure stays in good, so the caller may check it after
  // several calls.
  for (std::size_t k = 0; k < count; ++k) buffer[k] = static_cast<float>(values[k]);
  good = good && file.Write(buffer.data(), count * sizeof(float));
}

}  // namespace

std::array<double, modelobject::kHeaderValues> modelobject::ModelHeader() const {
  // The values after the six measures are zero-initialized; the binary and stack writers put
  // statistics or a level count there.
  return {static_cast<double>(ncols), static_cast<double>(nrows), xllcorner, yllcorner, cellsize, nodata_value};
}

void modelobject::LogGridMeasures(const std::string& path, bool stack) {
  // Each pair of numbers logged below shows the model's value first and the file's second. The
  // file's values come from the member header, so the reader must have filled it before this call.
  const std::string referenceName = gridMemory ? (*gridMemory)[1].fileName : std::string();
  *log << "FATAL: " << path << " has not the specified grid measures (in " << name << (stack ? ")\n" : ")!\n")
       << Tail(referenceName, kMeasuresNameTail) << " " << Tail(path, kMeasuresNameTail);
  *log << "\n" << ncols << " " << header[grid_header::kColumns];
  *log << "\n" << nrows << " " << header[grid_header::kRows];
  *log << "\n" << xllcorner << " " << header[grid_header::kXll];
  *log << "\n" << yllcorner << " " << header[grid_header::kYll];
  *log << "\n" << cellsize << " " << header[grid_header::kCellSize];
  *log << "\n" << nodata_value << " " << header[grid_header::kNodata] << "[end-entry]";
}

// ------------------------------------------------------------------ reading

void modelobject::ReadGridFile(const std::string& fileName, Matrix2D& grid, int fillCode, bool allocate, bool verbose,
                               double fillValue) {
  IgnoreCtrlC();
  const std::string path = PrefixDirectory(InitialStateDirectory, fileName);
  InputFile file;
  OpenWithRetries(log, file, path);
  GridFileReader reader(file);
  const std::optional<GridFileFormat> format = reader.Recognise("ncol");
  if (!format) {
    Fail(log, "could not recognise file format (ascii, single or double) for " + path, exit_code::kGridRead);
  }
  if (verbose) *log << "reading " << path << " for " << name << "..." << "[end-entry]";
  try {
    // header is a member shared by readers and writers; it holds this file's values until another
    // read or write replaces them.
    reader.ReadHeader(kGridTextPairs, header);
    header[grid_header::kXll] = std::floor(header[grid_header::kXll]);
    header[grid_header::kYll] = std::floor(header[grid_header::kYll]);
    if (!GridMatches(ModelHeader(), header, *format)) {
      LogGridMeasures(path, false);
      CloseAfterReading(log, file, "error closing grid " + path);
      throw exit_code::kGridMeasures;
    }
    // Storage is settled after the geometry check, so a mismatching file leaves the caller's grid
    // as it was.
    if (allocate) {
      grid = matrix(1, nrows, 1, ncols);
    } else if (!CoversModel(grid, nrows, ncols)) {
      Fail(log, "error reading grid " + path + " no memory allocated (pointer given to function is NULL)",
           exit_code::kGridRead);
    }
    reader.ReadGridRows(grid, nrows, ncols);
  } catch (const GridFileError& e) {
    GridReadFailed(log, e, path);
  }
  CloseAfterReading(log, file, "error closing grid " + path);
  // Code 1 takes the value from the search, code 2 uses fillValue. With other codes the cells keep
  // the file's nodata value, which may be lower than the model's.
  if (fillCode == 1 || fillCode == 2) {
    FillNodata(path, grid, fillCode, header[grid_header::kNodata], verbose, fillValue);
  }
  RestoreCtrlCDefault();
}

void modelobject::FillNodata(const std::string& path, Matrix2D& grid, int fillCode, double fileNodata, bool verbose,
                             double fillValue) {
  if (verbose) *log << "... " << path << " checking nodata values and replace" << "[end-entry]";
  // Just an object with region number 0 appends to the log file; the others report through log
  // alone.
  const bool writeLogFile = regionNumber == 0;
  const std::string logName = "modell_0.log";
  OutputFile logFile;
  if (writeLogFile && !logFile.Open(logName, true)) {
    Fail(log, "error opening log file " + logName, exit_code::kModelLogFile);
  }
  TextBlockWriter logText(logFile);

  const Matrix2D* reference = ReferenceGrid();
  // A reference that is too small is ignored like a missing one, and every cell then counts as
  // inside the domain.
  if (reference != nullptr && !CoversModel(*reference, nrows, ncols)) reference = nullptr;
  const auto inDomain = [&](int i, int j) { return reference == nullptr || (*reference)[i][j] != nodata_value; };

  std::vector<std::pair<int, int>> holes;
  for (int i = 1; i <= nrows; ++i) {
    double* row = grid[i];
    for (int j = 1; j <= ncols; ++j) {
      if (row[j] != fileNodata) continue;
      // Done for cells outside the domain too, so afterwards the model's nodata value marks the
      // gaps, which is the value handed to the search. Holes inside the domain are also recorded
      // for filling.
      row[j] = nodata_value;
      if (inDomain(i, j)) holes.emplace_back(i, j);
    }
  }

  // Results are kept apart until all searches are done, so a filled hole does not become the
  // source for its neighbour and the order of the holes has no influence. For code 2 the initial
  // fillValue stays.
  std::vector<double> fills(holes.size(), fillValue);
  if (fillCode == 1 && !holes.empty()) {
    const NodataSearch search(grid, nrows, ncols, nodata_value);
    for (std::size_t k = 0; k < holes.size(); ++k) {
      const auto [i, j] = holes[k];
      // Values the file holds outside the domain are still in the grid at this point, since the
      // masking comes after the searches.
      const std::optional<double> found = search.Find(i, j);
      if (!found) {
        *log << "FATAL: In " << path << " is a too big hole at x/y = " << j << "/" << i << "!" << "[end-entry]";
        if (writeLogFile) {
          logText.Put("In " + path + " is a too big hole at x/y = ");
          logText.PutInt(j);
          logText.Put('/');
          logText.PutInt(i);
          logText.Put("\n!\n");
          // The writer has no destructor that writes its block, so the text must be handed on
          // before the throw; the file object closes itself while the exception unwinds.
          logText.Flush();
        }
        throw exit_code::kHoleTooBig;
      }
      fills[k] = *found;
      *log << "DEBUG: " << "y: " << i << " x: " << j << "in " << path << ": " << grid[i][j] << " replaced by "
           << *found << "[end-entry]";
      if (writeLogFile) {
        logText.Put("y: ");
        logText.PutInt(i);
        logText.Put(" x: ");
        logText.PutInt(j);
        logText.Put("  in " + path + " ");
        logText.PutFixed(grid[i][j]);
        logText.Put(" replaced by ");
        logText.PutFixed(*found);
        logText.Put("!\n");
      }
    }
  }

  if (!holes.empty()) {
    *log << "DEBUG: In " << path << ": " << static_cast<long>(holes.size()) << " nodata values replaced!"
         << "[end-entry]";
    if (writeLogFile) {
      logText.Put("in " + path + ": ");
      logText.PutInt(static_cast<long>(holes.size()));
      logText.Put(" nodata values replaced!\n\n");
    }
    // Reached when there was at least one hole: cells outside the domain lose whatever the file
    // held there, then the holes get their values.
    for (int i = 1; i <= nrows; ++i) {
      for (int j = 1; j <= ncols; ++j) {
        if (!inDomain(i, j)) grid[i][j] = nodata_value;
      }
    }
    for (std::size_t k = 0; k < holes.size(); ++k) grid[holes[k].first][holes[k].second] = fills[k];
  }
  // Order matters: the block goes to stdio, stdio to the system, and then the file closes. The
  // first failure skips the rest.
  if (writeLogFile && !(logText.Flush() && logFile.Flush() && logFile.Close())) WriteError(logName, exit_code::kWrite);
}

// Returns the highest level index, not the count: a cell holds levels + 1 values. Unlike
// ReadGridFile it opens the file once, without retries, and allocates the stack itself.
int modelobject::ReadStack(const std::string& fileName, Matrix3D& stack) {
  IgnoreCtrlC();
  const std::string path = PrefixDirectory(InitialStateDirectory, fileName);
  InputFile file;
  if (!file.Open(path)) Fail(log, "error opening " + path, exit_code::kGridOpen);
  *log << "reading " << path << " for " << name << "..." << "[end-entry]";
  GridFileReader reader(file);
  const std::optional<GridFileFormat> format = reader.Recognise("stack");
  const std::string unreadable = "error reading from " + path;
  // Comes before the format message, so a file with too few bytes for even a float header is
  // reported as unreadable, not as unrecognised. Text is exempt, as its header length varies.
  if (format != GridFileFormat::Text && reader.LeadBytes() < HeaderBytes(GridFileFormat::Float)) {
    Fail(log, unreadable, exit_code::kGridRead);
  }
  if (!format) {
    Fail(log, "could not recognise file format (ascii, double or double) for stack " + path, exit_code::kGridRead);
  }
  int levels = 0;
  try {
    reader.ReadHeader(kStackTextPairs, header);
    const std::optional<int> n = StackLevels(header);
    if (!n) Fail(log, unreadable, exit_code::kGridRead);
    levels = *n;
    if (!StackMatches(ModelHeader(), header, *format)) {
      LogGridMeasures(path, true);
      CloseAfterReading(log, file, "error closing stack " + path);
      throw exit_code::kGridMeasures;
    }
    // 64-bit arithmetic is needed: 5000 rows, 5000 columns and levels = 100 give 2,525,000,000
    // values, more than an int holds.
    const long long values = static_cast<long long>(nrows) * ncols * (levels + 1LL);
    // A file too short for its header is read without storing, which ends
    // where the file does: no stack larger than the file is allocated.
    if (values > reader.ValueCapacity()) reader.ReadStackCells(nullptr, nrows, ncols, levels);
    stack = matrix_3d(1, nrows, 1, ncols, levels);
    reader.ReadStackCells(&stack, nrows, ncols, levels);
  } catch (const GridFileError& e) {
    StackReadFailed(log, e, path, *format);
  }
  CloseAfterReading(log, file, "error closing stack " + path);
  RestoreCtrlCDefault();
  return levels;
}

// ------------------------------------------------------------------ writing

void modelobject::WriteGrid(const std::string& fileName, Matrix2D& grid, bool ascii, bool useDouble) {
  // Unmasked output still changes the grid in one case: a binary write sets rows without an active
  // span to nodata.
  WriteGridFile(fileName, grid, ascii, useDouble, false);
}

void modelobject::WriteGridMasked(const std::string& fileName, Matrix2D& grid, bool ascii, bool useDouble) {
  // Masking works in place, so after the call the caller's grid holds nodata outside the spans.
  WriteGridFile(fileName, grid, ascii, useDouble, true);
}

void modelobject::WriteGridFile(const std::string& fileName, Matrix2D& grid, bool ascii, bool useDouble, bool masked) {
  IgnoreCtrlC();
  const std::string path = PrefixDirectory(DefaultOutputDirectory, fileName);
  if (!CoversModel(grid, nrows, ncols)) WriteError(path, exit_code::kWrite);
  OutputFile file;
  // Where a temporary file could be used, the old file stays until Close, and an exception on the
  // way removes the temporary one.
  if (!file.OpenReplacing(path)) {
    Fail(log, "error creating " + path + (ascii ? " for writing in text mode." : " for writing in binary mode."),
         exit_code::kGridCreate);
  }
  if (ascii) {
    // The header numbers are written so that they read back exactly, which the geometry check of a
    // later read relies on; cells get six significant digits, so 1234567.8 becomes 1.23457e+06.
    TextBlockWriter out(file);
    out.Put("ncols\t");
    out.PutInt(ncols);
    out.Put("\nnrows\t");
    out.PutInt(nrows);
    out.Put("\nxllcorner\t");
    out.PutShortest(xllcorner);
    out.Put("\nyllcorner\t");
    out.PutShortest(yllcorner);
    out.Put("\ncellsize\t");
    out.PutShortest(cellsize);
    out.Put("\nnodata_value\t");
    out.PutShortest(nodata_value);
    out.Put('\n');
    for (int i = 1; i <= nrows; ++i) {
      double* row = grid[i];
      if (masked) MaskRow(row, ClampedSpan(SpanOfRow(i), ncols), ncols, nodata_value);
      for (int j = 1; j <= ncols; ++j) {
        if (j > 1) out.Put('\t');
        out.PutG(row[j]);
      }
      out.Put('\n');
      // Good keeps an earlier failure, so one check per row is enough to stop early; the last
      // partial block is covered by the Flush after the loop.
      if (!out.Good()) WriteError(path, exit_code::kWrite);
    }
    if (!out.Flush()) WriteError(path, exit_code::kWrite);
  } else {
    const GridFileFormat format = useDouble ? GridFileFormat::Double : GridFileFormat::Float;
    std::vector<float> buffer;
    bool good = true;
    const auto put = [&](const double* values, std::size_t count) {
      if (format == GridFileFormat::Double) {
        good = good && file.Write(values, count * sizeof(double));
      } else {
        PutFloats(file, values, count, buffer, good);
      }
    };
    header = ModelHeader();
    // Written with zeros in the statistics slots, which reserves their bytes; the real numbers are
    // known after the last row.
    put(header.data(), header.size());
    if (!good) WriteError(path, exit_code::kWrite);
    // The statistics accumulate in the object, so values of an earlier grid must be cleared first.
    ResetGridStatistics(nodata_value);
    for (int i = 1; i <= nrows; ++i) {
      double* row = grid[i];
      const RowRange span = ClampedSpan(SpanOfRow(i), ncols);
      // In an unmasked row with an active span, the columns outside it are written as they stand
      // but left out of the statistics.
      if (masked || span.last < 1) MaskRow(row, span, ncols, nodata_value);
      const double* weights = CellAreaGrid ? (*CellAreaGrid)[i] : nullptr;
      for (int j = span.first; j <= span.last; ++j) {
        modelobject::AddToGridStatistics(row[j], weights ? weights[j] : 1.0);
      }
      put(row + 1, static_cast<std::size_t>(ncols));
      if (!good) WriteError(path, exit_code::kWrite);
    }
    const GridStatistics s = GetGridStatistics();
    const std::array<double, 6> statistics{s.count, s.minimum, s.maximum, s.sum, s.mean, s.standardDeviation};
    std::copy(statistics.begin(), statistics.end(), header.begin() + grid_header::kStatistics);
    // The statistics must be the last write: WriteAt leaves the position right behind them, where
    // a further Write would overwrite cells.
    const long offset = format == GridFileFormat::Double ? kDoubleStatisticsOffset : kFloatStatisticsOffset;
    if (format == GridFileFormat::Double) {
      good = file.WriteAt(offset, statistics.data(), sizeof statistics);
    } else {
      std::array<float, 6> single{};
      std::transform(statistics.begin(), statistics.end(), single.begin(),
                     [](double v) { return static_cast<float>(v); });
      good = file.WriteAt(offset, single.data(), sizeof single);
    }
    if (!good) WriteError(path, exit_code::kWrite);
  }
  // A separate Flush tells a failed write, kWrite, from a failed close or rename,
  // kGridCloseWritten.
  if (!file.Flush()) WriteError(path, exit_code::kWrite);
  if (!file.Close()) Fail(log, "error closing " + path, exit_code::kGridCloseWritten);
  InstallCtrlCHandler();
}

void modelobject::WriteStack(const std::string& fileName, const Matrix3D& stack, int levels, bool ascii,
                             bool useDouble) {
  IgnoreCtrlC();
  const std::string path = PrefixDirectory(DefaultOutputDirectory, fileName);
  // levels is the highest index, so 0 is valid and gives one value per cell.
  if (stack.empty() || stack.rowHigh() < nrows || stack.colHigh() < ncols || levels < 0 || stack.levelHigh() < levels) {
    WriteError(path, exit_code::kWrite);
  }
  OutputFile file;
  if (!file.OpenReplacing(path)) Fail(log, "error opening " + path, exit_code::kGridCreate);
  header = ModelHeader();
  header[grid_header::kLevels] = levels;
  const std::size_t count = static_cast<std::size_t>(levels) + 1;
  if (ascii) {
    // The first keyword starts with the word that ReadStack passes to Recognise. The slots from
    // cnt to average stay 0, as no statistics are gathered for stacks.
    static constexpr const char* kKeywords[kHeaderValues] = {
        "stack_ncols", "nrows", "xll", "yll", "cs", "nodata", "cnt", "min", "max", "sum", "average", "numlevels"};
    TextBlockWriter out(file);
    for (std::size_t k = 0; k < header.size(); ++k) {
      out.Put(kKeywords[k]);
      out.Put('\t');
      out.PutShortest(header[k]);
      out.Put('\n');
    }
    for (int i = 1; i <= nrows; ++i) {
      for (int j = 1; j <= ncols; ++j) {
        const double* cell = stack[i][j];
        // Level is the innermost index, one value to a line: 2 rows, 3 columns and levels = 3 give
        // 24 lines after the header.
        for (std::size_t k = 0; k < count; ++k) {
          out.PutG(cell[k]);
          out.Put('\n');
        }
      }
      if (!out.Good()) WriteError(path, exit_code::kWrite);
    }
    if (!out.Flush()) WriteError(path, exit_code::kWrite);
  } else {
    std::vector<float> buffer;
    bool good = true;
    const auto put = [&](const double* values, std::size_t n) {
      if (useDouble) {
        good = good && file.Write(values, n * sizeof(double));
      } else {
        PutFloats(file, values, n, buffer, good);
      }
    };
    put(header.data(), header.size());
    // put skips writing once good is false; the test here also ends the row loop, so a full disk
    // does not cost a pass over the whole stack.
    for (int i = 1; i <= nrows && good; ++i) {
      for (int j = 1; j <= ncols; ++j) put(stack[i][j], count);
    }
    if (!good) WriteError(path, exit_code::kWrite);
  }
  if (!file.Flush()) WriteError(path, exit_code::kWrite);
  if (!file.Close()) Fail(log, "error closing " + path, exit_code::kGridCloseWritten);
  InstallCtrlCHandler();
}

}  // namespace zentrova
