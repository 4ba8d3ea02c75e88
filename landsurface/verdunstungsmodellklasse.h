// The evapotranspiration submodel "evapotranspiration": in every step the
// potential evapotranspiration of every vegetation layer (Penman-Monteith
// per layer, or HAMON, WENDLING or HAUDE for the whole cell), later the real
// evapotranspiration limited by the soil moisture of the root zone, and the
// lake settings of open water.
//
// Grids of every layer k = 0..n (0: the cell totals), mm per step:
// "pot_transpiration"k, "real_transpiration"k, "potential_InterceptionEvap"k;
// single grids "potential_evaporation" (of the soil), "real_evaporation",
// "snow_evaporation", "AspectCorrectedGlobalRadiation" (Wh/m2 per step),
// "cloudiness" (0..1) and "SSDTemp" (relative sunshine duration of the day).
//
// A cell whose meteorological input is nodata gets nodata in the potential
// grids and the real evapotranspiration; input values outside their
// physical range are clamped, with one WARNING per grid and run.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/ModelDate.h"
#include "core/cell_loop.h"
#include "core/matrix.h"
#include "core/teilmodellklasse.h"
#include "landsurface/evaporation_formulas.h"
#include "landsurface/penman_monteith.h"
#include "landsurface/submodel_statistics.h"

namespace zentrova {

class zonalstatistic;

// The methods of the potential evapotranspiration.
enum class EvaporationMethod : int { PenmanMonteith = 1, Hamon = 2, Wendling = 3, Haude = 4 };

// What the section "[evapotranspiration]" sets.
struct EvapotranspirationSettings {
  int method = 1;
  // Monthly HAMON coefficients and HAUDE factors; entries 1..12 as read, 0 a
  // copy of December and 13 of January.
  std::array<double, 14> PEC{};
  std::array<double, 14> fh{};
  double fk = 0.0;  // WENDLING coast factor
  // Grid file names and write codes, statistics file names and codes.
  std::string etpGrid, etrGrid, eipGrid, evaporationGrid, realEvaporationGrid, snowEvaporationGrid;
  int etpWrite = 0, etrWrite = 0, eipWrite = 0, evaporationWrite = 0, realEvaporationWrite = 0,
      snowEvaporationWrite = 0;
  std::string etpStat, etrStat, eipStat, evaporationStat, realEvaporationStat, snowEvaporationStat, rgexStat,
      cloudinessStat = "cloudiness";
  int etpStatCode = 0, etrStatCode = 0, eipStatCode = 0, evaporationStatCode = 0, realEvaporationStatCode = 0,
      snowEvaporationStatCode = 0, rgexStatCode = 0, cloudinessStatCode = 0;
  evaporation::Cubic a{};   // relative global radiation as a cubic in relative sunshine duration
  evaporation::Cubic cs{};  // relative sunshine duration as a cubic in relative global radiation
  double x0 = 0.0;          // the radiation ratio below which the sunshine duration is 0
  double transmissivityMean = 0.0, transmissivityAmplitude = 0.0;
  double elevationScale = 1.0;      // m
  std::array<double, 14> A{};       // monthly temperature amplitudes (K), 0 and 13 as for PEC
  double amplitudeFractionDay = 0.5;  // f
  double amplitudeFractionNight = 0.5;  // 1 - f
  double annualVariability = 0.0;
};

// The meteorological inputs whose values are clamped to their range.
enum class ClampedInput : unsigned {
  Temperature = 1u << 0,
  Wind = 1u << 1,
  Humidity = 1u << 2,
  VapourPressure = 1u << 3,
  AirPressure = 1u << 4,
  Radiation = 1u << 5,
  Sunshine = 1u << 6,
};

class verdunstungsmodellklasse : public teilmodellklasse {
 public:
  // A failure is stored in errorCode (103 for anything but a thrown
  // integer) and thrown on.
  verdunstungsmodellklasse(int& errorCode, const SubmodelSettings& settings);

