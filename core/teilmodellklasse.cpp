/*
 * Carries a submodel from its settings through its control-file section to its time steps. The
 * constructor copies the settings and reads the section head, which either leaves the file open
 * for the derived constructor or switches the submodel off with flowControlParameter 0.
 * RunTimeStep stores the date that ComputeDayNightFractions reads, so it has to come first in a
 * step. Errors detected here are logged as a FATAL entry and thrown as integer exit codes, which
 * CurrentFailureCode hands on unchanged.
 */
#include "core/teilmodellklasse.h"

#include <exception>
#include <iomanip>

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "core/units.h"
#include "core/value_range.h"
#include "core/zone_ranking.h"

namespace zentrova {
namespace {

// Tolerance of the comparison of min_to_int_end with the time interval (hours).
constexpr double kShiftTolerance = 0.00001;
// The model counts its step in whole minutes (GetTimeInterval): below 1
// minute it has none. Beyond the longest step it would loop over more solar
// sub-steps than any step of the data needs.
constexpr ValueRange kTimeIntervalMinutes{1.0, kLongestStepMinutes};
// Field width of the module name in the progress line.
constexpr int kNameField = 20;

// Continues the message right after the value of min_to_int_end, hence the leading " minutes".
constexpr const char* kShiftExplanation =
    " minutes\nfrom the [program_output]-section which gives the shift from \n"
    "the hour entry of meteo-data to the time step end\n"
    "this parameter (the 4-th in the section [program_output])\n"
    "should be set to 0 if the hour markes the end of the time step\n"
    "e.g. like in \"1984 01 01 24\" for daily time steps -> parameter set to 0\n"
    "and it should set to the variable $time, if the hour marks the time step start\n"
    "e.g. like in \"1984 01 01 00\" for daily time steps -> parameter set to 1440 or $time\n\n"
    "-------- error --------";

}  // namespace

// Rethrows the exception being handled to sort it by type. Outside a handler there is nothing to
// rethrow and the bare throw would call std::terminate.
int CurrentFailureCode(int otherCode, DiagLog* log, const std::string& objectName) {
  try {
    throw;
  } catch (int code) {
    // An int is taken as an exit code already, so it passes through without a further log entry.
    return code;
  } catch (const std::exception& e) {
    // Without a log the message is dropped, but otherCode is still returned.
    if (log != nullptr) *log << "FATAL: building " << objectName << " failed: " << e.what() << "[end-entry]";
  } catch (...) {
    if (log != nullptr) *log << "FATAL: building " << objectName << " failed: unknown exception" << "[end-entry]";
  }
  return otherCode;
}

// Without a zone table the constructor returns after setting the name: the control file is not
// opened, flowControlParameter keeps its 0 and RunTimeStep returns at once.
teilmodellklasse::teilmodellklasse(const SubmodelSettings& s, const std::string& moduleName,
                                   int initialModuleStatus, bool sectionRequired)
    : modelobject(s.log, s.controlFileName, s.WriteAsciiGrids, s.WriteDoubleGrids, s.InitialStateDirectory,
                  s.DefaultOutputDirectory, s.processRegionTables),
      moduleStatus(initialModuleStatus) {
  name = moduleName;
  if (s.zoneTable == nullptr) return;

  statisticsRegistry = s.statisticsRegistry;
  statisticsRegistrySize = s.statisticsRegistrySize;
  latitude = s.latitude;
  longitude = s.longitude;
  referenceMeridian = s.referenceMeridian;
  min_to_int_end = s.min_to_int_end;
  // Kept in hours as well, because step ends and progress hours are added up in hours: 1440
  // minutes become 24.
  min_to_int_end_hours = min_to_int_end / kMinutesPerHour;
  output_control = s.outputControl;
  // The count goes in front, so that the codes start at index 1: codes 3 and 7 give {2, 3, 7}.
  OutputList.assign(1, static_cast<int>(s.outputList.size()));
  OutputList.insert(OutputList.end(), s.outputList.begin(), s.outputList.end());
  SetGeometry(s.ncols, s.nrows, s.xllcorner, s.yllcorner, s.cellsize, s.nodata_value);
  SetGridMemory(s.gridMemory);
  SetRowRange(s.rowRange);
  zoneTable = s.zoneTable;
  SetEndDate(s.endDate.year, s.endDate.month, s.endDate.day, s.endDate.hour);
  timeShift = s.timeShift;
  landuseTable = s.landuseTable;
  soilTable = s.soilTable;
  multilayerTable = s.multilayerTable;
  lakeModel = s.lakeModel;
  // Needs the grid memory set above. Without such a grid the pointer is not assigned here, and
  // users such as CheckZoneGridFits test it for null.
  if (const int area = FindGridIndex("RelCellArea"); area > 0) CellAreaGrid = (*gridMemory)[area].grid;

  *log << "DEBUG: initializing module " << name << "[end-entry]";
  OpenControlFile();
  ReadSectionHead(sectionRequired);
}

void teilmodellklasse::ReadSectionHead(bool sectionRequired) {
  sectionbuffer = "[" + name + "]";
  // An absent optional section is no error: the submodel is switched off and the file closed, as
  // there is nothing to read.
  if (FindSection(sectionbuffer, sectionRequired) == 0) {
    flowControlParameter = 0;
    controlFile.Close();
    return;
  }
  // The two reads follow the order of the values in the section; swapping them would exchange flow
  // control and interval.
  ReadControlValue(controlFile, flowControlParameter, "flow control parameter for ");
  ReadControlValue(controlFile, timeInterval, "time interval for ");
  // Has to precede the division for stepsPerDay below, which relies on an interval of at least 1
  // minute.
  CheckTimeInterval();

  // Both sides are in hours, and the tolerance lets equal values pass despite rounding. A
  // 60-minute step with a shift of 60 gives 1 > 1.00001 and is accepted; with a shift of 1440 it
  // is 24 > 1.00001 and the run ends.
  if (min_to_int_end_hours > timeInterval / kMinutesPerHour + kShiftTolerance) {
    *log << "FATAL: \n-------- error --------\n\nthe time step " << timeInterval
         << " minutes as given in the section for the module " << name
         << " \nis shorter than the parameter min_to_int_end with " << min_to_int_end << kShiftExplanation
         << "[end-entry]";
    throw exit_code::kMinToIntEnd;
  }
  stepsPerDay = kMinutesPerDay / timeInterval;
  // A switched-off submodel needs no further values, though its interval has been checked all the
  // same. Otherwise the file stays open for the derived constructor.
  if (flowControlParameter == 0) CloseControlFile();
}

void teilmodellklasse::CheckTimeInterval() {
  // Both bounds are allowed, 1 minute and 527040 minutes (366 days). A NaN fails as well, since
  // its comparisons are false.
  if (kTimeIntervalMinutes.Contains(timeInterval)) return;
  *log << "FATAL: error in control file, time interval for " << name << " is " << timeInterval
       << " minutes; it has to be a number of minutes " << kTimeIntervalMinutes.Text() << "!" << "[end-entry]";
  throw exit_code::kControlFile;
}

// ----------------------------------------------------------------- step

void teilmodellklasse::RunTimeStep(const ModelDate& date) {
  // A switched-off submodel also keeps its old step date.
  if (flowControlParameter == 0) return;
  stepDate = date;
  LogProgressLine(name, date);
}

void teilmodellklasse::LogProgressLine(const std::string& moduleName, const ModelDate& date) {
  // The value 1 logs every step without a test; values below 1 leave before the modulo, which must
  // not divide by 0.
  if (output_control != 1) {
    // An output control below 1 writes no progress line.
    if (output_control < 1) return;
    // The cast drops part hours, so a shift of 30 minutes adds 0. With an output control of 24,
    // hour 0 and a shift of 1440 minutes give 24, and the line is written.
    const long shiftedHour = date.hour + static_cast<long>(min_to_int_end_hours);
    if (shiftedHour % output_control != 0) return;
  }
  *log << std::setw(kNameField) << moduleName << " " << date.day << "." << date.month << "." << date.year << " "
       << date.hour << ". h " << "(time of meteo data)" << "[end-entry]";
}

// ------------------------------------------------------------ zone table

void teilmodellklasse::CheckZoneGridFits(const Matrix2D* grid, const std::string& fileName) const {
  bool fits = grid != nullptr && grid->rowHigh() >= nrows && grid->colHigh() >= ncols;
  if (CellAreaGrid != nullptr) fits = fits && CellAreaGrid->rowHigh() >= nrows && CellAreaGrid->colHigh() >= ncols;
  if (RowRangeTable != nullptr) {
    // Row i is element i, so the table needs nrows + 1 entries. The loop condition tests fits
    // first and thus never indexes a table that is too short.
    fits = fits && RowRangeTable->size() > static_cast<std::size_t>(nrows);
    for (int i = 1; fits && i <= nrows; ++i) {
      const RowRange& r = (*RowRangeTable)[static_cast<std::size_t>(i)];
      // A span with first above last is empty and passes whatever its bounds; other spans have to
      // lie within columns 1 to ncols.
      fits = r.first > r.last || (r.first >= 1 && r.last <= ncols);
    }
  }
  if (fits) return;
  *log << "FATAL: the grid zonegrid_soilmodel (" << fileName << ") does not cover the model grid of " << nrows
       << " rows and " << ncols << " columns in " << name << "!" << "[end-entry]";
  throw exit_code::kGridMeasures;
}

// Checks the grid, ranks its zones and turns ranking failures into logged exit codes.
ZoneTable teilmodellklasse::MakeZoneTable(const Matrix2D*& zoneGrid) {
  const int index = GetGridIndex("zonegrid_soilmodel");
  const GridMemoryEntry& entry = (*gridMemory)[index];
  *log << "ranking zones from " << entry.fileName << " for " << name << "[end-entry]";
  // Comes before the ranking, which is given the model's row and column counts along with this
  // grid, the spans and the weights.
  CheckZoneGridFits(entry.grid, entry.fileName);

  ZoneRankingInput input;
  input.grid = entry.grid;
  input.nrows = nrows;
  input.ncols = ncols;
  input.nodata = nodata_value;
  input.cellsize = cellsize;
  input.rule = ZoneCodeRule::Round;
  input.spans = RowRangeTable;
  input.weights = CellAreaGrid;

  ZoneTable table;
  try {
    table = RankZoneGrid(input, nullptr);
  } catch (const ZoneRankingFailure& failure) {
    switch (failure.kind) {
      case ZoneRankingFailure::Kind::InvalidCode:
        *log << "FATAL: wrong zone index in " << entry.fileName << "!\n Zones have to range from 0 to "
             << kMaxZoneCode << "!" << "[end-entry]";
        throw exit_code::kZoneCode;
      case ZoneRankingFailure::Kind::TooManyZones:
        *log << "FATAL: too much zones in " << entry.fileName << ", (max. " << kMaxZones << "!)" << "[end-entry]";
        throw exit_code::kTooManyZones;
      case ZoneRankingFailure::Kind::AllNodata:
        // Leaves the switch for the all-NODATA message below; the other two kinds have thrown by
        // then.
        break;
    }
    *log << "FATAL: all cells in " << entry.fileName << " are NODATA!" << "[end-entry]";
    throw exit_code::kAllNodata;
  }
  // A limit of its own besides kMaxZones: 10000 zones pass, 10001 end the run.
  if (table.zoneCount > kMaxSubbasins) {
    *log << "FATAL: too much subbasins (" << table.zoneCount << ") in " << name << " (max. " << kMaxSubbasins
         << "). Ende!" << "[end-entry]";
    throw exit_code::kTooManyZones;
  }
  // Assigned last, so a failure leaves the caller's pointer unchanged. The grid still belongs to
  // the pool entry.
  zoneGrid = entry.grid;
  return table;
}

// ------------------------------------------------------- solar geometry

double teilmodellklasse::GetDeclination(long day, long month) const {
  return solar::Declination(DayOfYearWithoutLeapDay(day, month));
}

double teilmodellklasse::GetTimeEquation(long day, long month) const {
  return solar::TimeEquation(day, month);
}

double teilmodellklasse::GetSunPosition(long day, long month, double& azimuth, double& elevation, double lat,
                                        double lon, double hour) const {
  lat = solar::ReduceDegrees(lat);
  lon = solar::ReduceDegrees(lon);
  // The sun's position is computed from solar time, so the clock hour is first converted with the
  // equation of time, the reference meridian and the reduced longitude.
  const double solarTime = solar::SolarTime(hour, GetTimeEquation(day, month), referenceMeridian, lon);
  const solar::SunPosition p = solar::SunPositionAt(lat, GetDeclination(day, month), solarTime);
  azimuth = p.azimuth;
  elevation = p.elevation;
  return azimuth;
}

double teilmodellklasse::GetCosIncidence(double azimuth1, double zenith1, double azimuth2, double zenith2) const {
  return solar::CosIncidence(azimuth1, zenith1, azimuth2, zenith2);
}

namespace {

// Sunrise and sunset of a day in local clock hours (24 and 0, without the
// clock shift, when the sun does not cross the horizon).
solar::SunTimes ClockSunTimes(double declination, double timeEquation, double referenceMeridian, double lat,
                              double lon) {
  lat = solar::ReduceDegrees(lat);
  lon = solar::ReduceDegrees(lon);
  solar::SunTimes t = solar::SunriseSunsetSolar(lat, declination);
  // The 24 and 0 of a day without a crossing are markers; shifted, they could be mistaken for real
  // times.
  if (t.daylight == solar::Daylight::RiseAndSet) {
    t.sunrise = solar::SolarToClock(t.sunrise, timeEquation, referenceMeridian, lon);
    t.sunset = solar::SolarToClock(t.sunset, timeEquation, referenceMeridian, lon);
  }
  return t;
}

}  // namespace

void teilmodellklasse::GetSunriseSunset(long day, long month, double& sunrise, double& sunset, double lat,
                                        double lon) const {
  // The daylight kind is not passed on, so callers have to recognise a day without a crossing by
  // the 24 and 0.
  const solar::SunTimes t =
      ClockSunTimes(GetDeclination(day, month), GetTimeEquation(day, month), referenceMeridian, lat, lon);
  sunrise = t.sunrise;
  sunset = t.sunset;
}

int teilmodellklasse::ComputeDayNightFractions() {
  const solar::SunTimes t = ClockSunTimes(GetDeclination(stepDate.day, stepDate.month),
                                          GetTimeEquation(stepDate.day, stepDate.month), referenceMeridian,
                                          latitude, longitude);
  // The record hour plus the shift gives the step end: hour 0 with 1440 minutes and hour 24 with 0
  // minutes both give 24.
  const double stepEnd = static_cast<double>(stepDate.hour) + min_to_int_end_hours;
  dayNight = solar::SplitStepDayNight(t.sunrise, t.sunset, t.daylight, stepEnd, timeInterval);
  return dayNight.nightFlag;
}

// ------------------------------------------------------------ substances

void teilmodellklasse::InitTracerGrids(int& errorCode, int count, const tracer_info* table, StatisticsRegistry*,
                                       int) {
  errorCode = 0;
  tracerCount = count;
  // Only the pointer is stored, so the table has to outlive its use by the submodel.
  tracerTable = table;
}

double teilmodellklasse::MixConcentrations(double c1, double c2, double q1, double q2) const {
  const double q = q1 + q2;
  // Volumes of 3 and 1 with concentrations 2 and 6 give 12 / 4 = 3. The test for 0 avoids a
  // division by zero, also when volumes of opposite sign cancel.
  return q == 0.0 ? 0.0 : (c1 * q1 + c2 * q2) / q;
}

// InitTracerGrids allocates nothing, so there is nothing to release; a derived class can override
// this.
void teilmodellklasse::FreeTracerGrids() {}

void teilmodellklasse::ReportMissingLakeGrid(const std::string& marker, const std::string& end) {
  // Only logs: no lake setting is changed here.
  if (lakeModel.sectionRead) return;
  *log << "INFO: " << marker << "no LAKE-grid was found in " << name << "\n"
       << "Lake modelling is switched off for " << name << end << "[end-entry]";
}

}  // namespace zentrova
