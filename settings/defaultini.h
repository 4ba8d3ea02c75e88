// The settings object of one run: every model-wide setting of the control
// file, the grid geometry, the zone and region tables, the standard and
// variable grids, the land-use, soil and multilayer tables and the grids
// derived from them at start-up.
//
// The application creates one per control file, before every other model
// object, and calls InitNextStep until it reports completion; each call is
// one start-up step. It then takes every setting over (GetDefaultParameters)
// and has the region partition grids made (MakeMPIRegions). The grids that
// the settings object registers occupy the pool entries 1 (zone grid),
// 2 (elevation model) and 3 to standardGridCount + 2.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ModelDate.h"
#include "core/cell_loop.h"
#include "core/modelobject.h"
#include "core/zones.h"
#include "landparams/code_checks.h"
#include "landparams/landuse_class.h"
#include "landparams/multilayer_landuse_class.h"
#include "core/regions.h"
#include "landparams/soiltype_class.h"
#include "settings/vegetation_grids.h"

namespace zentrova {

class StatisticsRegistry;

// "[ExternalCoupling]": read and checked; nothing exchanges data with an
// external model.
struct ExternalGridEntry {
  std::string fileName;
  std::string entity;
  int fillCode = 0;
  int renameCode = 0;
};
struct ExternalOutputEntry {
  std::string fileName;
  std::string entity;
  std::string writeCode;
};
struct ExternalCoupling {
  int mode = 0;  // 0: no coupling
  std::string semaphoreFile;
  long waitInterval = 100;
  char timeMode = 'I';       // one of I, H, D, M, Y
  int externalTimestep = 0;  // minutes
  std::vector<ExternalGridEntry> readGrids;
  std::vector<ExternalOutputEntry> writeGrids;
  std::vector<ExternalOutputEntry> statistics;
  std::string informSemaphoreName;
  std::string informSemaphoreContent;
};

// Everything the settings object hands to the application, in the order of
// the hand-over. Lists hold their entries in control-file order from element
// 0 on; the tables belong to the settings object.
struct DefaultParameters {
  std::string controlFileName;  // the preprocessed copy every later object reads
  int outputControl = 0;
  int interpolationWarnings = 0;
  int routedDischargeUnit = 0;
  double minToIntEnd = 0.0;  // minutes
  int meteoCount = 0;
  double latitude = 0.0;
  double longitude = 0.0;
  double referenceMeridian = 0.0;
  double timeShift = 0.0;  // hours
  std::vector<std::string> meteoNames;
  int outputListCount = 0;
  std::vector<int> outputList;
  int standardGridCount = 0;
  const ZoneTable* zoneTable = nullptr;  // code map, ZoneInfo rows, zone count, highest code
  const std::vector<RowRange>* rowRange = nullptr;
  const std::vector<RegionInfo>* regionInfo = nullptr;
  int regionCount = 0;
  int highestRegionCode = 0;
  const std::vector<int>* regionMap = nullptr;
  int ncols = 0;
  int nrows = 0;
  double xllcorner = 0.0;
  double yllcorner = 0.0;
  double cellsize = 0.0;
  double nodata_value = -9999.0;
  ModelDate start;
  ModelDate end;
  const std::vector<landuse_class>* landuseTable = nullptr;
  const std::vector<soiltype_class>* soilTable = nullptr;
  // Irrigation is always off: there is no irrigation table.
  const std::vector<multilayer_landuse_class>* multilayerTable = nullptr;  // none without "[multilayer_landuse]"
  bool WriteAsciiGrids = false;
  bool WriteDoubleGrids = false;
  std::string InitialStateDirectory;
  std::string DefaultOutputDirectory;
};

// One symbol of the control file ("$set $name = value").
struct ControlFileSymbol {
  std::string name;
  std::string value;
};

// How FillCellByNeighbourMean averages: angles in degrees (aspects) by
// their circular mean, everything else arithmetically.
enum class NeighbourMean { Arithmetic, Circular };

// What ReplaceSymbols processes: a line of the control file, or the value of
// a symbol definition (whose leading "#" is kept).
enum class SymbolText { Line, Value };

class defaultini : public modelobject {
 public:
  static constexpr int kLastStartupStep = 22;

