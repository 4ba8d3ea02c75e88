// The soil model "soil_model": the TOPMODEL-type soil water balance that
// turns the water input of every cell into direct flow, interflow and base
// flow per subbasin (the SubbasinRunoff matrix that routing takes over). It
// is never built alone: the infiltration model is the soil model of a run.
//
// Subbasins are the zones of "zonegrid_soilmodel" (index 1..n in ascending
// code order). Every cell has a root-zone store SB (relative to the
// available soil moisture nFK), a drainage store SUZ of the unsaturated
// zone and an interflow store SIF; the saturation deficit SD of a cell is
// the subbasin's mean deficit less the cell's topographic offset (TOPMODEL,
// Beven and Kirkby 1979). Per subbasin the direct flow passes the flow
// travel time zones and a linear storage, interflow leaves the cells'
// interflow stores, and base flow (with method 2 a delayed base flow
// through a second linear storage) leaves the saturated zone.
//
// A cell without root-zone store (nFK 0) keeps SB at 1: it takes up no
// capillary rise and no reinfiltration, and its whole water input goes to
// the drainage store.
//
// Switched off (flow control parameter 0), the model reads nothing after
// the head of its section, registers no grid, builds no subbasin table and
// writes no file.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/cell_loop.h"
#include "core/matrix.h"
#include "core/teilmodellklasse.h"
#include "core/zonalstatistic.h"
#include "core/zones.h"
#include "landsurface/travel_time_zones.h"

namespace zentrova {

class StorageSectionReader;

// The soil model's grids that the daily update of the vegetation parameter
// grids works on; none while the soil model is off.
struct SoilGridsOfDailyUpdate {
  Matrix2D* soilStorageOld = nullptr;           // "soil_storage_old"
  Matrix2D* saturatedSoilPartition = nullptr;   // "saturated_soil_partition"
  Matrix2D* inactiveFieldCapacity = nullptr;    // "inaktive_field_capacity"
  Matrix2D* inactiveSoilMoisture = nullptr;     // "inaktive_soil_moisture"
  // Water (mm) a growing root zone took from the saturated zone; the next
  // soil step takes it out of the subbasin's saturated zone.
  Matrix2D* saturatedZoneToRootZone = nullptr;
};

// The parameters of a subbasin after conversion.
struct SubbasinSoilParameters {
  double m = 0.0;       // recession parameter (mm)
  double Tkorr = 0.0;   // scaling of the transmissivity of the saturated zone
  double Kkorr = 0.0;   // scaling of the vertical conductivity of the unsaturated zone
  double kQD = 0.0;     // recession constant of direct flow (min)
  double SHmax = 0.0;   // capacity of the interflow store (mm)
  double eQI = 0.0;     // interflow factor exp(-dt/k_ELS_QI)
  double kQBB = 0.0;    // recession constant of the delayed base flow (min)
  double alpha = 0.0;   // QBB input at a deficit of 0 (mm per step)
  double QBBini = 0.0;  // initial QBB (mm per step)
  double SUZini = 0.0;  // initial interflow store (mm)
  double SDini = 0.0;   // initial deficit, fraction of nFK
  double Pgrenz = 0.0;  // macropore threshold of the water input (mm per step)
  double Rrueck = 0.0;  // reinfiltration fraction and factor of the capillary reach
  double QDsnow = 0.0;  // surface-runoff fraction of snowmelt
};

// The state of a subbasin (mm per step unless said).
struct SubbasinSoilState {
  double meanIndex = 0.0;  // mean topographic index
  double Q0 = 0.0;         // base-flow constant
  double SDmean = 0.0;     // mean saturation deficit (mm)
  double QB = 0.0;         // base flow
  double QBB = 0.0;        // routed delayed base flow
  double qbbIn = 0.0;      // the step's QBB input
  double QD = 0.0;         // routed direct flow
  double H = 0.0;          // direct flow leaving the flow travel time zones
  double QImean = 0.0;     // mean interflow
  double percMean = 0.0;   // mean percolation
  double weightSum = 0.0;  // weight of the subbasin's cells
  bool glacier = false;    // a subbasin with glacier cells (runoff written by the snow model)
};

class bodenmodellklasse : public teilmodellklasse {
 public:
  ~bodenmodellklasse() override;

