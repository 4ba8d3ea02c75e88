// The interpolator of one meteorological variable. It reads the variable's
// section (see interpolation_section.h), opens its station files (or the
// grid list of method 9) at the model start, and in every step interpolates
// the current record onto the grid named after the variable, scales and
// limits the result, applies the climate scenario and adds the result to
// its zone statistics; then it reads the next record.
//
// Station data: every interpolator has its own station nodata value N; a
// value is valid when it is not below -N, and -N-1 marks a missing value
// (the result of an interpolation without any station, too). Cells outside
// the domain hold the grid nodata value.
//
// Methods: 1 inverse distance weighting (plain or anisotropic); 2 and 3 the
// elevation regression of a regression file, alone or weighted with IDW;
// 4 Thiessen; 5 bilinear interpolation in a station mesh, 6 the same of a
// gradient file times elevation plus a residual file; 7 bicubic splines of
// a station mesh, 8 the same of two files as in 6; 9 ready grids from a grid
// list; 10 and 11 the elevation regression fitted to the stations in every
// step, alone or weighted with IDW; 12 Thiessen moved to the cell's
// elevation by lapse rates.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ModelDate.h"
#include "core/cell_loop.h"
#include "core/matrix.h"
#include "core/modelobject.h"
#include "core/regions.h"
#include "core/teilmodellklasse.h"
#include "meteo/RegressionFile.h"
#include "meteo/TSplines.h"
#include "meteo/elevation_regression.h"
#include "meteo/grid_list.h"
#include "meteo/idw.h"
#include "meteo/interpolation_section.h"
#include "meteo/spline_mesh.h"
#include "meteo/station_file.h"
#include "meteo/station_methods.h"

namespace zentrova {

class StatisticsRegistry;
class zonalstatistic;
class meteointerpol;

// At the start of every step, before anything uses the inputs: the current
// record of every input must bear the date of the first input's, which
// dates the step (else 52, naming the file and row at fault), and that date
// must lie one model step after the previous step's (else the reader's 49,
// naming the first input's row: a row missing in every file, or data of
// another interval than the model's step).
void CheckStepDates(const std::vector<std::unique_ptr<meteointerpol>>& inputs);

// The scenario value of a point for the day of the month (1..31) of month
// (1..12): between the monthly values, which hold in the middle of their
// months (the months of a year of 365 days).
double ScenarioDayValue(const ScenarioPoint& point, long day, int month);

class meteointerpol : public modelobject {
 public:
  // variableName is the name from "[meteo_names]": the name of its section
  // and of its result grid, which takes the pool entry firstFreeEntry. The
  // common settings give the end of the model period. A failure is stored
  // in errorCode (103 for anything but a thrown integer) and thrown on; the
  // pool entries registered until then are released again.
  meteointerpol(int& errorCode, const SubmodelSettings& settings, const std::string& variableName,
                int firstFreeEntry, const RegionTable& regions, const ModelDate& startDate);
  ~meteointerpol() override;

  // 1: warn about cells without a station within the search radius.
  virtual void SetWarningOutput(int flag) { warningOutput = flag; }
  // Times the progress line only.
  virtual void SetMinToIntEndHours(double hours) { min_to_int_end_hours = hours; }
  // The model's time step (minutes), which the rows of the inputs must
  // keep from step to step (see CheckStepDates).
  void SetModelStep(long minutes) { modelStep = minutes; }
  // The date of the current record.
  virtual ModelDate GetActualDate() const { return actualDate; }
  // Interpolates the current record onto the result grid; the date must be
  // the current record's (52).
  virtual void InterpolateTimeStep(const ModelDate& date);
  // Makes the next record current; sets the end flag at the end of the data
  // or of the model period, after which it does nothing.
  virtual void ReadNextTimeStep();
  // Not 0 once the end of the data or of the model period is reached.
  virtual int EndOfDataReached() const { return endOfData ? 1 : 0; }
  // The date of the current record becomes the end date.
  virtual void SetEndDateToActual();
  // The interpolators of the run, in the order of their steps: those that
  // weight the same stations with the same IDW settings compute the IDW
  // values of a step together, each cell's weights once for all of them
  // whose valid values are the same in that step.
  void ShareInverseDistanceWeighting(const std::vector<meteointerpol*>& interpolators);
  // Appends the buffered statistics rows.
  virtual void FlushStatistics();
  // Fits the elevation-dependent regression of methods 10 and 11 to the
  // current values of station file `file` (0: the first).
  virtual void CalcEDRParameters(int file);
  // Interval output of the result grid.
  virtual void WriteResultGrid();
  void ReleaseModule() override;