  // errorCode: 0, or the code of the failure (103 for anything but a thrown
  // integer). controlFileName is the name from the command line.
  defaultini(int& errorCode, DiagLog* log, const std::string& controlFileName, StatisticsRegistry* registry,
             int modelVariant, GridMemory* gridMemory);
  ~defaultini() override = default;

  // Performs the next start-up step; done becomes true after the last one.
  int InitNextStep(bool& done);
  // The settings of the run; afterwards the object no longer holds the name
  // of the preprocessed copy.
  DefaultParameters GetDefaultParameters();
  // Registers "MPIRegions", "MPIHelper" and "MPIHalo" and returns the number
  // of active cells per instance.
  ProcessRegionTables MakeMPIRegions();
  void ReleaseModule() override;

  // Per step: the dated standard grids reloaded by their periodicity (the
  // time interval is not used), the interval output of the standard and of
  // the variable grids.
  virtual void UpdatePeriodicGrids(const ModelDate& date, double timeIntervalMinutes);
  virtual void WriteStandardGrids(const ModelDate& date);
  virtual void WriteVariableGrids(const ModelDate& date);
  // The zone statistics files of the standard grids that name one: created
  // once after start-up, then fed in every step.
  void CreateGridStatistics();
  void BeginGridStatisticsStep();
  void AddGridStatistics();
  void WriteGridStatistics(const ModelDate& date);
  void FlushGridStatistics();

  // Control-file symbols and the preprocessed copy "<source>_0.$$$".
  virtual void CompileControlFileSymbols(const std::string& sourceName, std::string& targetName);
  // "[output_interval]", "[output_list]", "[coordinates]",
  // "[meteo_data_count]" and "[meteo_names]" of the preprocessed copy.
  virtual void ReadGeneralSettings(const std::string& copyName);
  // Cuts the comment of the text, replaces the words that begin with "$" by
  // the values of symbols 1..count and removes every "//"; a definition line
  // is returned unchanged. lineNumber goes into the messages.
  virtual std::string& ReplaceSymbols(std::string& text, long lineNumber, const std::vector<ControlFileSymbol>& symbols,
                                      std::size_t count, SymbolText kind);