  // Warm start: reads the next number of the section and ends the run (71)
  // when it differs from the current value by more than the stored
  // precision.
  virtual void CheckStorageValue(StorageSectionReader& in, double current, const std::string& label);
  [[noreturn]] virtual void StorageMismatchError(const std::string& label, double current, double stored);
  // Appends the section "[soil_model]" to the storage content file.
  virtual void WriteStorageContent();
  // Reads the section back: the flow travel time zones and QD of every
  // subbasin, after checking subbasins, codes and parameters.
  virtual void ReadStorageContent();
  // The name of the storage content file when the model is on.
  virtual std::optional<std::string> GetStorageFileName() const;
  // The runoff of every subbasin (row 0, columns 1..n, mm per step) when
  // the flow control parameter is 1; none otherwise.
  virtual Matrix2D* GetSubbasinRunoff();
  virtual void FlushStatistics();

  void ReleaseModule() override;
  void InitTracerGrids(int& errorCode, int count, const tracer_info* table, StatisticsRegistry* registry,
                       int registrySize) override;
  void FreeTracerGrids() override;
  // The soil water balance of one step.
  void RunTimeStep(const ModelDate& date) override;

  // 0 cold start; 1 state grids and storage section; other: section only.
  int GetStorageReadFlag() const { return storageReadFlag; }
  // The state grids came with the root zone they belong to (read flag 1).
  bool RootZoneStored() const { return rootZoneStored; }
  // The subbasins of "zonegrid_soilmodel" while the model is on.
  const ZoneTable* GetZoneTable() const { return flowControlParameter != 0 ? &subbasins : nullptr; }
  SoilGridsOfDailyUpdate GetDailyUpdateGrids();
  // Subbasins 0..n (entry 0 unused).
  const std::vector<SubbasinSoilParameters>& GetSubbasinParameters() const { return parameters; }
  const std::vector<SubbasinSoilState>& GetSubbasinStates() const { return state; }
  const FlowTravelTimeZones& GetTravelTimeZones() const { return travelTimeZones; }
  int GetMethod() const { return method; }
  int GetLakeFlowControlParameter() const { return lakeModel.flowControlParameter; }
  // The glacier fraction grid of the snow model's glacier model (or none).
  // Only the ice-free share of a cell (1 - its fraction) holds soil, and a
  // subbasin with a cell of a fraction above 0 is a glacier subbasin: the
  // snow model writes its glacier runoff into SubbasinRunoff before each
  // step, and the step adds the direct flow and interflow of the subbasin's
  // ice-free shares to it, and what percolates beyond its full saturated zone.
  void SetGlacierGrid(const Matrix2D* glacierFraction);

 protected:
  // A reload or restore of "soil_types" refills "hydraulic_conductivity" in
  // m/s: it is converted to mm per step again before the step uses it.
  void FollowSoilTypes();
  // A failure is stored in errorCode (103 for anything but a thrown
  // integer) and thrown on.
  bodenmodellklasse(int& errorCode, const SubmodelSettings& settings);

