// One routing element: the routing subbasin of one routing description with
// its channels (tributaries, joined tributaries and inflows).
//
// Every step the element collects the local runoff of its own subbasin,
// routes the inflow of every channel through a translation queue and two
// parallel linear storages (mean channel and flood plain) per sub-channel,
// and hands its outflow (mm per step over its reference area A / f) on as
// the discharge of its zone. Elements run in the order of the descriptions,
// upstream first.
//
// Channel 0 is the element's own zone; channels 1..n follow the local order
// of the description (tributaries, joined tributaries, inflows). Its
// reservoirs sit at the outlet, in series: the first takes the element's
// outflow, each next one the release of the one before, and the last one's
// release becomes the element's outflow. Its abstractions take their water
// before the reservoirs, out of the outflow (or, with reservoirs, out of the
// last one's volume), in the order of the description; those of the mode
// "intern_with_rule_from_reservoir" take it within the last reservoir's
// sub-steps. An internal inflow receives m3/s from its abstraction.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "core/ModelDate.h"
#include "core/TableFileBuffer.h"
#include "core/modelobject.h"
#include "core/zones.h"
#include "routing/AL_class.h"
#include "routing/routing_description.h"
#include "routing/SP_class.h"
#include "routing/routing_flows.h"
#include "routing/wqtab.h"

namespace zentrova {

class ControlFileStream;
class GridMemory;
class StorageSectionReader;

// What the routing model hands every element besides its description.
struct ElementContext {
  std::string inputDirectory;   // put in front of input file names
  std::string outputDirectory;  // put in front of output file names
  GridMemory* grids = nullptr;
  const std::vector<RowRange>* rowRanges = nullptr;
  double cellSize = 0.0;
  double nodata = -9999.0;
  int ncols = 0;
  int nrows = 0;
  int lakeFlag = 0;       // the flow control parameter of "[lake_model]"
  int lakeStartFlag = 0;  // its "readgrids" value
  const LakeGrids* lakeGrids = nullptr;  // lakes on
};

class routingclass : public modelobject {
 public:
  // Builds the element, the table of every channel and its reservoirs
  // (keys and balance file); a fault is logged and thrown (17 for a channel
  // whose table is unusable).
  routingclass(DiagLog* log, const RoutingDescription& description, const TableHead& head, const ZoneTable& zones,
               ZoneShares& shares, bool observedInput, const ModelDate& start, const ElementContext& context);

  // m3/s -> mm per step over area [km2] for dt [min], and back.
  static double FlowToMM(double flow, double area, double dt) { return flow * kCubicMetresPerSecondToMM * dt / area; }
  static double MMToFlow(double mm, double area, double dt) { return mm * area * kMMToCubicMetresPerSecond / dt; }

  // Opens the table of every external inflow and finds the start date.
  void OpenInflowTables(const ModelDate& start);
  // Replaces the zone shares of the element's zones by their weighted sum
  // and takes the area of the zone grid.
  void CheckSubbasinArea();
  // Writes "wq_table.%.3d" / "wq_tabZL.%.3d" for every channel (working
  // directory); a file that cannot be created (37) or written (18) is fatal.
  void WriteWQTables();
  // Attaches the flow state and fills the queues from the current flows.
  void InitFlowArrays(RoutingFlows& flows);
  // Retention outflows and queue positions from the current flows.
  void InitChannelStorages();
  // The values of the step's row of every external inflow table.
  void ReadExternalInflows(const ModelDate& date);
  // Reads the operating rule of every reservoir and its initial release.
  void ReadReservoirRules(ControlFileStream& controlFile);
  // Reads the rule of every abstraction that has one.
  void ReadAbstractionRules(ControlFileStream& controlFile);
  // Routes the element through one step; a month below 1 marks the routing
  // of the initial discharges, which writes no file rows.
  void RouteTimeStep(const ModelDate& date);
  // Appends the buffered rows of the element's output files.
  void FlushElementOutputs();

  // The element's part of the storage content file. The position counts
  // the code lines and storage lines read, for the messages of a stored
  // code that does not match.
  void WriteStorageState(std::ostream& out) const;
  void ReadStorageState(StorageSectionReader& in, int& position);

  void ReleaseModule() override;

  int GetTGCode() const { return tgCode; }
  int GetZone() const { return zone; }
  int GetNumber() const { return number; }
  double GetArea() const { return area; }
  double GetDivisor() const { return divisor; }
  // The largest travel time of the smallest discharge over the channels,
  // each truncated to whole hours.
  double MaxTravelHours() const;
  // The zones whose outflow enters a channel of the element.
  std::vector<int> TributaryZones() const;
  // The inflows of mode "intern": code and the catchment area [km2] of
  // their channel.
  struct InternalInflow {
    int code = 0;
    double catchmentArea = 0.0;
  };
  std::vector<InternalInflow> InternalInflows() const;
  int GetAbstractionCount() const { return static_cast<int>(abstractions.size()); }
  // Abstraction k = 1..count, in the order of the description.
  AL_class& GetAbstraction(int k) const { return *abstractions[static_cast<std::size_t>(k) - 1]; }
  int GetReservoirCount() const { return static_cast<int>(reservoirs.size()); }
  // Reservoir k = 1..count, in the order of the description.
  const SP_class& GetReservoir(int k) const { return *reservoirs[static_cast<std::size_t>(k) - 1]; }