  virtual void ReadMultiLayerLanduseTable(int modelVariant);
  virtual void ReadLanduseTable(int modelVariant);
  virtual void ReadSoilTable(int modelVariant);
  virtual void ReadRadiationCorrectionFlag();
  virtual void ReadModelTime();
  virtual void ReadStandardGrids();
  // Irrigation is not read: it is always off.
  virtual void ReadIrrigationSettings(int /*modelVariant*/) {}
  virtual void ReadZoneGrid(int& columns, int& rows, double& xll, double& yll, double& cell, double& nodata);
  virtual void RankZones();
  virtual void CheckLanduseCodes(int landuseIndex);
  virtual void check_SOIL_Codes(int soilIndex);
  // Registers the variable grids after the standard grids; returns their count.
  virtual int ReadVariableGrids();
  virtual void make_nFK_kWert_and_Na();
  // Sets the cell to the mean of its up to eight neighbours that are not
  // nodata; without any it stays.
  virtual void FillCellByNeighbourMean(int row, int column, Matrix2D& grid, NeighbourMean mean);
  virtual void make_Slope_and_Aspect();
  virtual void check_ice_firn_grid();
  virtual void MakeRegionWeightGrids();
  virtual void CalcRegionWeights();
  virtual void RankRegions(int regionsIndex);
  virtual void CheckCellSizes();
  virtual void MakeCoordinateGrids();
  virtual double GetGridMaximum() const { return elevationMaximum; }
  // The highest value inside the RowRange spans of a pool grid (-9999 when
  // there is none); kept as the maximum of the elevation model.
  virtual double CalcGridMaximum(int index);
  virtual void MakeMultiLayerLanduseGrids();
  // Every step, with the vegetation parameter grids of every land-use layer
  // and the soil model's five grids of the root-zone exchange (none while
  // the soil model is off).
  virtual void updateMultiLayerParameterGrids(const ModelDate& date, double timeIntervalMinutes,
                                              Matrix2D* soilStorageOld, Matrix2D* saturatedSoilPartition,
                                              Matrix2D* inactiveFieldCapacity, Matrix2D* inactiveSoilMoisture,
                                              Matrix2D* saturatedZoneToRootZone);
  virtual void generateMultiLayerParameterGrids(int layerCount);
  virtual bool IsCouplingActive() const { return coupling.mode != 0; }
  virtual void GetCouplingParameters();
  virtual const std::string& GetSemaphoreFileName() const { return coupling.semaphoreFile; }
  virtual const std::string& GetInformSemaphoreName() const { return coupling.informSemaphoreName; }
  virtual const std::string& GetInformSemaphoreContent() const { return coupling.informSemaphoreContent; }
  virtual long GetCouplingWaitInterval() const { return coupling.waitInterval; }
  virtual char GetCouplingTimeMode() const { return coupling.timeMode; }
  virtual int GetExternalTimestep() const { return coupling.externalTimestep; }

  const ExternalCoupling& GetCouplingSettings() const { return coupling; }
  int GetStartupStep() const { return startupStep; }
  // One day of the dynamic phenology of every active cell and land-use
  // layer; julianDay is the day that ends.
  void UpdateDynamicPhenology(int julianDay, int layerCount);

  // A mandatory section that is missing names the control file before the
  // fatal entry.
  int FindSection(const std::string& sectionName, bool mandatory) override;

 protected:
  void ValueReadFailed(const std::string& label, const std::string& nextWord) override;
  // The grid of the land-use or soil-type codes at a pool entry, for the
  // code checks.
  CodeGrid CodeGridAt(int index);

  // The first pool entry without a file name; none: logs poolFullMessage
  // and throws 12.
  int FreeSettingsEntry(const std::string& poolFullMessage);
  // Registers a zero-filled grid of the model geometry at a pool entry
  // (write code 0), owned by the settings object, and adds 1 to the
  // standard grid count.
  Matrix2D& NewSettingsGrid(int index, const std::string& fileName, const std::string& internalName);
  // The grid the settings object owns for a pool entry (created empty).
  Matrix2D& OwnedGrid(int index);
  // Writes a grid once through its interval output (write code 1, then 0).
  void WriteGridOnce(int index);

  // Slope and aspect from the elevation model, where not given.
  void CalcSlopeAndAspect();
  // Fills the nodata cells of a grid derived from the elevations z that
  // have an elevation from their neighbours, pass by pass in row order,
  // until a pass fills none.
  void FillHolesByNeighbourMean(Matrix2D& grid, const Matrix2D& z, NeighbourMean mean);

  // Start-up steps with more than one call.
  void PreprocessAndReadGeneralSettings();
  void LoadStandardGrids();
  void CheckReadState(const std::string& identifier, const std::string& path, const Matrix2D& grid);
  void SetUpLanduseLayers();
  // A cell of the domain without elevation whose land use moves its sample
  // days by the altitude out of the year ends the run (152), naming the
  // elevation model and the cell.
  void CheckAltitudesOfLanduseCells();
  // Runs an announced operation: its name line, the operation, "...ok".
  void Announced(const char* announcement, const std::function<void()>& operation);

 private:
  // Refills the land-use layer grids 1..n from "landuse" (multilayer table
  // positions): the layer's land-use position on active cells, else nodata.
  void FillLanduseLayers();

