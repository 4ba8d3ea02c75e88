// The zone grid: its file fixes the grid geometry of the run, its valid
// cells form the model domain and its codes define the zones.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "core/file_io.h"
#include "core/grid_format.h"
#include "core/signals.h"
#include "core/zone_ranking.h"
#include "settings/defaultini.h"

namespace zentrova {
namespace {

// Logs the message and then throws the plain int code. Because it never returns, callers can use
// the opened file or the recognised format right after their check without an else branch.
[[noreturn]] void ZoneGridFails(DiagLog* log, const std::string& message, int code) {
  *log << "FATAL: " << message << "[end-entry]";
  throw code;
}

// What is wrong with the geometry of a zone grid header, or nothing.
std::string HeaderFault(const GridHeader& header) {
  using namespace grid_header;
  // Runs first so that the later comparisons and the conversions to int never see a NaN or an
  // infinity. It relies on the header positions from kColumns to kNodata being consecutive; the
  // message counts them from 1.
  for (std::size_t k = kColumns; k <= kNodata; ++k) {
    if (!std::isfinite(header[k])) return "header value #" + std::to_string(k + 1) + " is not a finite number";
  }
  constexpr double kMostCells = std::numeric_limits<int>::max();
  // The count is floored before the test because ReadZoneGrid floors it too: 0.9 becomes 0 and is
  // refused, while 10.7 passes and gives 10 columns. The upper bound keeps the later cast to int
  // within range.
  if (!(std::floor(header[kColumns]) >= 1.0 && header[kColumns] < kMostCells)) return "ncols must be 1 or more";
  if (!(std::floor(header[kRows]) >= 1.0 && header[kRows] < kMostCells)) return "nrows must be 1 or more";
  if (!(header[kCellSize] > 0.0)) return "cellsize must be above 0";
  // An empty string means the header is usable; the caller tests for exactly that.
  return {};
}

// The format matters only in the default branch, which also words the BinaryRow error that
// ReadZoneGrid throws itself.
std::string ReadFailure(const GridFileError& e, GridFileFormat format, const std::string& path) {
  switch (e.kind) {
    case GridFileError::Kind::TextHeader:
      return "error reading " + path;
    case GridFileError::Kind::DoubleHeader:
      return "error reading double value from the header of " + path;
    case GridFileError::Kind::FloatHeader:
      return "error reading double value #" + std::to_string(e.item) + " from the header of " + path;
    case GridFileError::Kind::BinaryValue:
      return "error reading zone grid " + path + ": " + NotFiniteValueText(e);
    default:
      return (format == GridFileFormat::Float ? "error reading double grid " : "error reading grid ") + path;
  }
}

}  // namespace

// Reads the zone grid with its own reader: its header gives the geometry of
// the run, which no other grid has to match yet.
void defaultini::ReadZoneGrid(int& columns, int& rows, double& xll, double& yll, double& cell, double& nodata) {
  const std::string fileName = (*gridMemory)[1].fileName;
  const std::string path = PrefixDirectory(InitialStateDirectory, fileName);
  IgnoreCtrlC();
  InputFile file;
  if (!file.Open(path)) ZoneGridFails(log, "error opening " + path, exit_code::kGridOpen);
  GridFileReader reader(file);
  const std::optional<GridFileFormat> format = reader.Recognise("ncol");
  if (!format) {
    ZoneGridFails(log, "could not recognise file format (ascii, double or double) for " + path, exit_code::kGridRead);
  }
  // A reference to the pool's own matrix: the assignment further down fills that object, and its
  // address is what gets registered at the end.
  Matrix2D& grid = OwnedGrid(1);
  try {
    GridHeader fileHeader;
    reader.ReadHeader(kGridTextPairs, fileHeader);
    // This failure leaves as an int, so the GridFileError handler below does not catch it and the
    // message is logged once.
    if (const std::string fault = HeaderFault(fileHeader); !fault.empty()) {
      ZoneGridFails(log, "invalid header in zone grid " + path + ": " + fault, exit_code::kGridRead);
    }
    // The settings' header and the caller's geometry are set only after the check has passed, so a
    // refused header leaves both untouched.
    std::copy(fileHeader.begin(), fileHeader.end(), header.begin());
    columns = static_cast<int>(std::floor(fileHeader[grid_header::kColumns]));
    rows = static_cast<int>(std::floor(fileHeader[grid_header::kRows]));
    xll = fileHeader[grid_header::kXll];
    yll = fileHeader[grid_header::kYll];
    cell = fileHeader[grid_header::kCellSize];
    nodata = fileHeader[grid_header::kNodata];
    // No allocation beyond what the file can hold.
    if (static_cast<long long>(columns) * rows > reader.ValueCapacity()) {
      // The product is formed in long long, since two valid int counts can overflow int: 100000
      // columns by 50000 rows are 5000000000 cells. Throwing here reports an oversized header like
      // any other failed read, through the handler below.
      throw GridFileError{GridFileError::Kind::BinaryRow};
    }
    // Rows and columns are indexed from 1, as the loops over the row ranges expect.
    grid = matrix(1, rows, 1, columns);
    reader.ReadGridRows(grid, rows, columns);
  } catch (const GridFileError& e) {
    ZoneGridFails(log, ReadFailure(e, *format, path), exit_code::kGridRead);
  }
  if (!file.Close()) ZoneGridFails(log, "error closing grid " + path, exit_code::kGridClose);
  RestoreCtrlCDefault();
  RegisterGrid(1, fileName, &grid, nullptr, 0, "[zone_grid]", 0);
}

// Needs the zone grid, its dimensions, nodata value and cell size in place, so it must run after
// the grid has been read.
void defaultini::RankZones() {
  const std::string& file = (*gridMemory)[1].fileName;
  *log << "ranking zones from " << file << " for " << name << "[end-entry]";
  ZoneRankingInput input;
  input.grid = zoneGrid;
  input.nrows = nrows;
  input.ncols = ncols;
  input.nodata = nodata_value;
  input.cellsize = cellsize;
  input.rule = ZoneCodeRule::Truncate;
  try {
    zones = RankZoneGrid(input, &rowRange);
  } catch (const ZoneRankingFailure& failure) {
    // Turns each kind of ranking failure into its own message and exit code. These cases all
    // throw, so the row ranges are not passed on after them.
    switch (failure.kind) {
      case ZoneRankingFailure::Kind::InvalidCode:
        *log << "FATAL: invalid zone code in " << file << "!\n (codes has to be between 0 and " << kMaxZoneCode << ")!"
             << "[end-entry]";
        throw exit_code::kZoneCode;
      case ZoneRankingFailure::Kind::TooManyZones:
        *log << "FATAL: too much zones in " << file << ", (max. " << kMaxZones << ")!"
             << "[end-entry]";
        throw exit_code::kTooManyZones;
      case ZoneRankingFailure::Kind::AllNodata:
        *log << "FATAL: all cells in the zone grid " << file << " are NODATA!"
             << "[end-entry]";
        throw exit_code::kAllNodata;
    }
  }
  SetRowRange(&rowRange);
}

}  // namespace zentrova
