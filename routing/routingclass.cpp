/*
 * Routes the flow of one subbasin, its tributaries and inflows through their channels, then
 * through the reservoirs at the outlet. Construction builds a discharge table for each channel and
 * opens the inflow files; CheckSubbasinArea then sets the weights. InitFlowArrays stores the
 * pointer to the shared RoutingFlows, so it has to precede the methods that use it. In a step the
 * input of a channel passes through the buffer Y from sub-channel to sub-channel, and the weighted
 * results add up in H, which becomes the flow of the zone. A storage file carries the state
 * between runs in one fixed order.
 */
#include "routing/routingclass.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <ostream>

#include "core/DiagLog.h"
#include "core/StorageContentFile.h"
#include "core/exit_codes.h"
#include "core/linear_storage.h"
#include "core/strings.h"
#include "core/units.h"
#include "core/write_error.h"
#include "routing/number_text.h"
#include "routing/table_dates.h"

namespace zentrova {
namespace {

constexpr unsigned long kInflowBudget = 100000;  // bytes of inflow rows kept in memory
constexpr int kFirstValueColumn = 5;             // inflow columns count the four date columns
constexpr double kMissingInflow = -9998.0;       // inflow values not above it count as 0
constexpr double kAreaTolerance = 0.001;         // km2
constexpr int kValuesPerLine = 10;               // queue values per line of the storage file

// snprintf cuts results longer than 31 characters. With "wq_tabZL.%.3d" a code of 7 gives
// "wq_tabZL.007".
std::string Numbered(const char* format, int value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}


}  // namespace

// d.tgCode indexes zoneMap without a check, so d has to come from the parser, which refuses codes
// that are no zone.
routingclass::routingclass(DiagLog* logRef, const RoutingDescription& d, const TableHead& head, const ZoneTable& z,
                           ZoneShares& s, bool observed, const ModelDate& start, const ElementContext& elementContext)
    : modelobject(logRef, ""),
      number(d.number),
      tgCode(d.tgCode),
      zone(z.zoneMap[static_cast<std::size_t>(d.tgCode)]),
      area(d.area),
      divisor(d.divisor),
      dt(head.dt),
      nSub(head.nSub),
      counts(d.counts),
      observedInput(observed),
      zones(z),
      shares(s),
      context(elementContext) {
  name = "routingmodel";
  ownWeight = shares.share[static_cast<std::size_t>(zone)];
  // Sub-intervals count from 1. Entry 0 of H later takes the sum over the step; entry 0 of Y is no
  // input and is kept out of the maximum in RouteSubChannel.
  H.assign(static_cast<std::size_t>(nSub) + 1, 0.0);
  Y.assign(static_cast<std::size_t>(nSub) + 1, 0.0);
  // Sized once before any channel is filled: FindInflowStart computes an inflow's number from the
  // address of its channel in this vector.
  channels.resize(d.channels.size());
  for (std::size_t j = 0; j < d.channels.size(); ++j) {
    channels[j].description = d.channels[j];
    BuildChannel(channels[j], head);
  }
  OpenInflowTables(start);
  for (std::size_t k = 0; k < d.abstractions.size(); ++k) SetAblaufModus(d, k, start);
  for (std::size_t k = 0; k < d.reservoirs.size(); ++k) SetSpeicherParams(d, k);
  CheckReservoirAbstractions();
}

std::string routingclass::ChannelName(const Channel& c) const {
  const char* kind = c.description.kind == ChannelKind::Tributary      ? "OL "
                     : c.description.kind == ChannelKind::SumTributary ? "SUMTRIB "
                                                                       : "ZL ";
  return kind + std::to_string(c.description.code) + " of routing description " + std::to_string(number) +
         " (subbasin " + std::to_string(tgCode) + ")";
}

// The checks stand between BuildWQTable and BuildTranslation, so the translation is laid out only
// for a table whose velocities, travel time and queue length are within the limits.
void routingclass::BuildChannel(Channel& c, const TableHead& head) {
  const ChannelDescription& d = c.description;
  if (const std::string negative = NegativeChannelValues(d.values); !negative.empty()) {
    *log << "WARNING: the channel values " << negative << " of " << ChannelName(c)
         << " are below 0; they take their defaults, as values of 0 do" << "[end-entry]";
  }
  c.values = WithChannelDefaults(d.values);
  c.table = BuildWQTable(c.values, head);
  if (const int row = FirstBadRow(c.table); row > 0) {
    *log << "FATAL: error in control file, the waterlevel-discharge table of " << ChannelName(c) << " has in row "
         << row << " a mean velocity of " << c.table.v[row] << " m/s and a travel time of " << c.table.t[row]
         << " h;\nthe channel values give no flow (check widths, Manning coefficients and slope)" << "[end-entry]";
    throw exit_code::kControlFile;
  }
  // The negated form also refuses a NaN step count.
  if (!(TravelSteps(c.table) <= kMaxTravelSteps)) {
    *log << "FATAL: error in control file, the travel time of " << ChannelName(c)
         << " at the smallest discharge of its table is " << c.table.t[1] << " h, " << TravelSteps(c.table)
         << " time steps of " << dt << " min; a channel may take at most " << kMaxTravelSteps
         << " steps\n(check its length l = " << c.values.length << " m, its slope, widths and Manning coefficients, "
            "and qmin)" << "[end-entry]";
    throw exit_code::kControlFile;
  }
  if (const double positions = QueueLength(c.table); positions > kMaxQueueLength) {
    *log << "FATAL: error in control file, the translation queue of " << ChannelName(c) << " would hold "
         << positions << " positions (" << nSub << " time sub-intervals per step); at most " << kMaxQueueLength
         << " can be kept\n(check nSub and the channel values)" << "[end-entry]";
    throw exit_code::kControlFile;
  }
  BuildTranslation(c.table);
  if (d.kind == ChannelKind::Inflow) {
    // Inflows lie behind the zones: with 12 zones the inflow of code 3 has flow index 15. The
    // start value of an extern inflow is set later by FindInflowStart; an intern one starts with
    // 0.
    c.flowIndex = zones.zoneCount + d.code;
    c.initialInflow = d.mode == InflowMode::Constant ? d.constant : 0.0;
  } else {
    // A joined channel belongs to the zone of its first code. The other zones go to memberZones,
    // and JoinTributaries brings their flow into that first index.
    c.flowIndex = zones.zoneMap[static_cast<std::size_t>(d.code)];
    for (int m : d.members) c.memberZones.push_back(zones.zoneMap[static_cast<std::size_t>(m)]);
  }
}

// ------------------------------------------------------------ inflows

void routingclass::InflowFault(const Channel& c, int code, const std::string& message) const {
  *log << "FATAL: " << message << " (" << ChannelName(c) << ")" << "[end-entry]";
  throw code;
}

// Column 5 is value 0 of the table, since four date columns stand before it. The test for missing
// values has to come first: -9999 gives 0, while -0.5 and -9997 are faults.
double routingclass::InflowValue(const Channel& c) const {
  const TableFileBuffer& t = c.inflowTable;
  const double v = t.GetValue(c.description.column - kFirstValueColumn);
  if (v <= kMissingInflow) return 0.0;
  if (v < 0.0) {
    InflowFault(c, exit_code::kInflowEnd,
                "the inflow " + NumberText(v) + " m3/s in " + c.inflowPath + " at data row " +
                    std::to_string(t.GetDataRow()) + ", column " + std::to_string(c.description.column) +
                    " is negative; an inflow is 0 or more (-9999 and below: missing, counts as 0)");
  }
  return v;
}

// Acts only on an unreadable row; the end of the file is left to the caller to judge.
void routingclass::CheckInflowTableReadable(const Channel& c) const {
  const TableFileBuffer& t = c.inflowTable;
  if (t.GetState() != TableFileBuffer::kUnreadable) return;
  InflowFault(c, exit_code::kInflowEnd,
              "error reading from " + c.inflowPath + " for inflow " + std::to_string(c.description.code) +
                  (t.GetDataRow() == 0 ? std::string(": no data row can be read")
                                       : ": data row " + std::to_string(t.GetDataRow()) +
                                             " cannot be read (a value is missing or no finite number)"));
}

// Moves the table to the row where the search begins, then on to the start date, and leaves it
// there, so that the first call of ReadExternalInflows compares its date with this row.
void routingclass::FindInflowStart(Channel& c, const ModelDate& start) {
  const ChannelDescription& d = c.description;
  TableFileBuffer& t = c.inflowTable;
  const long headerLines = t.Open(c.inflowPath, kInflowBudget);
  // The inflows stand last in the channel order: with 3 OL and 1 SUMTRIB the channel at index 5 is
  // inflow 5 + 1 - 4 = 2.
  const int k = static_cast<int>(&c - channels.data()) + 1 - counts.OL - counts.SUMTRIB;
  if (t.GetState() == TableFileBuffer::kCannotOpen) {
    InflowFault(c, exit_code::kInflowOpen, "error opening " + c.inflowPath + " for inflow " + std::to_string(k));
  }
  CheckInflowTableReadable(c);
  long line = headerLines + 1;
  for (; line < d.row && t.GetState() != TableFileBuffer::kPastEnd; ++line) t.NextRow();
  CheckInflowTableReadable(c);
  if (t.GetState() != TableFileBuffer::kMoreBlocks && t.GetState() != TableFileBuffer::kLastBlock) {
    InflowFault(c, exit_code::kRoutingDescriptions, "error searching in " + c.inflowPath + " for row " +
                                                        std::to_string(d.row) + "\nactual reached row: " +
                                                        std::to_string(line));
  }
  // The loop ends on the date, at the end of the file or on an unreadable row. The unreadable case
  // is reported first, so that a damaged row is not taken for a missing date.
  while (!(RowDate(t) == start) && (t.GetState() == TableFileBuffer::kMoreBlocks ||
                                     t.GetState() == TableFileBuffer::kLastBlock)) {
    t.NextRow();
  }
  CheckInflowTableReadable(c);
  if (!(RowDate(t) == start)) {
    InflowFault(c, exit_code::kRoutingDescriptions,
                "starting date " + DateText(start) + " in " + c.inflowPath + " not found (search started at row " +
                    std::to_string(d.row) + ")");
  }
  // With 3 value columns, columns 5 to 7 are accepted; 8 asks for a fourth value and fails.
  if (d.column < kFirstValueColumn || d.column - (kFirstValueColumn - 1) > t.GetValueCount()) {
    InflowFault(c, exit_code::kRoutingDescriptions,
                "there is not the required number of columns in " + c.inflowPath + " for reading ZL[" +
                    std::to_string(k) + "] and the follwoing 0 tracer values starting from column " +
                    std::to_string(d.column));
  }
  c.initialInflow = InflowValue(c);
}

void routingclass::OpenInflowTables(const ModelDate& start) {
  for (Channel& c : channels) {
    if (c.description.kind != ChannelKind::Inflow || c.description.mode != InflowMode::Extern) continue;
    c.inflowPath = PrefixDirectory(context.inputDirectory, c.description.fileName);
    FindInflowStart(c, start);
  }
}

// Has to be called once for each time step in date order, because a call uses up one row of each
// table and demands that its date equals that of the step.
void routingclass::ReadExternalInflows(const ModelDate& date) {
  for (Channel& c : channels) {
    if (c.description.kind != ChannelKind::Inflow || c.description.mode != InflowMode::Extern) continue;
    TableFileBuffer& t = c.inflowTable;
    // The state tested is that of the row which NextRow reached in the call before. A file that
    // ends with the last step therefore gives no fault.
    CheckInflowTableReadable(c);
    if (t.GetState() == TableFileBuffer::kPastEnd) {
      InflowFault(c, exit_code::kInflowEnd,
                  "error reading from " + c.inflowPath + " (or from its buffer) for inflow " +
                      std::to_string(c.description.code) + "\nreached end of file!");
    }
    const ModelDate row = RowDate(t);
    if (!(row == date)) {
      InflowFault(c, exit_code::kInflowDate,
                  "error comparing dates in " + c.inflowPath + ":\n     read: " + std::to_string(row.year) + "." +
                      std::to_string(row.month) + "." + std::to_string(row.day) + ", " + std::to_string(row.hour) +
                      ". h,\nshould be: " + std::to_string(date.year) + "." + std::to_string(date.month) + "." +
                      std::to_string(date.day) + ", " + std::to_string(date.hour) + ". h.\n");
    }
    // The result is mm over the channel's catchment: 2 m3/s for 60 min are 7200 m3, which over 12
    // km2 make 0.6 mm.
    flows->F[static_cast<std::size_t>(c.flowIndex)] = FlowToMM(InflowValue(c), c.values.catchmentArea, dt);
    t.NextRow();
  }
}

// Names the inflows that have neither a file nor a constant. Their G values have to stand in m3/s
// when RouteTimeStep begins, since ReceiveInternalInflow converts them there.
std::vector<routingclass::InternalInflow> routingclass::InternalInflows() const {
  std::vector<InternalInflow> result;
  for (const Channel& c : channels) {
    if (c.description.kind == ChannelKind::Inflow && c.description.mode == InflowMode::Intern) {
      result.push_back(InternalInflow{c.description.code, c.values.catchmentArea});
    }
  }
  return result;
}

// Converts G in place, so a second call in the same step would convert twice. F takes the value of
// the first sub-interval, not the mean.
void routingclass::ReceiveInternalInflow(const Channel& c) {
  const int h = c.flowIndex;
  for (int i = 1; i <= nSub; ++i) flows->G[i][h] = FlowToMM(flows->G[i][h], c.values.catchmentArea, dt);
  flows->F[static_cast<std::size_t>(h)] = flows->G[1][h];
}

// ------------------------------------------------------------ reservoirs

void routingclass::SetSpeicherParams(const RoutingDescription& d, std::size_t k) {
  // InitReservoir hands over the surroundings, then the keys between position and end of the part
  // are read. StartLake comes after both because it may read back the reservoir's volume.
  ReservoirContext r;
  r.log = log;
  r.subbasinCode = tgCode;
  r.elementNumber = number;
  r.grids = context.grids;
  r.zones = &zones;
  r.rowRanges = context.rowRanges;
  r.cellSize = context.cellSize;
  r.nodata = context.nodata;
  r.ncols = context.ncols;
  r.nrows = context.nrows;
  r.lakeFlag = context.lakeFlag;
  r.lakeGrids = context.lakeGrids;
  r.inputDirectory = context.inputDirectory;
  r.outputDirectory = context.outputDirectory;
  auto reservoir = std::make_unique<SP_class>();
  reservoir->InitReservoir(r);
  const ReservoirPart& part = d.reservoirs[k];
  reservoir->ReadReservoirParams(part.number, d.text, part.position, part.end);
  reservoir->BuildLakeLevelVolumeTable();
  reservoir->OpenBalanceFile();
  StartLake(*reservoir);
  reservoirs.push_back(std::move(reservoir));
}

// The flag decides which side leads: with 0 the lake level follows from the volume the reservoir
// has, otherwise InitLakeVolume sets the start.
void routingclass::StartLake(SP_class& r) const {
  if (context.lakeStartFlag != 0) {
    r.InitLakeVolume();
  } else {
    r.SetLakeLevel(r.GetVolume());
  }
}

// The rules are read from the stream one after the other, so they have to stand there in the order
// of the reservoirs in the description.
void routingclass::ReadReservoirRules(ControlFileStream& controlFile) {
  for (auto& r : reservoirs) {
    r->ReadReservoirRule(controlFile);
    const double release = r->RuleRelease(nullptr, {}, ModelDate{0, 0, 0, 0}, 0.0, dt);
    // Caps the start release at what would empty the reservoir within one step: 7200 m3 and steps
    // of 60 min allow at most 2 m3/s.
    r->SetRelease(std::min(release, r->GetVolume() / kSecondsPerMinute / dt));
  }
}

// Reservoirs stand in series: each takes its inflow from F of the zone and puts its release back
// there, where the next one finds it.
void routingclass::RouteReservoirs(const ModelDate& date) {
  // Flows of the element are mm over A / f, so 100 km2 and a divisor of 2 convert over 50 km2.
  const double referenceArea = area / divisor;
  const double stepSeconds = dt * kSecondsPerMinute;
  for (std::size_t s = 0; s < reservoirs.size(); ++s) {
    SP_class& r = *reservoirs[s];
    const bool last = s + 1 == reservoirs.size();
    const double inflow = MMToFlow(flows->F[static_cast<std::size_t>(zone)], referenceArea, dt);
    // The sum in mm becomes a rate in m3/s and then a volume per step. Only the last reservoir
    // gets it, so that the same water is not passed to several; a date with month 0 gives 0.
    const double abstracted =
        last && date.month > 0 ? MMToFlow(abstractionSum, referenceArea, dt) * stepSeconds : 0.0;
    const std::span<ReservoirAbstraction* const> fromReservoir =
        last ? std::span<ReservoirAbstraction* const>(reservoirAbstractions) : std::span<ReservoirAbstraction* const>();
    r.ReservoirTimeStep(flows, std::span<const double>(&inflow, 1), fromReservoir, dt, 0.0, abstracted, date);
    const double release = FlowToMM(r.GetRelease(), referenceArea, dt);
    flows->F[static_cast<std::size_t>(zone)] = release;
    // The release is one value per step, so the course within the step that the channels gave is
    // levelled here.
    for (int i = 1; i <= nSub; ++i) flows->G[i][zone] = release;
    if (date.month > 0) r.BufferBalanceRow(date);
  }
}

void routingclass::FlushElementOutputs() {
  for (auto& a : abstractions) a->FlushAbstractionBuffer(1);
  for (auto& r : reservoirs) r->FlushBalanceBuffer(1);
}

// ------------------------------------------------------------ start-up

void routingclass::CheckSubbasinArea() {
  // Has to run once for each element, upstream elements first: it reads the shares of the
  // tributary zones and then replaces the share of its own zone by the sum, which an element
  // downstream takes as this zone's total.
  std::vector<double>& share = shares.share;
  double sum = ownWeight = share[static_cast<std::size_t>(zone)];
  for (Channel& c : channels) {
    if (c.description.kind == ChannelKind::Inflow) continue;
    // A channel that starts in the element's own zone adds nothing for it, as that share is
    // already in the sum.
    c.weight = c.flowIndex == zone ? 0.0 : share[static_cast<std::size_t>(c.flowIndex)];
    for (int m : c.memberZones) c.weight += share[static_cast<std::size_t>(m)];
    sum += c.weight;
  }
  // An own share of 0.2 and a tributary of 0.3 make a sum of 0.5. With a divisor of 1 the weights
  // are 0.4 and 0.6, with 2 they are 0.8 and 1.2.
  ownWeight = ownWeight / sum * divisor;
  for (Channel& c : channels) c.weight = c.weight / sum * divisor;
  share[static_cast<std::size_t>(zone)] = sum;
  shares.weight[static_cast<std::size_t>(zone)] = divisor;
  const double total = share[0];
  // share[0] is the basin area in km2: a sum of 0.5 in a basin of 200 km2 makes 100 km2. When it
  // is 0 the area of the control file stays.
  if (total > 0.0 && std::fabs(area - total * sum) > kAreaTolerance) {
    *log << "INFO: Basin " << tgCode << ": area in contr.file: " << area << " <-> zone-grid " << total * sum
         << " (adjusted to the latter)" << "[end-entry]";
    area = total * sum;
    for (auto& a : abstractions) a->AdjustArea(area);
  }
}

void routingclass::WriteWQTables() {
  for (const Channel& c : channels) {
    const ChannelDescription& d = c.description;
    std::string first;
    std::string fileName;
    if (d.kind == ChannelKind::Inflow) {
      fileName = Numbered("wq_tabZL.%.3d", d.code);
      first = "waterlevel-discharge-table for the channel of inflow " + std::to_string(d.code) +
              " to the outlet of subbasin " + std::to_string(tgCode) + "\n";
    } else if (d.members.empty()) {
      fileName = Numbered("wq_table.%.3d", c.flowIndex);
      first = "waterlevel-discharge-table for the channel of subbasin " + std::to_string(d.code) +
              " to the outlet of subbasin " + std::to_string(tgCode) + "\n";
    } else {
      fileName = Numbered("wq_table.%.3d", c.flowIndex);
      first = "waterlevel-discharge-table for the channel of subbasins " + std::to_string(d.code);
      // The last member is left for the " and ": code 3 with members 5 and 7 reads "3, 5 and 7".
      for (std::size_t m = 0; m + 1 < d.members.size(); ++m) first += ", " + std::to_string(d.members[m]);
      first += " and " + std::to_string(d.members.back()) + " to the outlet of subbasin " + std::to_string(tgCode) +
               "\n";
    }
    // The head is rebuilt from the table itself, so the file shows the row count and largest
    // discharge in use; 11 rows are 10 intervals.
    TableHead head{c.table.qmin, 0.0, 0.0, nSub, dt};
    head.nInt = c.table.rows - 1.0;
    head.qmax = c.table.q[static_cast<std::size_t>(c.table.rows)];
    std::ofstream out(fileName, std::ios::trunc);
    if (!out.is_open()) {
      *log << "FATAL: error opening file " << fileName << " (check user rights or disk space)" << "[end-entry]";
      throw exit_code::kWQTableCreate;
    }
    out << first << FormatWQTable(c.table, c.values, head);
    // Closing first flushes the stream, so that a full disk shows up in the test that follows.
    out.close();
    if (!out) FatalWriteError(*log, fileName, 1);
  }
}

// Positions count from 1, and the nSub positions beyond storageCount leave room for the shift in
// RouteSubChannel.
void routingclass::FillQueue(int flowIndex, const wqtab& table, double value) {
  std::vector<double>& q = flows->Q[static_cast<std::size_t>(flowIndex)];
  q.assign(static_cast<std::size_t>(table.storageCount + nSub) + 1, value);
  q[0] = 0.0;
}

// Keeps a pointer to f, so f has to live as long as the element routes. The inflows are converted
// into F first, because the queues are then filled from it.
void routingclass::InitFlowArrays(RoutingFlows& f) {
  flows = &f;
  for (const Channel& c : channels) {
    if (c.description.kind != ChannelKind::Inflow) continue;
    f.F[static_cast<std::size_t>(c.flowIndex)] = FlowToMM(c.initialInflow, c.values.catchmentArea, dt);
  }
  // An observed runoff of 0 counts as a value; a negative one means none. Inflow indices lie above
  // nz, so the index is tested before observedRunoff is read.
  const auto start = [&](int h) {
    const double observed = h <= f.nz ? f.observedRunoff[static_cast<std::size_t>(h)] : -1.0;
    return observedInput && observed >= 0.0 ? observed : f.F[static_cast<std::size_t>(h)];
  };
  for (const Channel& c : channels) {
    // Members get a queue of their own although RouteSubChannel moves only that of the channel's
    // first zone; the storage file holds a block for each.
    for (int m : c.memberZones) FillQueue(m, c.table, start(m));
    FillQueue(c.flowIndex, c.table, start(c.flowIndex));
  }
}

// Starts each sub-channel in a steady state, its outflow equal to the inflow. Needs F as
// InitFlowArrays leaves it.
void routingclass::InitChannelStorages() {
  for (Channel& c : channels) {
    wqtab& w = c.table;
    const double inflow = flows->F[static_cast<std::size_t>(c.flowIndex)];
    const int r = w.FindTableIndex(inflow);
    for (int k = 1; k <= w.N; ++k) {
      for (int i = 1; i <= nSub; ++i) w.Qaus[k][i] = inflow;
      // This is the position R - 1 that RouteSubChannel leaves behind, so a first step with the
      // same delay finds no gap and no overlap. With nSub 1, a stride of 5 and a delay of 3,
      // sub-channel 2 starts at 1 + 5 + 3 = 9.
      w.queuePosition[static_cast<std::size_t>(k)] = nSub + (k - 1) * w.Stride() + w.delay[static_cast<std::size_t>(r)];
      w.qvzuq[static_cast<std::size_t>(k)] = 0.0;
      w.account[static_cast<std::size_t>(k)] = 0.0;
    }
  }
}

// Row 1 of a table has its smallest discharge. The time is cut to whole hours, so 5.8 h count as
// 5; without channels the result is 0.
double routingclass::MaxTravelHours() const {
  double largest = 0.0;
  for (const Channel& c : channels) largest = std::max(largest, std::trunc(c.table.t[1]));
  return largest;
}

std::vector<int> routingclass::TributaryZones() const {
  std::vector<int> result;
  for (const Channel& c : channels) {
    if (c.description.kind == ChannelKind::Inflow) continue;
    result.push_back(c.flowIndex);
    result.insert(result.end(), c.memberZones.begin(), c.memberZones.end());
  }
  return result;
}

// ------------------------------------------------------------ one step

double routingclass::JoinTributaries(const Channel& c) {
  // Averages the mm values of the joined zones by their reference areas and writes the mean over
  // the first zone's G. Areas of 0.2 and 0.3 with 1 and 2 mm give (0.2 + 0.6) / 0.5 = 1.6 mm. The
  // sum of the areas is returned for the factor in AddChannelOutflow.
  const auto u = [&](int m) {
    return shares.share[static_cast<std::size_t>(m)] / shares.weight[static_cast<std::size_t>(m)];
  };
  double weights = u(c.flowIndex);
  for (int m : c.memberZones) weights += u(m);
  for (int i = 1; i <= nSub; ++i) {
    double sum = u(c.flowIndex) * flows->G[i][c.flowIndex];
    for (int m : c.memberZones) sum += u(m) * flows->G[i][m];
    flows->G[i][c.flowIndex] = sum / weights;
  }
  return weights;
}

// An observed value fills all sub-intervals alike. For a joined channel the value of its first
// zone replaces the mean of the whole group.
void routingclass::ChannelInput(const Channel& c) {
  const int h = c.flowIndex;
  const double observed = h <= flows->nz ? flows->observedRunoff[static_cast<std::size_t>(h)] : -1.0;
  for (int i = 1; i <= nSub; ++i) {
    Y[static_cast<std::size_t>(i)] = observedInput && observed >= 0.0 ? observed : flows->G[i][h];
  }
}

// Translation of sub-channel k through the channel's queue, then the two
// linear storages.
void routingclass::RouteSubChannel(Channel& c, int k) {
  wqtab& w = c.table;
  std::vector<double>& q = flows->Q[static_cast<std::size_t>(c.flowIndex)];
  const int S = w.Stride();
  const auto ks = static_cast<std::size_t>(k);
  // The largest input of the step sets one delay for all its sub-intervals.
  const int d = w.delay[static_cast<std::size_t>(w.FindTableIndex(*std::max_element(Y.begin() + 1, Y.end())))];
  // R is the first slot for the new input, W the last one filled before. With nSub 1 and
  // sub-channel 1, a delay of 2 gives R = 4 and leaves position 3. A delay of 3 in the next step
  // gives R = 5, so slot 4 is a gap; a delay of 1 gives R = 3, so slot 3 is written again.
  const int R = d + nSub + S * (k - 1) + 1;
  const int W = w.queuePosition[ks];
  // A longer delay leaves a gap, which is filled with the smaller of the last queued value and the
  // first new one. The amount put in is taken from account.
  if (W + 1 < R) {
    const double v = std::min(q[static_cast<std::size_t>(W)], Y[1]);
    for (int l = W + 1; l < R; ++l) q[static_cast<std::size_t>(l)] = v;
    w.account[ks] -= (R - W - 1) * v;
  }
  for (int l = R; l < R + nSub; ++l) {
    const double e = Y[static_cast<std::size_t>(l - R + 1)];
    double& slot = q[static_cast<std::size_t>(l)];
    // A shorter delay overwrites slots still filled from the step before; the smaller of the old
    // and the new value is added to account before the old one is lost.
    if (l <= W) w.account[ks] += e >= slot ? slot : e;
    slot = e;
  }
  // Moves the queue towards the outlet by nSub slots. The last slots read are the front of
  // sub-channel k + 1, whose outflow has already been taken because RouteTimeStep counts k down.
  for (int p = S * (k - 1) + 1; p <= S * k; ++p) q[static_cast<std::size_t>(p)] = q[static_cast<std::size_t>(p + nSub)];
  w.queuePosition[ks] = R - 1;

  const auto first = q.begin() + nSub * (k - 1) + 2;
  const double P = w.floodShare[static_cast<std::size_t>(w.FindTableIndex(*std::max_element(first, first + nSub)))];
  const double P0 = w.qvzuq[ks];
  const double ch = w.meanFactor;
  const double cf = w.floodFactor;
  for (int i = 1; i <= nSub; ++i) {
    // After the shift the first nSub slots hold what leaves the translation in this step. O is the
    // outflow of the same sub-interval in the step before, so Qaus is replaced only after it has
    // been read; Y then carries the new outflow to sub-channel k - 1.
    const double I = q[static_cast<std::size_t>(S * (k - 1) + i)];
    const double O = w.Qaus[k][i];
    const double out = SplitLinearStoragesOutflow(I, O, P, P0, ch, cf);
    Y[static_cast<std::size_t>(i)] = out;
    w.Qaus[k][i] = out;
  }
  // Enters the next step as P0, the share before the change.
  w.qvzuq[ks] = P;
}

// Brings mm over the channel's own area to mm over the reference area A / f of the element, using
// the shares and weights that CheckSubbasinArea has set. For an inflow, a catchment of 20 km2 at
// an area of 100 km2 and a divisor of 2 gives the factor 0.4.
void routingclass::AddChannelOutflow(const Channel& c, double joinedWeight) {
  double factor = 0.0;
  switch (c.description.kind) {
    case ChannelKind::Inflow:
      factor = c.values.catchmentArea / area * divisor;
      break;
    case ChannelKind::SumTributary:
      // joinedWeight is the sum of share / weight over the group, so this is the formula of a
      // single tributary with that sum in place of one zone.
      factor = divisor / shares.share[static_cast<std::size_t>(zone)] * joinedWeight;
      break;
    case ChannelKind::Tributary:
      factor = c.weight / shares.weight[static_cast<std::size_t>(c.flowIndex)];
      break;
  }
  for (int i = 1; i <= nSub; ++i) H[static_cast<std::size_t>(i)] += factor * Y[static_cast<std::size_t>(i)];
}

void routingclass::RouteTimeStep(const ModelDate& date) {
  // The zone's own runoff is taken up first, as its G is overwritten with the routed flow further
  // down. The G values of the tributary zones have to be those of this step already.
  for (int i = 1; i <= nSub; ++i) H[static_cast<std::size_t>(i)] = ownWeight * flows->G[i][zone];
  for (Channel& c : channels) {
    const double joinedWeight = c.memberZones.empty() ? 0.0 : JoinTributaries(c);
    if (c.description.kind == ChannelKind::Inflow && c.description.mode == InflowMode::Intern) {
      ReceiveInternalInflow(c);
    }
    ChannelInput(c);
    // Sub-channel N is the inlet and 1 the outlet.
    for (int k = c.table.N; k >= 1; --k) RouteSubChannel(c, k);
    AddChannelOutflow(c, joinedWeight);
  }
  double sum = 0.0;
  for (int i = 1; i <= nSub; ++i) {
    flows->G[i][zone] = H[static_cast<std::size_t>(i)];
    sum += H[static_cast<std::size_t>(i)];
  }
  H[0] = sum;
  // F is the mean of the sub-intervals: 1, 2 and 3 mm give 2. RouteReservoirs takes its inflow
  // from it, so it has to be set before.
  flows->F[static_cast<std::size_t>(zone)] = sum / nSub;
  TakeAbstractions(date);
  RouteReservoirs(date);
  HandOverReservoirAbstractions();
}

// ------------------------------------------------------------ storage file

void routingclass::WriteQueueBlock(std::ostream& out, int flowIndex, const wqtab& table, const char* kind) const {
  out << 0 << " " << flowIndex << " (tracer/flow index and " << kind << ")\n";
  const std::vector<double>& q = flows->Q[static_cast<std::size_t>(flowIndex)];
  char buffer[32];
  for (int p = 1; p <= nSub + table.storageCount; ++p) {
    // %g keeps six significant digits, so a run continued from the file starts from rounded
    // values.
    std::snprintf(buffer, sizeof buffer, "%g ", q[static_cast<std::size_t>(p)]);
    out << buffer;
    if (p % kValuesPerLine == 0) out << "\n";
  }
  out << "\n";
}

void routingclass::WriteStorageBlock(std::ostream& out, int localIndex, const wqtab& table) const {
  char buffer[32];
  for (int e = 1; e <= table.N; ++e) {
    for (int i = 1; i <= nSub; ++i) {
      std::snprintf(buffer, sizeof buffer, "%g ", table.Qaus[e][i]);
      out << buffer;
    }
    // The channel number in this remark is read back by StoredInflowTable, so the words "local
    // tributary " have to match the mark in StoredChannelNumber.
    out << " (wqtab[local tributary " << localIndex << "].Qaus[subchannel " << e << "][1.." << nSub << "])\n";
    std::snprintf(buffer, sizeof buffer, "%g", table.qvzuq[static_cast<std::size_t>(e)]);
    out << buffer << " (wqtab[local tributary " << localIndex << "].qvzuq[subchannel " << e << "])\n";
  }
}

void routingclass::WriteStorageState(std::ostream& out) const {
  // The order of the blocks is the file format: tributaries and joined channels, then inflows,
  // then reservoirs. A change here needs the same change in ReadStorageState.
  out << tgCode << " (routing subbasin with tributaries";
  for (const Channel& c : channels) {
    if (c.description.kind == ChannelKind::Tributary) out << " " << c.description.code;
  }
  out << "\n";
  for (std::size_t j = 0; j < channels.size(); ++j) {
    const Channel& c = channels[j];
    const int local = static_cast<int>(j) + 1;
    if (c.description.kind == ChannelKind::Inflow) continue;
    for (int m : c.memberZones) {
      WriteQueueBlock(out, m, c.table, "tributary subbasin");
      // The storage block of a joined channel is repeated with the same values for each of its
      // zones; on reading, the last copy stays.
      WriteStorageBlock(out, local, c.table);
    }
    WriteQueueBlock(out, c.flowIndex, c.table, "tributary subbasin");
    WriteStorageBlock(out, local, c.table);
  }
  // Every inflow channel stores its own retention outflows and flood
  // shares: water in transit from an inflow is part of the state.
  for (std::size_t j = 0; j < channels.size(); ++j) {
    const Channel& c = channels[j];
    if (c.description.kind != ChannelKind::Inflow) continue;
    WriteQueueBlock(out, c.flowIndex, c.table, "external inflow");
    WriteStorageBlock(out, static_cast<int>(j) + 1, c.table);
  }
  out << reservoirs.size() << " (number of reservoirs)\n";
  char buffer[32];
  for (std::size_t k = 0; k < reservoirs.size(); ++k) {
    for (double v : reservoirs[k]->GetState()) {
      std::snprintf(buffer, sizeof buffer, "%g ", v);
      out << buffer;
    }
    out << " (reservoir " << k + 1 << ")\n";
  }
  out << "\n\n";
}

namespace {

// The fault of a stored code: "error reading <what> in file <name>
// (position <counter>)", 71.
[[noreturn]] void StoredCodeFault(const StorageSectionReader& in, const std::string& what, int position) {
  in.End("error reading " + what + " in file " + in.Path() + " (position " + std::to_string(position) + ")");
}

// The local channel number that the comment of a storage block line names
// ("(wqtab[local tributary <l>]..."), 0 without one.
int StoredChannelNumber(const std::string& line) {
  constexpr std::string_view kMark = "local tributary ";
  const std::size_t at = line.find(kMark);
  if (at == std::string::npos) return 0;
  const std::size_t start = at + kMark.size();
  int number = 0;
  // Without a "]" substr stops at the end of the line. From "local tributary 3].Qaus" it takes the
  // 3.
  return ParseInt(std::string_view(line).substr(start, line.find(']', start) - start), number) ? number : 0;
}

}  // namespace

void routingclass::ReadQueueBlock(StorageSectionReader& in, int& position, int flowIndex, const wqtab& table) {
  if (in.ReadInt("tracer code") != 0) StoredCodeFault(in, "tracer code", position);
  if (in.ReadInt("tributary index") != flowIndex) StoredCodeFault(in, "tributary index", position);
  in.SkipRestOfLine();
  ++position;
  std::vector<double>& q = flows->Q[static_cast<std::size_t>(flowIndex)];
  // The number of values follows from the present table, not from the file, so the file has to
  // come from a model with the same nSub and storageCount.
  for (int p = 1; p <= nSub + table.storageCount; ++p) q[static_cast<std::size_t>(p)] = in.ReadNumber("a queue value", kNotNegative);
}

void routingclass::ReadStorageBlock(StorageSectionReader& in, int& position, wqtab& table) {
  for (int e = 1; e <= table.N; ++e) {
    for (int i = 1; i <= nSub; ++i) table.Qaus[e][i] = in.ReadNumber("a retention outflow (Qaus)", kNotNegative);
    in.SkipRestOfLine();
    table.qvzuq[static_cast<std::size_t>(e)] = in.ReadNumber("a flood share (qvzuq)", kShare);
    in.SkipRestOfLine();
    position += 2;
  }
}

// WriteStorageState numbers a channel by its place among all channels: behind 2 tributaries the
// first inflow is channel 3, so its line says 3 and the block goes to its own table. A line that
// says 1 instead names channel 1, and the block goes there. The line has to be looked at before
// the block is read.
wqtab& routingclass::StoredInflowTable(StorageSectionReader& in, std::size_t channel, int inflow) {
  Channel& own = channels[channel];
  Channel& older = channels[static_cast<std::size_t>(inflow) - 1];
  if (&own == &older) return own.table;
  return StoredChannelNumber(in.LineOfNextWord()) == inflow ? older.table : own.table;
}

// InitFlowArrays and InitChannelStorages have to run before: they size the queues and set
// queuePosition, which the file does not hold. Run afterwards, they would overwrite the values
// read here.
void routingclass::ReadStorageState(StorageSectionReader& in, int& position) {
  if (in.ReadInt("subbasin code") != tgCode) StoredCodeFault(in, "subbasin code", position);
  in.SkipRestOfLine();
  for (Channel& c : channels) {
    if (c.description.kind == ChannelKind::Inflow) continue;
    for (int m : c.memberZones) {
      ReadQueueBlock(in, position, m, c.table);
      ReadStorageBlock(in, position, c.table);
    }
    ReadQueueBlock(in, position, c.flowIndex, c.table);
    ReadStorageBlock(in, position, c.table);
  }
  int inflow = 0;
  for (std::size_t j = 0; j < channels.size(); ++j) {
    if (channels[j].description.kind != ChannelKind::Inflow) continue;
    ReadQueueBlock(in, position, channels[j].flowIndex, channels[j].table);
    ReadStorageBlock(in, position, StoredInflowTable(in, j, ++inflow));
  }
  if (in.ReadInt("reservoir code") != static_cast<int>(reservoirs.size())) {
    StoredCodeFault(in, "reservoir code", position + 1);
  }
  in.SkipRestOfLine();
  for (auto& r : reservoirs) {
    for (double& v : r->MutableState()) v = in.ReadNumber("a reservoir volume or concentration", kNotNegative);
    in.SkipRestOfLine();
    // The lake's water stands on its cells: without readgrids the stored
    // volume goes there; with it the lake keeps the ponding grid it read.
    if (context.lakeStartFlag == 0) r->SetLakeLevel(r->GetVolume());
  }
}

// ------------------------------------------------------------ release

void routingclass::ReleaseModule() {
  std::string text = " free memory TG " + std::to_string(tgCode);
  for (std::size_t j = 0; j < channels.size(); ++j) {
    const ChannelDescription& d = channels[j].description;
    if (d.kind == ChannelKind::Inflow) {
      text += ", (only ZL's)";
      continue;
    }
    text.append(", OL ").append(std::to_string(j + 1)).append(" (Subb. ").append(std::to_string(d.code));
    for (int m : d.members) text.append(", ").append(std::to_string(m));
    text += ")";
  }
  text += ", --> ZLs...";
  for (Channel& c : channels) {
    if (c.description.kind != ChannelKind::Inflow) continue;
    text.append(" ").append(std::to_string(c.description.code)).append(",");
    c.inflowTable.FreeBuffers();
  }
  text += ", --> ALs...";
  for (auto& a : abstractions) {
    a->FlushAbstractionBuffer(1);
    text.append(" ").append(std::to_string(a->GetNumber())).append(",");
  }
  abstractions.clear();
  // Holds plain pointers, so it is emptied together with the abstractions and keeps none to an
  // element that is gone.
  reservoirAbstractions.clear();
  text += ", --> SPs...";
  for (auto& r : reservoirs) {
    // Flushed before the list is cleared, since clearing destroys the reservoirs.
    r->FlushBalanceBuffer(1);
    text.append(" ").append(std::to_string(r->GetNumber())).append(" ");
  }
  reservoirs.clear();
  text += " Rest... ok";
  *log << text << "[end-entry]";
  modelobject::ReleaseModule();
}

}  // namespace zentrova
