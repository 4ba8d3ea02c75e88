/*
 * Runs the start-up of the settings object as a numbered sequence, one step per call, and later
 * hands the results over and takes them down again. The early steps read the control file, step 6
 * reads the zone grid with the model geometry, and the later steps load grids and derive further
 * ones from them. Failures inside a step travel as exceptions. Grid memory belongs to ownedGrids,
 * while the shared pool and members such as zoneGrid hold plain pointers into it, so a release
 * must clear both sides. GetDefaultParameters belongs after the last step and before
 * ReleaseModule, which empties the tables it points to.
 */
#include "settings/defaultini.h"

#include <algorithm>

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "core/units.h"
#include "core/zonalstatistic.h"
#include "settings/control_context.h"

namespace zentrova {

defaultini::defaultini(int& errorCode, DiagLog* log, const std::string& controlFileName, StatisticsRegistry* registry,
                       int modelVariant, GridMemory* gridMemory)
    : modelobject(log, controlFileName), statisticsRegistry(registry), modelVariant(modelVariant) {
  errorCode = 0;
  try {
    *log << "file defltuzr, compiled at " << __DATE__ << ", " << __TIME__ << "[end-entry]";
    name = "defaults";
    SetGridMemory(gridMemory);
    // One slot per pool entry, so that OwnedGrid can use the pool index directly; the matrices
    // themselves are made on first request.
    ownedGrids.resize(GridMemory::kEntries);
  } catch (int code) {
    errorCode = code;
  } catch (...) {
    errorCode = exit_code::kOtherException;
  }
}

// The counter moves on only after a step has returned, so a step that throws stays the current
// one. After step 22 it stands at 23 and the default branch no longer advances it: further calls
// just report done again.
int defaultini::InitNextStep(bool& done) {
  done = false;
  switch (startupStep) {
    case 0:
      PreprocessAndReadGeneralSettings();
      break;
    case 1:
      OpenControlFile("FATAL: error opening ", exit_code::kOpenControlFile);
      ReadStandardGrids();
      break;
    case 2:
      ReadModelTime();
      endDateKey = DateKey(endDate);
      break;
    case 3:
      ReadMultiLayerLanduseTable(modelVariant);
      ReadLanduseTable(modelVariant);
      break;
    case 4:
      ReadSoilTable(modelVariant);
      break;
    case 5:
      irrigation = 0;
      ReadIrrigationSettings(1);
      ReadRadiationCorrectionFlag();
      CloseControlFile();
      break;
    case 6:
      zoneGrid = elevationGrid = soilStorage = relCellArea = iceFirn = nullptr;
      // The geometry members go in by reference and are filled here. NewSettingsGrid sizes its
      // matrices with nrows and ncols, so no grid of the model geometry can be made before this
      // step.
      ReadZoneGrid(ncols, nrows, xllcorner, yllcorner, cellsize, nodata_value);
      zoneGrid = (*gridMemory)[1].grid;
      break;
    case 7:
      RankZones();
      break;
    case 8:
      LoadStandardGrids();
      ReadVariableGrids();
      break;
    case 9: {
      const int index = FindGridIndex("RelCellArea");
      // Index 0 means not found. The pointer may therefore be null until CheckCellSizes, in the
      // next step, finds or creates the grid.
      relCellArea = index > 0 ? (*gridMemory)[index].grid : nullptr;
      CellAreaGrid = relCellArea;
      break;
    }
    case 10:
      CheckCellSizes();
      break;
    case 11:
      // Needs the "CellSizeX" and "CellSizeY" grids, which exist for certain only after step 10.
      MakeCoordinateGrids();
      break;
    case 12:
      elevationGrid = (*gridMemory)[2].grid;
      elevationMaximum = CalcGridMaximum(2);
      break;
    case 13:
      CheckLanduseCodes(FindGridIndex("landuse"));
      KeepStartupValues(FindGridIndex("landuse"));
      SetUpLanduseLayers();
      CheckAltitudesOfLanduseCells();
      break;
    case 14:
      if (FindGridIndex("landuse") > 0) {
        Announced("generateMultiLayerParameterGrids...",
                  [this] { generateMultiLayerParameterGrids(landuseLayerCount); });
      }
      break;
    case 15:
      // Irrigation is off (step 5): there is no irrigation table.
      break;
    case 16:
      Announced("check_SOIL_Codes...", [this] {
        check_SOIL_Codes(FindGridIndex("soil_types"));
        KeepStartupValues(FindGridIndex("soil_types"));
      });
      break;
    case 17:
      if (modelVariant == 1) Announced("make_nFK_kWert_and_Na...", [this] { make_nFK_kWert_and_Na(); });
      break;
    case 18:
      Announced("make_Slope_and_Aspect...", [this] { make_Slope_and_Aspect(); });
      break;
    case 19:
      Announced("check_ice_firn_grid...", [this] { check_ice_firn_grid(); });
      break;
    case 20:
      Announced("MakeRegionWeightGrids...", [this] { MakeRegionWeightGrids(); });
      break;
    case 21:
      break;
    case 22:
      Announced("GetCouplingParameters...", [this] { GetCouplingParameters(); });
      break;
    default:
      CloseControlFile();
      // Not to be confused with outputControl, the setting that GetDefaultParameters hands over.
      output_control = 1;
      done = true;
      return 0;
  }
  ++startupStep;
  return 0;
}

// If the operation throws, "...ok" is not written, so the announcement without it shows in the log
// where start-up stopped.
void defaultini::Announced(const char* announcement, const std::function<void()>& operation) {
  *log << announcement << "[end-entry]";
  operation();
  *log << "...ok"
       << "[end-entry]";
}

void defaultini::PreprocessAndReadGeneralSettings() {
  // CompileControlFileSymbols returns the name of the copy through its second argument, so the
  // source name needs a string of its own. With "run.ctl" as source, both members end up as
  // "run.ctl_0.$$$".
  preprocessedName = controlFileName;
  CompileControlFileSymbols(preprocessedName, controlFileName);
  preprocessedName = controlFileName;
  ReadGeneralSettings(preprocessedName);
  min_to_int_end = minToIntEnd;
  min_to_int_end_hours = minToIntEnd / kMinutesPerHour;
}

void defaultini::SetUpLanduseLayers() {
  const int index = FindGridIndex("landuse");
  if (index == 0) {
    landuseLayers.clear();
    landuseLayerCount = 0;
    return;
  }
  if (!multilayerTable.empty()) {
    MakeMultiLayerLanduseGrids();
    return;
  }
  // A single layer: the land-use grid itself is layer 1.
  GridMemoryEntry& entry = (*gridMemory)[index];
  // Elements 0 and 1 share one grid, because layers count from 1 and element 0 stands for
  // "landuse" itself.
  landuseLayers.assign(2, entry.grid);
  entry.internalName = "landuse1";
  landuseLayerCount = 1;
}

DefaultParameters defaultini::GetDefaultParameters() {
  DefaultParameters p;
  p.controlFileName = preprocessedName;
  p.outputControl = outputControl;
  p.interpolationWarnings = interpolationWarnings;
  p.routedDischargeUnit = routedDischargeUnit;
  p.minToIntEnd = minToIntEnd;
  p.meteoCount = meteoCount;
  p.latitude = latitude;
  p.longitude = longitude;
  p.referenceMeridian = referenceMeridian;
  p.timeShift = timeShift;
  p.meteoNames = meteoNames;
  p.outputListCount = outputListCount;
  p.outputList = outputList;
  p.standardGridCount = standardGridCount;
  // The tables are passed as pointers, not copies: they stay valid only as long as this object
  // lives, and ReleaseModule empties them.
  p.zoneTable = &zones;
  p.rowRange = &rowRange;
  p.regionInfo = &regionInfo;
  p.regionCount = regionCount;
  p.highestRegionCode = highestRegionCode;
  p.regionMap = &regionMap;
  p.ncols = ncols;
  p.nrows = nrows;
  p.xllcorner = xllcorner;
  p.yllcorner = yllcorner;
  p.cellsize = cellsize;
  p.nodata_value = nodata_value;
  p.start = startDate;
  p.end = endDate;
  p.landuseTable = &landuseTable;
  p.soilTable = &soilTable;
  p.multilayerTable = multilayerTable.empty() ? nullptr : &multilayerTable;
  p.WriteAsciiGrids = WriteAsciiGrids;
  p.WriteDoubleGrids = WriteDoubleGrids;
  p.InitialStateDirectory = InitialStateDirectory;
  p.DefaultOutputDirectory = DefaultOutputDirectory;
  // A second call would hand over an empty control file name.
  preprocessedName.clear();
  return p;
}

void defaultini::ReleaseModule() {
  coupling = ExternalCoupling();
  multilayerTable.clear();
  landuseTable.clear();
  soilTable.clear();
  landuseLayers.clear();
  landuseLayerCount = 0;
  // Both end-of-run writers must come before the vegetation grids are reset and the pool is
  // released. The land-use layers and tables are already empty here, so neither may depend on
  // them.
  WriteEndStartTimes();
  WriteEndRootZone();
  vegetation = VegetationGrids();
  variableReadCodes.clear();
  if (gridMemory != nullptr) {
    // With a standardGridCount of 10, the entries run to 12; the minimum keeps the loops inside
    // the pool.
    const int last = std::min(standardGridCount + 2, GridMemory::kLastUsable);
    // All statistics are finished in a pass of their own, before the first grid is released.
    for (int i = 2; i <= last; ++i) {
      if ((*gridMemory)[i].statistics) (*gridMemory)[i].statistics->Finish();
    }
    for (int i = 1; i <= last; ++i) {
      ReleaseGrid(i);
      (*gridMemory)[i] = GridMemoryEntry();  // the settings fields of the entry too
      // Freed last, once the pool entry no longer points to the matrix.
      ownedGrids[static_cast<std::size_t>(i)].reset();
    }
  }
  zoneGrid = elevationGrid = relCellArea = soilStorage = iceFirn = nullptr;
  CellAreaGrid = nullptr;
  RowRangeTable = nullptr;
  rowRange.clear();
  zones = ZoneTable();
  regionMap.clear();
  regionInfo.clear();
  InitialStateDirectory.clear();
  DefaultOutputDirectory.clear();
  modelobject::ReleaseModule();
}

// ------------------------------------------------------------ control file

int defaultini::FindSection(const std::string& sectionName, bool mandatory) {
  // Recorded before the search, so that ValueReadFailed can name the section in its message.
  currentSection = sectionName;
  // The base is asked with false so that a missing mandatory section can be logged here first; a
  // missing optional one just yields 0.
  if (modelobject::FindSection(sectionName, false) == 1) return 1;
  if (mandatory) {
    LogMissingSection(*log, sectionName, controlFileName);
    ControlFileError(sectionName, "(EOF)");
  }
  return 0;
}

void defaultini::ValueReadFailed(const std::string& label, const std::string& nextWord) {
  LogUnreadableValue(*log, label, currentSection, controlFileName);
  modelobject::ValueReadFailed(label, nextWord);
}

// --------------------------------------------------------------- the grids

Matrix2D& defaultini::OwnedGrid(int index) {
  std::unique_ptr<Matrix2D>& grid = ownedGrids.at(static_cast<std::size_t>(index));
  if (!grid) grid = std::make_unique<Matrix2D>();
  return *grid;
}

int defaultini::FreeSettingsEntry(const std::string& poolFullMessage) {
  // The entry is not reserved by this lookup. Register a grid there before asking again, or the
  // same index comes back.
  const int index = gridMemory->FirstEntryWithoutFileName(1);
  if (index == 0) {
    *log << poolFullMessage << "[end-entry]";
    throw exit_code::kNoFreeGrid;
  }
  return index;
}

Matrix2D& defaultini::NewSettingsGrid(int index, const std::string& fileName, const std::string& internalName) {
  Matrix2D& grid = OwnedGrid(index);
  RegisterGrid(index, fileName, &grid, nullptr, 0, internalName, 0);
  // The assignment replaces the contents, not the object, so the pointer registered above stays
  // valid.
  grid = matrix(1, nrows, 1, ncols);
  // ReleaseModule derives its last entry from this count: going from 10 to 11 extends the release
  // from entry 12 to 13.
  ++standardGridCount;
  return grid;
}

void defaultini::WriteGridOnce(int index) {
  GridMemoryEntry& entry = (*gridMemory)[index];
  entry.d1 = 1;
  UpdateGridOutput(index, 1);
  // Back to 0, so that later interval output does not write the grid again.
  entry.d1 = 0;
}

}  // namespace zentrova
