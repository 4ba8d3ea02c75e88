/*
 * Routes the runoff of the subbasins through a list of channel elements, built from the routing
 * descriptions of the control file. The constructor reads the head, goes through the descriptions
 * twice, to count and then to build, and sizes the shared flow arrays. InitRouting, which needs
 * SetRunoffInput before it, connects internal abstractions with inflows and can warm up the
 * channels. In RunTimeStep the runoff passes from the input matrix into flows.F and on into the
 * sub-intervals of flows.G, and the elements route it in list order, upstream first. ReleaseModule
 * writes the end state and the fit statistics.
 */
#include "routing/abflussmodellklasse.h"

#include <cmath>
#include <sstream>

#include "core/DiagLog.h"
#include "core/StorageContentFile.h"
#include "core/exit_codes.h"

namespace zentrova {
namespace {

constexpr int kStatisticsPrecision = 5;
constexpr const char* kDefaultStorageName = "storage.ftz";
constexpr const char* kSection = "routing_model";
constexpr int kUnitMillimetres = 0;
constexpr int kUnitCubicMetres = 1;

// Without the soil model's subbasins the base reads the head from the
// model's zone table, so that a switched-on routing model is reported.
SubmodelSettings RoutingSettings(const SubmodelSettings& settings, const ZoneTable* soilZoneTable,
                                 const ModelDate& startDate) {
  SubmodelSettings s = settings;
  if (soilZoneTable != nullptr) s.zoneTable = soilZoneTable;
  s.endDate = startDate;
  return s;
}

[[noreturn]] void NoRunoff(DiagLog& log, const std::string& detail) {
  log << "FATAL: No valid discharges for discharge routing!\nYou have to run the model including at least "
         "precipitation interpolation and soil model\nif discharges are wished."
      << detail << "[end-entry]";
  throw exit_code::kNoRunoff;
}

// The line without its line end.
std::string WithoutLineEnd(const std::string& line) {
  // Both characters are stripped, so a line ending in CR LF gives the same text as one ending in
  // LF.
  std::size_t n = line.size();
  while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) --n;
  return line.substr(0, n);
}

}  // namespace

abflussmodellklasse::abflussmodellklasse(int& errorCode, const SubmodelSettings& settings,
                                         const ZoneTable* soilZoneTable, const ModelDate& start, int readFlag)
