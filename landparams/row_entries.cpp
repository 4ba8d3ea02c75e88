/*
 * Finds entries in the text of one table row and converts them strictly to numbers. Value locates
 * a key and cuts out its text; Number, Whole and ValueList build on it, while the list readers
 * share Pieces, which splits and converts. Every fault found in an entry ends in Fail, which logs
 * the row and throws the table's exit code. RowEntries holds a view of the text and references to
 * log, failure and code, so these must outlive it.
 */
#include "landparams/row_entries.h"

#include <algorithm>
#include <cctype>
#include <type_traits>

#include "core/DiagLog.h"
#include "core/strings.h"

namespace zentrova {

namespace {

// The cast is needed because isalnum is undefined for negative char values, which bytes above 127
// can be.
bool IsKeyCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Offset of the first or last whole-word occurrence of key, or npos.
std::size_t FindKey(std::string_view text, std::string_view key, KeyOccurrence which) {
  std::size_t found = std::string_view::npos;
  // The search resumes one character after each hit, so a hit inside a longer name does not hide a
  // later whole word. For Last the loop runs to the end and keeps the latest match.
  for (std::size_t pos = text.find(key); pos != std::string_view::npos; pos = text.find(key, pos + 1)) {
    const std::size_t end = pos + key.size();
    const bool wordStart = pos == 0 || !IsKeyCharacter(text[pos - 1]);
    const bool wordEnd = end == text.size() || !IsKeyCharacter(text[end]);
    if (wordStart && wordEnd) {
      found = pos;
      if (which == KeyOccurrence::First) break;
    }
  }
  return found;
}

std::string Quoted(std::string_view value) {
  std::string quoted(1, '"');
  quoted.append(value);
  quoted += '"';
  return quoted;
}

}  // namespace

std::string NumberFault(std::string_view token, double& value) {
  if (ParseDouble(token, value)) return "";
  return IsNonFiniteNumber(token) ? " is not a finite number" : " is not a number";
}

// A first word that is no whole number leaves the code empty instead of failing; the caller
// decides what that means.
RowHead ReadRowHead(std::string_view text) {
  std::vector<std::string> words;
  SplitString(text.substr(0, text.find('{')), kListBlanks, words);
  RowHead head;
  int code = 0;
  if (!words.empty() && ParseInt(words[0], code)) head.code = code;
  if (words.size() > 1) head.name = words[1];
  return head;
}

std::string_view FromFirstBrace(std::string_view text) {
  const std::size_t brace = text.find('{');
  return brace == std::string_view::npos ? text : text.substr(brace);
}

void WarnUnknownKeys(DiagLog& log, std::string_view table, int code, std::string_view text,
                     std::span<const std::string_view> known) {
  std::vector<std::string> entries;
  SplitString(FromFirstBrace(text), ";", entries);
  for (const std::string& entry : entries) {
    const std::size_t equals = entry.find('=');
    // The piece after the last semicolon, usually just the closing brace, has no "=" and is passed
    // over.
    if (equals == std::string::npos) continue;
    std::string_view key = TrimWhiteSpace(std::string_view(entry).substr(0, equals));
    // The first entry still carries the opening brace, as in "{ Landuse_Layers", so it is removed
    // before the comparison.
    if (!key.empty() && key.front() == '{') key = TrimWhiteSpace(key.substr(1));
    if (key.empty() || std::find(known.begin(), known.end(), key) != known.end()) continue;
    log << "WARNING: " << std::string(table) << " code " << code << ": unknown key " << Quoted(key)
        << " is ignored" << "[end-entry]";
  }
}

void RowEntries::Fail(const std::string& detail) const {
  log_ << failure_.head << code_ << failure_.tail;
  if (!detail.empty()) log_ << detail << "\n";
  log_ << std::string(text_) << "[end-entry]";
  // Callers rely on this throw: they go on to dereference optionals and use values without a
  // further check.
  throw failure_.exitCode;
}

bool RowEntries::Has(std::string_view key) const {
  return FindKey(text_, key, KeyOccurrence::First) != std::string_view::npos;
}

std::optional<std::string_view> RowEntries::Value(std::string_view key, KeyOccurrence which) const {
  const std::size_t pos = FindKey(text_, key, which);
  if (pos == std::string_view::npos) return std::nullopt;
  const std::size_t after = pos + key.size();
  const std::size_t equals = text_.find('=', after);
  const std::size_t semicolon = text_.find(';', after);
  // The order test keeps a key from taking its neighbour's value: in "k_extinct; LAI_scale = 10;"
  // the semicolon comes before the "=", so the row fails instead of giving k_extinct the value 10.
  if (equals == std::string_view::npos || semicolon == std::string_view::npos || semicolon < equals) {
    Fail(std::string(key) + ": the entry needs the form " + std::string(key) + " = value;");
  }
  return text_.substr(equals + 1, semicolon - equals - 1);
}

std::optional<double> RowEntries::Number(std::string_view key) const {
  const std::optional<std::string_view> value = Value(key);
  if (!value) return std::nullopt;
  double number = 0.0;
  // Trimmed only for the conversion; the message quotes the value as it stands in the row.
  if (const std::string fault = NumberFault(TrimWhiteSpace(*value), number); !fault.empty()) {
    Fail(std::string(key) + ": " + Quoted(*value) + fault);
  }
  return number;
}

std::optional<int> RowEntries::Whole(std::string_view key) const {
  const std::optional<std::string_view> value = Value(key);
  if (!value) return std::nullopt;
  int number = 0;
  if (!ParseInt(TrimWhiteSpace(*value), number)) {
    Fail(std::string(key) + ": " + Quoted(*value) + " is not a whole number");
  }
  return number;
}

double RowEntries::RequiredNumber(std::string_view key) const {
  const std::optional<double> number = Number(key);
  if (!number) Fail();
  return *number;
}

template <class T>
std::vector<T> RowEntries::Pieces(std::string_view key, std::string_view value, std::string_view delimiters,
                                  std::size_t atLeast, std::size_t atMost) const {
  std::vector<std::string> pieces;
  SplitString(value, delimiters, pieces);
  if (pieces.size() < atLeast) {
    Fail(std::string(key) + ": " + (atLeast == 1 ? std::string("a value") : std::to_string(atLeast) + " values") +
         " needed, found " + Quoted(value));
  }
  // With atMost = npos every piece is read; with a smaller limit the surplus pieces are neither
  // converted nor checked.
  std::vector<T> numbers(std::min(pieces.size(), atMost));
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const std::string_view piece = TrimWhiteSpace(pieces[i]);
    std::string fault;
    if constexpr (std::is_same_v<T, int>) {
      if (!ParseInt(piece, numbers[i])) fault = " is not a whole number";
    } else {
      fault = NumberFault(piece, numbers[i]);
    }
    if (!fault.empty()) Fail(std::string(key) + ": " + Quoted(pieces[i]) + fault);
  }
  return numbers;
}

std::vector<double> RowEntries::Numbers(std::string_view key, std::string_view value,
                                        std::string_view delimiters, std::size_t atLeast) const {
  return Pieces<double>(key, value, delimiters, atLeast, std::string_view::npos);
}

std::vector<int> RowEntries::WholeNumbers(std::string_view key, std::string_view value,
                                          std::string_view delimiters, std::size_t atLeast) const {
  return Pieces<int>(key, value, delimiters, atLeast, std::string_view::npos);
}

// Element 0 repeats the last value so that an interval reaching back over the turn of the year
// finds its left value at index 0. For k = 4, "1 2 3 4" gives {4, 1, 2, 3, 4}.
void RowEntries::ValueList(std::string_view key, std::vector<double>& target, int k) const {
  const std::optional<std::string_view> value = Value(key);
  if (!value) Fail();
  const auto count = static_cast<std::size_t>(k);
  const std::vector<double> numbers = Pieces<double>(key, *value, kListBlanks, count, count);
  target.assign(count + 1, 0.0);
  std::copy(numbers.begin(), numbers.end(), target.begin() + 1);
  target[0] = target[count];
}

}  // namespace zentrova
