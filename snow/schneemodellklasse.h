// The snow submodel "snow_model": the split of precipitation into rain and
// snow, the solid and liquid snow storage of every cell and its melt by one
// of 14 methods (snow/snow_methods.h), snow slides and deposition
// (snow/snow_slides.h), the outflow from the snow cover, snow days, snow
// age and albedo, with their grids and zone statistics, and the snow
// section of the storage content file.
//
// Switched off (flow control parameter 0) the submodel reads nothing after
// the head of its section, creates no grid and writes no file; it still
// reads its lake switch. With the grids "ThawCoeffPermaFrost" and
// "PermafrostThawDepth" in the pool it follows the permafrost thaw depth
// (snow/permafrost.h), set up by "[permafrost]". With a grid "ice_firn" or
// "GlacierizedCells" it melts firn and ice on glacier cells (snow/ice_melt.h)
// and passes the melt through three linear storages per subbasin into the
// soil model's SubbasinRunoff, set up by "[ice_firn]"; the dynamic glacier
// methods 11 to 13 keep a firn stack and a mass balance per cell and change
// the glacier extent once a year.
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
#include "snow/ice_melt.h"
#include "snow/glacier_list.h"
#include "snow/permafrost.h"
#include "snow/snow_methods.h"
#include "snow/snow_slides.h"

namespace zentrova {

class StorageSectionReader;

class schneemodellklasse : public teilmodellklasse {
 public:
  // A failure is stored in errorCode (103 for anything but a thrown
  // integer) and thrown on.
  schneemodellklasse(int& errorCode, const SubmodelSettings& settings);
  ~schneemodellklasse() override;

  void RunTimeStep(const ModelDate& date) override;
  void ReleaseModule() override;
  void InitTracerGrids(int& errorCode, int count, const tracer_info* table, StatisticsRegistry* registry,
                       int registrySize) override;
  void FreeTracerGrids() override;

  // One call of the cell model at (row, col) with temperature T (degrees C)
  // and weight w on the model's grids; returns the melt (mm) and the snow
  // fraction through snowShare. The melt is not taken from the storage.
  virtual double CalcSnowCell(double T, double w, int row, int col, double& snowShare);
  virtual void FlushStatistics();
  // The radiation correction factors (or none), kept when the model is on.
  virtual void SetRadiationCorrectionGrid(const Matrix2D* grid);
  // "snowstorage_solid" when the model is on; switched off there is none.
  virtual Matrix2D* GetSnowStorageGrid();
  // The soil model's SubbasinRunoff as the target of the glacier runoff;
  // switched on, the snow section is written at the end of the run.
  virtual void SetGlacierRunoffTarget(Matrix2D* runoff);
  // Seasonal factors of a date: radiation melt factor, and the radiation
  // coefficients of ice and snow of the glacier model (0 without it).
  virtual double GetSeasonalRMF(int day, int month) const;
  virtual double GetSeasonalAice(int day, int month) const;
  virtual double GetSeasonalAsnow(int day, int month) const;
  // T [degrees C] -> saturation vapour pressure over ice [hPa]
  virtual double SatVapPressIce(double T) const;
  // Logs that lakes are off for the model when the basin has no lake grid
  // (the lake settings come with the common settings).
  virtual void ReportLakeSettings() { ReportMissingLakeGrid("", "."); }
  // Keeps the name of the storage content file and reads the snow section
  // (read flag 2 or 4: neither read nor written).
  virtual void ReadStorageContent(const std::optional<std::string>& fileName, int readFlag);
  // A warm start whose soil state grids came without the root zone they
  // belong to: the root depth of layer 1 starts capped at the stored thaw
  // depth, and the root zone with the capacity of that depth.
  void CapRootZoneAsStored();
  // Writes the snow section: appended, or as a new file.
  virtual void WriteStorageContent(bool append);
  [[noreturn]] virtual void StorageMismatchError(const std::string& label, double controlValue, double fileValue);
  // Reads one number from the open section and compares it with expected
  // (relative tolerance 1e-5); returns the count of numbers read.
  virtual int CheckStorageValue(StorageSectionReader& in, double expected, const std::string& label);
  // The snow method of "[snow_model]"; 0 while the model is off.
  virtual int GetSnowMethod() const { return method; }

