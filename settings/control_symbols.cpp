// Control-file symbols: "$set $name = value" defines a symbol, every other
// word that begins with "$" is replaced by the value of its symbol, "#" ends
// the useful text of a line and "//" is removed after the replacement. The
// preprocessed copy, which every reader of the run reads, is written beside
// the control file.
#include <algorithm>
#include <fstream>
#include <sstream>

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "settings/defaultini.h"

namespace zentrova {
namespace {

constexpr const char* kDashes = "-----------------------------------------------------------";
constexpr std::size_t kShownText = 1200;  // characters of a runaway text shown in its message

bool ContainsInfOrNan(const std::string& value) {
  for (const char* word : {"inf", "nan", "INF", "NAN", "Inf", "Nan"}) {
    if (value.find(word) != std::string::npos) return true;
  }
  return false;
}

// True when a decimal conversion consumes the whole value.
bool IsNumber(const std::string& value) {
  double number = 0.0;
  return value.empty() || ParseDouble(value, number);
}

// The end of the useful text: a "#" ends it (a blank right before it goes
// too). A line that begins with "#" is empty; a value keeps a leading "#".
void CutComment(std::string& text, SymbolText kind) {
  const std::size_t hash = text.find('#', kind == SymbolText::Value ? 1 : 0);
  if (hash == std::string::npos) return;
  if (kind == SymbolText::Value) {
    text.erase(hash);
    return;
  }
  if (hash == 0) {
    text.clear();
    return;
  }
  std::size_t end = hash;
  if (text[end - 1] == ' ' || text[end - 1] == '\t') --end;
  text.erase(end);
  text += '\n';
}

// The symbol name of the word that begins at pos: up to the next blank, tab
// or line end, cut at its first "//" and then at its first ";".
std::string SymbolWordAt(const std::string& text, std::size_t pos) {
  const std::size_t end = text.find_first_of(" \t\r\n", pos);
  std::string word = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
  if (const std::size_t slashes = word.find("//"); slashes != std::string::npos) word.erase(slashes);
  if (const std::size_t semicolon = word.find(';'); semicolon != std::string::npos) word.erase(semicolon);
  return word;
}

}  // namespace

std::string& defaultini::ReplaceSymbols(std::string& text, long lineNumber,
                                        const std::vector<ControlFileSymbol>& symbols, std::size_t count,
                                        SymbolText kind) {
  CutComment(text, kind);
  if (text.find("$set") != std::string::npos) return text;

  // Values are replaced when they are defined, so every replacement takes at
  // least one "$" out of the text; more replacements than the text had "$"
  // mean that symbols refer to themselves.
  const auto allowed = static_cast<std::size_t>(std::count(text.begin(), text.end(), '$'));
  std::size_t replacements = 0;
  for (std::size_t pos = text.find('$'); pos != std::string::npos; pos = text.find('$')) {
    const std::string word = SymbolWordAt(text, pos);
    const auto symbol = std::find_if(symbols.begin(), symbols.begin() + static_cast<std::ptrdiff_t>(count),
                                     [&](const ControlFileSymbol& s) { return s.name == word; });
    if (symbol == symbols.begin() + static_cast<std::ptrdiff_t>(count)) {
      *log << "FATAL: \n"
           << kDashes << "\npossible error in control file!\n"
           << "undefined symbol at line " << lineNumber << ":\n"
           << text << "\n\n"
           << kDashes << "\n"
           << "[end-entry]";
      throw exit_code::kControlFile;
    }
    // A value that names its own symbol would grow by itself at every
    // replacement, doubling with each "$" it holds.
    if (++replacements > allowed || &symbol->value == &text) {
      *log << "FATAL: \n"
           << kDashes << "\npossible error in control file!\n"
           << "symbol " << word << " refers to itself (directly or through other symbols) at line " << lineNumber
           << ":\n"
           << text.substr(0, kShownText) << "\n\n"
           << kDashes << "\n"
           << "[end-entry]";
      throw exit_code::kControlFile;
    }
    const std::string value = symbol->value;  // the text may be that value itself
    text.replace(pos, symbol->name.size(), value);
  }
  for (std::size_t slashes = text.find("//"); slashes != std::string::npos; slashes = text.find("//")) {
    text.erase(slashes, 2);
  }
  return text;
}

void defaultini::DefineSymbol(const std::string& line, long lineNumber, std::vector<ControlFileSymbol>& symbols) {
  std::istringstream words(line);
  std::string first, third;
  ControlFileSymbol symbol;
  words >> first >> symbol.name >> third >> symbol.value;
  symbols.push_back(symbol);
  const std::size_t k = symbols.size();
  std::string& value = symbols.back().value;
  ReplaceSymbols(value, lineNumber, symbols, k, SymbolText::Value);
  if (k == 1 || ContainsInfOrNan(value) || IsNumber(value)) return;
  for (std::size_t j = 0; j + 1 < k; ++j) {
    if (symbols[j].value != value) continue;
    *log << "INFO: \n------------------------ WARNING --------------------------"
         << "\npossible error in control file!\n"
         << "content of symbol " << symbols[j].name << " is the same as symbol " << symbols.back().name
         << ", \n (which is: " << symbols[j].value << ").\n"
         << "this may lead to collusions!"
         << "\n"
         << kDashes << "\n"
         << "[end-entry]";
  }
}

void defaultini::CompileControlFileSymbols(const std::string& sourceName, std::string& targetName) {
  *log << "compiling symbols in control file " << sourceName << "[end-entry]";
  targetName = sourceName + "_" + std::to_string(regionNumber) + ".$$$";

  ControlFileStream source;
  if (!source.Open(sourceName)) {
    *log << "FATAL: error opening " << sourceName << "[end-entry]";
    throw exit_code::kOpenControlFile;
  }
  std::vector<ControlFileSymbol> symbols;
  std::string line;
  long lineNumber = 0;
  while (source.ReadWholeLine(line)) {
    ++lineNumber;
    if (line[0] == '#' || line.find("$set") == std::string::npos) continue;
    DefineSymbol(line, lineNumber, symbols);
  }

  source.Rewind();
  std::ofstream target(targetName, std::ios::binary | std::ios::trunc);
  if (!target.is_open()) {
    *log << "FATAL: error opening " << targetName << "[end-entry]";
    throw exit_code::kOpenControlFile;
  }
  lineNumber = 0;
  while (source.ReadWholeLine(line)) {
    ++lineNumber;
    ReplaceSymbols(line, lineNumber, symbols, symbols.size(), SymbolText::Line);
    if (!line.empty() && line[0] == '$') continue;
    target << line;
  }
  source.Close();
  target.close();
  if (target.fail()) {
    *log << "FATAL: error closing " << targetName << "[end-entry]";
    throw exit_code::kCloseControlFile;
  }
}

}  // namespace zentrova