  // The variable at the map point (x, y) (m) and elevation z (m) for the
  // current record: interpolated, scaled, limited and changed by the
  // scenario; a value below -N (no station) is returned unchanged. For
  // methods 7 to 9 the nearest station of the point's cell.
  double InterpolatePoint(double x, double y, double z);

  int GetInterpolationMethod() const { return section.method; }
  // N, the station nodata value.
  double GetNodata() const { return section.nodata; }
  const InterpolationSection& GetSection() const { return section; }
  // The station files (none for methods 2 and 9).
  int StationFileCount() const { return static_cast<int>(stations.size()); }
  StationFile& Stations(int file) { return stations[static_cast<std::size_t>(file)]; }
  const StationFile& Stations(int file) const { return stations[static_cast<std::size_t>(file)]; }
  const Matrix2D& GetResultGrid() const { return resultGrid; }
  // The current regression parameters (methods 2, 3, 10 and 11; all
  // missing for the other methods).
  RegressionParameters GetRegressionParameters() const;
  // Replaces lines 1 to 3 (a[1..3], b[1..3]) and zup of the current set.
  void SetRegressionParameters(const std::array<double, 5>& intercepts, const std::array<double, 5>& slopes,
                               double zup);
  // Where the current record stands: the file, the variable and the row
  // ("station data file <file> for <variable>, line <n>").
  std::string CurrentRow() const;
  // Why the current record does not date the step after the previous one
  // ("<row>: <reason>"); empty when it does, or before the first step.
  std::string StepFault() const;
  // Average distance to the nearest station east and north (m), -9999 when
  // undefined.
  double GetAverageHorizontalDistance() const { return averageHorizontalDistance; }
  double GetAverageVerticalDistance() const { return averageVerticalDistance; }

 protected:
  virtual void ReadInterpolationParameters();
  virtual void ReadStationDescription(int file);
  virtual void LookForStartingDate(int file);
  virtual void LookForStartingDateGridList();
  virtual void CalcAverageStationDistance();
  virtual void EstimateMeshAxis();
  virtual void MakeRotatedCoordinateGrids();
  virtual void CheckAnisotropy();
  virtual void LookForStartingDateRegression();
  virtual void ChooseLookUpStations();
  virtual void BuildSplineMesh();
  virtual double GetScenarioValue(int row, int col, double x, double y) const;

 private:
  // Construction, in its order.
  void Build(const SubmodelSettings& settings, int firstFreeEntry, const ModelDate& startDate);
  void FindCoordinateGrids();
  void CheckMethodRange() const;
  // Methods 5 to 8 need at least two stations.
  void CheckMeshStationCount() const;
  void CreateResultGrid(int index);
  void CreateStatistics(const SubmodelSettings& settings);
  void OpenStationFiles();
  void CompareWithFirstFile(const StationFile& second) const;
  // Registers a grid of this object; ReleaseRegisteredGrids frees every such entry.
  void RegisterOwnGrid(int index, const std::string& fileName, Matrix2D* grid, const std::string& internalName,
                       int writeCode);
  void ReleaseOwnGrid(int index);
  void ReleaseRegisteredGrids();

  // Section reader helpers.
  void ReadStationLines();
  StationFileLine ReadStationLine(int number);
  void ReadMethodLine();
  void ReadRegressionParameters();
  void ReadLapseRateParameters();
  void ReadResultSettings();
  void ReadScenarioSettings();
  void ReadScenarioGridNames();
  void ReadScenarioPoints();

  // Scenario.
  void ReadScalingGrid(long month);
  void UpdateScenario(const ModelDate& date);
  void UpdateScenarioPoints(const ModelDate& date);