  int GetLakeSwitch() const { return lakeModel.flowControlParameter; }
  // "ponding_storage", else "ponding_storage_top"; none while lakes are off.
  const Matrix2D* GetPondingStorageGrid() const { return lakeModel.ponding; }
  // Snow (mm summed over the cells) that slides carried across the edges of
  // the domain in the last step.
  double GetSlideEdgeLoss() const { return slideEdgeLoss; }

 protected:
  // Reads the section from a storage content file (the glacier model).
  void ReadStorageSection(StorageSectionReader& in);
  // Set up by the glacier model, whose storages the section keeps.
  bool glacierModel = false;

 public:
  // The glacier fraction grid the model melts ("GlacierizedCells" or
  // "ice_firn"); none without a glacier model.
  const Matrix2D* GetGlacierGrid() const { return glacierModel ? glacierFraction : nullptr; }
  int GetGlacierMethod() const { return glacierMethod; }
  // Outflows of the ice, firn and snow storages of subbasin 1..n (mm per step).
  double GetQice(int subbasin) const { return Qice_slr[static_cast<std::size_t>(subbasin)]; }
  double GetQfirn(int subbasin) const { return Qfirn_slr[static_cast<std::size_t>(subbasin)]; }
  double GetQsnow(int subbasin) const { return Qsnow_slr[static_cast<std::size_t>(subbasin)]; }

 protected:
  // The glacier cells of one subbasin: the flag (any cell with a glacier
  // fraction above 0) and the sums of the fractions of its cells clamped to
  // [0, 1], glacier and ice-free.
  struct GlacierShare {
    bool glacier = false;
    double glacierSum = 0.0;
    double nonGlacierSum = 0.0;
  };
  // The glacier methods of "[ice_firn]" (snow/ice_melt.h).
  bool DynamicGlaciers() const { return snow::IsDynamicGlacier(glacierMethod); }
  bool RadiationIndex() const { return !snow::MeltsByDegreeDay(glacierMethod); }

  // "[ice_firn]".
  int glacierMethod = 0;
  double DDFice = 0.0, DDFfirn = 0.0, DDFsnow = 0.0;  // mm/(degree C day)
  double MF = 0.0;                                     // mm/(degree C day), radiation-corrected index
  double Aice_min = 0.0, Aice_max = 0.0, Asnow_min = 0.0, Asnow_max = 0.0;  // mm m2/(W degree C step)
  double kice_els = 0.0, kfirn_els = 0.0, ksnow_els = 0.0;  // recession constants, steps
  int glacierReadGridFlag = 0;
  int firn_levels = 0;            // yearly firn layers
  double firn_base = 0.0;         // m, elevation of the initial firn
  double deltafirnper100m = 0.0;  // mm of firn per m above firn_base
  int GMBEvalDay = 0, GMBEvalMonth = 0;
  double VAscaling = 28.5, VAexponent = 1.36;  // volume = VAscaling x area^VAexponent
  int numElevBands = 1, extraWeightFactorBand0 = 0;
  double debrisScaling = 1.0;  // factor on "debris_on_glaciers"

  // Glacier grids: the fraction ("GlacierizedCells", 0..1, or "ice_firn",
  // 1 ice and 2 firn) and the codes of the dynamic glaciers, changed in
  // place by the yearly update; debris factors and the radiation (W/m2) of
  // the radiation-corrected index, when used.
  Matrix2D* glacierFraction = nullptr;
  Matrix2D* glacierCodes = nullptr;
  const Matrix2D* debris = nullptr;
  const Matrix2D* glacierRadiation = nullptr;
  // The firn water equivalent (mm) of every yearly layer 1..firn_levels,
  // their sum in level 0 and in firnTotal.grid ("firn_WE_stack").
  Matrix3D firnStack;
  // Per subbasin 0..n: the glacier cells, and the means of the step's ice,
  // firn and snow melt over the subbasin (mm).
  std::vector<GlacierShare> glacierShare;
  // Per subbasin 0..n, the sums of the step: cells N, cell areas W and the
  // ice, firn and snow melt of the glacier part times the cell area.
  // One cache line each: the subbasins are summed in parallel.
  struct alignas(64) GlacierStepSums {
    double N = 0.0, W = 0.0, ice = 0.0, firn = 0.0, snow = 0.0;
  };
  std::vector<GlacierStepSums> glacierSums;
  snow::GlacierParameters glacierParameters;

