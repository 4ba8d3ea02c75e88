// Base of the submodels that have a control-file section of their own and a
// time step. It keeps the model-wide settings the application hands down,
// reads the head of the submodel's section (flow control parameter and time
// interval), starts every time step, builds a second zone table from the
// grid "zonegrid_soilmodel" and offers the solar geometry of the step.
//
// A submodel's section begins with the flow control parameter (0 switches
// the submodel off: it is built but does nothing in its steps) and the time
// interval in minutes; the derived constructor reads the rest of it.
#pragma once

#include <string>
#include <vector>

#include "core/ModelDate.h"
#include "core/lake_model_section.h"
#include "core/modelobject.h"
#include "core/solar_geometry.h"
#include "core/zones.h"

namespace zentrova {

class StatisticsRegistry;
class StorageContentFile;
class landuse_class;
class soiltype_class;
class multilayer_landuse_class;
struct tracer_info;

// The settings with which the application builds every submodel, in the
// order in which it hands them over. The module name is no part of them:
// every submodel passes its own to the base constructor. Pointers refer to
// tables the application and the settings object own.
struct SubmodelSettings {
  DiagLog* log = nullptr;
  StatisticsRegistry* statisticsRegistry = nullptr;
  int statisticsRegistrySize = 0;
  double latitude = 0.0;           // degrees, north positive
  double longitude = 0.0;          // degrees, east positive
  double referenceMeridian = 0.0;  // degrees, east positive
  double min_to_int_end = 0.0;     // minutes from the hour of a record to the end of its step
  double xllcorner = 0.0;
  double yllcorner = 0.0;
  double cellsize = 0.0;
  double nodata_value = -9999.0;
  std::string controlFileName;  // the preprocessed copy of the control file
  int outputControl = 1;        // hours between two progress lines
  std::vector<int> outputList;  // the subbasin codes of "[output_list]", in order
  GridMemory* gridMemory = nullptr;
  const ZoneTable* zoneTable = nullptr;  // none: the submodel stays switched off
  const std::vector<RowRange>* rowRange = nullptr;
  int ncols = 0;
  int nrows = 0;
  ModelDate endDate;       // end of the model period
  double timeShift = 0.0;  // hours from data time to local time
  const std::vector<landuse_class>* landuseTable = nullptr;
  const std::vector<soiltype_class>* soilTable = nullptr;
  const std::vector<multilayer_landuse_class>* multilayerTable = nullptr;
  bool WriteAsciiGrids = false;
  bool WriteDoubleGrids = false;
  std::string InitialStateDirectory;
  std::string DefaultOutputDirectory;
  const ProcessRegionTables* processRegionTables = nullptr;
  StorageContentFile* storageContentFile = nullptr;  // of the run; routing, soil and snow write into it
  LakeModelSettings lakeModel;  // "[lake_model]", read once by the application
};

// The code a failed constructor reports: the integer it threw, or otherCode
// for any other exception, whose message is logged as a FATAL entry naming
// the object (so the user learns why). Only valid inside a catch handler. A
// derived constructor reports its failure through its error code with
//   catch (...) {
//     errorCode = CurrentFailureCode(exit_code::kOtherException, settings.log, "the snow model");
//     throw errorCode;
//   }
// as the handler of its function-try-block.
int CurrentFailureCode(int otherCode, DiagLog* log, const std::string& objectName);

class teilmodellklasse : public modelobject {
 public:
  static constexpr int kMaxSubbasins = 10000;

  // Reads the head of the section "[moduleName]"; throws an integer on
  // failure. A missing section ends the run when it is required, else the
  // submodel is switched off.
  teilmodellklasse(const SubmodelSettings& settings, const std::string& moduleName, int initialModuleStatus,
                   bool sectionRequired);

  virtual int GetFlowControlParameter() const { return flowControlParameter; }
  // The time interval in whole minutes (truncated).
  virtual int GetTimeInterval() const { return static_cast<int>(timeInterval); }
  virtual int GetModuleStatus() const { return moduleStatus; }
  virtual void SetModuleStatus(int status) { moduleStatus = status; }