  // The step.
  void LogProgress(const ModelDate& date);
  void ReadGridOfCurrentRow();
  // What every cell of a step shares.
  struct StepConstants {
    bool allEqual = false;    // the first file's valid stations report one value
    bool haveCommon = false;  // ... and at least one is valid
    double common = 0.0;
  };
  // Methods 7 and 8: the spline surfaces of the current values.
  void InterpolateSplines();
  void SplineSurface(const StationFile& file, Matrix2D& out);
  void InterpolateCells();
  // The new value of an active cell, or false when no new value is computed.
  bool CellValue(const StepConstants& step, int row, int col, double& value) const;
  // Scaling, limits and scenario of a new value; a missing value (below -N)
  // is only limited.
  double FinalValue(double value, int row, int col, double x, double y) const;
  // The parts of the cell value: IDW at the rotated point; bilinear with its
  // fallback to IDW; the regression and IDW weighted for methods 3 and 11.
  double IdwValue(const StationFile& file, double xr, double yr) const;
  // Methods 1, 3 and 11: the IDW value of the first station file at an
  // active cell, computed before the cell loop (ComputeStepIdw) and held
  // in the result grid until the cell gets its value; with the warning of
  // the method when no station takes part.
  double StepIdwValue(int row, int col, double xr, double yr, const char* warning) const;
  bool UsesIdw() const;
  bool NeedsStepIdw(const StepConstants& step) const;
  bool SharesIdwWith(const meteointerpol& other) const;
  // The IDW values of the step for this interpolator and those of its
  // partners after it whose valid values are the same, into their result
  // grids; the cells of the row spans.
  void ComputeStepIdw();
  double BilinearValue(const StationFile& file, int row, int col, double xr, double yr) const;
  double BilinearGradients(int row, int col, double xr, double yr, double z) const;
  // w: the IDW value of the cell.
  double WeightedRegression(double x, double y, double z, double w) const;
  bool RegressionValid() const { return !(regression.a[1] < -section.nodata); }
  double Regression(double x, double y, double z) const {
    return RegressionValue(regression, x, y, z, section.nodata);
  }
  double ScenarioValue(int row, int col, double x, double y) const;
  void WarnNoStation(const char* prefix, double xr, double yr) const;
  // The cells the step computes (with the region grid once it exists) and
  // the zone of a cell (-1: none).
  ActiveDomain CellsOfStep() const;
  int ZoneOfCell(int row, int col) const;
  void AddZoneStatistics();
  // The step's date differs from the current record's; first is the input
  // that dates the steps (none: only this input's row is named).
  [[noreturn]] void DateMismatch(const ModelDate& date, const meteointerpol* first) const;
  friend void CheckStepDates(const std::vector<std::unique_ptr<meteointerpol>>& inputs);
  [[noreturn]] void StationDatesDiffer() const;
  // Why a row of the date does not date the step after the previous one
  // ("<row>: <reason>"; ended: the data end with it); empty when it does,
  // or before the first step.
  std::string RowFault(const std::string& row, const ModelDate& date, bool ended) const;
  // False at the end of the station data.
  bool NextStationRecords();
  void NextRegressionRecord();
  [[noreturn]] void RegressionDateMismatch(const ModelDate& regressionDate, const std::string& regressionFault) const;
  std::string DescriptionText() const;

  InterpolationSection section;
  std::vector<StationFile> stations;
  std::optional<GridList> gridList;
  IdwSettings idw;

  int warningOutput = 0;
  bool endOfData = false;
  ModelDate startDate;
  long modelStep = 0;                      // minutes
  std::optional<ModelDate> previousStep;  // the date of the step interpolated last

  Matrix2D resultGrid;
  int resultIndex = 0;
  const Matrix2D* zoneGrid = nullptr;   // pool entry 1
  const Matrix2D* elevation = nullptr;  // pool entry 2
  const Matrix2D* coordX = nullptr;
  const Matrix2D* coordY = nullptr;
  const Matrix2D* rotatedX = nullptr;  // "CoordX" and "CoordY" without rotation
  const Matrix2D* rotatedY = nullptr;
  Matrix2D rotatedXGrid, rotatedYGrid;
  std::vector<int> ownEntries;  // pool entries registered by this object

  const ZoneTable* zoneTable = nullptr;
  StatisticsRegistry* statisticsRegistry = nullptr;
  // The interpolators after this one that share its IDW (ShareInverseDistanceWeighting),
  // those of the current group, and the date of the step whose IDW values
  // the result grid holds.
  std::vector<meteointerpol*> idwPartners;
  std::vector<meteointerpol*> idwGroup;
  std::optional<ModelDate> idwDate;

  std::unique_ptr<zonalstatistic> statistics;
  std::shared_ptr<const ZoneCells> statisticsCells;
  const Matrix2D* statisticsRegions = nullptr;  // the region grid statisticsCells were made with

  // Scenario state.
  int scenarioMonth = 0;
  Matrix2D scalingGrid;
  int scalingIndex = 0;

  // Methods 2, 3, 10 and 11: the current parameter set; methods 2 and 3
  // read it from the regression file.
  RegressionParameters regression;
  std::optional<RegressionFile> regressionFile;
  EDRSettings edr;
  LapseRateSettings lapseRates;  // method 12
  LookUpStations lookUp;         // methods 5 and 6
  // Methods 7 and 8: the mesh, its values and second derivatives, the
  // spline object and, for method 8, the surface of the second file.
  SplineMesh mesh;
  Matrix2D meshValues, meshSecond;
  std::unique_ptr<TSplines> spline;
  Matrix2D secondSplineGrid;

  double averageHorizontalDistance = -9999.0;
  double averageVerticalDistance = -9999.0;
  double windowFactor = 0.25;
};

}  // namespace zentrova