try : teilmodellklasse(RoutingSettings(settings, soilZoneTable, start), "routing_model", 1, true),
      storageReadFlag(readFlag),
      storageContentFile(settings.storageContentFile),
      outputList(settings.outputList),
      startDate(start) {
  errorCode = 0;
  lakeStartFlag = readFlag;
  // With the model switched off nothing below is set up; the public steps test the same parameter
  // and return before they touch the empty members.
  if (flowControlParameter == 0) return;
  if (soilZoneTable == nullptr) NoRunoff(*log, "\n(the soil model is switched off)");
  *log << "file " << "abfluss" << ", compiled at " << __DATE__ << ", " << __TIME__ << "[end-entry]";
  // Without a storage file from the caller the model owns one itself; storageContentFile then
  // points into ownStorageFile, so the two have to live equally long.
  if (storageContentFile == nullptr) {
    ownStorageFile = std::make_unique<StorageContentFile>(DefaultOutputDirectory, InitialStateDirectory);
    storageContentFile = ownStorageFile.get();
  }
  observedInput = flowControlParameter == 2;
  head.dt = timeInterval;
  const int nz = zoneTable->zoneCount;
  const auto zoneSlots = static_cast<std::size_t>(nz) + 1;
  // The zone vectors have nz + 1 slots because zones count from 1. Slot 0 of the shares is used as
  // well: CubicMetresPerSecondFactor multiplies by it.
  shares.share.assign(zoneSlots, 0.0);
  for (int z = 0; z <= nz; ++z) shares.share[static_cast<std::size_t>(z)] = zoneTable->zones[static_cast<std::size_t>(z)].share;
  shares.weight.assign(zoneSlots, 1.0);
  columnOfZone.assign(zoneSlots, 0);
  downstreamIndex.assign(zoneSlots, 0);
  elementOfZone.assign(zoneSlots, 0);
  upstreamList.assign(1, 0);

  // The order is fixed: ReadHead leaves descriptionStart, CountDescriptions seeks to it and forms
  // the totals, and BuildElements passes the inflow total to the parser.
  ReadHead();
  CountDescriptions();
  TakeLakeSettings();
  for (auto& sums : linearSums) sums.assign(zoneSlots, FitSums{});
  for (auto& sums : logarithmicSums) sums.assign(zoneSlots, FitSums{});
  BuildElements();
  // The rules are read in a loop of their own because they stand in other sections of the control
  // file. Reading them inside BuildElements would move the file position away from the next
  // description.
  for (auto& e : elements) {
    e->ReadReservoirRules(controlFile);
    e->ReadAbstractionRules(controlFile);
  }
  CheckUpstreamOrder();
  for (auto& e : elements) {
    e->CheckSubbasinArea();
    e->WriteWQTables();
  }
  int statisticsError = 0;
  statistics = std::make_unique<routstatistic>(statisticsError, *log, CellAreaGrid, nrows, ncols, zoneTable->zones,
                                               shares.share, nz, statisticsCode, kStatisticsPrecision,
                                               statisticsFileName, DefaultOutputDirectory, outputList);
  // The statistics object reports failure through its code argument; throwing that code brings it
  // to the handler below like the other failures.
  if (statisticsError != 0) throw statisticsError;
  ReadDischargeUnit();

  flows.nz = nz;
  flows.inflowTotal = totals.ZL;
  flows.nSub = head.nSub;
  // Slots 1..nz belong to the subbasins and the inflows follow from nz + 1. With nz = 10, ZL = 2
  // and AL = 3 the vector has 18 values, indices 0 to 17.
  flows.F.assign(static_cast<std::size_t>(nz + totals.ZL + totals.AL) + 3, 0.0);
  flows.G = Matrix2D(head.nSub, nz + totals.ZL);
  flows.Q.resize(static_cast<std::size_t>(nz + totals.ZL) + 1);
  // A value of -1 means that a zone has no observed runoff; 0 is a valid observation.
  flows.observedRunoff.assign(zoneSlots, -1.0);
  OpenObservedTable();
  CloseControlFile();
} catch (...) {
  // The members are already destroyed when the handler of a constructor's try block runs, so it
  // may use the parameters, such as settings.log, but not the member log. The code is thrown on
  // because a constructor cannot end normally from here.
  errorCode = CurrentFailureCode(exit_code::kOtherException, settings.log, "the routing model");
  throw errorCode;
}

// ------------------------------------------------------------ the head

void abflussmodellklasse::ReadHead() {
  std::string words[4];
  bool read = true;
  // The first failed read stops the further ones, and the words left empty go into the same
  // message as a word that is no number.
  for (std::string& w : words) read = read && controlFile.ReadWord(w);
  if (!read || !ParseDouble(words[0], head.qmin) || !ParseDouble(words[1], head.qmax) ||
      !ParseDouble(words[2], head.nInt) || !ParseInt(words[3], head.nSub)) {
    *log << "FATAL: values for min/max specific discharge and/or discharge and time interval splitting   \n"
            "not found in control file" << "[end-entry]";
    throw exit_code::kControlFile;
  }
  ReadRestOfLine(controlFile);
  // The checks are written as conditions that must hold, so a NaN, which fails any comparison, is
  // refused along with the values out of range.
  const auto check = [&](bool ok, const std::string& label, double value, const std::string& rule) {
    if (ok) return;
    *log << "FATAL: error in control file, " << label << " of " << name << " is " << value << "; " << rule
         << "[end-entry]";
    throw exit_code::kControlFile;
  };
  check(head.qmin > 0.0 && std::isfinite(head.qmin), "the min. specific discharge qmin", head.qmin,
        "it has to be above 0");
  check(head.qmax > 0.0 && std::isfinite(head.qmax), "the max. specific discharge qmax", head.qmax,
        "it has to be above 0");
  check(head.nInt >= 1.0 && head.nInt <= 1e6, "the number of intervals nInt", head.nInt,
        "it has to be 1 or more (at most 1000000)");
  check(head.nSub >= 1 && head.nSub <= 10000, "the number of time sub-intervals nSub", head.nSub,
        "it has to be 1 or more (at most 10000)");
  ReadControlValuePair(controlFile, statisticsFileName, statisticsCode, "name of the Qstatfiles for ");
  ReadControlValue(controlFile, observedFileName, "name of spec.discharge files for ");
  ReadColumnDescriptors();
  ReadControlValue(controlFile, rSquareOffset, "Zeitoffset fuer Beginn der R-square-Berechnung fuer ");
  // Both passes over the descriptions start from this position, so the head has to be read
  // completely before it is taken.
  descriptionStart = controlFile.Tell();
}