  // The glacier list of the dynamic glaciers with the initial volume, area
  // and elevation bands of every glacier, once the firn stack exists.
  void BuildGlacierGeometry();
  // The yearly change of the glacier extent by volume-area scaling, at the
  // mass-balance evaluation date after the firn layers have moved.
  void UpdateGlacierGeometry();
  // The dynamic glaciers (snow/glacier_list.h); none for the static ones.
  std::unique_ptr<GlacierList> glaciers;

 private:
  // A grid the model owns, with its pool entry, file name and write code.
  struct OwnedGrid {
    Matrix2D grid;
    std::string fileName;
    int writeCode = 0;
    int index = 0;  // pool entry; 0 while not registered
  };
  // The statistics files in the order of their creation.
  enum Statistic : int {
    kOutflowStat, kMeltOnlyStat, kStorageStat, kDaysStat, kAgeStat, kSnowStat, kRainStat, kAlbedoStat,
    kSnowTempStat, kSurfTempStat, kInputMassStat, kMobileMassStat, kDepositionStat,
    // The glacier statistics, over the subbasins.
    kFirnMeltStat, kIceMeltStat, kGlacierRunoffStat, kSnowOnGlacierStat, kFirnStat, kMassBalanceStat,
    kGlacierMassBalanceStat,
    kThawDepthStat, kStatisticCount
  };
  struct StatisticFile {
    std::string fileName;
    int code = 0;
  };

  // Construction steps.
  void ReadSettings();
  void CheckMeltSettings();
  void ReadSlideSettings();
  void ReadGridLine(OwnedGrid& grid, const std::string& what);
  void ReadStatisticsLine(Statistic which, const std::string& label);
  void CheckBounds(double value, bool inside, const std::string& message, int code);
  [[noreturn]] void ValueReadFailed(const std::string& label, const std::string& nextWord) override;
  void CreateStatistics();
  void CreateStatistic(Statistic which);
  // The glacier model (snow/snow_ice_firn.cpp): "[ice_firn]" and the
  // glacier inputs, then, after the snow grids, the glacier grids.
  void SetUpGlaciers();
  void TakeGlacierGrids();
  void CheckGlacierCodes() const;
  void ReadIceFirnSection();
  void ReadIceFirnMelt();
  void ReadIceFirnFiles();
  void ReadDynamicGlacierSettings();
  void ReadDynamicGlacierGroups();
  void CheckGlacierSizes();
  void CreateGlacierStatistics();
  void ComputeGlacierShares();
  void CreateGlacierGrids();
  void ReadFirnState();
  void InitialFirnState();
  void RegisterFirnStack();
  // The glacier fraction of a cell clamped to [0, 1].
  double GlacierFractionOf(int row, int col) const;
  // The subbasin index 1..n of a cell, 0 outside every subbasin.
  int SubbasinOf(int row, int col) const;
  // The section and module a value that cannot be read is reported for.
  std::string ReadContext() const;
  // The next free pool entry after the snow grids; none ends the run (12).
  int NextGridEntry();
  void SetUpPermafrost();
  void ReadPermafrostSection();
  // Uses the grid of the pool, or creates it with 0 in the domain.
  Matrix2D* DayCountGrid(OwnedGrid& owned, const std::string& internalName);
  void LookUpInputGrids();
  void LookUpSlideInputs();
  void CheckSlideShares() const;
  void CreateGrids();
  void CreateGrid(OwnedGrid& g, const std::string& internalName, bool readState, bool fillNodata,
                  double initial, bool initialEverywhere);
  void CreateMaxDeposition();
  void CreateElevationOrder();
  void CorrectThresholds();
  const Matrix2D* InputGrid(const std::string& name);
  const Matrix2D* InputGridIfPresent(const std::string& name) const;

