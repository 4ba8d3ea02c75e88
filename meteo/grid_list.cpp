/*
 * Walks a text list that names one grid file per time step. LookForStartingDate scans with a
 * reader of its own, makes the start row current and remembers the position behind it. It has to
 * run before Next, which opens the member reader at that position when first needed and then
 * advances one row per call.
 */
#include "meteo/grid_list.h"

#include "core/DiagLog.h"
#include "core/exit_codes.h"

namespace zentrova {

GridList::GridList(DiagLog& log, const std::string& variableName, const std::string& fileName,
                   int additionalColumns)
    : rows_(log, "grid list", fileName, variableName), additionalColumns_(additionalColumns), reader_(rows_) {}

void GridList::OpenFail() const { rows_.Fail("FATAL: \nerror opening file " + FileName(), exit_code::kStationFile); }

std::string GridList::ReadGridName(const std::string& line, std::size_t pos, long lineNumber) const {
  const std::string_view name = NextWord(line, pos);
  if (name.empty()) rows_.FailAtLine(lineNumber, "the row names no grid file");
  return std::string(name);
}

void GridList::LookForStartingDate(const ModelDate& start) {
  DiagLog& log = rows_.Log();
  log << "looking for starting date " << start.day << "." << start.month << "." << start.year << " for "
      << rows_.VariableName() << " in " << FileName() << "[end-entry]";
  TextLineReader in(rows_);
  if (!in.Open(FileName())) OpenFail();
  std::string line;
  for (int k = 0; k < kHeaderLines && in.Next(line); ++k) {
  }
  bool found = false;
  while (!found && in.NextNonBlank(line)) {
    std::size_t pos = 0;
    ModelDate date;
    // A row whose date cannot be parsed ends the search, which then fails in the same way as a
    // list without the start date.
    if (!rows_.ParseRowDate(line, in.Line(), additionalColumns_, pos, date)) break;
    if (date.day == 1 && (date.hour == 0 || date.hour > 23)) log << ".";
    if (date == start) {
      gridFileName_ = ReadGridName(line, pos, in.Line());
      date_ = date;
      line_ = in.Line();
      found = true;
    }
  }
  if (!found) {
    rows_.Fail("FATAL: \nfile " + FileName() + " dosnt contain date " + std::to_string(start.day) + "." +
                   std::to_string(start.month) + "." + std::to_string(start.year) + ", hour " +
                   std::to_string(start.hour) + "(feof)!",
               exit_code::kStartDateMissing);
  }
  log << "[end-entry]";
  startOffset_ = in.Offset();
  startLine_ = in.Line();
  if (!in.Close()) rows_.Fail("FATAL: error closing " + FileName(), exit_code::kStationFileClose);
}

bool GridList::Next(long endKey) {
  if (ended_) return false;
  // The test looks at the row already current, so the first row at or past endKey is still
  // delivered and the following call ends the list. ended_ makes that final, even for a later,
  // larger endKey.
  if (DateKey(date_) >= endKey) {
    ended_ = true;
    if (reader_.IsOpen()) reader_.Close();
    return false;
  }
  if (!reader_.IsOpen() && !reader_.Open(FileName(), startOffset_, startLine_)) OpenFail();
  std::string line;
  std::size_t pos = 0;
  ModelDate date;
  if (!reader_.NextNonBlank(line) || !rows_.ParseRowDate(line, reader_.Line(), additionalColumns_, pos, date)) {
    ended_ = true;
    reader_.Close();
    return false;
  }
  gridFileName_ = ReadGridName(line, pos, reader_.Line());
  date_ = date;
  line_ = reader_.Line();
  return true;
}

}  // namespace zentrova