 private:
  struct Channel {
    ChannelDescription description;
    ChannelValues values;  // with defaults
    wqtab table;
    int flowIndex = 0;             // of the channel's upstream code
    std::vector<int> memberZones;  // SUMTRIB: zones of the codes after "&"
    double weight = 0.0;           // w_j (tributaries and joined tributaries)
    TableFileBuffer inflowTable;   // inflow of mode "extern"
    double initialInflow = 0.0;    // m3/s
    std::string inflowPath;
  };

  void BuildChannel(Channel& c, const TableHead& head);
  [[noreturn]] void InflowFault(const Channel& c, int code, const std::string& message) const;
  void FindInflowStart(Channel& c, const ModelDate& start);
  // The inflow [m3/s] of the current row of the table; -9999 and below
  // counts as 0, any other negative value is fatal (39).
  double InflowValue(const Channel& c) const;
  // A table that cannot be read is fatal (39), naming its data row.
  void CheckInflowTableReadable(const Channel& c) const;
  // The queue of a flow index, filled with a value.
  void FillQueue(int flowIndex, const wqtab& table, double value);
  // u-weighted mean of the sub-interval inflows of a joined channel; returns
  // the sum of the weights.
  double JoinTributaries(const Channel& c);
  void ChannelInput(const Channel& c);
  void RouteSubChannel(Channel& c, int k);
  void AddChannelOutflow(const Channel& c, double joinedWeight);
  std::string ChannelName(const Channel& c) const;

  void WriteQueueBlock(std::ostream& out, int flowIndex, const wqtab& table, const char* kind) const;
  void WriteStorageBlock(std::ostream& out, int localIndex, const wqtab& table) const;
  void ReadQueueBlock(StorageSectionReader& in, int& position, int flowIndex, const wqtab& table);
  void ReadStorageBlock(StorageSectionReader& in, int& position, wqtab& table);
  // The table whose storage block follows the queue of the inflow number
  // inflow (channel its own): its own, or, in the older layout, which
  // stored the element's channel of the inflow's number there, that
  // channel's (the comment of the block's first line names the channel).
  wqtab& StoredInflowTable(StorageSectionReader& in, std::size_t channel, int inflow);

  // Creates abstraction k of the description: mode, parameters, files.
  void SetAblaufModus(const RoutingDescription& description, std::size_t k, const ModelDate& start);
  // An abstraction from the reservoir needs a reservoir in its element (17).
  void CheckReservoirAbstractions() const;
  // Takes the abstractions of the step that do not take from a reservoir
  // out of the element's outflow (or the last reservoir's volume) and hands
  // the internal ones to their inflows; each writes and hands on what it
  // took.
  void TakeAbstractions(const ModelDate& date);
  // Takes amount [mm per step] out of every sub-interval of the element's
  // outflow, but never more than a sub-interval holds (in a steeply rising
  // step the first ones may hold less than the step's mean); returns what
  // was taken, the mean over the sub-intervals.
  double TakeFromOutflow(double amount);
  // Hands the water the abstractions took from the reservoir to their
  // inflows.
  void HandOverReservoirAbstractions();
  // An internal inflow carries m3/s from its abstraction: mm over its
  // channel's catchment area from here on.
  void ReceiveInternalInflow(const Channel& c);
  // Creates reservoir k of the description: keys, balance file.
  void SetSpeicherParams(const RoutingDescription& description, std::size_t k);
  // The start of a lake (nothing for a plain reservoir): with readgrids its
  // volume follows the water on its cells, else its volume is spread over
  // them.
  void StartLake(SP_class& reservoir) const;
  // Passes the element's outflow through its reservoirs.
  void RouteReservoirs(const ModelDate& date);

  int number = 0;
  int tgCode = 0;
  int zone = 0;
  double area = 0.0;
  double divisor = 1.0;
  double dt = 60.0;
  int nSub = 1;
  KeywordCounts counts;
  bool observedInput = false;
  const ZoneTable& zones;
  ZoneShares& shares;
  RoutingFlows* flows = nullptr;

  double ownWeight = 0.0;        // w_0
  std::vector<Channel> channels;  // local order, index 0 = channel 1
  std::vector<double> H, Y;       // per sub-interval 0..nSub: local sum and channel buffer

  ElementContext context;
  std::vector<std::unique_ptr<AL_class>> abstractions;  // in the order of the description
  std::vector<std::unique_ptr<SP_class>> reservoirs;  // in the order of the description
  // The abstractions that take their water from the last reservoir within
  // its sub-steps, in element order.
  std::vector<ReservoirAbstraction*> reservoirAbstractions;
  // The abstractions of the step that do not take from a reservoir, in mm
  // per step over A / f.
  double abstractionSum = 0.0;
};

}  // namespace zentrova
