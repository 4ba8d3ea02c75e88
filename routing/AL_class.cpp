/*
 * Takes water out of a channel flow step by step, with the amount set by limits, by a table file
 * or by a rule, and logs it to a file for some modes. InitAbstraction has to run first, because
 * reading the parameters needs its log, areas and time step; ReadAbstractionParams then parses the
 * text and opens the files. In each step AbstractionTimeStep works in mm on the reference area and
 * adds what it took to a sum shared with the caller. Rows for the output file collect in a buffer
 * that is appended to disk when full or on request.
 */
#include "routing/AL_class.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "core/file_io.h"
#include "core/signals.h"
#include "core/strings.h"
#include "core/write_error.h"
#include "routing/number_text.h"
#include "routing/table_dates.h"
#include "routing/routing_flows.h"

namespace zentrova {
namespace {

constexpr unsigned long kInputBudget = 1000000;  // bytes of input rows kept in memory
constexpr std::size_t kMaxFileName = 1200;
constexpr const char* kOutputHeader = "YY\tMM\tDD\tHH\tm^3/s";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The other states, such as unreadable, count as no rows, so callers test CheckTableReadable first
// to report the right error.
bool HasRows(const TableFileBuffer& t) {
  return t.GetState() == TableFileBuffer::kMoreBlocks || t.GetState() == TableFileBuffer::kLastBlock;
}

}  // namespace

std::string AL_class::Where() const {
  return "(routing description " + std::to_string(context.elementNumber) + ", subbasin " +
         std::to_string(context.subbasinCode) + ")";
}

std::string AL_class::Describe() const { return "abstraction " + std::to_string(number) + " " + Where(); }

// Does not return, and the code after its calls relies on that. The exception is a plain int, the
// exit code.
void AL_class::Fail(int code, const std::string& message) const {
  *context.log << "FATAL: " << message << "[end-entry]";
  throw code;
}

void AL_class::Warn(const std::string& message) const { *context.log << "WARNING: " << message << "[end-entry]"; }

double AL_class::FlowToMM(double flow, double area, double dt) { return flow * kCubicMetresPerSecondToMM * dt / area; }
double AL_class::MMToFlow(double mm, double area, double dt) { return mm * area * kMMToCubicMetresPerSecond / dt; }

bool AL_class::IsInternal() const {
  return mode == AbstractionMode::Intern || mode == AbstractionMode::InternWithRule ||
         mode == AbstractionMode::InternFromReservoir;
}

// FromFile belongs here too: it reads its amounts from one file and logs to another. Buffering and
// flushing ask this same question because outputRows gets its row size in CreateOutputFile, which
// runs for these modes.
bool AL_class::WritesFile() const {
  return mode == AbstractionMode::Extern || mode == AbstractionMode::FromFile ||
         mode == AbstractionMode::ExternWithRule;
}

void AL_class::InitAbstraction(const AbstractionContext& c) {
  context = c;
  referenceArea = c.area / c.divisor;
}

void AL_class::AdjustArea(double area) {
  const double newReference = area / context.divisor;
  // The limits are depths, so they are rescaled to keep the same volume: 2 mm on a reference area
  // of 50 become 1 mm on 100. This has to happen before referenceArea is replaced; fraction has no
  // unit and stays.
  qmin *= referenceArea / newReference;
  qmax *= referenceArea / newReference;
  context.area = area;
  referenceArea = newReference;
}

// ------------------------------------------------------------ the part

std::string AL_class::WordAt(std::size_t& position, const std::string& what) const {
  const std::string& text = *part;
  while (position < partEnd && IsBlank(text[position])) ++position;
  std::size_t end = position;
  while (end < partEnd && !IsBlank(text[end])) ++end;
  std::string word = text.substr(position, end - position);
  position = end;
  // Cuts a closing bracket and what follows it, so "12)" reads as 12. The position is already
  // behind the whole word, and a word that starts with the bracket counts as missing.
  word = word.substr(0, word.find(')'));
  if (word.empty()) {
    Fail(exit_code::kControlFile, "error in control file, " + what + " of " + Describe() +
                                      " is missing (\"" + text.substr(partBegin, partEnd - partBegin) + "\")");
  }
  return word;
}

double AL_class::NumberAt(std::size_t& position, const std::string& what) const {
  const std::string word = WordAt(position, what);
  double value = 0.0;
  if (!ParseDouble(word, value)) {
    Fail(exit_code::kControlFile, "error in control file, " + what + " of " + Describe() + " " + NoNumberText(word) +
                                      ": \"" + word + "\"");
  }
  return value;
}

std::size_t AL_class::BehindEquals(std::size_t position, const std::string& what) const {
  const std::size_t equals = part->find('=', position);
  if (equals == std::string::npos || equals >= partEnd) {
    Fail(exit_code::kControlFile, "error in control file, no \"=\" before " + what + " of " + Describe() + " (\"" +
                                      part->substr(partBegin, partEnd - partBegin) + "\")");
  }
  return equals + 1;
}

void AL_class::ReadLimits(std::size_t& position) {
  qmin = NumberAt(position, "Qmin (the flow kept in the channel)");
  fraction = NumberAt(position, "the fraction of the flow above Qmin");
  qmax = NumberAt(position, "Qmax (the largest abstraction)");
  const std::string unit = WordAt(position, "the unit of Qmin and Qmax (mm or m3/s)");
  const bool perSecond = unit.find("m^3/s") != std::string::npos || unit.find("m3/s") != std::string::npos ||
                         unit.find("m3s") != std::string::npos;
  // A unit without one of these spellings is taken as mm. The conversion uses the reference area
  // and time step at the time of reading; a later change of area goes through AdjustArea.
  if (perSecond) {
    qmin = FlowToMM(qmin, referenceArea, context.dt);
    qmax = FlowToMM(qmax, referenceArea, context.dt);
  }
}

void AL_class::ReadFileParams(std::size_t& position) {
  const std::size_t key = part->find("input_file", position);
  if (key == std::string::npos || key >= partEnd) {
    Fail(exit_code::kControlFile, "error in control file, no \"input_file =\" found for " + Describe());
  }
  // 10 is the length of "input_file", so the search for the equals sign starts behind the key.
  position = BehindEquals(key + 10, "the input file name");
  inputFileName = WordAt(position, "the input file name");
  position = BehindEquals(position, "the column number");
  const std::string word = WordAt(position, "the column number");
  if (!ParseInt(word, column)) {
    Fail(exit_code::kControlFile, "error in control file, the column number of " + Describe() +
                                      " is not an integer: \"" + word + "\"");
  }
  position = BehindEquals(position, "the output file name");
  outputFileName = WordAt(position, "the output file name");
}

void AL_class::ReadAbstractionParams(int n, const std::string& description, std::size_t begin, std::size_t end,
                                     const ModelDate& start) {
  // Set before parsing, since the error messages name the abstraction by it.
  number = n;
  part = &description;
  partBegin = begin;
  partEnd = std::min(end, description.size());
  std::size_t position = BehindEquals(begin, "the mode");
  const std::string word = WordAt(position, "the mode");
  if (word == "intern") {
    mode = AbstractionMode::Intern;
  } else if (word == "intern_with_rule") {
    mode = AbstractionMode::InternWithRule;
  } else if (word == "intern_with_rule_from_reservoir") {
    mode = AbstractionMode::InternFromReservoir;
  } else if (word == "extern" || word == "extern_with_rule") {
    mode = word == "extern" ? AbstractionMode::Extern : AbstractionMode::ExternWithRule;
    outputFileName = WordAt(position, "the output file name");
  } else if (word == "from_file") {
    mode = AbstractionMode::FromFile;
    ReadFileParams(position);
  } else {
    Fail(exit_code::kAbstractionMode, "the modus \"" + word + "\" is not supported for abstraction " +
                                          std::to_string(n) + " " + Where());
  }
  // The rule modes and the reservoir mode read no limits. For extern the output file name has been
  // consumed by now, so Qmin is the next word.
  if (mode == AbstractionMode::Intern || mode == AbstractionMode::Extern) ReadLimits(position);
  // The text belongs to the caller and is borrowed for the parsing; the steps below work from the
  // member fields.
  part = nullptr;
  // Opening the input table first means that a bad column or a missing start date ends the run
  // before the output file is created.
  if (mode == AbstractionMode::FromFile) OpenInputTable(start);
  if (WritesFile()) CreateOutputFile();
}

// ------------------------------------------------------------ files

void AL_class::PrefixDirectory(const std::string& directory, std::string& fileName) const {
  // The qualified name is needed, as the member function of the same name hides the free one.
  fileName = zentrova::PrefixDirectory(directory, fileName);
  if (fileName.size() > kMaxFileName) {
    Fail(exit_code::kControlFile, "the output file name of " + Describe() + " is longer than " +
                                      std::to_string(kMaxFileName) + " characters: " + fileName.substr(0, 80) + "...");
  }
}

void AL_class::OpenInputTable(const ModelDate& start) {
  table.Open(inputFileName, kInputBudget);
  if (table.GetState() == TableFileBuffer::kCannotOpen) {
    Fail(exit_code::kAbstractionFileOpen, "error opening " + inputFileName + " for abstraction " +
                                              std::to_string(number) + " " + Where());
  }
  CheckTableReadable();
  if (column < 0 || column >= table.GetValueCount()) {
    Fail(exit_code::kRoutingDescriptions, "the column " + std::to_string(column) + " of " + Describe() +
                                              " is not in " + inputFileName + ", whose value columns are 0.." +
                                              std::to_string(table.GetValueCount() - 1) +
                                              " (0 = the first column after the four date columns)");
  }
  // The loop steps before it tests a date, hence the move back ahead of it. On success the table
  // stands on the row of the start date, which TableAbstraction reads first.
  table.MoveRow(-1);
  do {
    table.NextRow();
  } while (HasRows(table) && !(RowDate(table) == start));
  // A malformed row also ends the loop, so this check comes before the one below, which would
  // report it as a date not found.
  CheckTableReadable();
  if (!HasRows(table)) {
    Fail(exit_code::kRoutingDescriptions, "starting date " + DateText(start) + " in " + inputFileName +
                                              " not found. (" + Describe() + ")");
  }
}

void AL_class::CreateOutputFile() {
  PrefixDirectory(context.outputDirectory, outputFileName);
  std::string header = kOutputHeader;
  header += "\n";
  OutputFile out;
  // The file starts with three lines: column heads, the name abstraction_n, and the column heads
  // again.
  const std::string head = header + "abstraction_" + std::to_string(number) + "\n" + header;
  if (!out.Open(outputFileName)) {
    Fail(exit_code::kAbstractionFileOpen, "error opening " + outputFileName + " for abstraction " +
                                              std::to_string(number) + " " + Where());
  }
  if (!out.Write(head.data(), head.size()) || !out.Close()) FatalWriteError(*context.log, outputFileName, 1);
  const std::size_t values = 1 + static_cast<std::size_t>(context.tracerCount);
  // One value for the abstraction and one per tracer. The buffer's row count is its byte budget
  // divided by the size of a row of doubles, dates included.
  outputRows.Reset(values, kOutputBufferBytes / ((RowBuffer::kDateFields + values) * sizeof(double)));
}

void AL_class::BufferAbstractionRow(const ModelDate& d, std::span<const double> values) {
  if (!WritesFile()) return;
  // Makes room before the new row is added, so the full buffer reaches the disk in date order.
  if (outputRows.Full()) FlushAbstractionBuffer(1);
  const std::span<double> row = outputRows.Add(d);
  // Stops at the shorter of the two, so surplus values are dropped rather than written past the
  // row.
  for (std::size_t v = 0; v < values.size() && RowBuffer::kDateFields + v < row.size(); ++v) {
    row[RowBuffer::kDateFields + v] = values[v];
  }
}

void AL_class::FlushAbstractionBuffer(int flag) {
  if (!WritesFile() || flag <= 0 || outputRows.Empty()) return;
  // Ctrl-C is held off so that an interrupt cannot leave half a block in the file. The handler has
  // to be put back on both ways out, also before Fail throws.
  IgnoreCtrlC();
  *context.log << "flushing to disk: " << outputFileName << " (" << static_cast<long>(kOutputBufferBytes)
               << " buffersize)" << "[end-entry]";
  OutputFile out;
  if (!out.Open(outputFileName, true)) {
    InstallCtrlCHandler();
    Fail(exit_code::kAbstractionFileAppend, "error opening " + outputFileName + " for abstraction " +
                                                std::to_string(number) + " " + Where());
  }
  const std::string text = outputRows.Text();
  const bool written = out.Write(text.data(), text.size()) && out.Close();
  // The text has been taken already, so the rows can go even when the write failed; that case ends
  // in the fatal error below.
  outputRows.Clear();
  InstallCtrlCHandler();
  if (!written) FatalWriteError(*context.log, outputFileName, 2);
}

// ------------------------------------------------------------ one step

void AL_class::ConnectInternalInflow(int receiving, int own, double area, double divisor, double inflowArea) {
  receivingColumn = receiving;
  ownColumn = own;
  receivingArea = area;
  receivingDivisor = divisor;
  ownArea = inflowArea;
}

void AL_class::CheckTableReadable() const {
  if (table.GetState() != TableFileBuffer::kUnreadable) return;
  Fail(exit_code::kInflowEnd, "error reading from " + inputFileName + " for " + Describe() +
                                  (table.GetDataRow() == 0 ? std::string(": no data row can be read")
                                                           : " at data row " + std::to_string(table.GetDataRow()) +
                                                                 ": a value is missing or no finite number"));
}

double AL_class::TableAbstraction(const ModelDate& d) {
  // A date with month 0 or less skips the checks here and the step to the next row below, so such
  // a call reads the current row without using it up.
  if (d.month > 0) {
    CheckTableReadable();
    if (!HasRows(table)) {
      Fail(exit_code::kInflowEnd, "error reading from " + inputFileName + " for " + Describe() + " at data row " +
                                      std::to_string(table.GetDataRow()) + ": the table ends before the model period");
    }
    if (!(RowDate(table) == d)) {
      const ModelDate row = RowDate(table);
      Fail(exit_code::kInflowDate, "error comparing dates in " + inputFileName + " for " + Describe() +
                                       " at data row " + std::to_string(table.GetDataRow()) + ":\n     read: " +
                                       DateText(row) + ",\nshould be: " + DateText(d));
    }
  }
  double flow = table.GetValue(column);
  // A negative flow counts as 0 from here on; the flag limits the warning to one for this
  // abstraction, while the value is replaced each time.
  if (flow < 0.0) {
    if (!warnedNegative) {
      Warn("the abstraction of " + Describe() + " in " + inputFileName + " at data row " +
           std::to_string(table.GetDataRow()) + " is " + std::to_string(flow) +
           " m3/s (below 0 or missing); such values count as 0 (given once)");
      warnedNegative = true;
    }
    flow = 0.0;
  }
  // Moves on after the value is read. An unreadable row or the end of the table is reported by the
  // next dated call, so a table that ends with the last step raises no error.
  if (d.month > 0) table.NextRow();
  return FlowToMM(flow, referenceArea, context.dt);
}

double AL_class::AbstractionTimeStep(const RoutingFlows* flows, double& sum, double q, const ModelDate& d) {
  date = d;
  // q is the flow in mm before abstractions and sum what earlier ones have taken. Keeping left at
  // 0 or more also gives the clamp below a valid range.
  const double left = std::max(0.0, q - sum);
  double t = 0.0;
  switch (mode) {
    case AbstractionMode::Intern:
    case AbstractionMode::Extern: {
      // With q = 10, qmin = 4 and fraction = 0.5, w is 3. If sum is 3, 7 - 3 leaves the 4 that
      // must stay and 3 is taken; if sum is 5, 5 - 3 would leave 2, so w is cut to 1. Below qmin w
      // turns negative and becomes 0.
      double w = q - sum >= qmin ? (q - qmin) * fraction : 0.0;
      if (qmin > (q - sum) - w) w = (q - sum) - qmin;
      t = std::min(qmax, std::max(0.0, w));
      break;
    }
    case AbstractionMode::FromFile:
      t = TableAbstraction(d);
      break;
    case AbstractionMode::InternWithRule:
    case AbstractionMode::ExternWithRule:
      t = RuleAbstraction(flows, d, MMToFlow(q, referenceArea, context.dt));
      break;
    // InternFromReservoir has no case of its own, so it takes 0 here and leaves sum as it was.
    default:
      break;
  }
  // A table or a rule can ask for more than the channel holds. Cutting t before it is added keeps
  // sum from passing q, on which the next abstraction of the step relies.
  t = std::clamp(t, 0.0, left);
  sum += t;
  return t;
}

}  // namespace zentrova