  // The infiltration model's excess grid, added to the direct flow.
  void SetInfiltrationExcess(Matrix2D* grid) { infiltrationExcess = grid; }
  // The share of a cell that holds soil: 0 on a lake ("lake_codes", lakes
  // on), else 1 less its glacier fraction (0..1).
  double SoilShare(int row, int col) const;
  // A cell with a glacier fraction above 0.
  bool IsGlacierCell(int row, int col) const;
  // The glacier fraction of a cell within 0..1 (0 without glaciers).
  double GlacierFraction(int row, int col) const;
  // A lake cell (core/lake_cells.h) while lakes are on.
  bool IsLakeCellOn(int row, int col) const;
  // The largest root depth over the layers (m); with nodataAware, layers
  // 2..L count only above nodata.
  double RootDepth(int row, int col, bool nodataAware) const;
  // The subbasin index of a zone-grid value; 0 for none.
  int SubbasinOf(double zoneValue) const;
  // The first free pool entry; none ends the run (12) with the message.
  int FirstFreePoolEntry(const std::string& message);
  // A grid 0 in the cells of the zone grid, nodata elsewhere.
  Matrix2D ZeroInDomain() const;

  StorageContentFile* storageContentFile = nullptr;

  // Calls f(k) for every cell k of the domain, rows in parallel (the
  // cells of a row in cell order, by the thread that owns the row).
  template <class F>
  void ForEachCellByRows(F f) const {
    ForEachIndex(*log, 1, nrows, [&](int row) {
      for (std::size_t k = rowFirstCell[static_cast<std::size_t>(row)];
           k < rowFirstCell[static_cast<std::size_t>(row) + 1]; ++k) {
        f(k);
      }
    });
  }
  // Calls f(k) for every cell k of the domain, subbasins in parallel and
  // the cells of a subbasin in cell order: what a cell adds to the sums of
  // its subbasin is added in the order of one pass over the domain.
  template <class F>
  void ForEachCellBySubbasins(F f) const {
    ForEachZoneCell(*log, subbasinCells, [&](int, int k, int) { f(static_cast<std::size_t>(k)); });
  }

  // Domain cells in cell order, with the drainable pore fraction and the
  // suction of their soil type.
  std::vector<DomainCell> cells;
  std::vector<std::size_t> rowFirstCell;  // rows 1..nrows + 1: the first cell of the row
  ZoneCells subbasinCells;  // the cells of every subbasin by their numbers k
  std::vector<double> drainable;  // -
  std::vector<double> suction;    // mm
  const Matrix2D* zoneGrid = nullptr;
  Matrix2D* conductivity = nullptr;    // K, mm per step
  int soilTypesIndex = 0;              // pool entry of "soil_types"; 0: not converted
  long soilTypesChanges = 0;           // its value changes the conductivity follows
  Matrix2D* soilStorage = nullptr;     // SB
  const Matrix2D* availableSoilMoisture = nullptr;  // nFK, mm
  Matrix2D* waterInput = nullptr;      // P, mm per step
  const Matrix2D* glacierGrid = nullptr;
  Matrix2D saturationDeficit;  // SD
  Matrix2D drainageStorage;    // SUZ

 private:
  enum StatisticsFile { kQD, kQI, kQB, kQBB, kQg, kSB, kSUZ, kSIF, kSD, kStatisticsFiles };
  // The grids of the section's file-name lines, in their order.
  enum StateGrid { kGridSD, kGridSUZ, kGridSIF, kGridSBia, kGridNFKia, kGridSSP, kGridQD, kGridQI, kStateGrids };
  // The ten grids at consecutive pool entries from firstGridEntry.
  enum PoolGrid { kPoolSSP = kGridSSP, kPoolSBold, kPoolQD, kPoolQI, kPoolPeakflow, kPoolGrids };
  struct FileAndCode {
    std::string fileName;
    int code = 0;
  };
  struct SubbasinSums {
    double count = 0.0;
    double value = 0.0;
    double weight = 0.0;
    void Add(double w, double v) {
      count += 1.0;
      value += w * v;
      weight += w;
    }
    double Mean() const { return value / weight; }
  };
  // One cache line each: the subbasins are summed in parallel.
  struct alignas(64) StepSums {
    SubbasinSums percolation, deficit, interflow, qbb;
  };