void abflussmodellklasse::ReadColumnDescriptors() {
  int count = 0;
  ReadControlValue(controlFile, count, "number column descriptors for");
  if (count < 0) ControlFileError("number column descriptors (0 or more) for", name);
  for (int k = 1; k <= count; ++k) {
    std::string word;
    int code = 0;
    int column = 0;
    if (!controlFile.ReadWord(word) || !ParseInt(word, code)) {
      *log << "FATAL: error reading a subbasin index for column indexing in routing model" << "[end-entry]";
      throw exit_code::kControlFile;
    }
    if (!controlFile.ReadWord(word) || !ParseInt(word, column) || column < 0) {
      *log << "FATAL: error reading a column number for column indexing in routing model" << "[end-entry]";
      throw exit_code::kControlFile;
    }
    ReadRestOfLine(controlFile);
    // The range test comes first because the code indexes zoneMap. An entry of 0 or less there
    // means that the code belongs to no subbasin.
    const bool known = code >= 0 && code <= zoneTable->highestCode && zoneTable->zoneMap[static_cast<std::size_t>(code)] > 0;
    if (!known) {
      *log << "FATAL: error in control file, column descriptor " << k << " of " << name << " names the subbasin code "
           << code << ", which is no subbasin of zonegrid_soilmodel" << "[end-entry]";
      throw exit_code::kControlFile;
    }
    // Column 0 is accepted and has the same effect as no descriptor: the zone is not compared with
    // observations. If a code is listed twice, the later column replaces the earlier one.
    columnOfZone[static_cast<std::size_t>(zoneTable->zoneMap[static_cast<std::size_t>(code)])] = column;
  }
}

// ------------------------------------------------------------ descriptions

void abflussmodellklasse::CountDescriptions() {
  // The list ends at the first line that is no description line, so some such line has to follow
  // it; reaching the end of the file first is fatal.
  const auto endOfFile = [&] {
    *log << "FATAL: error reading a routing description from control file! (eof reached)." << "[end-entry]";
    throw exit_code::kRoutingDescriptions;
  };
  controlFile.Seek(descriptionStart);
  std::string line;
  if (!controlFile.ReadLinePiece(line)) endOfFile();
  while (IsDescriptionLine(line)) {
    if (StartsDescription(line)) ++descriptionCount;
    // The totals are needed before the first element is built, as the parser gets the number of
    // inflows, and later they set the sizes of flows.F and flows.G.
    totals += CountKeywords(line);
    if (!controlFile.ReadLinePiece(line)) endOfFile();
  }
  *log << "number inbetween areas (routings)    : " << descriptionCount << "[end-entry]";
  *log << "number tributaries  total      (OL)  : " << totals.OL + totals.amp + totals.SUMTRIB << "[end-entry]";
  *log << " - flowing into another at the end   : " << totals.OL << "[end-entry]";
  *log << " - flowing into another at the start : " << totals.amp + totals.SUMTRIB << "[end-entry]";
  *log << "so the total of routingchannels is   : " << totals.OL + totals.SUMTRIB << "[end-entry]";
  *log << "number of inflows              (ZL)  : " << totals.ZL << "[end-entry]";
  *log << "number of abstractions         (AL)  : " << totals.AL << "[end-entry]";
  *log << "number reservoirs              (SP)  : " << totals.SP << "[end-entry]";
}

