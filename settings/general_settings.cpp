// The model-wide sections read right after the preprocessing:
// "[output_interval]", "[output_list]", "[coordinates]",
// "[meteo_data_count]" and "[meteo_names]".
#include <sstream>

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "core/units.h"
#include "core/value_range.h"
#include "settings/defaultini.h"

namespace zentrova {
namespace {

constexpr const char* kOutputInterval = "[output_interval]";

// The first word of text, or the empty string.
std::string FirstWord(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return {};
  // The word ends at the next blank, tab or line end, or else at the end of the text: "  1 remark"
  // gives "1".
  const std::size_t end = text.find_first_of(" \t\r\n", start);
  return std::string(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

// A value of these sections that cannot be read names no module: the name is
// empty while they are read.
class ModuleNameCleared {
 public:
  // saved_ is copied before the body runs, so it holds the name that clear() then empties through
  // the reference.
  explicit ModuleNameCleared(std::string& moduleName) : name_(moduleName), saved_(moduleName) { name_.clear(); }
  // Also runs when a read throws, so the module name is back before a handler deals with the
  // exception.
  ~ModuleNameCleared() { name_ = saved_; }
  ModuleNameCleared(const ModuleNameCleared&) = delete;
  ModuleNameCleared& operator=(const ModuleNameCleared&) = delete;

 private:
  std::string& name_;
  std::string saved_;
};

}  // namespace

void defaultini::ReadGeneralSettings(const std::string& copyName) {
  if (!controlFile.Open(copyName)) {
    *log << "FATAL: Error opening " << copyName << "[end-entry]";
    throw exit_code::kOpenControlFile;
  }
  // Must stay a named local: a temporary would end with this statement and restore the name before
  // the first read.
  const ModuleNameCleared noModuleName(name);
  ReadOutputInterval();
  ReadOutputList();
  FindSection("[coordinates]", true);
  ReadControlValue(controlFile, latitude, "geographic latitude");
  if (latitude < -90.0 || latitude > 90.0) {
    std::ostringstream problem;
    problem << "must lie between -90 and 90 degrees (read: " << latitude << ")";
    InvalidControlValue("[coordinates]", "geographic latitude", problem.str());
  }
  ReadControlValue(controlFile, longitude, "geographic longitude");
  ReadControlValue(controlFile, referenceMeridian, "reference meridian");
  ReadControlValue(controlFile, timeShift, "time shift of data time to lokal time");
  ReadMeteoVariables();
  CloseControlFile();
}

// The four values are read by position, so their lines must keep this order; the key lines behind
// them are recognised by name instead.
void defaultini::ReadOutputInterval() {
  FindSection(kOutputInterval, true);
  ReadControlValue(controlFile, outputControl, "output control");
  if (outputControl < 1) {
    InvalidControlValue(kOutputInterval, "output control",
                        "must be 1 or more (read: " + std::to_string(outputControl) + ")");
  }
  ReadControlValue(controlFile, interpolationWarnings, "interpolation-warning flag");
  // Flag values other than 0 and 1 are corrected without a message, but in different directions: a
  // 2 here turns into 1, while a 2 as routed-discharge unit below becomes 0.
  if (interpolationWarnings != 0 && interpolationWarnings != 1) interpolationWarnings = 1;
  ReadControlValue(controlFile, routedDischargeUnit, "routed-discharge unit");
  if (routedDischargeUnit != 0 && routedDischargeUnit != 1) routedDischargeUnit = 0;
  ReadControlValue(controlFile, minToIntEnd, "min_to_int_end");
  // Negative shifts become 0 before the range check, so only the upper limit can still be
  // exceeded: -5 is taken as 0.
  if (minToIntEnd < 0.0) minToIntEnd = 0.0;
  // The shift lies within a step, and no step is longer than the longest one.
  CheckControlValue(minToIntEnd, ValueRange{0.0, kLongestStepMinutes}, kOutputInterval, "min_to_int_end",
                    exit_code::kControlFile, "the longest time step (a year of 366 days)");
  ReadOutputKeys();
}

// The key lines that follow the four values, up to the first empty line.
void defaultini::ReadOutputKeys() {
  std::string line;
  // Ends at the end of the file or at a line holding only blanks and tabs, so a key placed after
  // an empty line is not seen.
  while (controlFile.ReadLine(line)) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) break;
    const std::string_view text = std::string_view(line).substr(start);
    const std::size_t equals = text.find('=');
    // The value is the first word after the first "=", so "WriteAsciiGrids = 1 remark" gives "1".
    // Without a "=" the first word of the line itself is taken; for "WriteAsciiGrids 1" that is
    // the key, which then fails the integer test of the flag.
    const std::string value = FirstWord(equals == std::string_view::npos ? text : text.substr(equals + 1));
    // The key may stand anywhere in the line, and the first match in this order wins. Lines naming
    // none of the four keys are skipped without a message.
    if (text.find("WriteAsciiGrids") != std::string_view::npos) {
      WriteAsciiGrids = ReadOutputFlag("WriteAsciiGrids", value);
    } else if (text.find("WriteDoubleGrids") != std::string_view::npos) {
      WriteDoubleGrids = ReadOutputFlag("WriteDoubleGrids", value);
    } else if (text.find("InitialStateDirectory") != std::string_view::npos) {
      InitialStateDirectory = ReadOutputDirectory("InitialStateDirectory", value);
    } else if (text.find("DefaultOutputDirectory") != std::string_view::npos) {
      DefaultOutputDirectory = ReadOutputDirectory("DefaultOutputDirectory", value);
    }
  }
}

bool defaultini::ReadOutputFlag(const std::string& key, const std::string& value) {
  int flag = -1;
  if (!ParseInt(value, flag) || (flag != 0 && flag != 1)) {
    InvalidControlValue(kOutputInterval, key, "must be 0 or 1 (read: \"" + value + "\")");
  }
  return flag == 1;
}

std::string defaultini::ReadOutputDirectory(const std::string& key, const std::string& value) {
  if (value.empty()) InvalidControlValue(kOutputInterval, key, "has no directory after \"=\"");
  return value;
}

void defaultini::ReadOutputList() {
  FindSection("[output_list]", true);
  int count = 0;
  ReadControlValue(controlFile, count, "number of subbasins in output list");
  outputListCount = count > 0 ? count : 0;
  outputList.clear();
  for (int i = 0; i < outputListCount; ++i) {  // grows with what is read: a wrong count ends at the file end
    int code = 0;
    ReadControlValue(controlFile, code, "codes in output-list");
    outputList.push_back(code);
  }
  // Codes must rise strictly, so a duplicate fails too: for 3, 5, 5 the pair at i = 2 finds 5 < 5
  // false and reaches the throw. A list of no or one code passes without a comparison.
  for (std::size_t i = 1; i < outputList.size(); ++i) {
    if (outputList[i - 1] < outputList[i]) continue;
    *log << "FATAL: \nError in control file: order of subbasin codes in output_list!\n"
            "if output should be written for a specified set of subbasins,\n"
            "(specified by a statcode of 5 for averaging in time or 6 for summing in time)\n"
            "than the codes has to be arranged in ascendend order\n.look in [output_list]\n"
         << "[end-entry]";
    throw exit_code::kOutputListOrder;
  }
}

void defaultini::ReadMeteoVariables() {
  const std::string countLabel = "number of meteorological variables";
  FindSection("[meteo_data_count]", true);
  ReadControlValue(controlFile, meteoCount, countLabel);
  if (meteoCount < 0) {
    InvalidControlValue("[meteo_data_count]", countLabel,
                        "must not be negative (read: " + std::to_string(meteoCount) + ")");
  }
  FindSection("[meteo_names]", true);
  // Emptied first so that a second read does not append to the old names. The numbers in the
  // messages start at 1, so variable 1 is stored at index 0.
  meteoNames.clear();
  for (int i = 1; i <= meteoCount; ++i) {
    std::string variable;
    ReadControlValue(controlFile, variable, "name of meteorological variable " + std::to_string(i));
    meteoNames.push_back(variable);
  }
}

}  // namespace zentrova
