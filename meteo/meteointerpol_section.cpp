// The reader of the variable's section (layout in interpolation_section.h).
#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "core/strings.h"
#include "core/value_range.h"
#include "meteo/data_rows.h"
#include "meteo/meteointerpol.h"

namespace zentrova {
namespace {

namespace method = interpolation_method;

constexpr std::string_view kAdditionalColumnsKey = "AdditionalColumns=";
constexpr int kScenarioPointColumns = 14;  // x, y, 12 monthly values
constexpr double kPercent = 100.0;
// The dates before the first record are minus the station nodata value (as
// a whole number) minus 1, so its size is bounded by a date field's.
constexpr ValueRange kStationNodata{-1e9, 1e9};
// The weight d^-w of every distance d from 1 micrometre to 1000 km lies
// within 1e-240..1e240: a finite number above 0, whose products with station
// values (within the nodata value) add up to a finite sum.
constexpr ValueRange kIdwWeight{-40.0, 40.0};

// The next line that is not empty, whole (first word and the rest); false at
// the end of the file.
bool ReadWholeLine(ControlFileStream& in, std::string& line) {
  std::string first;
  if (!in.ReadWord(first)) return false;
  std::string rest;
  // The first word is read separately because that read passes over empty lines. ReadLine then
  // takes what is left of the same line, so joining the two gives back the line from its first
  // word on, with the separators between later words kept.
  in.ReadLine(rest);
  line = first + rest;
  return true;
}

// The words of a line that read as numbers, from the first on, up to the
// first that does not; integerAt (0-based) must be a whole number. A word
// in their place that is a number without a finite value ("nan", "inf")
// sets nonFinite: it is a value that cannot be used, not a comment.
std::vector<double> LeadingNumbers(const std::string& line, std::size_t limit, bool& nonFinite, int integerAt = -1) {
  std::vector<double> numbers;
  std::size_t pos = 0;
  nonFinite = false;
  // Words beyond the limit are not looked at, so numbers in a trailing remark cannot disturb the
  // result.
  while (numbers.size() < limit) {
    const std::string_view word = NextWord(line, pos);
    double value = 0.0;
    int whole = 0;
    // numbers.size() is the 0-based position of the word being read. With integerAt 3, "500 1500 1
    // 0.5 20" ends after three numbers because 0.5 is not whole, and the caller sees a list that
    // is too short.
    const bool ok = static_cast<int>(numbers.size()) == integerAt ? ParseInt(word, whole) : ParseDouble(word, value);
    if (word.empty() || !ok) {
      // The word that ends the list decides the flag: ordinary text leaves it false and counts as
      // a remark, while "nan" makes it true even if enough numbers came before.
      nonFinite = IsNonFiniteNumber(word);
      break;
    }
    numbers.push_back(static_cast<int>(numbers.size()) == integerAt ? whole : value);
  }
  return numbers;
}

}  // namespace

// The section is read strictly by position from the shared controlFile, and every helper takes
// over where the one before stopped. The method number must come first, since it fixes how many
// station lines follow and how the line after them is read.
void meteointerpol::ReadInterpolationParameters() {
  OpenControlFile();
  FindSection("[" + name + "]", true);
  ReadControlValue(controlFile, section.method,
                   "1 [idw], 2 [regress], [3] [idw+regr], 4 [thiessen] 5 [bilinear] 6 [BIGRES] 7 [bicubic spline] 8 "
                   "[SPLINERES] 9 [ReadGrid] 10 [EDR from station data] 11 [IDW + EDR from station data] 12 "
                   "[Thiessen combines with elevation gradient] for ");
  ReadStationLines();
  ReadMethodLine();
  ReadResultSettings();
  ReadScenarioSettings();
  // The IDW settings are derived only here, because weight and maximum distance arrive with the
  // result settings.
  idw.weight = section.idwWeight;
  idw.weightCode = IdwWeightCode(section.idwWeight);
  idw.maxDistance = section.maxDistance;
  // For the inverse-square code idw.maxDistance holds the square of the distance, so 2000 in the
  // section becomes 4000000 here. section.maxDistance keeps the plain value, and the two must not
  // be exchanged.
  if (idw.weightCode == kIdwCodeInverseSquare) idw.maxDistance = section.maxDistance * section.maxDistance;
  CloseControlFile();
}

void meteointerpol::ReadStationLines() {
  section.stationLines.clear();
  // A method with a count of 0 consumes no line here, so the next line goes straight to
  // ReadMethodLine.
  for (int k = 0; k < method::StationFileCount(section.method); ++k) section.stationLines.push_back(ReadStationLine(k));
}

// Splits one station line into the file name, which is its first word, and the optional column
// count. The whole line is kept in the result as well. The number in the messages counts from 0.
StationFileLine meteointerpol::ReadStationLine(int number) {
  const std::string failure =
      "FATAL: error reading station data file name nr. " + std::to_string(number) + " for interpolation of " + name;
  StationFileLine result;
  if (!ReadWholeLine(controlFile, result.line)) {
    *log << failure << "[end-entry]";
    throw exit_code::kStationFile;
  }
  std::size_t pos = 0;
  result.fileName = std::string(NextWord(result.line, pos));
  // The key is searched in the whole line and may follow other words: "temp.dat
  // AdditionalColumns=2" gives 2. Without the key the field keeps its default.
  const std::size_t key = result.line.find(kAdditionalColumnsKey);
  if (key != std::string::npos) {
    std::size_t valuePos = key + kAdditionalColumnsKey.size();
    const std::string_view value = NextWord(result.line, valuePos);
    if (!ParseInt(value, result.additionalColumns) || result.additionalColumns < 0) {
      *log << failure << ": \"" << std::string(kAdditionalColumnsKey) << "\" must be followed by a whole number not below 0"
           << "[end-entry]";
      throw exit_code::kStationFile;
    }
  }
  return result;
}

// One position in the section has three meanings: fit parameters, lapse rates or a file name. The
// other methods must still supply a word here, or all later values would shift by one.
void meteointerpol::ReadMethodLine() {
  if (section.method == method::kElevationRegression || section.method == method::kIdwElevationRegression) {
    ReadRegressionParameters();
  } else if (section.method == method::kThiessenLapseRate) {
    ReadLapseRateParameters();
  } else {
    ReadControlValue(controlFile, section.regressionFileName, "name of the regression file in ");
  }
}

void meteointerpol::ReadRegressionParameters() {
  std::string line;
  // The result needs no test: at the end of the file the line stays empty, yields no numbers and
  // fails the size check below.
  ReadWholeLine(controlFile, line);
  bool nonFinite = false;
  const std::vector<double> p = LeadingNumbers(line, 6, nonFinite, 3);
  // Five numbers are enough and text after them is a remark, but a "nan" in sixth place is
  // rejected instead of being taken as a missing option.
  if (p.size() < 5 || nonFinite) {
    *log << "FATAL: error reading the required 5 or 6 regression parameters <lower inversion> <upper inversion> "
            "<tolerance> <overlap> <clusterrange> [<lapse rate above upper inversion>] for interpolation of "
         << name << "[end-entry]";
    throw exit_code::kStationFile;
  }
  section.lowerInversion = p[0];
  section.upperInversion = p[1];
  section.tolerance = p[2];
  section.overlap = static_cast<int>(p[3]);
  section.clusterRange = p[4];
  section.lapseRateAboveUpperInversion = p.size() == 6 ? p[5] : InterpolationSection::kUnset;
}

void meteointerpol::ReadLapseRateParameters() {
  std::string line;
  ReadWholeLine(controlFile, line);
  bool nonFinite = false;
  const std::vector<double> p = LeadingNumbers(line, 3, nonFinite);
  // One or three numbers are accepted. Two are refused, because an inversion height without its
  // upper lapse rate is incomplete.
  if (p.empty() || p.size() == 2 || nonFinite) {
    *log << "FATAL: error reading the required parameter \"lapse rate\" and/or optional parameters "
            "inversion_hight and fix upper lapse rate for interpolation of "
         << name << "[end-entry]";
    throw exit_code::kStationFile;
  }
  section.lapseRate = p[0];
  section.inversionHeight = p.size() == 3 ? p[1] : InterpolationSection::kUnset;
  section.fixedUpperLapseRate = p.size() == 3 ? p[2] : InterpolationSection::kUnset;
  if (p.size() == 3) {
    std::size_t pos = 0;
    // Steps over the three numbers already parsed, so that the next word is the fourth. The P-type
    // mark counts only there; after a single lapse rate it is not looked for.
    for (int k = 0; k < 3; ++k) NextWord(line, pos);
    section.pType = NextWord(line, pos).find("P-type") != std::string_view::npos;
  }
}

// The order of these calls is the layout of the section. Adding, removing or moving one changes
// the meaning of all values after it.
void meteointerpol::ReadResultSettings() {
  InterpolationSection& s = section;
  ReadControlValue(controlFile, s.resultGridFileName, "name of the result grid in ");
  ReadControlValue(controlFile, s.writeCode, "grid write code for result grid in ");
  ReadControlValue(controlFile, s.scalingFactor, "scaling factor for ");
  ReadControlValuePair(controlFile, s.statisticsFileName, s.statisticsCode, "name of the statistic result file in ");
  ReadControlValue(controlFile, s.nodata, "nodata value in ");
  CheckControlValue(s.nodata, kStationNodata, "[" + name + "]", "the station nodata value");
  ReadControlValue(controlFile, s.idwWeight, "idw-weight in ");
  CheckControlValue(s.idwWeight, kIdwWeight, "[" + name + "]", "the idw weight", exit_code::kControlFile,
                    "so that the weight of every station is a finite number above 0");
  ReadControlValue(controlFile, s.idwFraction, "fraction of idw on weighted interpolation (method 3)");
  ReadControlValue(controlFile, s.maxDistance, "maximum distance in ");
  ReadControlValue(controlFile, s.anisotropySlope, "slope of the main axis of the anisotropy ellipse in ");
  ReadControlValue(controlFile, s.anisotropyRatio, "anisotropy b/a in ");
  ReadControlValue(controlFile, s.lowerLimit, "lower limit of results in ");
  ReadControlValue(controlFile, s.lowerReplacement, "lower replacement for limit-exceeding results in ");
  ReadControlValue(controlFile, s.upperLimit, "upper limit of results in ");
  ReadControlValue(controlFile, s.upperReplacement, "upper replacement for limit-exceeding results in ");
}

void meteointerpol::ReadScenarioSettings() {
  ReadControlValue(controlFile, section.szenUse, "SzenUse in ");
  // With any other value the reader stops here, so scenario lines may remain in the section unread
  // and the scenario fields keep their defaults.
  if (section.szenUse != 1) return;
  ReadControlValue(controlFile, section.szenMeth, "SzenMeth in ");
  if (scenario_method::UsesGrids(section.szenMeth)) {
    ReadScenarioGridNames();
  } else {
    ReadScenarioPoints();
  }
}

void meteointerpol::ReadScenarioGridNames() {
  for (int month = 1; month <= 12; ++month) {
    // The month number is the index, so names fill entries 1 to 12 and entry 0 is not set here.
    std::string& fileName = section.scenarioGridNames[static_cast<std::size_t>(month)];
    if (!controlFile.ReadWord(fileName)) {
      *log << "FATAL: error in control file: scenario grid for month " << month << " in " << name
           << " not found!\nThere have to be exactly 12 filenames after the sceario application mode\nreferring to "
              "each of the 12 months if using scenario method 5.\nHowever, if methods 0..4 are used, NO FILENAMES "
              "are allowed there\n (for backwards compatibility reasons)"
           << "[end-entry]";
      throw exit_code::kControlFile;
    }
    // Drops remarks after the name; otherwise their first word would be read as the next month's
    // file name.
    ReadRestOfLine(controlFile);
  }
}

void meteointerpol::ReadScenarioPoints() {
  int count = 0;
  // A negative count is treated as 0 rows.
  ReadControlValue(controlFile, count, "SzenNum in ");
  // Every row takes at least one line of the control file.
  const std::size_t rows = static_cast<std::size_t>(std::max(count, 0));
  // Tested before the table is allocated, so a mistyped count such as 900000000 ends with a
  // message instead of a huge memory request.
  if (rows > controlFile.RemainingLines()) {
    *log << "FATAL: error! SzenNum " << count << " in " << name << " announces more scenario-data rows than the "
         << controlFile.RemainingLines() << " lines that follow in the control file" << "[end-entry]";
    throw exit_code::kScenarioData;
  }
  section.scenarioPoints.assign(rows, ScenarioPoint{});
  for (std::size_t row = 0; row < rows; ++row) {
    ScenarioPoint& point = section.scenarioPoints[row];
    for (int column = 1; column <= kScenarioPointColumns; ++column) {
      std::string word;
      double value = 0.0;
      // Reading by words lets a row continue on the next line. It also means that a row with too
      // few values takes them from the row below, and the error may then be reported for a later
      // row.
      if (!controlFile.ReadWord(word) || ReadNumberWord(word, value) != NumberWord::kFinite) {
        *log << "FATAL: error! scenario-data row " << static_cast<int>(row) + 1 << ", column " << column << " in "
             << name << ": read error!" << "[end-entry]";
        throw exit_code::kScenarioData;
      }
      if (column == 1) {
        point.x = value;
      } else if (column == 2) {
        point.y = value;
      } else {
        const bool percent = section.szenMeth == scenario_method::kPercentPoints;
        // Column 3 is January and goes to index 1, column 14 is December and goes to index 12.
        // Percent changes are stored as factors: 10 becomes 1.1 and -20 becomes 0.8. Other methods
        // keep the number as read.
        point.monthly[static_cast<std::size_t>(column - 2)] = percent ? value / kPercent + 1.0 : value;
      }
    }
    // Whatever follows the fourteenth value on its line is skipped, so the next row starts on a
    // new line.
    ReadRestOfLine(controlFile);
  }
}

}  // namespace zentrova