  // The step.
  void LookUpStepGrids();
  void UpdateLanduseAlbedo();
  // The seasonal factors of the step and whether a cell is called twice.
  struct StepFactors {
    double rmf = 0.0, asnow = 0.0, aice = 0.0;
    bool twoCalls = false;
  };
  void TimeStepCells(const StepFactors& k);
  void StepCell(int row, int col, const StepFactors& k);
  void FinishCell(int row, int col, double T, double P, const snow::SnowState& s);
  // The glacier part of the step (snow/snow_ice_step.cpp): a glacier cell
  // (returns the precipitation of the step), the glacier statistics, the
  // storages with the runoff of the glacier subbasins, and the yearly
  // mass-balance evaluation.
  double StepGlacierCell(int row, int col, const StepFactors& k, snow::SnowState& s);
  void TakeFirnMelt(int row, int col, double firnMelt);
  void AddGlacierStatistics();
  // The cells of the subbasins (made again once "MPIRegions" exists).
  const ZoneCells& SubbasinCells();
  void RunGlacierStorages();
  bool IsMassBalanceDate(const ModelDate& date) const;
  void EvaluateMassBalance();
  double CellAreaFactor(int row, int col) const;
  // The thaw depth of the cell and its cap on "root_depth1"; swe in mm.
  void UpdatePermafrost(int row, int col, double swe);
  void LookUpRootZoneGrids();
  void MoveRootZoneCapacity(int row, int col, double oldDepth, double newDepth);
  snow::SnowForcing ForcingOf(int row, int col) const;
  snow::SnowState LoadState(int row, int col) const;
  // Writes the state, the total storage and (energy balance) the evaporation.
  void StoreState(int row, int col, const snow::SnowState& s, double evaporation);
  // The statistics of the main zone table: all cells, zones in parallel;
  // one cell.
  void AddStatistics();
  void AddStatistics(int row, int col, int zone);
  void WriteStepGrids();
  // Calls operation on every statistics file that exists.
  template <class Operation>
  void ForEachStatistic(Operation operation) {
    for (auto& s : statistics) {
      if (s) operation(*s);
    }
  }


  int method = 0;
  snow::MethodTraits traits;
  double transzone = 0.0, T0R = 0.0, T0 = 0.0, CWH = 0.0, CRFR = 0.0;
  double C0 = 0.0, C1 = 0.0, C2 = 0.0, z0 = 0.0;
  double RMFMIN = 0.0, RMFMAX = 0.0, ALBsnow_min = 0.0, ALBsnow_max = 0.0;
  int readGridFlag = 0;
  double maxDepositionSlope = 55.0, maxDepositionFactor = 1.0, minSlideSlope = 30.0, slideMassFrac = 0.01;
  double LWINcorr = 1.0, LWOUTcorr = 1.0;
  double rmfMean = 0.0, rmfAmplitude = 0.0;
  double aiceMean = 0.0, aiceAmplitude = 0.0, asnowMean = 0.0, asnowAmplitude = 0.0;
  snow::SnowParameters parameters;

  // The subbasins of "zonegrid_soilmodel" (the glacier storages count them).
  ZoneTable subbasins;
  const Matrix2D* subbasinGrid = nullptr;
  std::vector<double> Qice_slr, Qfirn_slr, Qsnow_slr;  // per subbasin 1..n, mm per step

