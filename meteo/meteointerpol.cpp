/*
 * Sets up and tears down the interpolator of one meteorological variable. The constructor runs
 * Build, which binds the shared grids, reads the control section, registers the result grid and
 * positions the data sources of the chosen method at the start date. Station geometry is derived
 * in a fixed chain: mesh axis, rotation, average spacing, then look-up stations or spline mesh.
 * Failures found here travel as integer exit codes, and the grids registered on the way are
 * tracked in ownEntries so that they can be withdrawn again.
 */
#include "meteo/meteointerpol.h"

#include <cstdarg>
#include <cstdio>

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "core/zonalstatistic.h"
#include "meteo/rotation.h"
#include "meteo/spline_mesh.h"
#include "meteo/station_layout.h"

namespace zentrova {
namespace {

namespace method = interpolation_method;

constexpr double kDegreesToRadians = 0.017453292519944444;
// Compared with == in ChooseLookUpStations, so a spacing must reach that test unrounded and
// unscaled.
constexpr double kNoDistance = -9999.0;  // an average station distance without any pair of stations
constexpr int kStatisticsDecimals = 5;

std::string Formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats in two passes: the first only measures the length, the second writes. The first pass
// works on a copy because a va_list is used up by the call that reads it. The buffer has one
// character more than the text for the terminating null, which pop_back removes again: 5
// characters need a buffer of 6. A negative length, the sign of a formatting error, gives an empty
// string.
std::string Formatted(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  va_end(args);
  text.pop_back();
  return text;
}

}  // namespace

meteointerpol::meteointerpol(int& errorCode, const SubmodelSettings& settings, const std::string& variableName,
                             int firstFreeEntry, const RegionTable& /*regions*/, const ModelDate& start)
try : modelobject(settings.log, settings.controlFileName, settings.WriteAsciiGrids, settings.WriteDoubleGrids,
                  settings.InitialStateDirectory, settings.DefaultOutputDirectory, settings.processRegionTables),
      startDate(start) {
  errorCode = 0;
  *log << "file " << "meteoint" << ", compiled at " << __DATE__ << ", " << __TIME__ << "[end-entry]";
  name = variableName;
  *log << "DEBUG: initializing interpolator for " << name << "[end-entry]";
  // The grids have to be withdrawn in this inner handler, while the members still exist. When the
  // handler of the function try block runs, base class and members are already destroyed.
  try {
    Build(settings, firstFreeEntry, start);
  } catch (...) {
    ReleaseRegisteredGrids();
    throw;
  }
} catch (...) {
  // The log comes from settings because the member log is gone by now. Whatever was thrown leaves
  // the constructor as an int, the same value that errorCode reports to the caller.
  errorCode = CurrentFailureCode(exit_code::kOtherException, settings.log, "the interpolator for " + variableName);
  throw errorCode;
}

meteointerpol::~meteointerpol() = default;

// The order of the steps matters: the geometry sizes the grids, the section selects the method,
// and the statistics need the cell areas and zones bound before. firstFreeEntry becomes the grid
// memory entry of the result.
void meteointerpol::Build(const SubmodelSettings& settings, int firstFreeEntry, const ModelDate& start) {
  SetGeometry(settings.ncols, settings.nrows, settings.xllcorner, settings.yllcorner, settings.cellsize,
              settings.nodata_value);
  SetGridMemory(settings.gridMemory);
  SetRowRange(settings.rowRange);
  output_control = settings.outputControl;
  min_to_int_end = settings.min_to_int_end;
  SetEndDate(settings.endDate.year, settings.endDate.month, settings.endDate.day, settings.endDate.hour);
  zoneTable = settings.zoneTable;
  statisticsRegistry = settings.statisticsRegistry;
  FindCoordinateGrids();

  ReadInterpolationParameters();
  // Checked directly after reading, so that the code below can rely on a method from 1 to 12.
  CheckMethodRange();
  edr = EDRSettings{section.lowerInversion, section.upperInversion, section.tolerance, section.overlap,
                    section.clusterRange, section.lapseRateAboveUpperInversion};
  lapseRates = EffectiveLapseRates(
      LapseRateSettings{section.lapseRate, section.inversionHeight, section.fixedUpperLapseRate, section.pType});
  // Until a regression row is read or a fit is made, the parameters count as missing.
  regression = RegressionParameters::Missing(section.nodata);
  CreateResultGrid(firstFreeEntry);
  if (section.szenUse == 1 && scenario_method::UsesGrids(section.szenMeth)) {
    // The scaling grid takes the entry behind the result grid, so CreateResultGrid has to set
    // resultIndex first. With the result in entry 12 the scaling grid goes to 13.
    scalingIndex = resultIndex + 1;
    ReadScalingGrid(start.month);
  }
  // A placeholder that no data row should match: N = 9999 gives -10000 in year, month, day and
  // hour. It is replaced further down by the date of the station file, the regression file (method
  // 2) or the grid list (method 9).
  actualDate = ModelDate{-static_cast<long>(section.nodata) - 1, -static_cast<long>(section.nodata) - 1,
                         -static_cast<long>(section.nodata) - 1, -static_cast<long>(section.nodata) - 1};
  CreateStatistics(settings);
  if (method::ReadsStationFiles(section.method)) OpenStationFiles();
  // Method 3 passes through both branches, station files first. Method 2 has no station file and
  // depends on the regression file alone.
  if (section.method == method::kRegression || section.method == method::kIdwRegression) {
    LookForStartingDateRegression();
  }
  if (section.method == method::kGridList) {
    LookForStartingDateGridList();
    actualDate = gridList->Date();
  }
}

// Binds pointers to grids that must already be in the grid memory when the interpolator is built.
// Index 0 is the answer for a name that is not found, so it cannot stand for a usable entry.
void meteointerpol::FindCoordinateGrids() {
  if (FindGridIndex("RelCellArea") == 0) {
    *log << "FATAL: \n-----------------------------------------------------------\nZentrova no longer works without "
            "a RelCellArea-Grid.\nIf this message appears, then something is wrong with the code,\nso please "
            "contact the author.\n-----------------------------------------------------------\n\n"
         << "[end-entry]";
    throw exit_code::kNoCellArea;
  }
  CellAreaGrid = (*gridMemory)[GetGridIndex("RelCellArea")].grid;
  coordX = (*gridMemory)[GetGridIndex("CoordX")].grid;
  coordY = (*gridMemory)[GetGridIndex("CoordY")].grid;
  // Both pointers start as aliases of the plain coordinates, so later steps can use rotatedX and
  // rotatedY whether or not there is a rotation. MakeRotatedCoordinateGrids redirects them when
  // the anisotropy ratio is below 1.
  rotatedX = coordX;
  rotatedY = coordY;
  // These two grids are found by fixed position instead of by name. DescriptionText takes the zone
  // file name from the same entry 1.
  zoneGrid = (*gridMemory)[1].grid;
  elevation = (*gridMemory)[2].grid;
}

void meteointerpol::CheckMethodRange() const {
  const int m = section.method;
  if (m < method::kFirst || m > method::kLast) {
    *log << "FATAL: error! interpolation method has to range from 1..12 (here: " << m << ")\n" << "[end-entry]";
    throw exit_code::kInterpolationMethod;
  }
}

// Rows and columns count from 1. Filling with nodata_value gives each cell a defined content
// before the first interpolation.
void meteointerpol::CreateResultGrid(int index) {
  resultGrid = Matrix2D(nrows, ncols);
  for (int i = 1; i <= nrows; ++i) {
    for (int j = 1; j <= ncols; ++j) resultGrid[i][j] = nodata_value;
  }
  RegisterOwnGrid(index, section.resultGridFileName, &resultGrid, name, section.writeCode);
  resultIndex = index;
}

void meteointerpol::CreateStatistics(const SubmodelSettings& settings) {
  int errorCode = 0;
  statistics = std::make_unique<zonalstatistic>(errorCode, *log, CellAreaGrid, nrows, ncols, zoneTable->zones,
                                                zoneTable->zoneCount, section.statisticsCode, kStatisticsDecimals,
                                                section.statisticsFileName, DefaultOutputDirectory,
                                                settings.outputList);
  // The statistics object reports a failure through its argument, so the code is turned into an
  // exception here, before WriteHeader uses the object.
  if (errorCode != 0) throw errorCode;
  statistics->WriteHeader(DescriptionText(), "", statisticsRegistry);
}

// Builds the header text of the statistics file from the section as it was read. CreateStatistics
// calls it before OpenStationFiles changes the anisotropy values, and no station file has to be
// open.
std::string meteointerpol::DescriptionText() const {
  const std::string& zones = (*gridMemory)[1].fileName;
  const char* control = controlFileName.c_str();
  const char* v = name.c_str();
  // Gives an empty text when the section has no such station line. The returned pointer refers to
  // the string inside section and stays valid because section does not change during the call.
  const auto file = [this](std::size_t k) {
    return k < section.stationLines.size() ? section.stationLines[k].fileName.c_str() : "";
  };
  const auto columns = [this](std::size_t k) {
    return k < section.stationLines.size() ? section.stationLines[k].additionalColumns : 0;
  };
  const double w = section.idwWeight;
  const double d = section.maxDistance;
  // The widths in the formats pad with blanks: a weight of 2.0 prints as " 2.0" in %4.1f, a
  // maximum distance of 50000 gets three leading blanks in %8.0f. Arguments must follow their
  // format in type and order, columns being an int and the distances doubles.
  switch (section.method) {
    case method::kIdw:
      return Formatted("%s interpolated with idw from %s, zones from %s, weighting = %4.1f,  maxentf = %8.0f, control "
                       "file %s, additional columns: %d",
                       v, file(0), zones.c_str(), w, d, control, columns(0));
    case method::kRegression:
      return Formatted("%s interpolated with regression from %s %s,%s zones from %s, control file: %s", v, v,
                       section.regressionFileName.c_str(), v, zones.c_str(), control);
    case method::kIdwRegression:
      return Formatted("%s interpolated with idw+regression from %s, zones from %s,weighting = %4.1f, fraction "
                       "distance: = %4.1f max distance = %8.0f, control file %s, additional columns: %d",
                       v, file(0), zones.c_str(), w, section.idwFraction, d, control, columns(0));
    case method::kThiessen:
      return Formatted("%s interpolated with Thiessen from %s, zones from %s, control file %s, additional columns: %d",
                       v, file(0), zones.c_str(), control, columns(0));
    case method::kBilinear:
      return Formatted("%s interpolated with bilinear interpolation from %s, zones from %s, control file %s, "
                       "additional columns: %d",
                       v, file(0), zones.c_str(), control, columns(0));
    case method::kBilinearGradients:
      return Formatted("%s interpolated with bilinear interpolation of gradients (%s, add. col.: %d) and residuals "
                       "(%s, add. col.: %d), linearly combined, zones from %s, control file %s",
                       v, file(0), columns(0), file(1), columns(1), zones.c_str(), control);
    case method::kSpline:
      return Formatted("%s interpolated with bicubic spline interpolation (%s, add. col.: %d), zones from %s, "
                       "control file %s",
                       v, file(0), columns(0), zones.c_str(), control);
    case method::kSplineGradients:
      return Formatted("%s interpolated with bicubic spline interpolation of gradients (%s, add. col.: %d) and "
                       "residuals (%s, add. col.: %d), linearly combined, zones from %s, control file %s",
                       v, file(0), columns(0), file(1), columns(1), zones.c_str(), control);
    case method::kGridList:
      return Formatted("%s read in from grids containing already interpolated data (%s, add. col.: %d) zones from "
                       "%s, control file %s",
                       v, file(0), columns(0), zones.c_str(), control);
    case method::kElevationRegression:
      return Formatted("%s interpolated with elevation dependent regression for values taken from %s, control file "
                       "%s",
                       v, file(0), control);
    case method::kIdwElevationRegression:
      return Formatted("%s interpolated with elevation dependent regression + idw, all values taken from %s, control "
                       "file %s",
                       v, file(0), control);
    // After CheckMethodRange only method 12 is left for this branch.
    default:
      return Formatted("%s interpolated with Thiessen plus elevation lapserate, all values taken from %s, control "
                       "file %s",
                       v, file(0), control);
  }
}

// Reads the files one by one and then derives the geometry, each step from the results of those
// before it. Changing the order would, for example, rotate by an angle in degrees or build a mesh
// without spacings.
void meteointerpol::OpenStationFiles() {
  stations.reserve(section.stationLines.size());
  for (std::size_t k = 0; k < section.stationLines.size(); ++k) {
    const StationFileLine& line = section.stationLines[k];
    stations.emplace_back(*log, name, line.fileName, line.additionalColumns, section.nodata);
    ReadStationDescription(static_cast<int>(k));
    // The second file is compared as soon as its description is read, before time is spent on
    // finding its start date.
    if (k > 0) CompareWithFirstFile(stations[k]);
    LookForStartingDate(static_cast<int>(k));
  }
  CheckMeshStationCount();
  EstimateMeshAxis();
  // Done in place and exactly once, after EstimateMeshAxis has delivered degrees and before the
  // rotation and the range check, which work in radians: 45 becomes about 0.785.
  section.anisotropySlope *= kDegreesToRadians;
  MakeRotatedCoordinateGrids();
  CheckAnisotropy();
  CalcAverageStationDistance();
  if (section.method == method::kBilinear || section.method == method::kBilinearGradients) ChooseLookUpStations();
  if (section.method == method::kSpline || section.method == method::kSplineGradients) BuildSplineMesh();
  actualDate = stations.front().Date();
}

// Concerns methods 5 to 8 only. The range test relies on the bilinear and spline methods having
// consecutive numbers, as does the one in EstimateMeshAxis.
void meteointerpol::CheckMeshStationCount() const {
  if (section.method < method::kBilinear || section.method > method::kSplineGradients) return;
  const StationFile& first = stations.front();
  if (first.Count() >= 2) return;
  *log << "FATAL: interpolation method " << section.method << " for " << name
       << " needs a mesh of at least 2 stations, but line 2 of the station file " << first.FileName() << " gives "
       << first.Count() << "[end-entry]";
  throw exit_code::kStationMesh;
}

void meteointerpol::LookForStartingDateRegression() {
  regressionFile.emplace(*log, section.regressionFileName);
  regressionFile->LookForStartingDateRegression(startDate, name);
  regression = regressionFile->Current().parameters;
  // Method 3 keeps the date that OpenStationFiles took from the station file. Only method 2 takes
  // its date from here.
  if (section.method == method::kRegression) actualDate = regressionFile->Current().date;
}

// Needs the spacings of CalcAverageStationDistance and the rotation set by CheckAnisotropy,
// because stations and cells are both handed over in the rotated frame.
void meteointerpol::ChooseLookUpStations() {
  // Without a neighbour east or north the look-up windows have no size.
  if (averageHorizontalDistance == kNoDistance || averageVerticalDistance == kNoDistance) {
    *log << "FATAL: the stations of " << stations.front().FileName() << " form no mesh for interpolation method "
         << section.method << " of " << name << ": no station has a neighbour to the "
         << (averageHorizontalDistance == kNoDistance ? "east" : "north") << "[end-entry]";
    throw exit_code::kStationMesh;
  }
  const LookUpGrid grid{rotatedX, rotatedY, zoneGrid, RowRangeTable, nodata_value, nrows, ncols};
  // The namespace has to be written out: inside the class the member of the same name hides the
  // free function. BuildSplineMesh does the same.
  lookUp = zentrova::ChooseLookUpStations(*log, stations.front().RotatedView(), grid, averageHorizontalDistance,
                                          averageVerticalDistance);
}

// Builds the mesh from the first station file, then sizes the value grids by its rows and columns.
// The mesh has to be filled before the geometry, which carries pointers to mesh.x and mesh.y and
// copies of its dimensions.
void meteointerpol::BuildSplineMesh() {
  const StationFile& first = stations.front();
  mesh = zentrova::BuildSplineMesh(*log, first.RotatedView(), averageHorizontalDistance, averageVerticalDistance,
                                   first.FileName());
  meshValues = Matrix2D(mesh.rows, mesh.columns);
  meshSecond = Matrix2D(mesh.rows, mesh.columns);
  MeshGeometry geometry;
  geometry.meshX = &mesh.x;
  geometry.meshY = &mesh.y;
  geometry.cellX = rotatedX;
  geometry.cellY = rotatedY;
  geometry.mask = zoneGrid;
  geometry.meshRows = mesh.rows;
  geometry.meshColumns = mesh.columns;
  geometry.modelRows = nrows;
  geometry.modelColumns = ncols;
  geometry.cellsize = cellsize;
  geometry.nodata = nodata_value;
  spline = std::make_unique<TSplines>(*log, geometry);
  // Only method 8 interpolates two station files by splines and needs a second grid of model size.
  if (section.method == method::kSplineGradients) secondSplineGrid = Matrix2D(nrows, ncols);
}

// file counts from 0, the order of the station lines in the section. The description has to be
// read before CompareWithFirstFile, which uses the station count, altitudes and coordinates.
void meteointerpol::ReadStationDescription(int file) { Stations(file).ReadDescription(); }

void meteointerpol::LookForStartingDate(int file) { Stations(file).LookForStartingDate(startDate); }

void meteointerpol::LookForStartingDateGridList() {
  const StationFileLine& line = section.stationLines.front();
  gridList.emplace(*log, name, line.fileName, line.additionalColumns);
  gridList->LookForStartingDate(startDate);
}

// Runs for each station file after the first, thus for methods 6 and 8. Axis, spacing and mesh are
// derived from the first file alone, so the second one must describe the same stations in the same
// order.
void meteointerpol::CompareWithFirstFile(const StationFile& second) const {
  const StationFile& first = stations.front();
  const char* head = "FATAL: \n------- Error 73 in Interpolation input data ---------\n";
  const char* tail =
      "these data has to be identical in both files for interpolation method 6\n------- Program terminated due to "
      "input data error ---------\n\n";
  // The counts are compared first, so that the loop below uses only station numbers that exist in
  // both files.
  if (second.Count() != first.Count()) {
    *log << head << "meteorological station files " << second.FileName() << " \nand " << first.FileName()
         << " contain a different number of stations \n(" << second.Count() << " and " << first.Count()
         << ", resp.)\n"
         << tail << "[end-entry]";
    throw exit_code::kStationFilesDiffer;
  }
  for (int k = 1; k <= first.Count(); ++k) {
    // The comparison is exact, without a tolerance: altitudes of 500 and 500.1 already stop the
    // run.
    if (second.Altitude(k) == first.Altitude(k) && second.X(k) == first.X(k) && second.Y(k) == first.Y(k)) continue;
    *log << head << "Altitude and/or coordinates of station " << k << " are different in\nmeteorological station files "
         << second.FileName() << "\nH: " << second.Altitude(k) << ",\tX: " << second.X(k) << "\tY: " << second.Y(k)
         << "\nand\n"
         << first.FileName() << "\nH: " << first.Altitude(k) << ",\tX: " << first.X(k) << "\tY: " << first.Y(k)
         << "\nThese data has to be identical in both files for interpolation method 6\n------- Program terminated "
            "due to input data error ---------\n\n"
         << "[end-entry]";
    throw exit_code::kStationFilesDiffer;
  }
}

// For methods 5 to 8 the slope and ratio of the section are replaced by those of the station mesh.
// The slope stays in degrees here because OpenStationFiles converts it afterwards.
void meteointerpol::EstimateMeshAxis() {
  if (section.method < method::kBilinear || section.method > method::kSplineGradients) return;
  const MeshAxis axis = EstimateStationMeshAxis(stations.front());
  section.anisotropySlope = axis.slopeDegrees;
  section.anisotropyRatio = axis.ratio;
}

void meteointerpol::MakeRotatedCoordinateGrids() {
  // At a ratio of 1 the rotated pointers go on referring to the plain coordinate grids, and no
  // grid entries are used.
  if (section.anisotropyRatio >= 1.0) return;
  const int xIndex = gridMemory->FirstFreeEntry(1);
  // The second search starts behind the first hit because that entry is not registered yet and
  // would be found again. With entries 7 and 9 free, x gets 7 and y gets 9.
  const int yIndex = xIndex == 0 ? 0 : gridMemory->FirstFreeEntry(xIndex + 1);
  if (xIndex == 0 || yIndex == 0) {
    *log << "FATAL: no more free grids in memeory, (max. " << GridMemory::kEntries - 1 << ")!" << "[end-entry]";
    throw exit_code::kNoFreeGrid;
  }
  rotatedXGrid = Matrix2D(nrows, ncols);
  rotatedYGrid = Matrix2D(nrows, ncols);
  for (int i = 1; i <= nrows; ++i) {
    for (int j = 1; j <= ncols; ++j) {
      // A cell without coordinates keeps nodata_value; rotating the marker would turn it into an
      // ordinary looking position.
      if ((*coordX)[i][j] == nodata_value) {
        rotatedXGrid[i][j] = nodata_value;
        rotatedYGrid[i][j] = nodata_value;
        continue;
      }
      // Corner and slope must be the same as those given to SetRotation in CheckAnisotropy, or
      // cells and stations would lie in different frames.
      const RotatedPoint p =
          RotatePoint((*coordX)[i][j], (*coordY)[i][j], xllcorner, yllcorner, section.anisotropySlope);
      rotatedXGrid[i][j] = p.x;
      rotatedYGrid[i][j] = p.y;
    }
  }
  // The variable name is part of the grid name, which keeps the grids of interpolators for
  // different variables apart.
  const std::string xName = "CoordXRot_" + name;
  const std::string yName = "CoordYRot_" + name;
  RegisterOwnGrid(xIndex, xName, &rotatedXGrid, xName, 0);
  RegisterOwnGrid(yIndex, yName, &rotatedYGrid, yName, 0);
  rotatedX = &rotatedXGrid;
  rotatedY = &rotatedYGrid;
}

// Checks the anisotropy and passes it on to the stations and the IDW settings. The slope must be
// in radians by now. A weight of 1.5 gives the weight code 1500.
void meteointerpol::CheckAnisotropy() {
  idw.weightCode = IdwWeightCode(section.idwWeight);
  const double slope = section.anisotropySlope;
  if (slope < -kHalfPi || slope > kHalfPi) {
    *log << "FATAL: anisotropy slope has to range from -90 to +90 degree \n" << "[end-entry]";
    throw exit_code::kAnisotropy;
  }
  // IDW multiplies the x difference by this ratio: at 0.5 a station 1000 m away along the rotated
  // x axis counts as 500 m away. At 0 the x distance would vanish altogether.
  if (section.anisotropyRatio <= 0.0 || section.anisotropyRatio > 1.0) {
    *log << "FATAL: ratio of anisotropy has to range from +1 to >0 liegen" << "[end-entry]";
    throw exit_code::kAnisotropy;
  }
  // Has to agree with the test in MakeRotatedCoordinateGrids, so that stations and cells are
  // either both rotated or both plain.
  const bool rotate = section.anisotropyRatio < 1.0;
  for (StationFile& file : stations) file.SetRotation(xllcorner, yllcorner, slope, rotate);
  idw.rotated = rotate;
  idw.ratio = section.anisotropyRatio;
}

void meteointerpol::CalcAverageStationDistance() {
  windowFactor = 0.25;
  *log << "calculating average horizontal and vertical distance to the next station..." << "[end-entry]";
  // The first file is enough, since CompareWithFirstFile has already ensured equal coordinates in
  // a second one.
  const StationSpacing spacing = AverageStationSpacing(stations.front());
  averageHorizontalDistance = spacing.horizontal;
  averageVerticalDistance = spacing.vertical;
  *log << "avg. horizontal distance: " << averageHorizontalDistance << " m" << "[end-entry]";
  *log << "avg. vertical   distance: " << averageVerticalDistance << " m" << "[end-entry]";
}

// The index is noted only after RegisterGrid has returned, so a registration that throws leaves no
// entry to withdraw. The grid is passed as a pointer to a matrix that this object owns, which
// therefore has to outlive its registration.
void meteointerpol::RegisterOwnGrid(int index, const std::string& fileName, Matrix2D* grid,
                                    const std::string& internalName, int writeCode) {
  RegisterGrid(index, fileName, grid, nullptr, 1, internalName, writeCode);
  ownEntries.push_back(index);
}

// Withdraws the entry and forgets its index. ReleaseRegisteredGrids loops until ownEntries is
// empty and would not end if the index stayed in the list.
void meteointerpol::ReleaseOwnGrid(int index) {
  ReleaseGrid(index);
  std::erase(ownEntries, index);
}

void meteointerpol::ReleaseRegisteredGrids() {
  while (!ownEntries.empty()) ReleaseOwnGrid(ownEntries.back());
}

// Replaces the end date that Build took from the settings by the date of the current data.
void meteointerpol::SetEndDateToActual() {
  SetEndDate(actualDate.year, actualDate.month, actualDate.day, actualDate.hour);
}

void meteointerpol::FlushStatistics() {
  // There are no statistics any more after ReleaseModule, and the call then does nothing.
  if (statistics) statistics->FlushBuffer();
}

// Fits the elevation regression to the current values of one station file. Other methods return at
// once, which keeps the parameters that methods 2 and 3 read from the regression file.
void meteointerpol::CalcEDRParameters(int file) {
  if (section.method != method::kElevationRegression && section.method != method::kIdwElevationRegression) return;
  regression = FitElevationRegression(Stations(file).View(), edr, section.nodata);
}

// The method decides, not the stored content: SetRegressionParameters can fill regression for any
// method, but one without regression still reports missing values.
RegressionParameters meteointerpol::GetRegressionParameters() const {
  const int m = section.method;
  const bool regressionMethod = m == method::kRegression || m == method::kIdwRegression ||
                                m == method::kElevationRegression || m == method::kIdwElevationRegression;
  return regressionMethod ? regression : RegressionParameters::Missing(section.nodata);
}

void meteointerpol::SetRegressionParameters(const std::array<double, 5>& intercepts,
                                            const std::array<double, 5>& slopes, double zup) {
  // Only the elements 1 to 3 are taken over; 0 and 4 of the arrays are ignored. For methods 10 and
  // 11 the next CalcEDRParameters replaces the values.
  for (std::size_t k = 1; k <= 3; ++k) {
    regression.a[k] = intercepts[k];
    regression.b[k] = slopes[k];
  }
  regression.zup = zup;
}

void meteointerpol::WriteResultGrid() { UpdateGridOutput(resultIndex, 1); }

void meteointerpol::ReleaseModule() {
  *log << "DEBUG: deleting interpolator for " << name << "[end-entry]";
  // The grid entries go first, while the matrices they were registered with still exist.
  ReleaseRegisteredGrids();
  // Finish needs the live object, so it comes before the reset. The base class is released last,
  // after the parts that this class added.
  if (statistics) statistics->Finish();
  statistics.reset();
  spline.reset();
  modelobject::ReleaseModule();
}

}  // namespace zentrova