// Joins one description and its continuation lines into text. On entry line holds the first line;
// on return it holds the line that ended the description, so the next call goes on from there
// without reading again. False means that line starts no description, which ends the loop in
// BuildElements.
bool abflussmodellklasse::JoinDescription(std::string& line, std::string& text, std::vector<std::size_t>& lineStarts) {
  const auto checkLine = [&](const std::string& piece) {
    // The length is tested before the line end: a line cut at the piece length has no line end
    // either and would otherwise be reported as the end of the file.
    if (WithoutLineEnd(piece).size() >= ControlFileStream::kLinePiece) {
      *log << "FATAL: string is too long (max. " << static_cast<int>(kDescriptionLineLength) << " chars):\n" << piece
           << "[end-entry]";
      throw exit_code::kDescriptionTooLong;
    }
    if (!piece.empty() && piece.back() == '\n') return;
    *log << "FATAL: unexpected end of control file reached reading routing descriptions" << "[end-entry]";
    throw exit_code::kRoutingDescriptions;
  };
  if (!StartsDescription(line)) return false;
  checkLine(line);
  text = WithoutLineEnd(line);
  lineStarts.clear();
  for (;;) {
    std::string next;
    // A failed read goes through checkLine so that an end of file inside the list ends with its
    // message.
    if (!controlFile.ReadLinePiece(next)) checkLine(next);
    if (StartsDescription(next) || !IsDescriptionLine(next)) {
      line = next;
      return true;
    }
    checkLine(next);
    // The offset is taken before the line is appended and marks where the line begins in the
    // joined text. With 40 characters in the first line and 25 in the second, lineStarts becomes
    // 40, 65 if a third line follows. Nothing is put between the lines.
    lineStarts.push_back(text.size());
    text += WithoutLineEnd(next);
    if (text.size() > kDescriptionLength) {
      *log << "FATAL: routing description is too long (max. " << static_cast<int>(kDescriptionLength)
           << " chars):\n" << text.substr(0, 200) << "..." << "[end-entry]";
      throw exit_code::kDescriptionTooLong;
    }
  }
}

void abflussmodellklasse::BuildElements() {
  controlFile.Seek(descriptionStart);
  std::string line;
  controlFile.ReadLinePiece(line);
  const DescriptionChecks checks{zoneTable, totals.ZL, name};
  std::string text;
  std::vector<std::size_t> lineStarts;
  while (JoinDescription(line, text, lineStarts)) {
    // Elements are numbered from 1 in the order of the control file; elementOfZone and the order
    // check rely on these numbers, with 0 left for no element.
    const int number = static_cast<int>(elements.size()) + 1;
    *log << "reading routing description " << number << "[end-entry]";
    const RoutingDescription d = ParseRoutingDescription(text, lineStarts, number, checks, *log);
    elements.push_back(std::make_unique<routingclass>(log, d, head, *zoneTable, shares, observedInput, startDate,
                                                      ElementSettings()));
    EnterTopology(*elements.back());
  }
  // The first pass counts start lines wherever they stand in the list, while the second stops as
  // soon as a line does not start a description. A list that opens with a continuation line
  // therefore shows up here as a difference.
  if (static_cast<int>(elements.size()) != descriptionCount) {
    *log << "FATAL: rerror reading routing description \n2nd run, (1st run: o.k.)\n" << descriptionCount
         << " routing descriptions were counted, but " << static_cast<int>(elements.size()) << " were built"
         << "[end-entry]";
    throw exit_code::kRoutingDescriptions;
  }
}

