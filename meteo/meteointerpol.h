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
// Methods built here: 1 (inverse distance weighting, plain or anisotropic),
// 4 (Thiessen) and 9 (ready grids from a grid list). Every other method is
// refused at construction by CheckMethodAvailable (exit 53).
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ModelDate.h"
#include "core/matrix.h"
#include "core/modelobject.h"
#include "core/regions.h"
#include "core/teilmodellklasse.h"
#include "meteo/grid_list.h"
#include "meteo/idw.h"
#include "meteo/interpolation_section.h"
#include "meteo/station_file.h"

namespace zentrova {

class StatisticsRegistry;
class zonalstatistic;

// The scenario value of a point for the day of the month (1..31) of month
// (1..12): between the monthly values, which hold in the middle of their
// months (monthLength: days of months 1..12, February 28).
double ScenarioDayValue(const ScenarioPoint& point, long day, int month, const std::array<int, 13>& monthLength);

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
  // Appends the buffered statistics rows.
  virtual void FlushStatistics();
  // Fits the elevation-dependent regression (methods 10 and 11).
  virtual void CalcEDRParameters(int mode);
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
  virtual double GetScenarioValue(int row, int col, double x, double y) const;

 private:
  // Construction, in its order.
  void Build(const SubmodelSettings& settings, int firstFreeEntry, const ModelDate& startDate);
  void FindCoordinateGrids();
  void CheckMethodAvailable() const;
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
  void InterpolateCells();
  // The new value of an active cell, or false when no new value is computed.
  bool CellValue(const StepConstants& step, int row, int col, double& value) const;
  // Scaling, limits and scenario of a new value; a missing value (below -N)
  // is only limited.
  double FinalValue(double value, int row, int col, double x, double y) const;
  double ScenarioValue(int row, int col, double x, double y) const;
  void WarnNoStation(const char* prefix, double xr, double yr) const;
  void AddZoneStatistics();
  [[noreturn]] void DateMismatch(const ModelDate& date) const;
  [[noreturn]] void StationDatesDiffer() const;
  std::string DescriptionText() const;

  InterpolationSection section;
  std::vector<StationFile> stations;
  std::optional<GridList> gridList;
  IdwSettings idw;

  int warningOutput = 0;
  bool endOfData = false;
  ModelDate startDate;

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
  std::unique_ptr<zonalstatistic> statistics;

  // Scenario state.
  int scenarioMonth = 0;
  Matrix2D scalingGrid;
  int scalingIndex = 0;

  double averageHorizontalDistance = -9999.0;
  double averageVerticalDistance = -9999.0;
  double windowFactor = 0.25;
};

}  // namespace zentrova
