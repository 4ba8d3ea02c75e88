// Reading the rows of the parameter tables of the control file ("[landuse_table]",
// "[soil_table]", "[multilayer_landuse]").
//
// A braced row begins with its code and name and holds entries
//   key = value ;
// in any order and over any number of lines. A key is found as a whole word
// (a key that is part of a longer name, such as "ksat" in "ksat_topmodel", is
// not found there); its value text is what stands between the first "=" and
// the first ";" after it. Numbers are read strictly: the whole value (or
// list piece) must be the number.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>


namespace zentrova {

class DiagLog;

// White space, the separators of numbers in a list.
inline constexpr std::string_view kListBlanks = " \t\r\n";
// White space, ";" and ",", the separators of counted lists.
inline constexpr std::string_view kCountedListDelimiters = " \t\r\n;,";

// How a table reports a malformed row: head + code + tail + the row text.
struct RowFailure {
  const char* head;  // e.g. "FATAL: landuse table code "
  const char* tail;  // e.g. ": some values could not be read\n"
  int exitCode;
};

enum class KeyOccurrence { First, Last };

// Reads a table number: "" when the whole token is a finite number, else
// why it is none (" is not a number", " is not a finite number").
std::string NumberFault(std::string_view token, double& value);

// Code and name from the start of a row (the words before its first "{").
struct RowHead {
  std::optional<int> code;
  std::string name;  // empty when the row has no second word
};
RowHead ReadRowHead(std::string_view text);

// The row text from its first "{" on; the whole text when it has none.
std::string_view FromFirstBrace(std::string_view text);

// Logs a WARNING for every entry of a row (from its first "{" on) whose key
// is none of the known keys: "<table> code <code>: unknown key ..."; the
// readers ignore such an entry.
void WarnUnknownKeys(DiagLog& log, std::string_view table, int code, std::string_view text,
                     std::span<const std::string_view> known);

// The entries of one row, with the failure report of its table. The code
// is read at every report, so that a row reports the code it has read.
class RowEntries {
 public:
  RowEntries(DiagLog& log, const RowFailure& failure, const int& code, std::string_view text)
      : log_(log), failure_(failure), code_(code), text_(text) {}

  std::string_view text() const { return text_; }
  void SetText(std::string_view text) { text_ = text; }

  // Logs the row failure (detail, when given, on a line of its own before the
  // row text) and throws the table's exit code.
  [[noreturn]] void Fail(const std::string& detail = "") const;

  bool Has(std::string_view key) const;
  // The value text of a key; none when the key is absent. A key without
  // "=" and ";" after it fails the row.
  std::optional<std::string_view> Value(std::string_view key,
                                        KeyOccurrence which = KeyOccurrence::First) const;

  // Absent: none; present but not a number: the row fails.
  std::optional<double> Number(std::string_view key) const;
  std::optional<int> Whole(std::string_view key) const;
  // Absent: the row fails.
  double RequiredNumber(std::string_view key) const;

  // The value text split at the delimiters into numbers; fewer than
  // `atLeast` numbers, or a piece that is not a number, fail the row.
  std::vector<double> Numbers(std::string_view key, std::string_view value, std::string_view delimiters,
                              std::size_t atLeast) const;
  std::vector<int> WholeNumbers(std::string_view key, std::string_view value,
                                std::string_view delimiters, std::size_t atLeast) const;

  // Elements 1..k of target from the first k numbers of the key's value
  // (separated by white space), element 0 := element k. The key is required.
  void ValueList(std::string_view key, std::vector<double>& target, int k) const;

 private:
  // The pieces of value as numbers: at least atLeast of them, the first
  // atMost read; a piece that is not a number fails the row.
  template <class T>
  std::vector<T> Pieces(std::string_view key, std::string_view value, std::string_view delimiters,
                        std::size_t atLeast, std::size_t atMost) const;

  DiagLog& log_;
  const RowFailure& failure_;
  const int& code_;
  std::string_view text_;
};

}  // namespace zentrova