  // Vegetation parameter grids: start-up.
  struct PoolGrid {
    Matrix2D* grid = nullptr;
    int index = 0;
  };
  // The grid of that name, made at entry p (p then advances) when the pool
  // has none.
  PoolGrid CreateOrFindGrid(const std::string& gridName, int& p);
  void CreateOrFindLayerGrid(LayerGrids& list, const char* stem, int k, int& p);
  // A zero-filled grid with a stack of levels 0..levelHigh at entry index.
  Matrix3D& NewSettingsStack(int index, const std::string& gridName, int levelHigh, int writeCode);
  void ScanLanduseMethods(int layerCount);
  // A grid of the pool that the dynamic phenology takes over must have a
  // stack of at least the levels 0..levelHigh.
  Matrix3D* GivenStack(int index, int levelHigh);
  void MakePhenologyGrids(int& p);
  // "MultipleStartTimes"k; true when made (and filled) here.
  bool MakeStartTimes(int k, int& p, int startJulianDay);
  void FillStartTimes(int k, int startJulianDay);
  void FillLayerAtStart(int k, int julianDay);
  void WriteLayerGrids(int k, bool startTimesMadeHere);
  void WriteEndStartTimes();
  void WriteEndRootZone();
  // Vegetation parameter grids: every step and day end.
  void SumDailyTemperature(double timeIntervalMinutes);
  void UpdateMovingMean();
  // Layer k of cell (r, c), in its grid row layer; depth follows the root
  // depth of the cell's deepest layer.
  void UpdateLayerAtDayEnd(const VegetationGrids::LayerRow& layer, int k, int r, int c, CellDay& cellDay,
                           const ModelDate& date, int julianDay, RootDepthChange& depth);
  void UpdateParametersAtDayEnd(const ModelDate& date, const SoilModelGrids& soil);
  void CountVegetationPeriod();
  void LinkRootZoneGrids();

  // Symbols.
  void DefineSymbol(const std::string& line, long lineNumber, std::vector<ControlFileSymbol>& symbols);
  // General settings.
  void ReadOutputInterval();
  void ReadOutputKeys();
  bool ReadOutputFlag(const std::string& key, const std::string& value);
  std::string ReadOutputDirectory(const std::string& key, const std::string& value);
  void ReadOutputList();
  void ReadMeteoVariables();
  // Standard and variable grids.
  bool ReadNextLine(std::string& line);
  void NameGrid(int index, const std::string& fileName, const std::string& identifier);
  void ReadStandardGridLine(int i);
  // The count values after the "=" of an option in the rest of a grid line;
  // false when the option is absent.
  bool GridOption(const std::string& rest, const std::string& key, std::size_t count, std::vector<std::string>& values,
                  const std::string& gridLabel);
  int IntegerOption(const std::string& word, const std::string& key, const std::string& gridLabel);
  double RealOption(const std::string& word, const std::string& key, const std::string& gridLabel);
  void ReadVariableGrid(int k, int index);
  // External coupling.
  [[noreturn]] void CouplingError(const std::string& what);
  bool ReadCouplingInteger(int& value);
  void ReadCouplingOutputs(std::vector<ExternalOutputEntry>& list, const std::string& countLabel,
                           const std::string& error);
  // The soil parameter grids the settings object derives from "soil_types".
  enum class SoilParameter { AvailableMoisture, Conductivity, Porosity };
  struct DerivedSoilGrid {
    int index = 0;  // pool entry
    SoilParameter parameter = SoilParameter::Conductivity;
  };
  void FillSoilParameterGrid(const DerivedSoilGrid& derived);
  // Per-step work on the standard grids.
  void ReloadDatedGrid(int index, const ModelDate& date);
  // A non-persistent grid keeps a copy of its start-up values, to which it
  // returns after a reload: the values as the model holds them, so those of
  // the land use and the soil types once their codes are table positions.
  void KeepStartupValues(int index);
  void RestoreStartupValues(GridMemoryEntry& entry);
  void RefillDerivedGrids(const GridMemoryEntry& entry);
  bool IsVariableGrid(int index) const;
  template <class Operation>
  void ForEachGridStatistics(Operation operation);
  // Region partition.
  void FillRunLengths(const Matrix2D& regions, Matrix2D& helper);
  void MarkHalo(const Matrix2D& regions, Matrix2D& halo);