ElementContext abflussmodellklasse::ElementSettings() {
  ElementContext c;
  c.inputDirectory = InitialStateDirectory;
  c.outputDirectory = DefaultOutputDirectory;
  c.grids = gridMemory;
  c.rowRanges = RowRangeTable;
  c.cellSize = cellsize;
  c.nodata = nodata_value;
  c.ncols = ncols;
  c.nrows = nrows;
  c.lakeFlag = lakeModel.flowControlParameter;
  c.lakeStartFlag = lakeStartFlag;
  // The elements get a pointer to a member of this model, or null when lakes are off, so the grids
  // have to stay in place as long as the elements use them.
  c.lakeGrids = lakeModel.LakesOn() ? &lakeGrids : nullptr;
  return c;
}

void abflussmodellklasse::EnterTopology(const routingclass& e) {
  const auto code = [&](int zone) { return static_cast<int>(zoneTable->zones[static_cast<std::size_t>(zone)].code); };
  for (int h : e.TributaryZones()) {
    const auto hs = static_cast<std::size_t>(h);
    // A nonzero entry means that an earlier tributary list already holds this subbasin. Letting it
    // pass would overwrite its downstream zone and send the same outflow into two channels.
    if (downstreamIndex[hs] != 0) {
      *log << "FATAL: subbasin " << code(h) << " flows into two channels (routing description " << e.GetNumber()
           << " for subbasin " << e.GetTGCode() << " and the one for subbasin " << code(downstreamIndex[hs])
           << "); the outflow of a subbasin can enter one channel only" << "[end-entry]";
      throw exit_code::kRoutingZoneCode;
    }
    upstreamList.push_back(h);
    downstreamIndex[hs] = e.GetZone();
  }
  elementOfZone[static_cast<std::size_t>(e.GetZone())] = e.GetNumber();
}

void abflussmodellklasse::CheckUpstreamOrder() const {
  for (const auto& e : elements) {
    for (int h : e->TributaryZones()) {
      // Elements are routed in list order, so an upstream one further down the list would deliver
      // its outflow too late for the step. A subbasin without a description of its own has the
      // number 0 and passes.
      const int upstream = elementOfZone[static_cast<std::size_t>(h)];
      if (upstream <= e->GetNumber()) continue;
      *log << "FATAL: error in control file, routing description " << e->GetNumber() << " (subbasin "
           << e->GetTGCode() << ") takes the outflow of subbasin " << GetElement(upstream).GetTGCode()
           << ", whose routing description " << upstream << " comes after it;\nlist the routing descriptions "
              "upstream first (a subbasin may not flow back into itself)" << "[end-entry]";
      throw exit_code::kControlFile;
    }
  }
}

// ------------------------------------------------------------ outputs and observed discharge

void abflussmodellklasse::ReadDischargeUnit() {
  FindSection("[output_interval]", true);
  std::string skipped;
  // The unit is the third value of the section, so two lines are read and dropped before it.
  controlFile.ReadLinePiece(skipped);
  controlFile.ReadLinePiece(skipped);
  ReadControlValue(controlFile, dischargeUnit, "unit of routed discharge (third value of [output_interval]) for ");
  const char* title = dischargeUnit == kUnitMillimetres   ? "routed discharge [mm per subbasin] "
                      : dischargeUnit == kUnitCubicMetres ? "routed discharge [ m3 per sec ] "
                                                          : "routed discharge (unknown measure)";
  statistics->WriteHeader(title, name, statisticsRegistry);
}

void abflussmodellklasse::OpenObservedTable() {
  const std::string path = PrefixDirectory(InitialStateDirectory, observedFileName);
  // A table that does not open is not fatal here: the model goes on without observed input.
  if (!observed.Open(*log, path, startDate, columnOfZone)) observedInput = false;
}

// Factor from mm per time step to m3/s for one zone; the reverse conversion divides by it. With a
// factor of 2, a routed 5 mm becomes 10 m3/s, and an observed 10 m3/s becomes 5 mm. It needs
// head.dt above 0.
double abflussmodellklasse::CubicMetresPerSecondFactor(int zone) const {
  const auto z = static_cast<std::size_t>(zone);
  return shares.share[0] * shares.share[z] * kMMToCubicMetresPerSecond / head.dt / shares.weight[z];
}

