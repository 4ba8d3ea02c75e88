/*
 * Turns the configured points into grid cells once, then samples those cells step after step into
 * row buffers that are appended to the files as text. The constructor does the reading and
 * checking, so a bad entry ends in a thrown code before the first step. Each region fills its own
 * buffers, but only region 0 creates the files and appends to them. Call FlushAllFiles after the
 * last WriteStep and before ReleaseModule, which drops the files together with the rows they still
 * hold.
 */
#include "core/SpecialOutputClass.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "core/signals.h"
#include "core/strings.h"

namespace zentrova {
namespace {

constexpr double kMissing = -9999.0;
constexpr const char* kSection = "[special_output]";
constexpr const char* kDateColumns = "YY\tMM\tDD\tHH";
// Bytes a buffered row counts besides its values.
constexpr std::size_t kRowOverhead = 32;

// The text between the next "=" after the key at keyPos and the next ";"
// after it (or the end); none without "=".
std::optional<std::string_view> ValueText(std::string_view text, std::size_t keyPos, std::size_t keyLength) {
  const std::size_t equals = text.find('=', keyPos + keyLength);
  if (equals == std::string_view::npos) return std::nullopt;
  const std::size_t end = text.find(';', equals + 1);
  // For "numfiles = 3;" this is " 3": the blanks stay in, and the readers below trim them.
  return text.substr(equals + 1, end == std::string_view::npos ? std::string_view::npos : end - equals - 1);
}

std::optional<std::string_view> FirstValueText(std::string_view text, std::string_view key) {
  const std::size_t pos = text.find(key);
  if (pos == std::string_view::npos) return std::nullopt;
  return ValueText(text, pos, key.size());
}

template <class T, class Parse>
std::optional<std::vector<T>> GetList(std::string_view text, std::string_view key, Parse parse) {
  std::vector<T> values;
  const std::size_t pos = text.rfind(key);
  if (pos == std::string_view::npos) return values;
  const std::optional<std::string_view> value = ValueText(text, pos, key.size());
  if (!value) return std::nullopt;
  std::vector<std::string> pieces;
  SplitString(*value, kDelimiters, pieces);
  for (const std::string& piece : pieces) {
    const std::string_view token = TrimWhiteSpace(piece);
    // Blank pieces add no value, so "1, ,2" is a list of two numbers.
    if (token.empty()) continue;
    T v{};
    if (!parse(token, v)) return std::nullopt;
    values.push_back(v);
  }
  return values;
}

// printf's "%g" in the C locale.
std::string FormatG(double value) {
  // Six significant digits need at most 13 characters ("-1.23457e-308"), so the conversion fits
  // the buffer and its error code is not looked at. 1234567 becomes "1.23457e+06".
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
  return std::string(buffer, result.ptr);
}

[[noreturn]] void MissingKey(DiagLog* log, std::string_view key) {
  *log << "FATAL: Error in section [special_output]: no valid value found for the key " << std::string(key) << "!"
       << "[end-entry]";
  throw exit_code::kSpecialOutput;
}

// Unwraps a value that must be present. MissingKey does not return, so the dereference is reached
// only with a value.
template <class T>
T Required(std::optional<T> value, DiagLog* log, std::string_view key) {
  if (!value) MissingKey(log, key);
  return std::move(*value);
}

}  // namespace

// ------------------------------------------------------------ key readers

std::optional<int> GetIntValue(std::string_view text, std::string_view key) {
  const std::optional<std::string_view> value = FirstValueText(text, key);
  int result = 0;
  if (!value || !ParseInt(TrimWhiteSpace(*value), result)) return std::nullopt;
  return result;
}

std::optional<std::string> GetStringValue(std::string_view text, std::string_view key) {
  const std::optional<std::string_view> value = FirstValueText(text, key);
  if (!value) return std::nullopt;
  const std::string_view trimmed = TrimWhiteSpace(*value);
  // A value of nothing but blanks counts as missing, so that Required reports the key.
  if (trimmed.empty()) return std::nullopt;
  // The value ends at its first white space: "my file.txt" gives "my". Without any, end is npos
  // and the whole trimmed text is taken.
  const std::size_t end = trimmed.find_first_of(" \t\r\n\f\v");
  return std::string(trimmed.substr(0, end));
}

std::optional<std::vector<double>> GetDoubleList(std::string_view text, std::string_view key) {
  return GetList<double>(text, key, [](std::string_view t, double& v) { return ParseDouble(t, v); });
}

std::optional<std::vector<int>> GetIntList(std::string_view text, std::string_view key) {
  return GetList<int>(text, key, [](std::string_view t, int& v) { return ParseInt(t, v); });
}

std::optional<std::string> ExtractBraceBlock(std::string& text) {
  const std::size_t open = text.find('{');
  if (open == std::string::npos) return std::nullopt;
  const std::size_t close = text.find('}', open + 1);
  if (close == std::string::npos) return std::nullopt;
  // The length close - open takes the "}" in: "{ab}" gives "ab}". A number list that ends the
  // block therefore needs its closing ";", or the brace becomes part of its last piece and the
  // list is refused.
  std::string block = text.substr(open + 1, close - open);
  text.erase(0, text.find('}') + 1);
  return block;
}

// ------------------------------------------------------------- entities

SpecialOutputEntity::SpecialOutputEntity(const std::string& text, const SpecialOutputContext& c) {
  DiagLog* log = c.log;
  // ID comes first because the messages further down name the entity by it.
  ID = Required(GetStringValue(text, "ID"), log, "ID");
  Symbol = Required(GetStringValue(text, "Symbol"), log, "Symbol");
  // Moves a parsed list out or ends with a message. A key that does not occur arrives as an empty
  // list and passes, so an entity without Xcoords and Ycoords has no points.
  const auto list = [&](auto parsed, const char* key) {
    if (!parsed) {
      *log << "FATAL: Error in section [special_output]: the values of " << key << " for entity " << ID
           << " are no list of numbers!" << "[end-entry]";
      throw exit_code::kSpecialOutput;
    }
    return std::move(*parsed);
  };
  Xcoords = list(GetDoubleList(text, "Xcoords"), "Xcoords");
  Ycoords = list(GetDoubleList(text, "Ycoords"), "Ycoords");
  Level = list(GetIntList(text, "Level"), "Level");

  // Points are matched by position: x, y and level number i together make point i.
  if (Xcoords.size() != Ycoords.size()) {
    *log << "FATAL: Error in section [special_output]: count of X coordinates dos not match the number of Y "
            "coordinates for entity "
         << ID << "[end-entry]";
    throw exit_code::kPointCoordinates;
  }
  if (!Level.empty() && Level.size() != Xcoords.size()) {
    *log << "FATAL: Error in section [special_output]: number of levels dos not match the number of X and Y "
            "coordinates for entity "
         << ID << ". EIther each point has a level or none has." << "[end-entry]";
    throw exit_code::kPointLevels;
  }
  // Only the lower bound can be checked here; the upper one depends on the stack and is left to
  // StackValue at each sampling.
  for (std::size_t i = 0; i < Level.size(); ++i) {
    if (Level[i] >= 0) continue;
    *log << "FATAL: Error in section [special_output]: level " << Level[i] << ", defined as point "
         << static_cast<long>(i) << " for entity " << ID << ", is below 0." << "[end-entry]";
    throw exit_code::kPointLevels;
  }

  const auto outside = [&](const char* axis, double value, std::size_t i) {
    *log << "FATAL: Error in section [special_output]: " << axis << "-coordinate " << value << ", defined as point "
         << static_cast<long>(i) << " for entity " << ID << ", is located outside the actual grid." << "[end-entry]";
    throw exit_code::kPointOutside;
  };
  for (std::size_t i = 0; i < Xcoords.size(); ++i) {
    // Columns count from 1 at xllcorner. With xllcorner 1000 and cellsize 100, x = 1250 gives
    // ceil(2.5) = 3. A point on a cell edge belongs to the cell on its left: 1200 gives 2, and
    // 1000 gives 0, which is outside.
    const double column = std::ceil((Xcoords[i] - c.xllcorner) / c.cellsize);
    // Written as a negated range so that a NaN also counts as outside; it must stand before the
    // cast, which needs a value that fits an int.
    if (!(column >= 1.0 && column <= c.ncols)) outside("x", Xcoords[i], i);
    columns.push_back(static_cast<int>(column));
  }
  for (std::size_t i = 0; i < Ycoords.size(); ++i) {
    // Rows count from 1 at the largest y downwards. With 10 rows, yllcorner 0 and cellsize 100, y
    // = 250 gives 10 - 2 = 8. Here the lower edge of the grid is inside (y = 0 gives 10) and the
    // upper edge outside (y = 1000 gives 0).
    const double row = c.nrows - std::floor((Ycoords[i] - c.yllcorner) / c.cellsize);
    if (!(row >= 1.0 && row <= c.nrows)) outside("y", Ycoords[i], i);
    rows.push_back(static_cast<int>(row));
  }
  // Looked up once, so the grid must be in the pool before the entity is built; with index 0
  // Sample writes missing values for the whole run.
  gridIndex = c.owner != nullptr ? c.owner->FindGridIndex(ID) : 0;
}

// The usable depth is the smaller of the entry's level count and the stack's own bound: with 3 and
// 6, a point at level 5 is missing. Only upper bounds are tested, as the constructor has settled
// the lower ones.
double SpecialOutputEntity::StackValue(const GridMemoryEntry& entry, std::size_t p) const {
  const Matrix3D& stack = *entry.stack;
  const int levels = std::min(entry.levels, stack.levelHigh());
  if (Level[p] > levels || rows[p] > stack.rowHigh() || columns[p] > stack.colHigh()) return kMissing;
  return stack[rows[p]][columns[p]][Level[p]];
}

// Also serves an entry with a stack when the entity names no levels; without a two-dimensional
// grid the result is then the missing value.
double SpecialOutputEntity::GridValue(const GridMemoryEntry& entry, std::size_t p) const {
  const Matrix2D* grid = entry.grid;
  if (grid == nullptr || rows[p] > grid->rowHigh() || columns[p] > grid->colHigh()) return kMissing;
  return (*grid)[rows[p]][columns[p]];
}

void SpecialOutputEntity::Sample(const GridMemory* pool, const Matrix2D* regions, int regionNumber,
                                 double* values) const {
  for (std::size_t p = 0; p < Xcoords.size(); ++p) {
    // Set before the tests, so that each continue below leaves the point as missing.
    values[p] = kMissing;
    if (gridIndex == 0 || pool == nullptr) continue;
    // Without a region grid the run is not divided and the points are sampled wherever they lie.
    if (regions != nullptr) {
      const bool inside = rows[p] <= regions->rowHigh() && columns[p] <= regions->colHigh();
      // The bounds are tested first because the lookup after them needs a cell inside the region
      // grid. The region number is stored as a floating-point value and compared without its
      // fraction.
      if (!inside || std::trunc((*regions)[rows[p]][columns[p]]) != regionNumber) continue;
    }
    const GridMemoryEntry& entry = (*pool)[gridIndex];
    values[p] = entry.stack != nullptr && !Level.empty() ? StackValue(entry, p) : GridValue(entry, p);
  }
}

// The labels must follow the order in which Sample fills values, entity by entity and point by
// point, or the columns of the file no longer match their titles.
void SpecialOutputEntity::AppendCellLabels(std::string& line) const {
  for (std::size_t p = 0; p < Xcoords.size(); ++p) {
    line.append("\t").append(Symbol).append("/").append(std::to_string(columns[p]));
    line.append("/").append(std::to_string(rows[p]));
    if (!Level.empty()) line.append("/").append(std::to_string(Level[p]));
  }
}

void SpecialOutputEntity::AppendCoordinateLabels(std::string& line) const {
  for (std::size_t p = 0; p < Xcoords.size(); ++p) {
    line.append("\t").append(Symbol).append("/").append(FormatG(Xcoords[p]));
    line.append("/").append(FormatG(Ycoords[p]));
    if (!Level.empty()) line.append("/").append(std::to_string(Level[p]));
  }
}

// ----------------------------------------------------------------- files

SpecialOutputFile::SpecialOutputFile(const std::string& blockText, const SpecialOutputContext& c)
    : log(c.log), regionNumber(c.regionNumber) {
  header = Required(GetStringValue(blockText, "header"), log, "header");
  path = PrefixDirectory(c.outputDirectory, Required(GetStringValue(blockText, "filename"), log, "filename"));

  // A copy, because ExtractBraceBlock cuts away what it has read. Each pass removes one block or
  // throws, which ends the loop.
  std::string rest = blockText;
  while (rest.find("entity") != std::string::npos) {
    std::optional<std::string> entityText = ExtractBraceBlock(rest);
    // Tells the two failures apart: no "{" left at all, or a "{" without a "}" behind it.
    if (!entityText && rest.find('{') == std::string::npos) {
      *log << "FATAL: Error in section [special_output]: no \"{\" found for an entity of the file " << path
           << "[end-entry]";
      throw exit_code::kSpecialOutput;
    }
    if (!entityText) {
      *log << "FATAL: error in control file, " << kSection << ": an entity of the file " << path
           << " has no closing \"}\"!" << "[end-entry]";
      throw exit_code::kControlFile;
    }
    entities.emplace_back(*entityText, c);
    pointCount += entities.back().PointCount();
  }

  // A row is reckoned with its unused element 0. With 99 points it takes 100 * 8 + 32 = 832 bytes,
  // so 2097152 bytes hold 2520 rows.
  const std::size_t rowBytes = (static_cast<std::size_t>(pointCount) + 1) * sizeof(double) + kRowOverhead;
  // At least one row, so that a file with very many points can still be written, one step at a
  // time.
  capacity = static_cast<int>(std::max<std::size_t>(1, kBufferBytes / rowBytes));
  // One row more than the capacity, since rows count from 1 and row 0 stays unused.
  rowDates.assign(static_cast<std::size_t>(capacity) + 1, ModelDate{});
  rowValues.assign((static_cast<std::size_t>(capacity) + 1) * (static_cast<std::size_t>(pointCount) + 1), 0.0);
  if (regionNumber == 0) CreateFile();
}

// Replaces an existing file of that name by the cell labels, the header text and the coordinate
// labels, one line each; FlushBuffer later appends below them.
void SpecialOutputFile::CreateFile() const {
  std::string text = kDateColumns;
  for (const SpecialOutputEntity& e : entities) e.AppendCellLabels(text);
  text += "\n" + header + "\n" + kDateColumns;
  for (const SpecialOutputEntity& e : entities) e.AppendCoordinateLabels(text);
  text += "\n";

  std::ofstream out(path, std::ios::trunc);
  if (out.is_open()) {
    out << text;
    out.close();
  }
  // One test covers both a failed opening and a failed write, because close has already pushed the
  // text out.
  if (!out.fail()) return;
  *log << "FATAL: error opening file for special output of file\n" << path
       << "\n-> check file name, disk space or user rights" << "[end-entry]";
  throw exit_code::kPointLevels;
}

void SpecialOutputFile::WriteStep(const ModelDate& date, const GridMemory* pool, const Matrix2D* regions) {
  // newRow is true at the start and again after each call, so a call takes exactly one new row.
  if (newRow) {
    ++rowsUsed;
    rowDates[static_cast<std::size_t>(rowsUsed)] = date;
    newRow = false;
  }
  // The entities share the row without gaps: with 2 and 3 points they fill elements 1..2 and 3..5.
  double* values = Row(rowsUsed) + 1;
  for (const SpecialOutputEntity& e : entities) {
    e.Sample(pool, regions, regionNumber, values);
    values += e.PointCount();
  }
  // Emptied as soon as the last row is filled, and after the sampling, so the next call finds a
  // free row and no row is written without its values.
  if (rowsUsed >= capacity) FlushBuffer();
  newRow = true;
}

void SpecialOutputFile::FlushBuffer() {
  // Paired with InstallCtrlCHandler at the end, so that an interrupt does not cut the append
  // short.
  IgnoreCtrlC();
  // The other regions write nothing and merely give up their rows below.
  if (regionNumber == 0) {
    *log << "write " << path << "[end-entry]";
    std::ofstream out(path, std::ios::app);
    if (!out.is_open()) {
      *log << "FATAL: \nerror opening file " << path << "[end-entry]";
      throw exit_code::kPointOutputAppend;
    }
    std::string line;
    for (int r = 1; r <= rowsUsed; ++r) {
      const ModelDate& d = rowDates[static_cast<std::size_t>(r)];
      line = std::to_string(d.year);
      // The order of the fields must match kDateColumns.
      for (const long field : {d.month, d.day, d.hour}) line.append("\t").append(std::to_string(field));
      const double* values = Row(r);
      for (int k = 1; k <= pointCount; ++k) line.append("\t").append(FormatG(values[k]));
      line += '\n';
      out << line;
    }
    // Closed before the test, so that an error in writing out the last rows is noticed too.
    out.close();
    if (out.fail()) {
      *log << "FATAL: \nerror writing file " << path << "[end-entry]";
      throw exit_code::kPointOutputAppend;
    }
    // For the log only: it leaves out element 0, so 2520 rows of 99 points show 824 * 2520 =
    // 2076480 bytes.
    const long long usedBytes =
        (static_cast<long long>(pointCount) * static_cast<long long>(sizeof(double)) + kRowOverhead) * rowsUsed;
    *log << "(" << usedBytes << " of " << static_cast<long long>(kBufferBytes) << " buffer-bytes)" << "[end-entry]";
  }
  rowsUsed = 0;
  InstallCtrlCHandler();
}

// -------------------------------------------------------- special output

SpecialOutputClass::SpecialOutputClass(int& errorCode, const SubmodelSettings& settings)
try : teilmodellklasse(settings, "special_output", 1, false) {
  // The try block encloses the base class as well, so a failure there also reaches errorCode.
  errorCode = 0;
  // Switched off, the section is read no further; files stays empty and the step and flush calls
  // do nothing.
  if (flowControlParameter == 0) return;
  LookUpRegionGrids();
  *log << "file " << "teilmod" << ", compiled at " << __DATE__ << ", " << __TIME__ << "[end-entry]";
  ReadFiles();
} catch (...) {
  // Uses settings.log, as the members of the object are already destroyed when this handler runs.
  errorCode = CurrentFailureCode(exit_code::kSpecialOutput, settings.log, "the special output");
  throw errorCode;
}

void SpecialOutputClass::LookUpRegionGrids() {
  const int regions = FindGridIndex("MPIRegions");
  const int helper = FindGridIndex("MPIHelper");
  // Index 0 is no grid, so a null pointer stands for a run without regions and turns off the
  // region test in Sample.
  mpiRegions = regions > 0 ? (*gridMemory)[regions].grid : nullptr;
  mpiHelper = helper > 0 ? (*gridMemory)[helper].grid : nullptr;
  regionGridsLookedUp = true;
}

void SpecialOutputClass::ReadFiles() {
  std::string line;
  controlFile.ReadWholeLine(line);
  const int count = Required(GetIntValue(line, "numfiles"), log, "numfiles");
  // Zero is allowed and gives no files.
  if (count < 0) {
    *log << "FATAL: error in control file, " << kSection << ": numfiles must not be negative, not " << count
         << "[end-entry]";
    throw exit_code::kControlFile;
  }

  SpecialOutputContext context;
  context.log = log;
  context.owner = this;
  context.ncols = ncols;
  context.nrows = nrows;
  context.xllcorner = xllcorner;
  context.yllcorner = yllcorner;
  context.cellsize = cellsize;
  context.outputDirectory = DefaultOutputDirectory;
  context.regionNumber = regionNumber;
  // The blocks are read in sequence from where the previous one ended; the number i serves the
  // messages only.
  for (int i = 1; i <= count; ++i) files.emplace_back(ReadFileBlock(i), context);
}

std::string SpecialOutputClass::ReadFileBlock(int fileNumber) {
  std::string line;
  const auto nextLine = [&] {
    if (controlFile.ReadWholeLine(line)) return;
    *log << "FATAL: error in control file, " << kSection << ": the block of output file " << fileNumber
         << " ends without its closing \"}\"!" << "[end-entry]";
    throw exit_code::kControlFile;
  };
  // The block opens with the next line that is not blank; its own braces
  // are not counted, it counts as one open brace.
  do {
    nextLine();
  } while (TrimWhiteSpace(line).empty());
  std::string text = line;
  // Each kind of brace counts once per line. "entity {" raises the count to 2, its "}" lowers it
  // to 1 and the file's own "}" to 0; an entity on a single line leaves it unchanged. The closing
  // braces of an entity and of the file must therefore stand on separate lines.
  int open = 1;
  while (true) {
    nextLine();
    text += line;
    if (line.find('{') != std::string::npos) ++open;
    if (line.find('}') != std::string::npos) --open;
    if (open <= 0 && text.find('}') != std::string::npos) return text;
  }
}

void SpecialOutputClass::WriteStep(const ModelDate& date) {
  for (SpecialOutputFile& f : files) f.WriteStep(date, gridMemory, mpiRegions);
}

void SpecialOutputClass::FlushAllFiles() {
  for (SpecialOutputFile& f : files) {
    // Skipping empty buffers avoids opening the file and logging a write without rows.
    if (f.RowsUsed() != 0) f.FlushBuffer();
  }
}

void SpecialOutputClass::ReleaseModule() {
  files.clear();
  teilmodellklasse::ReleaseModule();
}

}  // namespace zentrova
