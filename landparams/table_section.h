// The skeleton that the parameter tables of the control file share
// ("[landuse_table]", "[multilayer_landuse]", "[soil_table]"): a row count,
// then count rows in section order, each beginning on a line of its own. A
// braced row
//   code name { key = value; ... }
// runs from its first line on to the first line that holds "}"; every other
// row is one line. The table holds count + 1 records: entry 0 describes the
// table (its code is the count), row i carries the code i until it is read.
// Every row needs a code of its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/DiagLog.h"
#include "core/modelobject.h"
#include "landparams/row_entries.h"

namespace zentrova {

struct TableSection {
  const char* countLabel;     // the row count in messages: "number of soil types in [soil_table]"
  const char* table;          // the table in messages: "soil table"
  const char* rows;           // its rows in messages: "soil types"
  const RowFailure& failure;  // a malformed row; its exit code also ends a table that is cut short
  bool (*isBraced)(const std::string& firstLine);  // whether a row is a braced row
};

// One row as the section holds it.
struct RowText {
  std::string text;  // its line; a braced row: all its lines, each with its line end
  bool braced = false;

  std::string_view FirstLine() const { return std::string_view(text).substr(0, text.find('\n')); }
};

// Ends the run with the table's exit code unless the row count just read is
// at least 0 and no larger than the lines left in the control file (every
// row takes at least one line), so that nothing is allocated for rows that
// cannot be there.
void CheckRowCount(DiagLog& log, const ControlFileStream& in, int count, const TableSection& section);

// Reads row index of count (a file that ends first ends the run).
RowText ReadRowText(ControlFileStream& in, DiagLog& log, const TableSection& section, int index, int count);

// Ends the run with the table's exit code when two rows carry one code;
// codes[k] is the code of row k (k = 1..n, element 0 unused).
void CheckUniqueCodes(DiagLog& log, const std::vector<int>& codes, const TableSection& section);

// No check of a row against the row before it.
struct NoCheckAfter {
  template <class Row>
  void operator()(DiagLog&, const Row&, const Row&) const {}
};

// Reads the row count and the rows of the section in whose body the control
// file of settings stands: parse(row, rowText) fills the record of each row,
// and checkAfter(log, row, previous row) checks every row from the second on
// as soon as it is read.
template <class Row, class Parse, class CheckAfter = NoCheckAfter>
std::vector<Row> ReadTableRows(modelobject& settings, DiagLog& log, const TableSection& section, Parse parse,
                               CheckAfter checkAfter = {}) {
  ControlFileStream& in = settings.GetControlFile();
  int count = 0;
  settings.ReadControlValue(in, count, section.countLabel);
  CheckRowCount(log, in, count, section);
  std::vector<Row> table;
  table.reserve(static_cast<std::size_t>(count) + 1);
  table.emplace_back(count);
  for (int i = 1; i <= count; ++i) {
    table.emplace_back(i);
    parse(table.back(), ReadRowText(in, log, section, i, count));
    if (i > 1) checkAfter(log, table.back(), table[table.size() - 2]);
  }
  std::vector<int> codes(table.size());
  for (std::size_t k = 1; k < table.size(); ++k) codes[k] = table[k].GetCode();
  CheckUniqueCodes(log, codes, section);
  return table;
}

// The check of rows that must all have one layer count: head + the row's
// code + ": " + its count + " layers, but " + rowNoun + the code of the row
// before + ": " + its count + " layers)\n\n"; the run ends with exitCode.
struct EqualLayerCounts {
  const char* head;
  const char* rowNoun;
  int exitCode;

  template <class Row>
  void operator()(DiagLog& log, const Row& row, const Row& previous) const {
    if (row.LayerCount == previous.LayerCount) return;
    log << head << row.GetCode() << ": " << row.LayerCount << " layers, but " << rowNoun << previous.GetCode()
        << ": " << previous.LayerCount << " layers)\n\n" << "[end-entry]";
    throw exitCode;
  }
};

}  // namespace zentrova