  void ReleaseModule() override;
  void SetModuleStatus(int status) override { moduleStatus = status; }
  void InitTracerGrids(int& errorCode, int count, const tracer_info* table, StatisticsRegistry* registry,
                       int registrySize) override {
    teilmodellklasse::InitTracerGrids(errorCode, count, table, registry, registrySize);
  }
  void FreeTracerGrids() override { teilmodellklasse::FreeTracerGrids(); }

  virtual void FlushStatistics();
  // Real roots of x^2 + a x + b = 0; returns their count.
  virtual int SolveQuadratic(double a, double b, double& x1, double& x2) const {
    return evaporation::SolveQuadratic(a, b, x1, x2);
  }
  // hPa over water, T in degrees C.
  virtual double SaturationVaporPressure(double T) const;
  // The layer evaporation of layer k at a cell for one part of the step
  // (Penman-Monteith, mm); canopy carries the values of the layers above.
  virtual penman_monteith::Fluxes PenmanMonteith(int k, int row, int col, bool day, double T, double timeShare,
                                                 penman_monteith::Canopy& canopy, double sunshine,
                                                 double shortwave);
  // Looks up "soil_storage" and "available_soil_moisture" when the model is
  // on; a missing grid ends the run (33).
  virtual void LinkSoilMoistureGrids();
  // The snow model's "snowstorage_solid" (or none), kept when the model is on.
  virtual void SetSnowStorageGrid(Matrix2D* grid);
  // The radiation correction factors (or none), kept when the model is on.
  virtual void SetRadiationCorrectionGrid(const Matrix2D* grid);
  virtual void CalcPotentialEvapotranspiration(const ModelDate& date);
  // On cells with snow the demand of the layers and the soil is met from
  // the solid snow storage first (or cancelled under the snow methods that
  // compute their own sublimation); nothing without a snow storage grid.
  virtual void CalcSnowEvaporation(const ModelDate& date);
  virtual void CalcRealEvapotranspiration(const ModelDate& date);
  // The first part of the real evapotranspiration step (date, progress
  // line, statistics begun); no caller.
  virtual void ResetRealEvapotranspiration(const ModelDate& date);
  virtual void ReservedHook() {}
  // Closes a real evapotranspiration step whose layer values were filled
  // elsewhere; no caller.
  virtual void CollectRealEvapotranspiration(const ModelDate& date);
  // Logs that lakes are off for the model when the basin has no lake grid
  // (the lake settings, with the open-water albedo and roughness of lake
  // cells, come with the common settings).
  virtual void ReportLakeSettings() { ReportMissingLakeGrid("", ".\n"); }
  virtual void SetSnowMethod(int method) { snowMethod = method; }
  // With the snow model on, its glacier grid replaces the one found by
  // name, so that both models count the same cells as glacier.
  void SetGlacierGrid(const Matrix2D* glacierFraction) { glacier = glacierFraction; }

  int GetLakeFlowControlParameter() const { return lakeModel.flowControlParameter; }
  // "ponding_storage", else "ponding_storage_top"; none while lakes are off.
  const Matrix2D* GetPondingStorageGrid() const { return lakeModel.ponding; }
  const EvapotranspirationSettings& GetSettings() const { return set; }
  int GetLayerCount() const { return layerCount; }

 private:
  // Per vegetation layer 1..n (element 0: the multilayer land use, or none).
  struct LayerInputs {
    const Matrix2D* landuse = nullptr;
    const Matrix2D* lai = nullptr;
    const Matrix2D* coverage = nullptr;
    const Matrix2D* canopyResistance = nullptr;
    const Matrix2D* interceptionResistance = nullptr;
    const Matrix2D* roughness = nullptr;
  };
  // The constants of one step, computed before the cell loop.
  struct StepValues {
    solar::DayNight dayNight;
    bool night = false;
    std::vector<double> sineElevation;  // per solar sub-step
    double subStepHours = 0.0;
    double transmissivity = 0.0;
    double logTransmissivity = 0.0;
    double amplitude = 0.0;    // temperature amplitude of the day (K)
    double variability = 0.0;  // of the day fraction of the amplitude
    double pec = 0.0;          // HAMON coefficient of the day
    double fh = 0.0;           // HAUDE factor of the month
    double radiationLimit = 0.0;  // Wh/m2 of the step
    bool sunLow = true;        // the middle sub-step is not above the horizon
  };
  // Bits of the inputs clamped in a row (ClampedInput), ORed over rows.
  struct ClampFlags {
    unsigned bits = 0;
    ClampFlags& operator+=(const ClampFlags& o) {
      bits |= o.bits;
      return *this;
    }
  };
  // The radiation values of a cell.
  struct CellRadiation {
    double net = 0.0;        // the radiation input after its correction, Wh/m2
    double shortwave = 0.0;  // Rs, Wh/m2
    double sunshine = 0.0;   // S
    double albedo = 0.0;
  };

