/*
 * Turns the substance lines of the control file into a table that the caller sees as a plain
 * pointer and a count. The constructor drives the work: it opens the file, finds the section,
 * reads the number of substances and parses one line for each. The name is taken from the start of
 * a line, while the other items are searched by key word, so their order on the line is free.
 * Errors travel as thrown codes from the helpers up to the constructor, which hands them on in
 * errorCode. The object owns the table, so the pointer handed out is valid until ReleaseModule or
 * the destructor runs.
 */
#include "settings/tracer_ini_class.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "settings/control_context.h"

namespace zentrova {
namespace {

constexpr const char* kSection = "[substance_transport]";

// The words of text (blank, tab or line end separated).
std::vector<std::string> WordsOf(std::string_view text) {
  std::vector<std::string> words;
  std::size_t pos = 0;
  while ((pos = text.find_first_not_of(" \t\r\n", pos)) != std::string_view::npos) {
    // The last word has no separator behind it, so find_first_of gives npos; the minimum turns
    // that into the end of the text. "12.3 d" gives "12.3" and "d".
    const std::size_t end = std::min(text.find_first_of(" \t\r\n", pos), text.size());
    words.emplace_back(text.substr(pos, end - pos));
    pos = end;
  }
  return words;
}

// This is a plain substring test, so a word is also found inside a longer one.
bool Contains(const std::string& line, const char* word) { return line.find(word) != std::string::npos; }

// The first up to three non-blank characters of the line, padded with "_"
// and in lower case.
std::string SubstanceName(const std::string& line) {
  std::string name;
  const std::size_t start = line.find_first_not_of(" \t\r\n");
  // A blank line leaves start at npos, so the loop is skipped and the name becomes "___".
  // "Tritium" gives "tri", and "Cl 36" stops at the blank and gives "cl_".
  for (std::size_t i = start; i != std::string::npos && i < line.size() && name.size() < 3; ++i) {
    if (std::isspace(static_cast<unsigned char>(line[i]))) break;
    name += static_cast<char>(std::tolower(static_cast<unsigned char>(line[i])));
  }
  name.resize(3, '_');
  return name;
}

bool IsConcentrationUnit(const std::string& unit) {
  return unit == "mg/l" || unit == "g/l" || unit == "kg/kg" || unit == "Kg/Kg";
}

}  // namespace

tracer_ini_class::tracer_ini_class(int& errorCode, DiagLog* log, const std::string& controlFileName, int& tracerCount,
                                   const tracer_info*& tracerTable, bool writeAsciiGrids, bool writeDoubleGrids,
                                   const std::string& initialStateDirectory, const std::string& defaultOutputDirectory,
                                   const ProcessRegionTables* regionTables)
    : modelobject(log, controlFileName, writeAsciiGrids, writeDoubleGrids, initialStateDirectory,
                  defaultOutputDirectory, regionTables) {
  try {
    name = "tracer_ini";
    ReadSubstances();
    // The caller's variables are set after the whole section has been read, so a throw from
    // ReadSubstances leaves them untouched. With no substances the pointer is still not null,
    // since row 0 exists.
    tracerCount = count;
    tracerTable = table.data();
    errorCode = 0;
  } catch (int code) {
    errorCode = code;
  } catch (...) {
    errorCode = exit_code::kOtherException;
  }
}

void tracer_ini_class::ReleaseModule() {
  // This ends the life of the rows behind the tracerTable pointer given out by the constructor.
  table.clear();
  count = 0;
  modelobject::ReleaseModule();
}

int tracer_ini_class::FindSection(const std::string& sectionName, bool mandatory) {
  // The base class is asked with false even for a mandatory section, so that the entry naming the
  // control file can be logged before the error is raised.
  if (modelobject::FindSection(sectionName, false) == 1) return 1;
  if (mandatory) {
    LogMissingSection(*log, sectionName, controlFileName);
    ControlFileError(sectionName, "(EOF)");
  }
  return 0;
}

void tracer_ini_class::ValueReadFailed(const std::string& label, const std::string& nextWord) {
  LogUnreadableValue(*log, label, kSection, controlFileName);
  modelobject::ValueReadFailed(label, nextWord);
}

// This does not return: the throw unwinds to the constructor. Callers rely on that and use their
// values after a failed check without a further branch.
void tracer_ini_class::SubstanceError(const std::string& message) {
  *log << message << "[end-entry]";
  throw exit_code::kSubstanceSettings;
}

void tracer_ini_class::ReadSubstances() {
  OpenControlFile();
  FindSection(kSection, true);
  ReadControlValue(controlFile, count, " number of tracers in ");
  // The limit is tested before the table is allocated and before any substance line is read.
  if (count > kMaxTracers) {
    *log << "FATAL: not more than 9 tracer species are allowed at one time (they need a very lot of memory!)"
         << "[end-entry]";
    throw exit_code::kTooManyTracers;
  }
  if (count < 0) count = 0;
  // The extra row lets substance k stand at index k, with row 0 left at its defaults.
  table.assign(static_cast<std::size_t>(count) + 1, tracer_info());
  for (int k = 1; k <= count; ++k) {
    *log << "reading parameters for tracer " << k << " ..."
         << "[end-entry]";
    std::string line;
    if (!controlFile.ReadLine(line)) {
      SubstanceError("FATAL: error reading parameters for tracer " + std::to_string(k) + ": " + kSection + " of " +
                     controlFileName + " ends before substance " + std::to_string(k) + " of " + std::to_string(count));
    }
    table[static_cast<std::size_t>(k)] = ReadSubstance(k, line);
    // Comparing with the earlier rows alone covers each pair once. Names are already cut to three
    // lower-case characters here, so "Chloride" and "chlorine" clash as "chl".
    for (int j = 1; j < k; ++j) {
      const std::string& other = table[static_cast<std::size_t>(j)].name;
      if (other != table[static_cast<std::size_t>(k)].name) continue;
      *log << "FATAL: \n----------- ERROR in substance_transport ---------\n\nsubstance #" << k << " and substance #"
           << j << " have the same\nfirst 3 chars (lowercase) in its name (" << table[static_cast<std::size_t>(k)].name
           << " <-> " << other << ")\n\n--------------------------------------------------\n"
           << "[end-entry]";
      throw exit_code::kSameTracerName;
    }
    *log << "done."
         << "[end-entry]";
  }
  CloseControlFile();
}

std::string tracer_ini_class::ValueAfterKey(const std::string& line, const std::string& key,
                                            const std::string& missingKeyMessage,
                                            const std::string& missingEqualsMessage) {
  const std::size_t pos = line.find(key);
  if (pos == std::string::npos) SubstanceError(missingKeyMessage);
  // A key that ends in "=" must stand on the line exactly as given, blank included: "path =" does
  // not match "path=". For other keys the "=" is searched behind the key, so "half_time   = 12 d"
  // gives " 12 d".
  if (key.back() == '=') return line.substr(pos + key.size());
  const std::size_t equals = line.find('=', pos + key.size());
  if (equals == std::string::npos) SubstanceError(missingEqualsMessage);
  return line.substr(equals + 1);
}

tracer_info tracer_ini_class::ReadSubstance(int k, const std::string& line) {
  const std::string n = std::to_string(k);
  tracer_info t;
  // The checks below run in a fixed order and the first failure throws, so the error reported
  // follows this order and not the order of the items on the line.
  t.name = SubstanceName(line);

  // The negative form is tested first because "radioactive" is also part of "non_radioactive"; in
  // the other order a stable substance would be read as a decaying one. The same holds for
  // evaporating below.
  if (Contains(line, "non_radioactive")) {
    t.radioactive = 0;
    // A radioactive line cannot yield this value, since negative half times are refused below.
    t.half_time = -9999.0;
  } else if (Contains(line, "radioactive")) {
    t.radioactive = 1;
    const std::vector<std::string> words = WordsOf(
        ValueAfterKey(line, "half_time",
                      "FATAL: error in tracer_info_table tracer " + n + ": need a \"half_time = xxxx d\" sequence!",
                      "FATAL: error reading half_time for tracer " + n + ": no \"half_time =\" found!"));
    // Both the number and its unit must be there; the size test also guards the access to words[1]
    // that follows.
    if (words.size() < 2 || !ParseDouble(words[0], t.half_time)) {
      SubstanceError("FATAL: error reading " + n);
    }
    if (words[1] != "d") SubstanceError("FATAL: error reading " + n + ": no \"d\" for measure found!");
    if (t.half_time < 0.0) SubstanceError("FATAL: error in " + n + ": must be greater than 0!");
  } else {
    SubstanceError("FATAL: error reading parameters for tracer " + n + ":\n need a key word \"radioactive\" or " +
                   "\"non_radioactive\"\n(may be, the number of tracers (" + std::to_string(count) + ") is wrong?\n");
  }

  if (Contains(line, "non_evaporating")) {
    t.evaporating = 0;
  } else if (Contains(line, "evaporating")) {
    t.evaporating = 1;
  } else {
    SubstanceError("FATAL: error reading parameters for tracer " + n + ":\n need a key word \"evaporating\" or " +
                   "\"non_evaporating\"\n(may be, the number of tracers (" + std::to_string(count) + ") is wrong?");
  }

  // Returns the number together with all words behind the key, so that the caller can also look at
  // the unit. The captured line and number k are used for the messages.
  const auto concentration = [&](const std::string& key, const std::string& unreadable) {
    const std::vector<std::string> words = WordsOf(ValueAfterKey(
        line, key, "FATAL: error reading parameters for tracer " + n + ":\nneed a key word \"" + key + " = xxxx\"",
        "FATAL: error reading " + key + " for tracer " + n + ": no \"" + key + " =\" found!"));
    double value = 0.0;
    if (words.empty() || !ParseDouble(words[0], value)) SubstanceError(unreadable);
    return std::pair<double, std::vector<std::string>>(value, words);
  };
  t.min_conc = concentration("min_conc", "FATAL: error reading min_conc for tracer " + n).first;
  const auto [maxConc, maxWords] = concentration("max_conc", "FATAL: error reading max_conc for tracer " + n);
  t.max_conc = maxConc;
  // The second word, if there is one, must be one of the accepted unit spellings. The other
  // concentrations ignore what follows their number.
  if (maxWords.size() > 1 && !IsConcentrationUnit(maxWords[1])) {
    SubstanceError(
        "FATAL: error reading max_conc for tracer " + n +
        ":\nwrong measure (only mg/l, g/l or kg/kg resp. no measure are allowed!)\nread here: " + maxWords[1]);
  }
  t.soilini = concentration("soilini", "FATAL: error reading soilini for tracer " + n + "!").first;
  t.gwini = concentration("gwini", "FATAL: error reading gwini for tracer " + n + "!").first;

  const auto keyWord = [&](const std::string& key) {
    // Cuts the key at its blank for the messages: "statcode =" becomes "statcode".
    const std::string item = key.substr(0, key.find(' '));
    // The keys passed here end in "=", so ValueAfterKey returns before it looks for a separate
    // "=", and the last message can stay empty.
    const std::vector<std::string> words = WordsOf(ValueAfterKey(
        line, key, "FATAL: error reading " + item + " for tracer " + n + ":\nneed a key word \"" + key + " xxxx\"",
        ""));
    if (words.empty()) SubstanceError("FATAL: error reading " + item + " for tracer " + n + "!");
    return words[0];
  };
  const auto code = [&](const std::string& key) {
    int value = 0;
    if (!ParseInt(keyWord(key), value)) {
      SubstanceError("FATAL: error reading " + key.substr(0, key.find(' ')) + " for tracer " + n + "!");
    }
    return value;
  };
  t.statcode = code("statcode =");
  t.gridcode = code("gridcode =");
  // Only the first word is taken, so a path cannot contain blanks.
  t.path = keyWord("path =");
  t.statext = keyWord("statext =");
  t.gridext = keyWord("gridext =");
  return t;
}

}  // namespace zentrova
