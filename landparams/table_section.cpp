/*
 * Supplies the checks and the row reader behind ReadTableRows. The count is checked before the
 * table is allocated, rows are then read one by one, and their codes are compared once all are
 * parsed. Failures found here are logged and end with the exit code of the table.
 */
#include "landparams/table_section.h"

#include <unordered_map>

namespace zentrova {

void CheckRowCount(DiagLog& log, const ControlFileStream& in, int count, const TableSection& section) {
  // Tested before the cast to std::size_t below, which would turn -1 into a huge count.
  if (count < 0) {
    log << "FATAL: " << section.table << ": the number of " << section.rows << " must not be negative, not "
        << count << "[end-entry]";
    throw section.failure.exitCode;
  }
  const std::size_t lines = in.RemainingLines();
  if (static_cast<std::size_t>(count) <= lines) return;
  log << "FATAL: " << section.table << ": " << count << " " << section.rows
      << " announced, but the control file has only " << lines << " lines left for them" << "[end-entry]";
  throw section.failure.exitCode;
}

RowText ReadRowText(ControlFileStream& in, DiagLog& log, const TableSection& section, int index, int count) {
  RowText row;
  if (!in.ReadLine(row.text)) {
    log << "FATAL: " << section.table << ": the control file ends before row " << index << " of " << count
        << " rows" << "[end-entry]";
    throw section.failure.exitCode;
  }
  row.braced = section.isBraced(row.text);
  if (!row.braced) return row;
  row.text += '\n';
  std::string line;
  // A row with "}" on its first line reads no further line.
  while (row.text.find('}') == std::string::npos) {
    if (!in.ReadLine(line)) {
      // The message names the code in the row if it can be read, otherwise the position of the
      // row.
      const int code = ReadRowHead(row.text).code.value_or(index);
      RowEntries(log, section.failure, code, row.text)
          .Fail("the row has no closing \"}\" before the end of the control file");
    }
    row.text += line;
    row.text += '\n';
  }
  return row;
}

void CheckUniqueCodes(DiagLog& log, const std::vector<int>& codes, const TableSection& section) {
  std::unordered_map<int, std::size_t> firstRow;
  for (std::size_t k = 1; k < codes.size(); ++k) {
    // try_emplace keeps an existing entry, so codes 4, 7, 4 report row 1 and row 3.
    const auto [first, isNew] = firstRow.try_emplace(codes[k], k);
    if (isNew) continue;
    log << "FATAL: " << section.table << ": the code " << codes[k] << " stands in row " << first->second
        << " and again in row " << k << "; every row needs a code of its own" << "[end-entry]";
    throw section.failure.exitCode;
  }
}

}  // namespace zentrova