  // Construction.
  void ReadSection();
  void ReadMonthlyValues(std::array<double, 14>& values, const std::string& what, const std::string& label);
  // count numbers, line ends counting as blanks, then the rest of the line;
  // false when one cannot be read.
  bool ScanNumbers(double* values, int count);
  // The same; a number that cannot be read is a control-file error (17).
  void ReadNumbers(double* values, int count, const std::string& label);
  void ReadCloudinessLine();
  void CheckMethodAndStep();
  void CheckCoefficients();
  void LinkInputGrids();
  void LinkLayerGrids();
  void CreateGrids();
  void CreateStatistics();
  int NextFreeEntry(int from, const std::string& message);

  // The potential step.
  void PrepareStep(const ModelDate& date);
  void PrepareSolarSubSteps();
  void AverageDaylightSunshine();
  void PotentialCell(int row, int col, ClampFlags& flags);
  bool CellInputsMissing(int row, int col) const;
  void SetCellNodata(int row, int col);
  // Sets "AspectCorrectedGlobalRadiation", "cloudiness" and "SSDTemp";
  // relative: the ratio of global to clear-sky radiation.
  CellRadiation CellRadiationOf(int row, int col, double& relative, ClampFlags& flags);
  void PenmanMonteithCell(int row, int col, double relative, const CellRadiation& r, ClampFlags& flags);
  void DailyMethodCell(int row, int col, const CellRadiation& r, ClampFlags& flags);
  void AddPotentialStatistics(int row, int col, int zone);
  void EndPotentialStatistics(const ModelDate& date);
  void WarnClamped(unsigned bits);

  // Cell inputs, clamped to their range.
  double Input(const Matrix2D* grid, int row, int col, double low, double high, ClampedInput kind,
               ClampFlags& flags) const;
  double Humidity(int row, int col, ClampFlags& flags) const;
  double VapourPressureOf(int row, int col, double T, ClampFlags& flags) const;
  double AirPressureAt(int row, int col, double T, ClampFlags& flags) const;
  // The air of a cell at temperature T for Penman-Monteith.
  penman_monteith::Air AirAt(int row, int col, double T, ClampFlags& flags) const;
  // The first and the last layer of a cell with a land use (0: none).
  struct PresentLayers {
    int top = 0;
    int lowest = 0;
  };
  PresentLayers PresentLayersAt(int row, int col) const;
  bool IsOpenWater(int row, int col) const;
  penman_monteith::Layer LayerAt(int k, int row, int col, int lowest) const;
  // The layer's vegetation (no open water, no position among the layers).
  penman_monteith::Layer VegetationLayerAt(int k, int row, int col) const;
  void UpdateVegetationTerms(const ModelDate& date);
  long VegetationInputChanges() const;
  // The vegetation terms of a layer at a cell: kept since the last day end,
  // or those of open water.
  penman_monteith::VegetationTerms TermsAt(int k, int row, int col, const penman_monteith::Layer& layer) const;

  void SnowCell(int row, int col);

