// Standard grids ("[zone_grid]", "[elevation_model]", "[standard_grids]")
// and variable grids ("[variable_grids]"): named at start-up step 1, read or
// created and registered in step 8.

#include <array>

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "core/state_grid_check.h"
#include "settings/defaultini.h"

namespace zentrova {
namespace {

// Turns the grid definitions of the control file into filled, registered entries of the grid
// memory. Standard grids take two steps: ReadStandardGrids parses names and options and parks
// identifiers and write codes in pendingGrids, from which LoadStandardGrids later reads or
// creates, checks and registers the grids. The zone grid has index 1, the elevation model 2 and
// standard grid i index i + 2. ReadVariableGrids parses and fills its grids in one go and adds
// their number to standardGridCount, so it has to run after LoadStandardGrids, whose loop uses
// that count. Both need the zone grid loaded, since created grids take their nodata cells from it.
constexpr const char* kStandardGrids = "[standard_grids]";
constexpr const char* kVariableGrids = "[variable_grids]";

// Standard or variable grids that hold a state a run leaves (a warm start
// reads them back), with the values that state can take.
struct StateGridRange {
  const char* identifier;
  ValueRange range;
  NodataState nodata;
};
// Identifiers are compared exactly with these names. Of the four, soil_storage alone refuses
// nodata on an active cell.
constexpr std::array<StateGridRange, 4> kStateGridRanges{{
    {"soil_storage", kShare, NodataState::kRefused},  // relative soil moisture of the root zone
    {"PermafrostThawDepth", kNotNegative, NodataState::kAllowed},
    {"SnowFreeDaysGrid", kNotNegative, NodataState::kAllowed},
    {"SnowCoverDaysGrid", kNotNegative, NodataState::kAllowed},
}};

// A word with its end offset, so that a caller can cut off the words it has used and search the
// rest of the line for options.
struct LineWord {
  std::string text;
  std::size_t end = 0;  // offset just after the word
};

// Splits at runs of blanks, tabs and line ends; an empty or blank line gives no words. The line "
// a.grd  soil 1" yields words ending at offsets 6, 12 and 14.
std::vector<LineWord> WordsOf(std::string_view line) {
  std::vector<LineWord> words;
  std::size_t pos = 0;
  while ((pos = line.find_first_not_of(" \t\r\n", pos)) != std::string_view::npos) {
    std::size_t end = line.find_first_of(" \t\r\n", pos);
    if (end == std::string_view::npos) end = line.size();
    words.push_back({std::string(line.substr(pos, end - pos)), end});
    pos = end;
  }
  return words;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Where the option key stands in text as a word of its own (followed by a
// blank or "="), or npos.
std::size_t FindOptionKey(std::string_view text, std::string_view key) {
  // A hit inside a longer word is passed over and the search goes on one character later. In
  // "outname = readcode.grd readcode = 1" the first "readcode" is followed by a point, so the
  // second one is returned.
  for (std::size_t pos = text.find(key); pos != std::string_view::npos; pos = text.find(key, pos + 1)) {
    const std::size_t after = pos + key.size();
    const bool startsWord = pos == 0 || IsBlank(text[pos - 1]);
    const bool endsWord = after == text.size() || IsBlank(text[after]) || text[after] == '=';
    if (startsWord && endsWord) return pos;
  }
  return std::string_view::npos;
}

}  // namespace

// Skips blank lines, so definitions may be spaced out in the control file. At the end of the file
// it returns false, which the callers turn into an empty word list and thus into their own error
// message.
bool defaultini::ReadNextLine(std::string& line) {
  while (controlFile.ReadLine(line)) {
    if (line.find_first_not_of(" \t\r") != std::string::npos) return true;
  }
  return false;
}

// pendingGrids must already have a slot for index, otherwise at() throws. The identifier waits
// there because the entry still needs the real file name for reading.
void defaultini::NameGrid(int index, const std::string& fileName, const std::string& identifier) {
  GridMemoryEntry& entry = (*gridMemory)[index];
  entry.fileName = fileName;
  entry.hasFileName = true;
  pendingGrids.at(static_cast<std::size_t>(index)).identifier = identifier;
}

void defaultini::ReadStandardGrids() {
  // Slot 0 stays unused; slots 1 and 2 are needed by the two NameGrid calls below, before the
  // number of standard grids is known.
  pendingGrids.assign(3, PendingGrid());
  std::string fileName;
  FindSection("[zone_grid]", true);
  ReadControlValue(controlFile, fileName, " Name for ");
  NameGrid(1, fileName, "[zone_grid]");
  FindSection("[elevation_model]", true);
  ReadControlValue(controlFile, fileName, " Name for ");
  NameGrid(2, fileName, "[elevation_model]");
  // Registration later replaces the entry's file name with the identifier; this member keeps the
  // path.
  elevationFile = PrefixDirectory(InitialStateDirectory, fileName);

  FindSection(kStandardGrids, true);
  int count = 0;
  ReadControlValue(controlFile, count, "couner/number of grids ");
  if (count < 1) return;
  constexpr int kMostStandardGrids = GridMemory::kLastUsable - 2;
  // Checked before any line is read, because the last grid goes to index count + 2, which at the
  // limit is just kLastUsable.
  if (count > kMostStandardGrids) {
    InvalidControlValue(kStandardGrids, "number of grids",
                        std::to_string(count) + " does not fit into the grid memory (at most " +
                            std::to_string(kMostStandardGrids) + ")");
  }
  standardGridCount = count;
  // Indices run up to count + 2 and slot 0 is unused: 4 grids need 7 slots, the last at index 6.
  // The names already in slots 1 and 2 are kept.
  pendingGrids.resize(static_cast<std::size_t>(count) + 3);
  for (int i = 1; i <= count; ++i) ReadStandardGridLine(i);
}

// One grid line: file name, identifier, then a fill code (positional form)
// or options only (key form); options "key = value" may follow in both.
void defaultini::ReadStandardGridLine(int i) {
  std::string line;
  const std::vector<LineWord> words = ReadNextLine(line) ? WordsOf(line) : std::vector<LineWord>();
  if (words.size() < 2) {
    ControlFileError("\nerror reading a grid name or identifier " + std::to_string(i) + " in\n", name);
  }
  const int index = i + 2;
  NameGrid(index, words[0].text, words[1].text);
  GridMemoryEntry& entry = (*gridMemory)[index];
  const std::string label = "standard grid " + std::to_string(i) + " (" + words[1].text + ")";

  int fillCode = 0;
  // The third word decides the form. "a.grd albedo 1 readcode = 0" has a number there, so the
  // options start behind the 1; in "a.grd albedo fillcode = 1" they start right behind the
  // identifier.
  const bool positional = words.size() >= 3 && ParseInt(words[2].text, fillCode);
  const std::string rest = line.substr(positional ? words[2].end : words[1].end);
  std::vector<std::string> v;
  // A "fillcode" option overrides the positional number; a line with neither is an error.
  if (GridOption(rest, "fillcode", 1, v, label)) {
    fillCode = IntegerOption(v[0], "fillcode", label);
  } else if (!positional) {
    ControlFileError("\nerror reading the fillcode for standard grid " + std::to_string(i) +
                         " (found neither in old nor in new style standard grid definition) in\n",
                     name);
  }
  entry.fillCode = fillCode;
  // Options left out fall back to defaults: the file is read (1), nothing is set as write code
  // (0), and the output takes the name of the input file.
  entry.readCode = GridOption(rest, "readcode", 1, v, label) ? IntegerOption(v[0], "readcode", label) : 1;
  entry.defaultValue = GridOption(rest, "defaultValue", 1, v, label) ? RealOption(v[0], "defaultValue", label) : 0.0;
  pendingGrids[static_cast<std::size_t>(index)].writeCode =
      GridOption(rest, "writecode", 1, v, label) ? IntegerOption(v[0], "writecode", label) : 0;
  entry.outputName = GridOption(rest, "outname", 1, v, label) ? v[0] : entry.fileName;
  entry.statFileName = GridOption(rest, "statfile", 1, v, label) ? v[0] : std::string();
  entry.statCode = GridOption(rest, "statcode", 1, v, label) ? IntegerOption(v[0], "statcode", label) : 0;

  // Without "periodicity" these values stand. "persistent" is looked up only together with it, so
  // on its own it has no effect.
  entry.periodCount = -1;
  entry.periodPosition = -1;
  entry.periodUnit.clear();
  entry.persistent = true;
  entry.duration = 0;
  if (GridOption(rest, "periodicity", 3, v, label)) {
    entry.periodCount = IntegerOption(v[0], "periodicity", label);
    entry.periodUnit = v[1];
    entry.periodPosition = IntegerOption(v[2], "periodicity", label);
    if (GridOption(rest, "persistent", 2, v, label)) {
      const int flag = IntegerOption(v[0], "persistent", label);
      if (flag != 0 && flag != 1)
        InvalidControlValue(kStandardGrids, "option persistent of " + label, "must be 0 or 1");
      entry.persistent = flag == 1;
      entry.duration = IntegerOption(v[1], "persistent", label);
    }
  }
  entry.datedName.clear();
  entry.restorePending = false;
  entry.periodCounter = 0;
  entry.positionCounter = 0;
  entry.lastDateField = 9999;
}

// Returns false and leaves values untouched when the key is absent. A key that is present but
// malformed is reported as an error, so a mistyped option does not silently fall back to its
// default. On success values holds exactly count words.
bool defaultini::GridOption(const std::string& rest, const std::string& key, std::size_t count,
                            std::vector<std::string>& values, const std::string& gridLabel) {
  const std::size_t pos = FindOptionKey(rest, key);
  if (pos == std::string::npos) return false;
  const std::string where = "option " + key + " of " + gridLabel;
  // Blanks around the equals sign are optional: "readcode=0" and "readcode = 0" read alike.
  const std::size_t equals = rest.find_first_not_of(" \t", pos + key.size());
  if (equals == std::string::npos || rest[equals] != '=') InvalidControlValue(currentSection, where, "has no \"=\"");
  const std::vector<LineWord> words = WordsOf(std::string_view(rest).substr(equals + 1));
  // Words beyond count are left alone, as they belong to the next option. The copy below relies on
  // InvalidControlValue not returning when there are too few.
  if (words.size() < count) {
    InvalidControlValue(currentSection, where, "needs " + std::to_string(count) + " value(s) after \"=\"");
  }
  values.clear();
  for (std::size_t k = 0; k < count; ++k) values.push_back(words[k].text);
  return true;
}

// Catches a forgotten value too: in "readcode = writecode = 1" the word after the first equals
// sign is "writecode", which is no number.
int defaultini::IntegerOption(const std::string& word, const std::string& key, const std::string& gridLabel) {
  int value = 0;
  if (!ParseInt(word, value)) {
    InvalidControlValue(currentSection, "option " + key + " of " + gridLabel,
                        "is not a whole number (read: \"" + word + "\")");
  }
  return value;
}

double defaultini::RealOption(const std::string& word, const std::string& key, const std::string& gridLabel) {
  double value = 0.0;
  if (!ParseDouble(word, value)) {
    InvalidControlValue(currentSection, "option " + key + " of " + gridLabel,
                        "is not a number (read: \"" + word + "\")");
  }
  return value;
}

// A grid read from path that holds a state (kStateGridRanges): a value of
// an active cell that state cannot take ends the run (22).
void defaultini::CheckReadState(const std::string& identifier, const std::string& path, const Matrix2D& grid) {
  // A grid whose identifier is not in the table passes unchecked.
  for (const StateGridRange& s : kStateGridRanges) {
    if (identifier == s.identifier) CheckStateGrid(*log, CellDomain(), grid, identifier, path, s.range, s.nodata);
  }
}

// Start-up step 8: the elevation model and the standard grids, read or
// created, registered under their identifiers (which become their file
// names: the dated files of a periodic grid are named after them).
void defaultini::LoadStandardGrids() {
  // Starts at 2 because the zone grid must be in place already: it supplies the nodata cells of
  // the created grids.
  for (int i = 2; i <= standardGridCount + 2; ++i) {
    GridMemoryEntry& entry = (*gridMemory)[i];
    Matrix2D& grid = OwnedGrid(i);
    const PendingGrid& pending = pendingGrids[static_cast<std::size_t>(i)];
    // Any read code above 0 reads the file, unlike for variable grids, where only 1 does. Reading
    // has to precede RegisterGrid, which puts the identifier in place of the file name; readFrom
    // keeps the path.
    if (entry.readCode > 0) {
      ReadGridFile(entry.fileName, grid, entry.fillCode, true, true, entry.defaultValue);
      entry.readFrom = PrefixDirectory(InitialStateDirectory, entry.fileName);
      CheckReadState(pending.identifier, entry.readFrom, grid);
    } else {
      grid = matrix(1, nrows, 1, ncols);
      for (int r = 1; r <= nrows; ++r) {
        for (int c = 1; c <= ncols; ++c) {
          grid[r][c] = (*zoneGrid)[r][c] == nodata_value ? nodata_value : entry.defaultValue;
        }
      }
    }
    RegisterGrid(i, pending.identifier, &grid, nullptr, 0, pending.identifier, pending.writeCode);
    KeepStartupValues(i);
  }
  // The parked definitions are used up, so another call needs ReadStandardGrids first.
  pendingGrids.clear();
}

int defaultini::ReadVariableGrids() {
  OpenControlFile("FATAL: error opening ", exit_code::kOpenControlFile);
  FindSection(kVariableGrids, true);
  int count = 0;
  ReadControlValue(controlFile, count, " number of variable grids ");
  // A negative number counts as none.
  variableGridCount = count > 0 ? count : 0;
  if (variableGridCount > 0) {
    // The variable grids lie in consecutive entries from here: with a first index of 15, three
    // grids take 15, 16 and 17.
    firstVariableIndex = gridMemory->FirstEntryWithoutFileName(1);
    if (firstVariableIndex == 0) {
      *log << "FATAL: no free grid found in memory (an Position " << GridMemory::kEntries - 1 << ")\n"
           << "[end-entry]";
      // The throw bypasses the close at the end, so the file is closed here.
      controlFile.Close();
      throw exit_code::kNoFreeGrid;
    }
    variableReadCodes.clear();
    for (int k = 1; k <= variableGridCount; ++k) ReadVariableGrid(k, firstVariableIndex + k - 1);
  }
  controlFile.Close();
  // From here on the count covers both kinds: 10 standard and 3 variable grids make 13. Each
  // further call would add its number again.
  standardGridCount += variableGridCount;
  return variableGridCount;
}

// Three lines: file name, identifier, fill code and default value; the
// write code; the read code (1 reads the file, anything else creates it).
void defaultini::ReadVariableGrid(int k, int index) {
  std::string line;
  const std::vector<LineWord> words = ReadNextLine(line) ? WordsOf(line) : std::vector<LineWord>();
  int fillCode = 0;
  double defaultValue = 0.0;
  // The word count is tested first, which keeps the accesses to the third and fourth word within
  // the list.
  if (words.size() < 4 || !ParseInt(words[2].text, fillCode) || !ParseDouble(words[3].text, defaultValue)) {
    ControlFileError("\nfile for vargrid " + std::to_string(k) +
                         " or the identifier or the fillcode or the defaultvalue (which is new in version 7.7) in ",
                     name);
  }
  const std::string& fileName = words[0].text;
  const std::string& identifier = words[1].text;
  int writeCode = 0;
  int readCode = 0;
  ReadControlValue(controlFile, writeCode, "Writegrid for a variable grid ");
  ReadControlValue(controlFile, readCode, "Readgrid for a variable grid ");
  variableReadCodes.push_back(readCode);
  // A created grid carries this value on all its active cells, so it must itself be a valid share.
  // With read code 1 the cells are checked after reading instead.
  if (identifier == "soil_storage" && readCode != 1) {
    CheckControlValue(defaultValue, kShare, kVariableGrids, "the initial relative soil moisture of soil_storage");
  }

  // The entry is registered without data at first; the pointer to the grid is set once it has been
  // filled. Unlike a standard grid, it keeps its real file name.
  RegisterGrid(index, fileName, nullptr, nullptr, 0, identifier, writeCode);
  Matrix2D& grid = OwnedGrid(index);
  // The default value of the definition serves created grids only; a grid that is read gets 0.0 in
  // its place.
  if (readCode == 1) {
    ReadGridFile(fileName, grid, fillCode, true, true, 0.0);
    (*gridMemory)[index].readFrom = PrefixDirectory(InitialStateDirectory, fileName);
    CheckReadState(identifier, (*gridMemory)[index].readFrom, grid);
  } else {
    grid = matrix(1, nrows, 1, ncols);
    for (int r = 1; r <= nrows; ++r) {
      for (int c = 1; c <= ncols; ++c) {
        grid[r][c] = (*zoneGrid)[r][c] > nodata_value ? defaultValue : nodata_value;
      }
    }
  }
  (*gridMemory)[index].grid = &grid;
  // Points at the same grid as the entry, not at a copy; a later variable grid with this
  // identifier would take its place.
  if (identifier == "soil_storage") soilStorage = &grid;
}

}  // namespace zentrova