double abflussmodellklasse::RoutedDischarge(int zone) const {
  const double mm = flows.F[static_cast<std::size_t>(zone)];
  // Units other than m3/s, unknown ones included, leave the value in mm.
  return dischargeUnit == kUnitCubicMetres ? mm * CubicMetresPerSecondFactor(zone) : mm;
}

void abflussmodellklasse::UpdateObservedRunoff() {
  for (int z = 1; z <= flows.nz; ++z) {
    const int column = columnOfZone[static_cast<std::size_t>(z)];
    double value = -1.0;
    // Three things are needed for an observation: the input is switched on, the table is comparing
    // and the zone has a column. Otherwise the value stays -1.
    if (observedInput && observed.Comparing() && column > 0) value = observed.At(kRingNow, column);
    if (value >= 0.0 && dischargeUnit == kUnitCubicMetres) value /= CubicMetresPerSecondFactor(z);
    // Negative table values are all brought to -1, so readers of observedRunoff meet a single mark
    // for a missing value.
    flows.observedRunoff[static_cast<std::size_t>(z)] = value >= 0.0 ? value : -1.0;
  }
}

void abflussmodellklasse::CompareWithObserved() {
  if (!observed.Comparing()) return;
  ++comparedSteps;
  // The counter is raised before the test, so an offset of 24 leaves out the first 24 compared
  // steps and the 25th is the first to enter the sums.
  if (comparedSteps <= rSquareOffset) return;
  for (int z = 1; z <= flows.nz; ++z) {
    const int column = columnOfZone[static_cast<std::size_t>(z)];
    if (column == 0) continue;
    const double simulated = RoutedDischarge(z);
    // The same simulated value is paired with every row of the ring of observations, which gives
    // each row fit sums of its own.
    for (int row = 0; row < kRingRows; ++row) {
      AddFitPair(linearSums, logarithmicSums, row, z, simulated, observed.At(row, column));
    }
  }
}

void abflussmodellklasse::WriteStatistics() {
  statistics->BeginStep();
  for (int z = 1; z <= flows.nz; ++z) statistics->AddRoutedDischarge(z, RoutedDischarge(z));
  statistics->EndStepRouted(stepDate.year, stepDate.month, stepDate.day, stepDate.hour);
}

// ------------------------------------------------------------ start-up and steps

void abflussmodellklasse::SetRunoffInput(const Matrix2D* matrix) {
  if (flowControlParameter == 0) return;
  if (matrix == nullptr) NoRunoff(*log, "");
  // Zones are read from columns 1 to nz, so a matrix with fewer columns would be read past its end
  // by CopySubbasinRunoff. More columns do no harm.
  if (matrix->colHigh() < flows.nz) {
    NoRunoff(*log, "\n(the subbasin runoff holds " + std::to_string(matrix->colHigh()) + " subbasins, the routing "
                   "model " + std::to_string(flows.nz) + ")");
  }
  // The pointer alone is kept and the matrix is read again at every step, so its owner must keep
  // it alive and fill it before RunTimeStep.
  runoff = matrix;
}

void abflussmodellklasse::CopySubbasinRunoff() {
  for (int z = 1; z <= flows.nz; ++z) flows.F[static_cast<std::size_t>(z)] = (*runoff)[0][z];
}

void abflussmodellklasse::SpreadOverSubIntervals() {
  const int last = flows.nz + flows.inflowTotal;
  for (int i = 1; i <= flows.nSub; ++i) {
    // A sub-interval takes the full value, not a part of it: 3 mm with nSub = 4 gives four entries
    // of 3. It must therefore follow whatever sets flows.F for the step.
    for (int k = 1; k <= last; ++k) flows.G[i][k] = flows.F[static_cast<std::size_t>(k)];
  }
}

void abflussmodellklasse::ConnectionFault(int code, const std::string& message) const {
  *log << "FATAL: \n ---> Error in connecting internal abstractions with internal inflows:\n" << message
       << "[end-entry]";
  throw code;
}