  // Solar geometry for a day and month of the model's month table.
  // Declination in degrees.
  virtual double GetDeclination(long day, long month) const;
  // Equation of time in hours.
  virtual double GetTimeEquation(long day, long month) const;
  // Azimuth and elevation (radians) of the sun at the clock hour; returns the
  // azimuth. Latitude and longitude in degrees.
  virtual double GetSunPosition(long day, long month, double& azimuth, double& elevation, double latitude,
                                double longitude, double hour) const;
  // Cosine of the angle between two directions (azimuth, zenith angle; rad).
  virtual double GetCosIncidence(double azimuth1, double zenith1, double azimuth2, double zenith2) const;
  // Sunrise and sunset in local clock hours; 24 and 0 when the sun does not
  // cross the horizon that day.
  virtual void GetSunriseSunset(long day, long month, double& sunrise, double& sunset, double latitude,
                                double longitude) const;
  // Splits the current step into day and night at the model's location and
  // keeps the result (dayNight); returns the night flag.
  virtual int ComputeDayNightFractions();

  // Substances: the application always passes the count 0, so no substance
  // grid, file or statistics is created.
  virtual void InitTracerGrids(int& errorCode, int count, const tracer_info* table, StatisticsRegistry* registry,
                               int registrySize);
  // (c1 q1 + c2 q2) / (q1 + q2) for concentrations c and volumes q; 0 when
  // the volumes add up to 0.
  virtual double MixConcentrations(double c1, double c2, double q1, double q2) const;
  virtual void FreeTracerGrids();

  // The start of every step of the submodel: keeps the step date and writes
  // the progress line. Overrides call it first.
  virtual void RunTimeStep(const ModelDate& date);

  // Ranks the zones of the pool grid "zonegrid_soilmodel" into a zone table
  // the caller keeps; zoneGrid receives that grid.
  ZoneTable MakeZoneTable(const Matrix2D*& zoneGrid);

  double GetStepsPerDay() const { return stepsPerDay; }
  const ModelDate& GetStepDate() const { return stepDate; }
  const solar::DayNight& GetDayNight() const { return dayNight; }

 protected:
  int flowControlParameter = 0;
  double timeInterval = 0.0;  // minutes
  double stepsPerDay = 0.0;
  double latitude = 0.0;
  double longitude = 0.0;
  double referenceMeridian = 0.0;
  double timeShift = 0.0;
  const ZoneTable* zoneTable = nullptr;
  std::vector<int> OutputList;  // element 0: the number of codes; codes at 1..n
  const std::vector<landuse_class>* landuseTable = nullptr;
  const std::vector<soiltype_class>* soilTable = nullptr;
  const std::vector<multilayer_landuse_class>* multilayerTable = nullptr;
  StatisticsRegistry* statisticsRegistry = nullptr;
  int statisticsRegistrySize = 0;
  int moduleStatus = 0;
  ModelDate stepDate;
  int readInitialState = 0;
  solar::DayNight dayNight;
  int tracerCount = 0;
  const tracer_info* tracerTable = nullptr;
  LakeModelSettings lakeModel;

  // The progress line of a step, when the output control asks for it.
  void LogProgressLine(const std::string& moduleName, const ModelDate& date);
  // Ends the run (17) unless the time interval is a number of minutes above
  // 0; for submodels that replace their interval after the head.
  void CheckTimeInterval();
  // When the basin has no lake grid, logs as one INFO entry that lake
  // modelling is off for this submodel: marker stands before "no LAKE-grid",
  // end after the second naming of the submodel (each submodel has its own).
  void ReportMissingLakeGrid(const std::string& marker, const std::string& end);

 private:
  void ReadSectionHead(bool sectionRequired);
  // Ends the run (24) unless the grid and the row spans fit the model grid.
  void CheckZoneGridFits(const Matrix2D* grid, const std::string& fileName) const;
};

}  // namespace zentrova