 protected:
  // Run context.
  StatisticsRegistry* statisticsRegistry = nullptr;
  int modelVariant = 1;
  int startupStep = 0;
  std::string preprocessedName;  // until the hand-over
  std::string currentSection;    // the section last looked for
  std::string elevationFile;     // the file of "[elevation_model]", as read

  // "[output_interval]".
  int outputControl = 0;
  int interpolationWarnings = 0;
  int routedDischargeUnit = 0;
  double minToIntEnd = 0.0;
  // "[meteo_data_count]" and "[meteo_names]".
  int meteoCount = 0;
  std::vector<std::string> meteoNames;  // in control-file order
  // "[output_list]".
  int outputListCount = 0;
  std::vector<int> outputList;  // strictly ascending
  // "[coordinates]".
  double latitude = 0.0;
  double longitude = 0.0;
  double referenceMeridian = 0.0;
  double timeShift = 0.0;
  // "[model_time]"; the end date is the base's.
  ModelDate startDate;
  int radiationCorrection = 0;
  int irrigation = 0;

  // Grid counts: every grid the settings object registers after the
  // standard grids adds 1 to standardGridCount.
  int standardGridCount = 0;
  int variableGridCount = 0;
  int firstVariableIndex = 0;
  std::vector<int> variableReadCodes;  // of variable grids 1..count at 0..count-1

  Matrix2D* zoneGrid = nullptr;
  Matrix2D* elevationGrid = nullptr;
  Matrix2D* relCellArea = nullptr;
  Matrix2D* soilStorage = nullptr;
  Matrix2D* iceFirn = nullptr;
  double elevationMaximum = -9999.0;

  int landuseLayerCount = 0;
  std::vector<Matrix2D*> landuseLayers;  // 0: "landuse", 1..count: the layer grids

  // The tables: entry 0 describes the table, rows 1..count follow. The
  // multilayer table is empty without "[multilayer_landuse]".
  std::vector<landuse_class> landuseTable;
  std::vector<soiltype_class> soilTable;
  std::vector<multilayer_landuse_class> multilayerTable;

  ZoneTable zones;
  std::vector<RowRange> rowRange;  // 0..nrows
  std::shared_ptr<const ZoneCells> statisticsCells;  // of the grid statistics

  std::vector<RegionInfo> regionInfo;  // 0..regionCount
  std::vector<int> regionMap;          // 0..highestRegionCode
  int regionCount = 0;
  int highestRegionCode = 0;
  double transitionDistance = 0.0;
  int regionsIndex = 0;
  int regionWeightsIndex = 0;
  int regions2Index = 0;  // "regression_regions2" and "regression_weights2", with 2 or more regions
  int weights2Index = 0;
  int regions3Index = 0;  // "regression_regions3" and "regression_weights3", with 3 or more regions
  int weights3Index = 0;

  std::vector<DerivedSoilGrid> derivedSoilGrids;  // created at start-up, refilled after a reload

  ExternalCoupling coupling;

  int mpiRegionsIndex = 0;
  int mpiHelperIndex = 0;
  int mpiHaloIndex = 0;

  VegetationGrids vegetation;

 private:
  // Identifier and write code of the pool entries 1..n+2 from start-up step
  // 1 until they are registered in step 8.
  struct PendingGrid {
    std::string identifier;
    int writeCode = 0;
  };
  std::vector<PendingGrid> pendingGrids;
  std::vector<std::unique_ptr<Matrix2D>> ownedGrids;  // by pool index
};

}  // namespace zentrova