// Finds the one internal abstraction with the code of the inflow and connects it. The search runs
// on after a match, since only a full pass over all elements shows whether a second abstraction
// carries the same code.
void abflussmodellklasse::ConnectInflow(const routingclass& receiver, const routingclass::InternalInflow& inflow) {
  AL_class* found = nullptr;
  for (const auto& e : elements) {
    for (int k = 1; k <= e->GetAbstractionCount(); ++k) {
      AL_class& a = e->GetAbstraction(k);
      if (!a.IsInternal() || a.GetNumber() != inflow.code) continue;
      // A second match, or an abstraction an inflow of the same code took
      // before: its water would arrive twice.
      if (found != nullptr || a.IsConnected()) {
        ConnectionFault(exit_code::kInflowConnectedTwice,
                        "in routing description " + std::to_string(e->GetNumber()) + " for TG " +
                            std::to_string(e->GetTGCode()) + ":\nInflow " + std::to_string(inflow.code) +
                            " is already connected to an internal abstraction.\nEach abstaction (AL-element) must "
                            "be conencted to exactly one internal inflow(ZL-element)\n");
      }
      if (e->GetTGCode() == receiver.GetTGCode()) {
        ConnectionFault(exit_code::kConnectionInOneSubbasin,
                        "Abstraction AL " + std::to_string(a.GetNumber()) + " from routing description " +
                            std::to_string(e->GetNumber()) + " and inflow ZL " + std::to_string(inflow.code) +
                            " are both defined for the same routing-subbasin TG " + std::to_string(e->GetTGCode()) +
                            ".\nthis is not allowed\n");
      }
      a.ConnectInternalInflow(receiver.GetZone(), flows.InflowIndex(a.GetNumber()), receiver.GetArea(),
                              receiver.GetDivisor(), inflow.catchmentArea);
      found = &a;
    }
  }
  if (found == nullptr) {
    ConnectionFault(exit_code::kUnconnectedInflow,
                    "in routing description " + std::to_string(receiver.GetNumber()) + " for TG " +
                        std::to_string(receiver.GetTGCode()) + ":\nInternal Inflow ZL " + std::to_string(inflow.code) +
                        " has no conenction to an internal abstraction.\nthis is not allowed\n");
  }
}

void abflussmodellklasse::ConnectInternalInflows() {
  *log << "checking connection of internal inflows and abstractions" << "[end-entry]";
  for (const auto& e : elements) {
    for (const routingclass::InternalInflow& inflow : e->InternalInflows()) ConnectInflow(*e, inflow);
  }
  // The loop above starts from the inflows and cannot notice an abstraction that none of them
  // named. Such an abstraction would take water out with nowhere to deliver it, so this second
  // pass looks for it.
  for (const auto& e : elements) {
    for (int k = 1; k <= e->GetAbstractionCount(); ++k) {
      const AL_class& a = e->GetAbstraction(k);
      if (!a.IsInternal() || a.IsConnected()) continue;
      ConnectionFault(exit_code::kUnconnectedAbstraction,
                      "in routing description " + std::to_string(e->GetNumber()) + " for TG " +
                          std::to_string(e->GetTGCode()) + ":\nInternal abstraction AL " +
                          std::to_string(a.GetNumber()) + " is not connected to any internal inflow.\n");
    }
  }
}