  // Input grids (not owned).
  const Matrix2D* elevation = nullptr;
  Matrix2D* albedo = nullptr;
  Matrix2D* snowEvaporation = nullptr;
  std::vector<const Matrix2D*> landuse;  // layers 1..N
  const Matrix2D* vapourPressure = nullptr;
  const Matrix2D* windSpeed = nullptr;
  const Matrix2D* temperature = nullptr;
  Matrix2D* precipitation = nullptr;
  const Matrix2D* temperatureNight = nullptr;
  std::array<const Matrix2D*, 4> slideFraction{};
  const Matrix2D* depositionIndex = nullptr;
  const Matrix2D* slope = nullptr;
  const Matrix2D* cloudiness = nullptr;
  const Matrix2D* airHumidity = nullptr;
  const Matrix2D* globalRadiation = nullptr;
  const Matrix2D* maxDeposition = nullptr;
  const Matrix2D* radiationCorrection = nullptr;
  Matrix2D* glacierRunoff = nullptr;

  // Owned grids.
  OwnedGrid solid, liquid, total, daysSnow, snowAge, snowTemp, surfTemp, maxDepositionGrid, elevOrderRow,
      elevOrderCol, inputMass, mobileMass, deposition, snowFraction, rainFraction, outflow, meltOutflow;
  Matrix2D landuseAlbedo;  // the snow-free albedo of the current day
  long landuseAlbedoDay = -1;
  snow::ElevationOrder elevationOrder;
  double slideEdgeLoss = 0.0;

  // The permafrost model, set up when both of its grids exist.
  bool permafrostModel = false;
  int permafrostMethod = 0;
  snow::PermafrostSettings permafrost;
  double reducedKsat = 0.0;  // m/s, read and not used
  OwnedGrid snowFreeDays, snowCoverDays;  // created when the pool has no such grid

  // Owned glacier grids: the melt of the step (mm) and, for the dynamic
  // glaciers, the firn total (level 0 of "firn_WE_stack") and the mass
  // balance since the start and at the last evaluation date (mm).
  OwnedGrid meltFromFirn, meltFromIce, firnTotal, massBalance, oldMassBalance;
  // The water leaving the snow cover of a cell's glacier share for the
  // snow-on-glacier storage (mm per step): 0 on firn, where it is firn melt.
  Matrix2D snowOnGlacier;
  // Statistics over the subbasins (their accumulators need a zone table
  // that outlives them).
  std::array<bool, kStatisticCount> overSubbasins{};
  // Read into while a section other than "[snow_model]" is read, so that a
  // value that cannot be read names it.
  std::string readingSection;
  Matrix2D* snowFreeDaysGrid = nullptr;   // d
  Matrix2D* snowCoverDaysGrid = nullptr;  // d
  const Matrix2D* thawCoefficient = nullptr;  // m / sqrt(d)
  Matrix2D* thawDepth = nullptr;              // m
  Matrix2D* rootDepth1 = nullptr;             // m
  // The soil model's root zone and the soil below it, whose capacity moves
  // with the root depth that the thaw depth leaves (all none without a soil
  // model; looked up at the warm start or the first step, as the soil model
  // is built after the snow model).
  struct RootZoneGrids {
    Matrix2D* capacity = nullptr;            // "available_soil_moisture" (mm)
    Matrix2D* filling = nullptr;             // "soil_storage" (0..1)
    Matrix2D* capacityBelow = nullptr;       // "inaktive_field_capacity" (mm)
    Matrix2D* fillingBelow = nullptr;        // "inaktive_soil_moisture" (0..1)
    Matrix2D* saturatedPartition = nullptr;  // "saturated_soil_partition" (0..1)
  } rootZone;

  std::array<StatisticFile, kStatisticCount> statisticFiles;
  std::array<std::unique_ptr<zonalstatistic>, kStatisticCount> statistics;
  // The statistics of the main zone table that are on, with the cells of
  // the zones and the region grid these were made with.
  std::vector<std::pair<Statistic, zonalstatistic*>> cellStatistics;
  std::shared_ptr<const ZoneCells> cellStatisticsCells;
  const Matrix2D* cellStatisticsRegions = nullptr;
  std::shared_ptr<const ZoneCells> subbasinCells;
  const Matrix2D* subbasinCellsRegions = nullptr;

  ActiveDomain domain;
  bool stepGridsLookedUp = false;
  StorageContentFile* storageContentFile = nullptr;
  std::optional<std::string> storageFileName;
  bool storageWrite = false;
};

}  // namespace zentrova
