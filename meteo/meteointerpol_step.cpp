// The interpolation step, the point interpolation, the climate scenario and
// the reading of the next record.
#include <algorithm>
#include <cstdio>
#include <iomanip>
#include <sstream>

#include "core/DiagLog.h"
#include "core/cell_loop.h"
#include "core/exit_codes.h"
#include "core/signals.h"
#include "core/zonalstatistic.h"
#include "meteo/meteointerpol.h"
#include "meteo/rotation.h"
#include "meteo/thiessen.h"

namespace zentrova {
namespace {

namespace method = interpolation_method;

constexpr int kProgressNameField = 20;
// Days up to and including this one blend the month's value with that of the month before; later
// days blend it with that of the month after.
constexpr int kScenarioMidMonth = 15;
// Squared distance (m2) within which the nearest scenario point is looked for.
constexpr double kScenarioSearch = 1e15;

// Methods whose cell value depends on the first station file alone: when
// all its valid stations report one value, every cell gets it.
constexpr bool UsesAllEqualShortcut(int m) {
  // The lapse-rate method is listed although its value varies with elevation: CellValue still
  // evaluates it cell by cell when the shortcut applies.
  return m == method::kIdw || m == method::kThiessen || m == method::kBilinear || m == method::kSpline ||
         m == method::kIdwElevationRegression || m == method::kThiessenLapseRate;
}

bool FileReadable(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

// Brings a month count of 1 or more into 1 to 12, the index range used for the monthly values: 12
// stays 12, 13 becomes 1, 24 becomes 12.
int FoldMonth(long month) { return static_cast<int>((month - 1) % 12 + 1); }

// The lines of a date mismatch that name the rows at fault ("at fault:
// <row>: <reason>"); when none is found (before the first step), every row
// compared.
std::string RowsAtFault(const std::vector<std::string>& faults, const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& fault : faults) {
    if (!fault.empty()) text += "at fault: " + fault + "\n";
  }
  if (!text.empty()) return text + "\n";
  for (const std::string& row : rows) text += "compared: " + row + "\n";
  return text + "\n";
}

}  // namespace

// Interpolates linearly between two monthly values; the two weights add up to 1 on every day. On 1
// February, with the 31 days of January as l, the result is (1 + 31 - 16) / 31 = 16/31 of February
// plus 15/31 of January. January and December wrap round to each other.
double ScenarioDayValue(const ScenarioPoint& p, long day, int month) {
  const int previous = month == 1 ? 12 : month - 1;
  const int next = month == 12 ? 1 : month + 1;
  const double d = static_cast<double>(day);
  const auto at = [&p](int m) { return p.monthly[static_cast<std::size_t>(m)]; };
  if (day <= kScenarioMidMonth) {
    const double l = kMonthLengths365[static_cast<std::size_t>(previous)];
    return (d + l - 16.0) / l * at(month) + (16.0 - d) / l * at(previous);
  }
  const double l = kMonthLengths365[static_cast<std::size_t>(month)];
  return (d - 15.0) / l * at(next) + (l - d + 15.0) / l * at(month);
}

// ------------------------------------------------------------------ the step

void meteointerpol::InterpolateTimeStep(const ModelDate& date) {
  // The record read last must belong to the step asked for. DateMismatch throws, so previousStep
  // moves on only for a step whose date matched, and the row checks of the next record measure
  // their interval from it.
  if (!(date == actualDate)) DateMismatch(date, nullptr);
  previousStep = date;
  LogProgress(date);
  // Has to come before the cells, because FinalValue reads the day values or the scaling grid set
  // here.
  UpdateScenario(date);
  // This and the splines leave raw values in resultGrid, which InterpolateCells then reads and
  // overwrites with the final ones; swapping the order would use the grid of the previous step.
  if (section.method == method::kGridList) ReadGridOfCurrentRow();
  InterpolateSplines();
  // The region grid may appear in the grid memory after this object was made, so the search is
  // repeated each step until it succeeds. Index 0 means not found.
  if (mpiRegions == nullptr) {
    const int index = FindGridIndex("MPIRegions");
    if (index > 0) mpiRegions = (*gridMemory)[index].grid;
  }
  // Pairs with EndStep at the end of AddZoneStatistics; the cell values are added between the two.
  statistics->BeginStep();
  InterpolateCells();
  AddZoneStatistics();
}

ActiveDomain meteointerpol::CellsOfStep() const {
  // Built anew on each call, so that a region grid found later takes effect from that step on.
  return ActiveDomain{RowRangeTable, zoneGrid, mpiRegions, nodata_value, regionNumber, nrows};
}

// Translates the zone code of a cell into its index through zoneMap. Codes that are negative or
// beyond the end of the map give -1 instead of reading outside it.
int meteointerpol::ZoneOfCell(int row, int col) const {
  const std::vector<int>& zoneMap = zoneTable->zoneMap;
  const int code = static_cast<int>((*zoneGrid)[row][col]);
  return code >= 0 && code < static_cast<int>(zoneMap.size()) ? zoneMap[static_cast<std::size_t>(code)] : -1;
}

void meteointerpol::LogProgress(const ModelDate& date) {
  // A setting of 1 logs each step and one below 1 logs none. A larger n logs when the hour plus
  // the offset is a multiple of n: with n = 6 and an offset of 1, that is at hours 5, 11, 17 and
  // 23.
  if (output_control != 1) {
    if (output_control < 1) return;
    if ((date.hour + static_cast<long>(min_to_int_end_hours)) % output_control != 0) return;
  }
  *log << std::setw(kProgressNameField) << name << " " << date.day << "." << date.month << "." << date.year << " "
       << date.hour << ". h ";
  if (section.szenUse == 1) *log << "using scenarios!";
  *log << "[end-entry]";
}

void meteointerpol::ReadGridOfCurrentRow() {
  const std::string& gridName = gridList->GridFileName();
  RestoreCtrlCDefault();
  // Tried before the real read so that an unreadable file is reported with the grid list and its
  // line, and ends with an exit code of its own.
  if (!FileReadable(PrefixDirectory(InitialStateDirectory, gridName))) {
    *log << "FATAL: \nerror opening grid file " << gridName << " named in line " << gridList->Line()
         << " of the grid list " << gridList->FileName() << " for " << name << "[end-entry]";
    throw exit_code::kGridOpen;
  }
  try {
    ReadGridFile(gridName, resultGrid, 1, false, false, 0.0);
  } catch (int) {
    *log << "ERROR: the grid " << gridName << " is named in line " << gridList->Line() << " of the grid list "
         << gridList->FileName() << " for " << name << "[end-entry]";
    // The code thrown by the reader is passed on unchanged; the handler only adds which grid list
    // line named the file.
    throw;
  }
  InstallCtrlCHandler();
}

void meteointerpol::InterpolateSplines() {
  if (section.method != method::kSpline && section.method != method::kSplineGradients) return;
  // The first surface goes straight into resultGrid. The gradient method needs a second one from
  // the second station file, kept apart because CellValue combines both with the elevation of the
  // cell.
  SplineSurface(stations[0], resultGrid);
  if (section.method == method::kSplineGradients) SplineSurface(stations[1], secondSplineGrid);
}

void meteointerpol::SplineSurface(const StationFile& file, Matrix2D& out) {
  for (int j = 1; j <= mesh.rows; ++j) {
    for (int k = 1; k <= mesh.columns; ++k) {
      // The mesh holds a station number at each node, counted from 1 like the rows and columns;
      // the value of that station in the current record becomes the node value.
      const double v = file.Value(static_cast<int>(mesh.station[j][k]));
      // A missing station value is missing in the mesh whatever N is.
      meshValues[j][k] = file.IsValid(v) ? v : kMeshMissing - 1.0;
    }
  }
  // The column pass comes first, as the mesh interpolation takes the meshSecond it was given. Both
  // work arrays are reused, so a second surface overwrites those of the first.
  spline->PrepareColumnSplines(meshValues, meshSecond);
  spline->InterpolateMesh(meshValues, meshSecond, out);
}

void meteointerpol::InterpolateCells() {
  const ActiveDomain domain = CellsOfStep();
  StepConstants step;
  // Only the first station file decides the shortcut. The loop takes the first valid value as the
  // common one; if no station is valid, haveCommon stays false and CellValue reports that it has
  // no value.
  if (!stations.empty() && UsesAllEqualShortcut(section.method) && stations.front().AllStationsEqual()) {
    step.allEqual = true;
    const StationFile& first = stations.front();
    for (int i = 1; i <= first.Count() && !step.haveCommon; ++i) {
      if (!first.IsValid(first.Value(i))) continue;
      step.haveCommon = true;
      step.common = first.Value(i);
    }
  }
  // An interpolator earlier in the list may already have filled this resultGrid for the same date;
  // idwDate tells so and saves the second computation.
  if (NeedsStepIdw(step) && idwDate != actualDate) ComputeStepIdw();
  ForEachRow(*log, domain, [&](int row) {
    const RowRange span = domain.Span(row);
    double* out = resultGrid[row];
    for (int col = 1; col <= ncols; ++col) {
      // Cells outside the row's span or the active domain are reset each step, which also clears
      // raw values that the IDW, spline or grid reading left there.
      if (col < span.first || col > span.last || !domain.IsActive(row, col)) {
        out[col] = nodata_value;
        continue;
      }
      double value = 0.0;
      // When CellValue returns false, a cell that holds a value from an earlier step keeps it.
      // That value has already been scaled and limited, so it must not pass through FinalValue
      // again.
      if (CellValue(step, row, col, value)) {
        out[col] = FinalValue(value, row, col, (*coordX)[row][col], (*coordY)[row][col]);
      } else if (out[col] == nodata_value) {
        // No value yet (no valid station or regression in the first step):
        // missing, which the limits replace as for a cell without a
        // station in reach, so that no nodata value enters a flux.
        out[col] = FinalValue(-section.nodata - 1.0, row, col, (*coordX)[row][col], (*coordY)[row][col]);
      }
    }
  });
}

// Gives the raw value of one cell, before scaling, limits and scenario. It returns false when
// there is nothing to compute from, which the caller takes as "keep the last value"; a true result
// can still be a missing value, below -section.nodata.
bool meteointerpol::CellValue(const StepConstants& step, int row, int col, double& value) const {
  const double x = (*coordX)[row][col];
  const double y = (*coordY)[row][col];
  const double z = (*elevation)[row][col];
  if (step.allEqual) {
    if (!step.haveCommon) return false;
    // Equal station values still give different cells under the lapse-rate method, so it is
    // evaluated here too; the other methods take the common value as it is.
    value = section.method == method::kThiessenLapseRate
                ? ThiessenLapseRate(stations.front().View(), x, y, z, lapseRates, section.nodata)
                : step.common;
    return true;
  }
  // The IDW and bilinear methods work in rotated coordinates, while Thiessen and the regressions
  // use the plain ones.
  const double xr = (*rotatedX)[row][col];
  const double yr = (*rotatedY)[row][col];
  switch (section.method) {
    case method::kIdw:
      // The value is read, not computed, here: ComputeStepIdw must have filled resultGrid before
      // the cell loop starts.
      value = StepIdwValue(row, col, xr, yr, "WARNING:  at x=");
      return true;
    case method::kRegression:
    case method::kElevationRegression:
      if (!RegressionValid()) return false;
      value = Regression(x, y, z);
      return true;
    case method::kIdwRegression:
    case method::kIdwElevationRegression:
      value = WeightedRegression(x, y, z, StepIdwValue(row, col, xr, yr, "WARNING: at x="));
      return true;
    case method::kThiessen:
      value = Thiessen(stations.front(), x, y);
      return true;
    case method::kBilinear:
      value = BilinearValue(stations[0], row, col, xr, yr);
      return true;
    case method::kBilinearGradients:
      value = BilinearGradients(row, col, xr, yr, z);
      return true;
    case method::kSpline:
      // The spline surface is already in resultGrid. Where it left nodata_value, the cell falls
      // back to IDW from the first station file.
      value = resultGrid[row][col];
      if (value == nodata_value) value = IdwValue(stations.front(), xr, yr);
      return true;
    case method::kSplineGradients: {
      const double first = resultGrid[row][col];
      const double second = secondSplineGrid[row][col];
      // Both surfaces must have a value for the sum; if either lacks one, IDW from the first file
      // alone is used, without an elevation term.
      value = first != nodata_value && second != nodata_value ? second * z + first
                                                              : IdwValue(stations.front(), xr, yr);
      return true;
    }
    case method::kGridList:
      value = resultGrid[row][col];
      return true;
    default:
      value = ThiessenLapseRate(stations.front().View(), x, y, z, lapseRates, section.nodata);
      return true;
  }
}

double meteointerpol::IdwValue(const StationFile& file, double xr, double yr) const {
  return InverseDistanceWeighting(file, idw, xr, yr);
}

// Returns what ComputeStepIdw stored for the cell. The warning is given here, when the value is
// used, so each interpolator of a shared computation warns under its own setting.
double meteointerpol::StepIdwValue(int row, int col, double xr, double yr, const char* warning) const {
  const double value = resultGrid[row][col];
  if (warningOutput != 0 && value < -section.nodata) WarnNoStation(warning, xr, yr);
  return value;
}

bool meteointerpol::UsesIdw() const {
  return section.method == method::kIdw || section.method == method::kIdwRegression ||
         section.method == method::kIdwElevationRegression;
}

bool meteointerpol::NeedsStepIdw(const StepConstants& step) const { return UsesIdw() && !step.allEqual; }

// Collects the interpolators further down the list whose IDW weights would be the same as those of
// this one. Looking only at later ones means that, when the steps run in list order, the first of
// a group computes for the rest. The pointers are kept, so the call has to be repeated if
// interpolators are replaced.
void meteointerpol::ShareInverseDistanceWeighting(const std::vector<meteointerpol*>& interpolators) {
  idwPartners.clear();
  const auto self = std::find(interpolators.begin(), interpolators.end(), this);
  if (self == interpolators.end() || !UsesIdw()) return;
  for (auto other = self + 1; other != interpolators.end(); ++other) {
    if (SharesIdwWith(**other)) idwPartners.push_back(*other);
  }
}

// The weights depend on the settings and station positions, so these must agree exactly. The
// anisotropy slope is compared only when the coordinates are rotated, since it has no effect
// otherwise.
bool meteointerpol::SharesIdwWith(const meteointerpol& o) const {
  const IdwSettings& a = idw;
  const IdwSettings& b = o.idw;
  return o.UsesIdw() && a.weightCode == b.weightCode && a.weight == b.weight && a.maxDistance == b.maxDistance &&
         a.ratio == b.ratio && a.rotated == b.rotated &&
         (!a.rotated || section.anisotropySlope == o.section.anisotropySlope) &&
         SameStations(stations.front(), o.stations.front(), a.rotated);
}

// Computes the IDW values of this step for this interpolator and for each partner that can join,
// writing directly into their result grids. Partners that are left out keep their old idwDate and
// do the work themselves when their turn comes.
void meteointerpol::ComputeStepIdw() {
  idwGroup.assign(1, this);
  for (meteointerpol* p : idwPartners) {
    // Only partners whose current record is that of this step.
    if (p->idwDate == actualDate || !(p->actualDate == actualDate)) continue;
    // Such a partner takes the shortcut and does not need IDW values; filling its grid would
    // destroy the earlier values it keeps when no station is valid.
    if (UsesAllEqualShortcut(p->section.method) && p->stations.front().AllStationsEqual()) continue;
    if (SameValidValues(stations.front(), p->stations.front())) idwGroup.push_back(p);
  }
  const ActiveDomain domain = CellsOfStep();
  const int groupSize = static_cast<int>(idwGroup.size());
  ForEachRow(*log, domain, [&](int row) {
    const RowRange span = domain.Span(row);
    // An empty span would otherwise hand a non-positive cell count and pointers outside the row to
    // the weighting.
    if (span.last < span.first) return;
    // Declared inside the row function so that each row works on its own pointers, even when rows
    // run in parallel.
    const StationFile* files[kIdwFilesAtOnce];
    double* out[kIdwFilesAtOnce];
    // The group is handled in batches of at most kIdwFilesAtOnce. If that limit were 4, a group of
    // 6 would be done as 4 and then 2.
    for (int first = 0; first < groupSize; first += kIdwFilesAtOnce) {
      const int count = std::min(kIdwFilesAtOnce, groupSize - first);
      for (int f = 0; f < count; ++f) {
        meteointerpol& m = *idwGroup[static_cast<std::size_t>(first + f)];
        files[f] = &m.stations.front();
        out[f] = &m.resultGrid[row][span.first];
      }
      // All pointers start at span.first, so element 0 is that column. The whole span is computed,
      // inactive cells included; InterpolateCells sets those to nodata_value afterwards.
      InverseDistanceWeightingOfCells(files, count, idw, &(*rotatedX)[row][span.first], &(*rotatedY)[row][span.first],
                                      span.last - span.first + 1, out);
    }
  });
  // Set after all rows are done: from here on the members of the group skip the computation for
  // this date.
  for (meteointerpol* m : idwGroup) m->idwDate = actualDate;
}

double meteointerpol::BilinearValue(const StationFile& file, int row, int col, double xr, double yr) const {
  // An empty result means that the bilinear method has no value at this place; IDW over the same
  // file takes over.
  const std::optional<double> value = Bilinear(file.RotatedView(), lookUp.At(row, col), xr, yr, section.nodata);
  return value ? *value : InverseDistanceWeighting(file, idw, xr, yr);
}

// Gradient (file 1) plus residual (file 2) times elevation; missing when
// either part is.
double meteointerpol::BilinearGradients(int row, int col, double xr, double yr, double z) const {
  const double first = BilinearValue(stations[0], row, col, xr, yr);
  const double second = BilinearValue(stations[1], row, col, xr, yr);
  // The missing marker lies just below -nodata: with a nodata of 9999 it is -10000, which the test
  // value < -nodata recognises.
  if (first < -section.nodata || second < -section.nodata) return -section.nodata - 1.0;
  return first + second * z;
}

// (1 - f) r + f w with the IDW fraction f; w alone without a valid
// regression, r alone without any station in reach (a missing w would
// otherwise enter the weighting as a number).
double meteointerpol::WeightedRegression(double x, double y, double z, double w) const {
  if (!RegressionValid()) return w;
  const double r = Regression(x, y, z);
  if (w < -section.nodata) return r;
  const double f = section.idwFraction;
  // With f = 0.3, a regression value of 10 and an IDW value of 20, the result is 0.7 x 10 + 0.3 x
  // 20 = 13.
  return (1.0 - f) * r + f * w;
}

// Applies scaling, then limits, then the scenario. The limits therefore refer to scaled values: 8
// with a factor of 0.5 is tested as 4. The scenario comes last and can carry a value past the
// limits. A missing value is not scaled, so that it stays recognisable to the lower limit, and
// takes no scenario change.
double meteointerpol::FinalValue(double value, int row, int col, double x, double y) const {
  const bool missing = value < -section.nodata;
  if (!missing) value *= section.scalingFactor;
  if (value < section.lowerLimit) {
    value = section.lowerReplacement;
  } else if (value > section.upperLimit) {
    value = section.upperReplacement;
  }
  if (missing || section.szenUse != 1) return value;
  const double s = ScenarioValue(row, col, x, y);
  return scenario_method::Adds(section.szenMeth) ? value + s : value * s;
}

void meteointerpol::WarnNoStation(const char* prefix, double xr, double yr) const {
  // The text is put together first and logged as one entry, so that messages from rows running in
  // parallel do not mix.
  std::ostringstream text;
  text << prefix << xr << ", y=" << yr << " " << "no station within the specified search radius!";
  LogInCriticalSection(*log, text.str());
}

void meteointerpol::AddZoneStatistics() {
  if (!statistics->IsOff()) {
    // The cells of the zones, made again once "MPIRegions" exists.
    if (statisticsCells == nullptr || statisticsRegions != mpiRegions) {
      statisticsCells = ZoneCells::OfDomain(CellsOfStep(), zoneTable->zoneCount,
                                            [this](int row, int col) { return ZoneOfCell(row, col); });
      statisticsRegions = mpiRegions;
    }
    ForEachZoneCell(*log, *statisticsCells, [this](int row, int col, int zone) {
      statistics->AddCellValue(row, col, zone, resultGrid[row][col], 1.0);
    });
  }
  // Called even when the statistics are off, to match the BeginStep of the same step.
  statistics->EndStep(actualDate.year, actualDate.month, actualDate.day, actualDate.hour);
}

void meteointerpol::DateMismatch(const ModelDate& date, const meteointerpol* first) const {
  // With another interpolator given, its row is put first, in the order in which the message names
  // the two dates. The function does not return; it throws after logging.
  std::vector<std::string> faults{StepFault()};
  std::vector<std::string> rows{CurrentRow()};
  if (first != nullptr) {
    faults.insert(faults.begin(), first->StepFault());
    rows.insert(rows.begin(), first->CurrentRow());
  }
  *log << "FATAL: -----------------------------------------------------------------------------\nerror in date "
          "columns of "
       << name << "\n\nfirst Meteo data set (this is the set from which data is get:\n"
       << date.day << "." << date.month << "." << date.year << " " << date.hour << ". h\n\nbut in " << name << ":\n"
       << actualDate.day << "." << actualDate.month << "." << actualDate.year << " " << actualDate.hour << ". h\n\n"
       << RowsAtFault(faults, rows)
       << "-----------------------------------------------------------------------------\n"
       << "[end-entry]";
  throw exit_code::kMeteoDate;
}

std::string meteointerpol::CurrentRow() const {
  // Names the row that supplied actualDate. Methods other than the grid list and the pure
  // regression must have at least one station file.
  if (section.method == method::kGridList) return gridList->CurrentRow();
  if (section.method == method::kRegression) return regressionFile->CurrentRow();
  return stations.front().CurrentRow();
}

std::string meteointerpol::StepFault() const { return RowFault(CurrentRow(), actualDate, endOfData); }

std::string meteointerpol::RowFault(const std::string& row, const ModelDate& date, bool ended) const {
  // The end is tested first, because the record still carries the date of the last row and its
  // interval would give a misleading reason.
  if (ended) return row + ": the data end with this row, dated " + DateText(date);
  if (!previousStep) return "";
  // In a model with 60-minute steps, a row for 7 h after a step at 5 h gives 120 minutes and is
  // reported.
  const long minutes = MinutesBetween(*previousStep, date);
  if (minutes == modelStep) return "";
  return row + ": the date " + DateText(date) + " lies " + std::to_string(minutes) +
         " minutes after the date of the previous step, " + DateText(*previousStep) +
         ", but the model's time step is " + std::to_string(modelStep) + " minutes";
}

void CheckStepDates(const std::vector<std::unique_ptr<meteointerpol>>& inputs) {
  // Two checks are needed. The loop finds inputs that disagree with the first one; the test after
  // it finds a date that all share but that does not follow the previous step by one model step.
  if (inputs.empty()) return;
  const meteointerpol& first = *inputs.front();
  for (const auto& input : inputs) {
    if (!(input->actualDate == first.actualDate)) input->DateMismatch(first.actualDate, &first);
  }
  const std::string fault = first.StepFault();
  if (fault.empty()) return;
  *first.log << "FATAL: error reading " << fault << "[end-entry]";
  throw exit_code::kStationFile;
}

// ------------------------------------------------------------ point values

double meteointerpol::InterpolatePoint(double x, double y, double z) {
  // A point value may be wanted before InterpolateTimeStep has run for this record, so the
  // scenario day values are brought to its date here.
  if (section.szenUse == 1 && !scenario_method::UsesGrids(section.szenMeth)) UpdateScenarioPoints(actualDate);
  const bool rotate = section.anisotropyRatio < 1.0;
  const RotatedPoint r = RotatePoint(x, y, xllcorner, yllcorner, section.anisotropySlope);
  const double xr = rotate ? r.x : x;
  const double yr = rotate ? r.y : y;
  // Rows count from the top, columns from the left, both from 1. With 10 rows of 100 m, a point
  // 250 m above and right of the corner lies in row 10 - 2 = 8 and column 2 + 1 = 3. Points
  // outside the grid take the nearest edge cell.
  const int row = std::clamp(nrows - static_cast<int>((y - yllcorner) / cellsize), 1, nrows);
  const int col = std::clamp(static_cast<int>((x - xllcorner) / cellsize) + 1, 1, ncols);
  double value = -section.nodata - 1.0;
  switch (section.method) {
    case method::kIdw:
      value = InverseDistanceWeighting(stations.front(), idw, xr, yr);
      break;
    case method::kRegression:
    case method::kElevationRegression:
      value = Regression(x, y, z);
      break;
    case method::kIdwRegression:
    case method::kIdwElevationRegression: {
      // Weighted when both are valid, else the valid one (IDW when neither is).
      const double w = InverseDistanceWeighting(stations.front(), idw, xr, yr);
      const double reg = Regression(x, y, z);
      const double f = section.idwFraction;
      const bool wValid = !(w < -section.nodata);
      const bool regValid = !(reg < -section.nodata);
      value = wValid && regValid ? f * w + (1.0 - f) * reg : (regValid ? reg : w);
      break;
    }
    case method::kThiessen:
      value = Thiessen(stations.front(), x, y);
      break;
    case method::kBilinear:
      value = BilinearValue(stations[0], row, col, xr, yr);
      break;
    case method::kBilinearGradients:
      value = BilinearGradients(row, col, xr, yr, (*elevation)[row][col]);
      break;
    case method::kSpline:
    case method::kGridList:
      // These methods have no surface that can be evaluated at a point, so the station nearest to
      // the centre of the cell is used; without station files the value stays missing.
      if (!stations.empty()) value = Thiessen(stations.front(), (*coordX)[row][col], (*coordY)[row][col]);
      break;
    case method::kSplineGradients: {
      // file 1 + file 2 x elevation, as the method defines it
      const double cx = (*coordX)[row][col];
      const double cy = (*coordY)[row][col];
      const double first = Thiessen(stations[0], cx, cy);
      const double second = Thiessen(stations[1], cx, cy);
      if (first >= -section.nodata && second >= -section.nodata) value = first + second * (*elevation)[row][col];
      break;
    }
    default:
      value = ThiessenLapseRate(stations.front().View(), x, y, z, lapseRates, section.nodata);
      break;
  }
  // Unlike in InterpolateCells, a missing value is returned as it is, not replaced by a limit, so
  // that the caller can detect it and choose its own substitute.
  if (value < -section.nodata) return value;
  return FinalValue(value, row, col, x, y);
}

// --------------------------------------------------------------- scenarios

void meteointerpol::ReadScalingGrid(long month) {
  scenarioMonth = FoldMonth(month);
  // The entry of the month before is released first, since the same grid is registered again below
  // under a new file name.
  if (std::find(ownEntries.begin(), ownEntries.end(), scalingIndex) != ownEntries.end()) ReleaseOwnGrid(scalingIndex);
  const std::string& fileName = section.scenarioGridNames[static_cast<std::size_t>(scenarioMonth)];
  ReadGridFile(fileName, scalingGrid, 1, true, true, 0.0);
  RegisterOwnGrid(scalingIndex, fileName, &scalingGrid, "scalinggrid_" + name, 0);
}

void meteointerpol::UpdateScenario(const ModelDate& date) {
  if (section.szenUse != 1) return;
  if (!scenario_method::UsesGrids(section.szenMeth)) {
    UpdateScenarioPoints(date);
  } else if (FoldMonth(date.month) != scenarioMonth) {
    ReadScalingGrid(date.month);
  }
}

void meteointerpol::UpdateScenarioPoints(const ModelDate& date) {
  const int month = FoldMonth(date.month);
  for (ScenarioPoint& p : section.scenarioPoints) p.today = ScenarioDayValue(p, date.day, month);
}

double meteointerpol::GetScenarioValue(int row, int col, double x, double y) const {
  return ScenarioValue(row, col, x, y);
}

double meteointerpol::ScenarioValue(int row, int col, double x, double y) const {
  if (scenario_method::UsesGrids(section.szenMeth)) return scalingGrid[row][col];
  double best = kScenarioSearch;
  double value = 0.0;
  for (const ScenarioPoint& p : section.scenarioPoints) {
    const double q = (x - p.x) * (x - p.x) + (y - p.y) * (y - p.y);
    // Squared distances are enough for a comparison. A later point at the same distance replaces
    // an earlier one, and without a point inside the search distance, about 31,600 km, the value
    // stays 0.
    if (q <= best) {
      best = q;
      value = p.today;
    }
  }
  return value;
}

// ------------------------------------------------------------- next record

void meteointerpol::ReadNextTimeStep() {
  // Once set, endOfData stays set and further calls do nothing. actualDate keeps the date of the
  // last record, on which the error messages rely.
  if (endOfData) return;
  if (section.method == method::kGridList) {
    endOfData = !gridList->Next(endDateKey);
    if (!endOfData) actualDate = gridList->Date();
    return;
  }
  // The record at the end date is the last one used; the files are not read beyond it.
  if (DateKey(actualDate) >= endDateKey) {
    endOfData = true;
    return;
  }
  // Once the station files have ended, the regression file stays where it is.
  if (!stations.empty() && !NextStationRecords()) return;
  if (regressionFile) NextRegressionRecord();
}

bool meteointerpol::NextStationRecords() {
  bool anyRead = false;
  bool allRead = true;
  for (StationFile& file : stations) {
    // Each file is advanced even after another has ended. Only so can a common end, which is
    // normal, be told from a single file that ends early, which is reported as differing dates.
    const bool read = file.NextRecord();
    anyRead = anyRead || read;
    allRead = allRead && read;
  }
  if (!anyRead) {
    endOfData = true;
    return false;
  }
  actualDate = stations.front().Date();
  for (const StationFile& file : stations) {
    if (!allRead || !(file.Date() == actualDate)) StationDatesDiffer();
  }
  return true;
}

void meteointerpol::NextRegressionRecord() {
  const bool read = regressionFile->GetNextRegressionRecord();
  const RegressionRecord& record = regressionFile->Current();
  // Method 3: a regression file that ends before its station file does is
  // at another date, too.
  if (section.method == method::kIdwRegression && (!read || !(record.date == actualDate))) {
    RegressionDateMismatch(record.date, RowFault(regressionFile->CurrentRow(), record.date, !read));
  }
  // For the other methods the end of the regression file is the end of the data, and the last date
  // and parameters stay in place.
  if (!read) {
    endOfData = true;
    return;
  }
  // For the pure regression this is where the step gets its date; for method 3 the date has just
  // been found equal to that of the stations.
  actualDate = record.date;
  regression = record.parameters;
}

void meteointerpol::RegressionDateMismatch(const ModelDate& r, const std::string& regressionFault) const {
  const ModelDate& s = actualDate;
  const StationFile& stationFile = stations.front();
  *log << "FATAL: -----------------------------------------------------------------------------\nerror in date "
          "column of "
       << name << " for IDW*Regress \n\nDate from station/regress file " << stationFile.FileName() << ":\n"
       << s.day << "." << s.month << "." << s.year << " " << s.hour << " h\n\nbut date from regres file "
       << regressionFile->FileName() << ":\n"
       << r.day << "." << r.month << "." << r.year << " " << r.hour << " h\n\n"
       << RowsAtFault({RowFault(stationFile.CurrentRow(), s, false), regressionFault},
                      {stationFile.CurrentRow(), regressionFile->CurrentRow()})
       << "-----------------------------------------------------------------------------\n"
       << "[end-entry]";
  throw exit_code::kMeteoDate;
}

void meteointerpol::StationDatesDiffer() const {
  *log << "FATAL: error reading date from stationfiles:" << "[end-entry]";
  for (const StationFile& file : stations) {
    const ModelDate& d = file.Date();
    *log << "file " << file.FileName() << ": YYYY=" << d.year << ", MM=" << d.month << ", DD=" << d.day
         << ", HH=" << d.hour << " (" << file.CurrentRow() << ")" << "[end-entry]";
  }
  *log << "[end-entry]";
  throw exit_code::kStationFilesDiffer;
}

}  // namespace zentrova