void abflussmodellklasse::InitRouting() {
  if (flowControlParameter == 0) return;
  if (runoff == nullptr) NoRunoff(*log, "");
  CopySubbasinRunoff();
  // The runoff copy covers zones 1..nz; the slots behind them start from 0, as no inflow has been
  // read or routed yet.
  std::fill(flows.F.begin() + flows.nz + 1, flows.F.end(), 0.0);
  UpdateObservedRunoff();
  for (auto& e : elements) e->InitFlowArrays(flows);
  SpreadOverSubIntervals();
  ConnectInternalInflows();
  for (auto& e : elements) e->InitChannelStorages();
  double hours = 0.0;
  for (const auto& e : elements) hours += e->MaxTravelHours();
  // The travel times of all elements are added, which is no less than the time along any single
  // path. At 50 hours and a step of 1440 minutes, 50 * 60 / 1440 = 2.08 gives 3 passes; the lower
  // bound of 1 covers a sum of 0.
  initialRoutings = std::max(1, static_cast<int>(std::ceil(hours * kMinutesPerHour / head.dt)));
  // Warm-up passes are made for the read flag 0 alone; with other flags the number of passes is
  // still set, but the channels are not routed here.
  if (storageReadFlag != 0) return;
  *log << "routing the initialization discharges (" << initialRoutings << " times)";
  // Slots 0..nz are saved and put back after each pass, so that all passes start from the same
  // runoff instead of the routed result of the one before. The slots behind nz are not restored.
  const auto zonesEnd = flows.F.begin() + flows.nz + 1;
  const std::vector<double> saved(flows.F.begin(), zonesEnd);
  for (int n = 0; n < initialRoutings; ++n) {
    SpreadOverSubIntervals();
    // There is no real date during the warm-up, so the elements get one made of zeros.
    for (auto& e : elements) e->RouteTimeStep(ModelDate{0, 0, 0, 0});
    *log << ".";
    std::copy(saved.begin(), saved.end(), flows.F.begin());
  }
  *log << "[end-entry]";
}

void abflussmodellklasse::RunTimeStep(const ModelDate& date) {
  if (flowControlParameter == 0) return;
  if (runoff == nullptr) NoRunoff(*log, "");
  teilmodellklasse::RunTimeStep(date);
  CopySubbasinRunoff();
  UpdateObservedRunoff();
  // External inflows have to be read before the spreading, which copies the inflow slots into the
  // sub-intervals together with the runoff.
  for (auto& e : elements) e->ReadExternalInflows(date);
  SpreadOverSubIntervals();
  for (auto& e : elements) e->RouteTimeStep(date);
  if (observed.IsOpen()) {
    // The comparison comes before Advance, while the ring still holds the observations that belong
    // to the step just routed.
    CompareWithObserved();
    observed.Advance(*log, date);
  }
  WriteStatistics();
}

void abflussmodellklasse::FlushRoutingOutput() {
  if (flowControlParameter == 0) return;
  if (statistics) statistics->FlushBuffer();
  for (auto& e : elements) e->FlushElementOutputs();
}

// ------------------------------------------------------------ storage content file

void abflussmodellklasse::ReadStorageContent(const std::optional<std::string>& fileName, int readFlag) {
  if (flowControlParameter == 0) return;
  // The name is kept even when nothing is read, because WriteStorageContent uses it at the end of
  // the run.
  storageFileName = fileName;
  if (!fileName || readFlag == 0 || readFlag == 2 || readFlag == 4) return;
  StorageSectionReader in(*log, storageContentFile->ReadPath(*fileName), kSection);
  in.OpenOrEnd();
  if (!in.FindSection()) in.End(std::string("error looking for the section ") + kSection + " in " + in.Path());
  int position = 1;
  // The elements read in list order, the same order in which WriteStorageContent writes them.
  for (auto& e : elements) e->ReadStorageState(in, position);
}

void abflussmodellklasse::WriteStorageContent() {
  // The section is put together in memory and handed over as one text. Without a file name from
  // ReadStorageContent it goes to the default storage name.
  std::ostringstream section;
  section << "[" << kSection << "]\n";
  for (const auto& e : elements) e->WriteStorageState(section);
  section << "\n";
  storageContentFile->WriteSection(storageFileName.value_or(kDefaultStorageName), kSection, section.str(), *log);
}

void abflussmodellklasse::ReleaseModule() {
  if (flowControlParameter > 0) {
    // State and fit statistics are written only after a successful initialization, and before the
    // elements are released, since the state comes from them. The statistics are finished after
    // the fit statistics have been added, and the base class is released last.
    if (GetInitialized() != 0) WriteStorageContent();
    if (GetInitialized() != 0 && observed.IsOpen()) statistics->WriteFitStatistics(linearSums, logarithmicSums);
    if (statistics) statistics->Finish();
    for (auto& e : elements) e->ReleaseModule();
  }
  teilmodellklasse::ReleaseModule();
}

}  // namespace zentrova