  // Construction.
  void ReadSectionHead();
  void BuildCells();
  void LookUpGrids();
  void CreateStatisticsFiles();
  void ReadSubbasinParameters();
  std::vector<bool> ReadCodeRow();
  void ReadParameterRow(int row, const std::vector<bool>& listed);
  [[noreturn]] void ParameterError(const std::string& what);
  void CreateStateGrids();
  // A warm start with the state grids: the root zone the earlier run left.
  void ReadStoredRootZone();
  void ConvertConductivity();
  void InitialiseSubbasins();
  [[noreturn]] void RefuseDeficitWithoutBaseFlow(int subbasin) const;
  // Lakes on: "max_ponding_storage" from m to mm and, with initialization
  // method 2, the elevation model lowered on lake cells; without a lake
  // grid the model says that lakes are off.
  void ApplyLakeSettings();
  void LookUpSlopeStability();

  // Step.
  void StepCellWithoutSoil(const DomainCell& c, StepSums& sums);
  void StepCell(std::size_t k, double share, StepSums& sums);
  void StepSubbasins();
  void AddStatisticsRows();
  template <class ValueOf>
  void AddSubbasinValues(zonalstatistic* file, ValueOf valueOf);
  void AddCellValues(zonalstatistic* file, const Matrix2D& grid, double withoutSoil);

  // Storage section.
  void ReadStoredZones(StorageSectionReader& in);
  void ReadStoredDelayedBaseFlow(StorageSectionReader& in);
  // The next whole number of the section; one that differs from the current
  // count ends the run (71).
  long ReadStoredCount(StorageSectionReader& in, const std::string& label, double current);

  int method = 0;  // 2: with the delayed base flow QBB
  std::array<FileAndCode, kStateGrids> stateGridFiles;
  std::string peakflowFileName;
  std::array<FileAndCode, kStatisticsFiles> statisticsFiles;
  std::array<std::unique_ptr<zonalstatistic>, kStatisticsFiles> statistics;
  int storageReadFlag = 0;
  bool rootZoneStored = false;
  std::string storageFileName;

  ZoneTable subbasins;
  std::vector<SubbasinSoilParameters> parameters;  // 0..n
  std::vector<SubbasinSoilState> state;            // 0..n
  std::vector<StepSums> sums;                      // 0..n
  FlowTravelTimeZones travelTimeZones;
  Matrix2D subbasinRunoff;  // rows 0..1, columns 0..n+1

  Matrix2D* topographicOffset = nullptr;  // "topographic_faktor", m (index - mean index) after construction
  std::vector<const Matrix2D*> rootDepths;  // layers 1..L at 0..L-1
  const Matrix2D* snowStorageSolid = nullptr;
  Matrix2D* infiltrationExcess = nullptr;

  Matrix2D interflowStorage;        // SIF
  Matrix2D inactiveSoilMoisture;    // SBia
  Matrix2D inactiveFieldCapacity;   // nFKia
  Matrix2D saturatedSoilPartition;  // SSP
  Matrix2D soilStorageOld;          // SBold
  Matrix2D directFlow;
  Matrix2D interflow;
  Matrix2D peakflow;
  // Water the daily update's root-zone exchange took from the saturated zone
  // (mm), until the next step takes it from the subbasin's mean deficit.
  Matrix2D saturatedZoneToRootZone;
  int firstGridEntry = 0;  // the ten grids at consecutive pool entries from here

  // Slope stability: all seven grids or none.
  struct SlopeStabilityGrids {
    const Matrix2D* rootCohesion = nullptr;
    const Matrix2D* soilCohesion = nullptr;
    const Matrix2D* wetSoilDensity = nullptr;
    const Matrix2D* internalFrictionAngle = nullptr;
    const Matrix2D* soilDepth = nullptr;
    Matrix2D* stabilityIndex = nullptr;
    const Matrix2D* slopeAngle = nullptr;
  };
  SlopeStabilityGrids slopeStability;
  bool slopeStabilityOn = false;
};

}  // namespace zentrova