  // The real step.
  void BeginRealStep(const ModelDate& date);
  void RealCell(int row, int col);
  void AddRealStatistics(int row, int col, int zone, double glacierTotal);
  double Transpire(int k, int row, int col, double sb);
  double TakeFromSoil(int row, int col, double demand);
  bool IsPondedLake(int row, int col) const;
  void EndRealStep(const ModelDate& date);
  double GlacierFraction(int row, int col) const;
  void EnsureDomain();
  // Calls f(row, col) for every active cell, rows in parallel.
  template <class F>
  void ForEachCell(F f) const {
    ForEachActiveCell(*log, domain, f);
  }
  // Calls f(row, col, zone) for every active cell, zones in parallel and
  // the cells of a zone in cell order: the statistics passes.
  template <class F>
  void ForEachCellOfZones(F f) const {
    ForEachZoneCell(*log, *zoneCells, f);
  }

  bool LayerPresent(int k, int row, int col) const { return (*layers[k].landuse)[row][col] > nodata_value; }
  bool Off() const { return flowControlParameter == 0; }

  EvapotranspirationSettings set;
  EvaporationMethod method = EvaporationMethod::PenmanMonteith;
  int layerCount = 1;
  int snowMethod = 0;
  StatisticsContext statisticsContext;

  // Input flags.
  bool airPressurePresent = false;
  bool radiationPresent = false;
  bool netRadiation = false;
  bool sunshinePresent = false;
  bool humidityPresent = false;
  bool vapourPressurePresent = false;

  // Links (not owned).
  Matrix2D* temperature = nullptr;
  Matrix2D* nightTemperature = nullptr;
  const Matrix2D* elevation = nullptr;
  const Matrix2D* albedo = nullptr;
  const Matrix2D* wind = nullptr;
  const Matrix2D* humidity = nullptr;
  const Matrix2D* vapourPressure = nullptr;
  const Matrix2D* airPressure = nullptr;
  Matrix2D* radiation = nullptr;
  const Matrix2D* sunshine = nullptr;
  std::vector<LayerInputs> layers;  // 0..n
  const Matrix2D* soilEvaporationResistance = nullptr;
  const Matrix2D* glacier = nullptr;
  Matrix2D* soilStorage = nullptr;
  const Matrix2D* availableSoilMoisture = nullptr;
  const Matrix2D* radiationCorrection = nullptr;
  Matrix2D* snowStorage = nullptr;
  const Matrix2D* interceptionEvaporation = nullptr;
  std::vector<const Matrix2D*> meteoInputs;  // a nodata value in any leaves the cell without result
  ActiveDomain domain;
  bool domainReady = false;
  std::shared_ptr<const ZoneCells> zoneCells;  // of the statistics

  // Own grids and their pool entries.
  std::vector<Matrix2D> etp, etr, eip;  // 0..n
  std::vector<int> etpIndex, etrIndex, eipIndex;
  Matrix2D potentialEvaporation, realEvaporation, snowEvaporation, rgex, cloudiness, ssdTemp;
  int potentialEvaporationIndex = 0, realEvaporationIndex = 0, snowEvaporationIndex = 0, rgexIndex = 0,
      cloudinessIndex = 0, ssdTempIndex = 0;

  // Statistics.
  std::vector<std::unique_ptr<zonalstatistic>> etpStatistics, eipStatistics, etrStatistics;  // 0..n
  std::unique_ptr<zonalstatistic> evaporationStatistics, realEvaporationStatistics, snowEvaporationStatistics,
      rgexStatistics, cloudinessStatistics;

  // The Penman-Monteith terms of the vegetation of every layer 1..n
  // (element 0 unused), per cell, made at the first step, at every day end
  // and whenever a grid they derive from has been reloaded (a dated
  // standard grid, at any step).
  struct VegetationTermGrids {
    Matrix2D share, daySurfaceResistance, roughness;
  };
  std::vector<VegetationTermGrids> vegetationTerms;
  std::vector<int> vegetationInputs;  // pool entries of those grids
  long vegetationInputChanges = 0;    // the sum of their value changes when the terms were made

  // Step state.
  StepValues step;
  penman_monteith::Step pmStep;
  int daylightCount = 0;
  bool daylight = false;
  unsigned warnedInputs = 0;
  bool potentialStatisticsOn = false;  // any statistics file of the potential step
};

}  // namespace zentrova
