// The routing submodel "routing_model": the runoff of every subbasin is
// routed through the channel network of the routing descriptions (see
// routing_description.h) and compared with observed discharge.
//
// The section "[routing_model]" holds, after the flow control parameter and
// the time interval:
//   qmin qmax nInt nSub       specific discharges [l/s/km2] of the
//                             waterlevel-discharge tables, their number of
//                             intervals and the time sub-intervals of a step
//   name code                 routed-discharge statistics file and its code
//   name                      observed-discharge table (may be missing)
//   n                         column descriptors, then n lines "code column"
//   offset                    steps before the fit sums begin
//   the routing descriptions, upstream first; the first line without any
//   of their keywords ends them.
// A flow control parameter of 2 replaces the simulated inflow of a channel
// by the observed discharge of its tributary where there is one.
//
// Lakes: the lake settings (core/lake_model_section.h) give the lake flow
// control parameter (0: no lakes, else every reservoir is a lake,
// routing/lake.h) and the start of the lakes (readgrids: not 0, every lake
// starts from the water in the ponding grid; 0, from its "V0").
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ModelDate.h"
#include "core/StorageContentFile.h"
#include "core/matrix.h"
#include "core/routstatistic.h"
#include "core/teilmodellklasse.h"
#include "core/zones.h"
#include "routing/lake.h"
#include "routing/observed_discharge.h"
#include "routing/routing_flows.h"
#include "routing/routingclass.h"

namespace zentrova {

class abflussmodellklasse : public teilmodellklasse {
 public:
  // Built with the soil model's subbasin table (without one, routing
  // switched on ends the run: there is no runoff to route), the start of
  // the model period in place of its end, and the soil model's storage read
  // flag. A failure is stored in errorCode (103 for anything but a thrown
  // integer) and thrown on.
  abflussmodellklasse(int& errorCode, const SubmodelSettings& settings, const ZoneTable* soilZoneTable,
                      const ModelDate& startDate, int storageReadFlag);

  void ReleaseModule() override;
  void RunTimeStep(const ModelDate& date) override;

  // The soil model's SubbasinRunoff (row 0, columns 1..n, mm per step);
  // none ends the run (43).
  virtual void SetRunoffInput(const Matrix2D* runoff);
  // Flow arrays, the check of internal inflows, the channel storages and,
  // on a cold start, the routing of the initial discharges.
  virtual void InitRouting();
  virtual void SetRiverflowTable(const Matrix2D* /*table*/) {}
  // Reads the routing section of the storage content file when the read
  // flag is not 0, 2 or 4; keeps the name for the end of the run.
  virtual void ReadStorageContent(const std::optional<std::string>& fileName, int readFlag);
  // Creates the storage content file with the routing section.
  virtual void WriteStorageContent();
  virtual void FlushRoutingOutput();
  // Lakes on: counts the lake cells of the domain and logs the count.
  virtual void InitLakeModel();

  int GetLakeFlowControlParameter() const { return lakeModel.flowControlParameter; }
  int GetLakeStartFlag() const { return lakeStartFlag; }
  // The lakes' grids and geometry (lakes on).
  const LakeGrids& GetLakeGrids() const { return lakeGrids; }

  // The routed discharge of a zone in the output unit (m3/s for unit 1,
  // else mm per step).
  double RoutedDischarge(int zone) const;
  int GetElementCount() const { return static_cast<int>(elements.size()); }
  const routingclass& GetElement(int number) const { return *elements[static_cast<std::size_t>(number) - 1]; }
  int GetInitialRoutings() const { return initialRoutings; }

 private:
  void ReadHead();
  void ReadColumnDescriptors();
  // First pass: counts the descriptions and their keywords.
  void CountDescriptions();
  // Second pass: the joined text of every description and its element.
  void BuildElements();
  // The next joined description from the current line and where its
  // second and later lines begin in it; false when the current line starts
  // none.
  bool JoinDescription(std::string& line, std::string& text, std::vector<std::size_t>& lineStarts);
  void EnterTopology(const routingclass& element);
  // The settings every routing element receives.
  ElementContext ElementSettings();
  void CheckUpstreamOrder() const;
  void ReadDischargeUnit();
  void OpenObservedTable();
  // Pairs every internal inflow with the internal abstraction of its code
  // in another subbasin (300 to 303 when that is not exactly one).
  void ConnectInternalInflows();
  void ConnectInflow(const routingclass& receiver, const routingclass::InternalInflow& inflow);
  [[noreturn]] void ConnectionFault(int code, const std::string& message) const;
  // The observed discharges of the current step as runoff (mm per step).
  void UpdateObservedRunoff();
  void CompareWithObserved();
  void WriteStatistics();
  // The factor from mm per step of a zone to m3/s.
  double CubicMetresPerSecondFactor(int zone) const;
  void CopySubbasinRunoff();
  void SpreadOverSubIntervals();
  // The readgrids value of the lake settings and, lakes on, the lake grids
  // (a missing required one ends the run, 33); without a lake grid the
  // model says that lakes are off.
  void TakeLakeSettings();
  void LookUpLakeGrids();

  int storageReadFlag = 0;
  StorageContentFile* storageContentFile = nullptr;
  std::unique_ptr<StorageContentFile> ownStorageFile;  // when the settings hand none over
  std::optional<std::string> storageFileName;
  std::vector<int> outputList;  // as the settings give it, the first code at 0
  ModelDate startDate;

  TableHead head;
  std::string statisticsFileName;
  int statisticsCode = 0;
  std::string observedFileName;
  int rSquareOffset = 0;
  bool observedInput = false;
  int dischargeUnit = 0;
  std::size_t descriptionStart = 0;  // file position after the head
  int descriptionCount = 0;
  KeywordCounts totals;

  ZoneShares shares;
  std::vector<int> columnOfZone;     // 1..nz, 0: no observed column
  std::vector<int> upstreamList;     // 1..: zone index of every tributary, in order
  std::vector<int> downstreamIndex;  // per zone: the zone of the element its channel flows into
  std::vector<int> elementOfZone;    // per zone: the element number whose TG is the zone
  std::vector<std::unique_ptr<routingclass>> elements;  // element k at k - 1

  RoutingFlows flows;
  const Matrix2D* runoff = nullptr;
  ObservedDischarge observed;
  FitSumTable linearSums, logarithmicSums;
  long comparedSteps = 0;
  std::unique_ptr<routstatistic> statistics;
  int initialRoutings = 0;

  int lakeStartFlag = 0;  // readgrids; the storage read flag without a lake grid
  LakeGrids lakeGrids;
  LakeGeometry lakeGeometry;
};

}  // namespace zentrova
