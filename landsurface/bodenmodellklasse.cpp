/*
 * Sets up the TOPMODEL-type soil model from its control file section and offers the small cell
 * queries that the time step builds on. The constructor drives everything in a fixed order:
 * section head, subbasin table, domain cells, parameters, state grids, then the starting means and
 * flows of each subbasin. Subbasins are indexed from 1, and entry 0 of the per-subbasin vectors
 * stands for cells outside all of them. Grids are shared through the grid memory, where some are
 * converted in place, so the order and number of conversions matter. Failures are logged where
 * they are found and thrown as integer exit codes, which the constructor stores and throws on.
 */
#include "landsurface/bodenmodellklasse.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "core/grid_output_names.h"
#include "core/lake_cells.h"
#include "core/linear_storage.h"
#include "core/state_grid_check.h"
#include "core/strings.h"
#include "landparams/multilayer_landuse_class.h"
#include "landparams/soiltype_class.h"
#include "landsurface/layer_names.h"
#include "landsurface/soil_balance.h"

namespace zentrova {
namespace {

// ParameterError appends this to its messages. It explains the grouping that ReadCodeRow and
// ReadParameterRow carry out: a subbasin that is not listed takes the values of the one below it.
constexpr const char* kGroupHint =
    "\npossible error by using the same parameters\nfor groups of subbasins:\nat least the first AND the last "
    "subbasin code have\nto be specified with all their parameters like this:\n(if the smallest code is 1 and the "
    "largest code is 8)\n1\t8\n3\t3\n8\t8\n14\t14\n0.4\t0.4\n0.01\t0.01\n0.1\t0.1\n..\t..\nThen, to all "
    "subcatchments with zone-codes ranging from 1 to 7 the \nparameters of subbasin 1 will be assigned!";
constexpr int kStatisticsPrecision = 5;
constexpr int kPeakflowWriteCode = 3;  // written once, at the end of the run
constexpr const char* kErrorHead = "FATAL: \n-----------------error------------\n";

// The parameter rows of the section, in their order, with their labels.
struct ParameterRow {
  const char* label;
  // A pointer to member lets ReadParameterRow fill any row with the same code and lets
  // ConvertedParameter choose the conversion by comparing pointers.
  double SubbasinSoilParameters::*field;
  // The values it may take; none: any (m has its own test, the recession
  // constants turn values below 0.001 hours into an hour).
  const ValueRange* range;
};
// The order is the file format: ReadSubbasinParameters reads one line per entry from top to
// bottom, so moving or inserting an entry shifts the meaning of every line after it.
constexpr std::array<ParameterRow, 14> kParameterRows{{
    {"m", &SubbasinSoilParameters::m, nullptr},
    {"Tkorr", &SubbasinSoilParameters::Tkorr, &kNotNegative},  // 0: no base flow; below 0: no logarithm
    {"Kkorr", &SubbasinSoilParameters::Kkorr, &kNotNegative},
    {"k_ELS_QD", &SubbasinSoilParameters::kQD, nullptr},
    {"SHmax", &SubbasinSoilParameters::SHmax, &kNotNegative},
    {"k_ELS_QI", &SubbasinSoilParameters::eQI, nullptr},
    {"k_ELS_QBB", &SubbasinSoilParameters::kQBB, nullptr},
    {"alpha", &SubbasinSoilParameters::alpha, &kNotNegative},
    {"QBBini", &SubbasinSoilParameters::QBBini, &kNotNegative},
    {"SUZini", &SubbasinSoilParameters::SUZini, &kNotNegative},
    {"SDini", &SubbasinSoilParameters::SDini, &kNotNegative},
    {"Pgrenz", &SubbasinSoilParameters::Pgrenz, &kNotNegative},
    {"Rrueck", &SubbasinSoilParameters::Rrueck, &kShare},
    {"QDsnow", &SubbasinSoilParameters::QDsnow, &kShare},
}};

// The internal names of the ten grids in their pool order.
constexpr std::array<const char*, 10> kGridNames{
    "saturation_deficite", "unsaturated_zone_storage", "interflow_storage", "inaktive_soil_moisture",
    "inaktive_field_capacity", "saturated_soil_partition", "soil_storage_old", "directflow", "interflow",
    "peakflow"};

// A parameter as the model holds it: m in mm, recession constants in
// minutes (the interflow's as its factor exp(-dt/k)), alpha and Pgrenz per
// step of dt minutes.
double ConvertedParameter(double SubbasinSoilParameters::*field, double value, double dt) {
  using P = SubbasinSoilParameters;
  // An m of 0.02 in the control file becomes 20 mm, the unit of the deficits it is divided into.
  if (field == &P::m) return value * kMillimetresPerMetre;
  if (field == &P::kQD || field == &P::kQBB) return soil::RecessionMinutes(value);
  if (field == &P::eQI) return LinearStorageFactor(dt, soil::RecessionMinutes(value));
  // A rate per hour becomes an amount per step: 0.6 with a step of 30 minutes gives 0.6 * 30 / 60
  // = 0.3 mm.
  if (field == &P::alpha) return value * dt / kMinutesPerHour;
  // The threshold grows with a power of the step length instead of in proportion to it, so it is
  // not converted like alpha. At a step of one hour the factor is 1 and the value stays as
  // written.
  if (field == &P::Pgrenz) return value * std::pow(dt / kMinutesPerHour, soil::kMacroporeThresholdExponent);
  return value;
}

}  // namespace

// The order of the calls carries the dependencies. The control file is read front to back, so the
// section head, the parameter rows and the storage lines must be read in that sequence. The cells
// need the subbasin table, the cold-start grids need the converted parameters, and
// InitialiseSubbasins needs both the cells and the state grids.
bodenmodellklasse::bodenmodellklasse(int& errorCode, const SubmodelSettings& settings)
try : teilmodellklasse(settings, "soil_model", 1, true), storageContentFile(settings.storageContentFile) {
  errorCode = 0;
  // Leaving here keeps firstGridEntry at 0 and the subbasin vectors empty, which is why the public
  // accessors test for a switched-off model first.
  if (zoneTable == nullptr || flowControlParameter == 0) return;
  *log << "INFO: soil model, file bodenmod, compiled at " << __DATE__ << ", " << __TIME__ << "[end-entry]";
  ReadSectionHead();
  subbasins = MakeZoneTable(zoneGrid);
  sums.assign(static_cast<std::size_t>(subbasins.zoneCount) + 1, StepSums{});
  LookUpGrids();
  BuildCells();

  FlowTravelTimeZones::Setup setup;
  setup.log = log;
  setup.timeInterval = timeInterval;
  // Entry 0 is a placeholder, so that codes[i] belongs to subbasin i.
  setup.codes.assign(1, 0.0);
  for (int i = 1; i <= subbasins.zoneCount; ++i) setup.codes.push_back(subbasins.zones[static_cast<std::size_t>(i)].code);
  // The flow time grid is optional: without it the travel time zones are built by WithoutGrid.
  if (const int index = FindGridIndex("flow_times"); index > 0) {
    GridMemoryEntry& e = (*gridMemory)[index];
    // Named after the file it was read from (its identifier when created).
    const std::string& file = e.readFrom.empty() ? e.fileName : e.readFrom;
    travelTimeZones = FlowTravelTimeZones::FromGrid(setup, *e.grid, file, cells);
  } else {
    travelTimeZones = FlowTravelTimeZones::WithoutGrid(setup);
  }

  CreateStatisticsFiles();
  // Entry 0 keeps the default values. CreateStateGrids reads it for cells whose zone value belongs
  // to no subbasin.
  parameters.assign(static_cast<std::size_t>(subbasins.zoneCount) + 1, SubbasinSoilParameters{});
  state.assign(static_cast<std::size_t>(subbasins.zoneCount) + 1, SubbasinSoilState{});
  subbasinRunoff = matrix(0, 1, 0, subbasins.zoneCount + 1);
  ReadSubbasinParameters();
  ReadControlValue(controlFile, storageReadFlag, "read control parameter for storage grids for ");
  ReadControlValue(controlFile, storageFileName, "name of the storage content file ");
  CloseControlFile("FATAL: error closing ");

  // This needs the storage flag and the parameters SDini and SUZini, all read just above.
  CreateStateGrids();
  ConvertConductivity();
  // The change count is taken after the conversion, so FollowSoilTypes converts again only when
  // the soil types have changed since.
  soilTypesChanges = (*gridMemory)[soilTypesIndex].valueChanges;
  InitialiseSubbasins();
  ApplyLakeSettings();
  // The stored section comes after InitialiseSubbasins, so that what it restores replaces the
  // starting values and not the other way round.
  if (storageReadFlag != 0) ReadStorageContent();
  LookUpSlopeStability();
} catch (...) {
  // The members are already destroyed when the handler of a constructor's function try block runs,
  // so the log is taken from the settings argument and not from the member.
  errorCode = CurrentFailureCode(exit_code::kOtherException, settings.log, "the soil model");
  throw errorCode;
}

bodenmodellklasse::~bodenmodellklasse() = default;

// ------------------------------------------------------------ the section

void bodenmodellklasse::ReadSectionHead() {
  ReadControlValue(controlFile, method, "Methode fuer ");
  static constexpr std::array<std::array<const char*, 2>, kStateGrids> kGridLabels{{
      {"Name des Saettigungsdefizit-Grids fuer ", "Writegrid Saettigungsdefizit in "},
      {"Name des SUZ-Grids fuer ", "Writegrid Drainage in "},
      {"Name des SIF-Grids fuer ", "Writegrid Drainage in "},
      {"Name des SBia-Grids fuer ", "Writegrid SBia-Grid in "},
      {"Name des nFKia-Grids fuer ", "Writegrid nFKia-Grid in "},
      {"Name des SSP-Grids fuer ", "Writegrid SSP-Grid in "},
      {"Name des QD-Grids fuer ", "Writegrid QD-Grid in "},
      {"Name des QI-Grids fuer ", "Writegrid QI-Grid in "},
  }};
  // The lines alternate between a grid's file name and its write code, in the order of the
  // StateGrid enum. Labels, enum and control file must keep the same order.
  for (int g = 0; g < kStateGrids; ++g) {
    ReadControlValue(controlFile, stateGridFiles[g].fileName, kGridLabels[g][0]);
    ReadControlValue(controlFile, stateGridFiles[g].code, kGridLabels[g][1]);
  }
  ReadControlValue(controlFile, peakflowFileName, "Name des Peakflow-Grids fuer ");
  static constexpr std::array<const char*, kStatisticsFiles> kStatisticsLabels{
      "Name des QDstatfiles fuer ", "Name des QIstatfiles fuer ",  "Name des QBstatfiles fuer ",
      "Name des QBstatfiles fuer ", "Name des Qgstatfiles fuer ",  "Name des SBstatfiles fuer ",
      "Name des SUZstatfiles fuer ", "Name des SIFstatfiles fuer ", "Name des SDstatfiles fuer "};
  for (int f = 0; f < kStatisticsFiles; ++f) {
    ReadControlValuePair(controlFile, statisticsFiles[f].fileName, statisticsFiles[f].code, kStatisticsLabels[f]);
  }
}

void bodenmodellklasse::ParameterError(const std::string& what) {
  *log << kErrorHead << what << " for " << name << kGroupHint << "[end-entry]";
  // The integer ends up in the constructor's handler, which hands it to the caller as the error
  // code.
  throw exit_code::kSubbasinParameters;
}

// Codes one by one until the largest zone code: each a code of the zone
// grid, in ascending order, the first the smallest. The result marks the
// listed subbasins; every other one takes the values of the one below it.
std::vector<bool> bodenmodellklasse::ReadCodeRow() {
  std::vector<bool> listed(static_cast<std::size_t>(subbasins.zoneCount) + 1, false);
  int lastCode = 0;
  int lastIndex = 0;
  // The largest code ends the row, not the end of the line. Each pass must raise the index, so the
  // loop runs at most once per subbasin.
  while (lastCode < subbasins.highestCode) {
    std::string word;
    int code = 0;
    if (!controlFile.ReadWord(word) || !ParseInt(word, code)) {
      ParameterError("error reading code[" + std::to_string(lastCode) + "]");
    }
    // The bounds are tested before zoneMap is indexed; the order of the conditions keeps an
    // arbitrary number from the file from reading outside the map.
    const bool known = code > 0 && code <= subbasins.highestCode && subbasins.zoneMap[code] > 0;
    if (!known) {
      ParameterError("error! there is no code " + std::to_string(code) + " (from " + controlFileName +
                     ") for a subbasin in " + name);
    }
    const int index = subbasins.zoneMap[code];
    // The first code must have index 1. This guarantees that subbasin 1 is listed, so
    // ReadParameterRow has no need to copy from the unused entry 0.
    if (index <= lastIndex || (lastIndex == 0 && index != 1)) {
      ParameterError("error! the subbasin codes have to ascend from the smallest code; code " +
                     std::to_string(code) + " follows " + std::to_string(lastCode));
    }
    listed[static_cast<std::size_t>(index)] = true;
    lastCode = code;
    lastIndex = index;
  }
  ReadRestOfLine(controlFile);
  return listed;
}

// The row holds one value per listed subbasin, not per subbasin: with three subbasins of which 1
// and 3 are listed, two numbers are read and subbasin 2 is filled by copying.
void bodenmodellklasse::ReadParameterRow(int row, const std::vector<bool>& listed) {
  const ParameterRow& r = kParameterRows[static_cast<std::size_t>(row)];
  for (int k = 1; k <= subbasins.zoneCount; ++k) {
    SubbasinSoilParameters& p = parameters[static_cast<std::size_t>(k)];
    if (!listed[static_cast<std::size_t>(k)]) {
      // Going upwards in k makes the copy work through a whole group, since entry k - 1 is already
      // filled. The copied value is already converted and must not be converted again.
      p.*r.field = parameters[static_cast<std::size_t>(k) - 1].*r.field;
      continue;
    }
    const int code = static_cast<int>(subbasins.zones[static_cast<std::size_t>(k)].code);
    std::string word;
    double value = 0.0;
    if (!controlFile.ReadWord(word) || !ParseDouble(word, value)) {
      ParameterError(std::string("error reading ") + r.label + "[" + std::to_string(code) + "]" +
                     (r.field == &SubbasinSoilParameters::m ? "\n" : ""));
    }
    // m must be above 0 because the base flow exp(-SDmean/m) divides by it. Written as a negation,
    // the test also stops a NaN.
    if (r.field == &SubbasinSoilParameters::m && !(value > 0.0)) {
      *log << "FATAL: recession parameter m for subbasin " << code << " is negative! (" << value << ")"
           << "[end-entry]";
      throw exit_code::kMemory;
    }
    // The range is checked before the conversion, so that limits and message refer to the number
    // as it stands in the control file.
    if (r.range != nullptr) {
      CheckControlValue(value, *r.range, "[soil_model]", std::string(r.label) + " of subbasin " + std::to_string(code),
                        exit_code::kSubbasinParameters);
    }
    p.*r.field = ConvertedParameter(r.field, value, timeInterval);
  }
  ReadRestOfLine(controlFile);
}

void bodenmodellklasse::ReadSubbasinParameters() {
  const std::vector<bool> listed = ReadCodeRow();
  for (int row = 0; row < static_cast<int>(kParameterRows.size()); ++row) ReadParameterRow(row, listed);
}

// ---------------------------------------------------------------- grids

void bodenmodellklasse::LookUpGrids() {
  auto grid = [this](const std::string& gridName) { return (*gridMemory)[GetGridIndex(gridName)].grid; };
  conductivity = grid("hydraulic_conductivity");
  topographicOffset = grid("topographic_faktor");
  soilStorage = grid("soil_storage");
  availableSoilMoisture = grid("available_soil_moisture");
  // The layer count is taken from class 1 of the land use table and holds for the whole model.
  // Without such a table there is one layer; RootDepth reads the first grid without a test, so at
  // least one is needed.
  const int layers = multilayerTable != nullptr && multilayerTable->size() > 1 ? (*multilayerTable)[1].LayerCount : 1;
  for (int k = 1; k <= layers; ++k) rootDepths.push_back(grid("root_depth" + std::to_string(k)));
  soilTypesIndex = GetGridIndex("soil_types");
  waterInput = (*gridMemory)[GetGridIndex3("throughfall0", "snowcover_outflow", "precipitation")].grid;
  // The solid snow store is optional; the pointer stays null without it and has to be tested
  // before use.
  if (const int index = FindGridIndex("snowstorage_solid"); index > 0) snowStorageSolid = (*gridMemory)[index].grid;
}

// Collects the cells that belong to a subbasin row by row, so that later loops skip everything
// else. The vectors cells, drainable and suction grow together and share the index k.
void bodenmodellklasse::BuildCells() {
  const Matrix2D& soilTypes = *(*gridMemory)[GetGridIndex("soil_types")].grid;
  // Indices 0 to nrows + 1 are needed: row i owns the cells from entry i up to, but not including,
  // entry i + 1.
  rowFirstCell.assign(static_cast<std::size_t>(nrows) + 2, 0);
  for (int i = 1; i <= nrows; ++i) {
    // The start is noted before the row's cells are added. A row without cells then has the same
    // start as the next one, and its loop runs zero times.
    rowFirstCell[static_cast<std::size_t>(i)] = cells.size();
    const RowRange span = SpanOfRow(i);
    for (int j = span.first; j <= span.last; ++j) {
      const int subbasin = SubbasinOf((*zoneGrid)[i][j]);
      if (subbasin == 0) continue;
      const double area = CellAreaGrid != nullptr ? (*CellAreaGrid)[i][j] : 1.0;
      // The relative cell area is the weight of the cell in all subbasin means; a cell without an
      // area value counts as a full cell, 1.0.
      cells.push_back({i, j, subbasin, 1, area > nodata_value ? area : 1.0});
      const long type = std::lround(soilTypes[i][j]);
      // Types start at 1 and index the table directly. A type outside it gives 0 for both soil
      // values, which keeps the vectors as long as cells.
      const bool inTable = soilTable != nullptr && type >= 1 && type < static_cast<long>(soilTable->size());
      drainable.push_back(inTable ? (*soilTable)[static_cast<std::size_t>(type)].MSBMinusFCap : 0.0);
      suction.push_back(inTable ? (*soilTable)[static_cast<std::size_t>(type)].suction : 0.0);
    }
  }
  // This closing entry is the end of the last row, so ForEachCellByRows needs no special case for
  // it.
  rowFirstCell[static_cast<std::size_t>(nrows) + 1] = cells.size();
  // The cells are handed over by ascending number k, so each subbasin keeps them in domain order
  // and its sums add up in the same sequence whatever the number of threads.
  subbasinCells = ZoneCells(subbasins.zoneCount, [this](auto add) {
    for (std::size_t k = 0; k < cells.size(); ++k) add(cells[k].row, static_cast<int>(k), cells[k].subbasin);
  });
}



void bodenmodellklasse::CreateStatisticsFiles() {
  static constexpr std::array<const char*, kStatisticsFiles> kTitles{
      "gebildeter Direktabfluss in mm je Zone (QD)",
      "gebildeter Interflow in mm je Zone (Summe aus QBB, QB und QI)",
      "gebildeter schneller Basisabfluss in mm je Zone (Summe aus QBB und QB)",
      "gebildeter verzoegerter Basisabfluss in mm je Zone (QBB)",
      "gebildeter Gesamtabfluss in mm je Zone (Summe aus QBB, QB, QI und QD)",
      "Bodenspeicher in 1/1 je Zone ",
      "Drainspeicher in mm je Zone ",
      "Interflowspeicher in mm je Zone ",
      "Saettigungsdefizit in mm je Zone  "};
  // Entry 0 of the list is not a code and is left out, so the list must hold at least that entry.
  const std::vector<int> listedCodes(OutputList.begin() + 1, OutputList.end());
  for (int f = 0; f < kStatisticsFiles; ++f) {
    // Without method 2 there is no delayed base flow, and this one pointer stays null; code that
    // uses the statistics array has to allow for that.
    if (f == kQBB && method != 2) continue;
    int errorCode = 0;
    statistics[f] = std::make_unique<zonalstatistic>(
        errorCode, *log, CellAreaGrid, nrows, ncols, subbasins.zones, subbasins.zoneCount, statisticsFiles[f].code,
        kStatisticsPrecision, statisticsFiles[f].fileName, DefaultOutputDirectory, listedCodes);
    if (errorCode != 0) throw errorCode;
    statistics[f]->WriteHeader(kTitles[f], name, statisticsRegistry);
  }
}

int bodenmodellklasse::FirstFreePoolEntry(const std::string& message) {
  // Entry 0 is not handed out, so an index of 0 means that no entry is free.
  const int index = gridMemory->FirstFreeEntry(1);
  if (index == 0) {
    *log << message << GridMemory::kEntries - 1 << "[end-entry]";
    throw exit_code::kNoFreeGrid;
  }
  return index;
}

// The zeros follow the cell list, so BuildCells must have run. A cell without a subbasin gets
// nodata even if its zone value is a number.
Matrix2D bodenmodellklasse::ZeroInDomain() const {
  Matrix2D grid = Matrix2D(nrows, ncols);
  for (int i = 1; i <= nrows; ++i) {
    for (int j = 1; j <= ncols; ++j) grid[i][j] = nodata_value;
  }
  for (const DomainCell& c : cells) grid[c.row][c.col] = 0.0;
  return grid;
}

void bodenmodellklasse::CreateStateGrids() {
  // The order must match kGridNames and the PoolGrid enum. The first six entries also match
  // StateGrid, so one index g serves the grid, its file and its name.
  const std::array<Matrix2D*, kGridNames.size()> grids{
      &saturationDeficit,     &drainageStorage, &interflowStorage, &inactiveSoilMoisture, &inactiveFieldCapacity,
      &saturatedSoilPartition, &soilStorageOld, &directFlow,       &interflow,            &peakflow};
  // Only flag 1 reads the grids. Any other nonzero flag starts them from the parameters here and
  // still reads the storage section later in the constructor.
  if (storageReadFlag == 1) {
    for (int g = kGridSD; g <= kGridSSP; ++g) ReadGridFile(stateGridFiles[g].fileName, *grids[g], 0, true, true, 0.0);
    // The deficit of a saturated cell is negative, and so is the partition
    // of a cell whose capillary reach ends above the groundwater; the
    // stores, the inactive capacity and its relative content cannot be.
    constexpr ValueRange kPartition{-ValueRange::kNoBound, 1.0};
    // The first range is a placeholder for the deficit; the loop below starts at kGridSUZ and does
    // not use it.
    const std::array<ValueRange, kGridSSP + 1> ranges{ValueRange{}, kNotNegative, kNotNegative,
                                                      kShare,       kNotNegative, kPartition};
    for (int g = kGridSUZ; g <= kGridSSP; ++g) {
      CheckStateGrid(*log, CellDomain(), *grids[g], kGridNames[g],
                     PrefixDirectory(InitialStateDirectory, stateGridFiles[g].fileName), ranges[g]);
    }
    ReadStoredRootZone();
  } else {
    const Matrix2D* reference = ReferenceGrid();
    for (int g = kGridSD; g <= kGridSSP; ++g) *grids[g] = Matrix2D(nrows, ncols);
    for (int i = 1; i <= nrows; ++i) {
      for (int j = 1; j <= ncols; ++j) {
        const bool inDomain = (*reference)[i][j] != nodata_value;
        // A zone value without a subbasin gives index 0, whose default parameters are all 0, so
        // the lookup stays within the vector.
        const SubbasinSoilParameters& p = parameters[static_cast<std::size_t>(SubbasinOf((*zoneGrid)[i][j]))];
        // The values follow the StateGrid order. The deficit starts as a share of the capacity:
        // SDini 0.3 with 100 mm gives 30 mm. The drainage store starts empty, while SUZini fills
        // the interflow store, and the relative inactive moisture starts at 1.
        const std::array<double, kGridSSP + 1> initial{p.SDini * (*availableSoilMoisture)[i][j], 0.0, p.SUZini, 1.0,
                                                       0.0, 0.0};
        for (int g = kGridSD; g <= kGridSSP; ++g) (*grids[g])[i][j] = inDomain ? initial[g] : nodata_value;
      }
    }
  }
  // The old storage starts as a copy of the current one, so a comparison of the two before any
  // change gives a difference of 0.
  soilStorageOld = *soilStorage;
  directFlow = ZeroInDomain();
  interflow = directFlow;
  peakflow = directFlow;
  saturatedZoneToRootZone = directFlow;

  // The pool order: the six state grids, "soil_storage_old", direct flow, interflow, peakflow.
  std::array<FileAndCode, kPoolGrids> files;
  // The first six pool positions equal the section's grid order. "soil_storage_old" then takes
  // position 6, which moves direct flow from 6 to 7 and interflow from 7 to 8; they are therefore
  // assigned by name below instead of being copied along.
  std::copy(stateGridFiles.begin(), stateGridFiles.begin() + kGridSSP + 1, files.begin());
  files[kPoolSBold] = {"$$sbold_grid$$", 0};
  files[kPoolQD] = stateGridFiles[kGridQD];
  files[kPoolQI] = stateGridFiles[kGridQI];
  files[kPoolPeakflow] = {peakflowFileName, kPeakflowWriteCode};
  firstGridEntry = FirstFreePoolEntry("FATAL: no free grid left in memory at position ");
  for (std::size_t g = 0; g < kGridNames.size(); ++g) {
    // The ten grids go to consecutive entries, so a grid is found again as firstGridEntry plus its
    // PoolGrid value.
    RegisterGrid(firstGridEntry + static_cast<int>(g), files[g].fileName, grids[g], nullptr, 1, kGridNames[g],
                 files[g].code);
  }
}

// The relative soil moisture and the inactive store read back belong to the
// root zone of the end of the earlier run: its usable field capacity (as the
// root-zone exchange and the thaw depth left it) and the root depth of every
// layer, from which the first day end's exchange starts. The earlier run
// wrote them at its end as "<file>_End" of the capacity and of every root
// depth grid; they replace the ones derived from the root depths of the first
// day. Without all of them (files of a run that did not write them) the root
// zone starts as derived. A cell without a value has no root zone.
void bodenmodellklasse::ReadStoredRootZone() {
  // The capacity comes first and the root depths follow by layer; files is built in the same
  // order, so one index g pairs a grid with its file.
  std::vector<int> entries{GetGridIndex("available_soil_moisture")};
  for (std::size_t k = 1; k <= rootDepths.size(); ++k) {
    entries.push_back(GetGridIndex(LayerGridName("root_depth", static_cast<int>(k))));
  }
  std::vector<std::string> files;
  for (int index : entries) {
    files.push_back(EndStateName((*gridMemory)[index].fileName));
    // All files are looked for before the first one is read. A missing file therefore leaves every
    // grid as derived, instead of a root zone mixed from two runs.
    if (!std::filesystem::exists(PrefixDirectory(InitialStateDirectory, files.back()))) return;
  }
  for (std::size_t g = 0; g < entries.size(); ++g) {
    GridMemoryEntry& entry = (*gridMemory)[entries[g]];
    ReadGridFile(files[g], *entry.grid, 0, false, true, 0.0);
    CheckStateGrid(*log, CellDomain(), *entry.grid, entry.internalName,
                   PrefixDirectory(InitialStateDirectory, files[g]), kNotNegative, NodataState::kAllowed);
  }
  rootZoneStored = true;
}

// Multiplies the pool grid in place, so it may run just once for each filling in m/s; a second run
// on the same values would apply the factor twice.
void bodenmodellklasse::ConvertConductivity() {
  const double toMmPerStep = soil::kMetresPerSecondToMmPerStepMinute * timeInterval;
  for (int i = 1; i <= nrows; ++i) {
    const RowRange span = SpanOfRow(i);
    for (int j = span.first; j <= span.last; ++j) {
      double& k = (*conductivity)[i][j];
      k = (*zoneGrid)[i][j] != nodata_value ? k * toMmPerStep : nodata_value;
    }
  }
}

// A mean deficit so far below saturation (a warm start's deficit grid) that
// its base flow Q0 exp(-SDmean/m) is no finite number: every flow of the
// subbasin would follow as infinite or NaN.
void bodenmodellklasse::RefuseDeficitWithoutBaseFlow(int i) const {
  const SubbasinSoilState& s = state[static_cast<std::size_t>(i)];
  const double m = parameters[static_cast<std::size_t>(i)].m;
  // Solves Q0 exp(-SD/m) = largest double for SD. With m 20 mm and Q0 1 mm this is about -20 *
  // 709.78 = -14196 mm. The logarithms are subtracted because the quotient of the largest double
  // and a Q0 below 1 would itself overflow.
  const double lowest = -m * (std::log(std::numeric_limits<double>::max()) - std::log(s.Q0));
  *log << "FATAL: error in the state grid saturation_deficite: the mean deficit of subbasin "
       << subbasins.zones[static_cast<std::size_t>(i)].code << " is " << MessageNumber(s.SDmean)
       << " mm, whose base flow Q0 exp(-SDmean/m) is no finite number (Q0 " << MessageNumber(s.Q0) << " mm, m "
       << MessageNumber(m) << " mm): it must be at least " << MessageNumber(lowest) << " mm" << "[end-entry]";
  throw exit_code::kGridRead;
}

void bodenmodellklasse::FollowSoilTypes() {
  if (soilTypesIndex == 0) return;
  const long changes = (*gridMemory)[soilTypesIndex].valueChanges;
  // An unchanged count means the grid already holds mm per step, and converting it again would
  // spoil it.
  if (changes == soilTypesChanges) return;
  ConvertConductivity();
  soilTypesChanges = changes;
}

// Works in four passes: weighted sums over the cells, means and base flow per subbasin, offsets
// and deficits per cell, then mean interflow. It adds to weightSum and overwrites the topographic
// index, so it must run once, on fresh state and the raw index.
void bodenmodellklasse::InitialiseSubbasins() {
  const int n = subbasins.zoneCount;
  std::vector<double> indexSum(static_cast<std::size_t>(n) + 1, 0.0);
  std::vector<double> deficitSum(indexSum), interflowSum(indexSum);
  for (const DomainCell& c : cells) {
    state[static_cast<std::size_t>(c.subbasin)].weightSum += c.weight;
    indexSum[static_cast<std::size_t>(c.subbasin)] += c.weight * (*topographicOffset)[c.row][c.col];
    deficitSum[static_cast<std::size_t>(c.subbasin)] += c.weight * saturationDeficit[c.row][c.col];
  }
  for (int i = 1; i <= n; ++i) {
    SubbasinSoilState& s = state[static_cast<std::size_t>(i)];
    const SubbasinSoilParameters& p = parameters[static_cast<std::size_t>(i)];
    // The weight is the divisor of all means below. The negated test also catches a NaN weight.
    if (!(s.weightSum > 0.0)) {
      *log << "FATAL: the subbasin " << subbasins.zones[static_cast<std::size_t>(i)].code
           << " of zonegrid_soilmodel has no weight in " << name
           << ": the relative cell areas of its cells add up to " << s.weightSum
           << ", so its means are not defined!" << "[end-entry]";
      throw exit_code::kSubbasinWithoutWeight;
    }
    s.meanIndex = indexSum[static_cast<std::size_t>(i)] / s.weightSum;
    s.Q0 = soil::BaseFlowConstant(timeInterval, p.Tkorr, s.meanIndex);
    // Of the deficit grid, whether read or set from SDini, just this mean is kept; the next pass
    // spreads it over the cells again.
    s.SDmean = deficitSum[static_cast<std::size_t>(i)] / s.weightSum;
    s.QB = soil::BaseFlow(s.Q0, s.SDmean, p.m);
    if (!std::isfinite(s.QB)) RefuseDeficitWithoutBaseFlow(i);
    s.QBB = p.QBBini;
  }
  for (const DomainCell& c : cells) {
    const SubbasinSoilState& s = state[static_cast<std::size_t>(c.subbasin)];
    const SubbasinSoilParameters& p = parameters[static_cast<std::size_t>(c.subbasin)];
    double& offset = (*topographicOffset)[c.row][c.col];
    // Replaces the index by m times its distance from the mean. With m 20, a mean of 7 and an
    // index of 8 the offset is 20 mm. The first pass needs the raw index, so the two passes cannot
    // be merged.
    offset = p.m * (offset - s.meanIndex);
    // With a mean deficit of 50 mm, an offset of 20 gives a deficit of 30 mm, and an offset of -60
    // gives 110 mm. The weighted offsets of a subbasin add up to 0, so its mean deficit is
    // preserved.
    saturationDeficit[c.row][c.col] = s.SDmean - offset;
    // A linear store gives off the share 1 - eQI in a step: with eQI 0.9, a store of 10 mm yields
    // 1 mm.
    interflowSum[static_cast<std::size_t>(c.subbasin)] +=
        c.weight * (1.0 - p.eQI) * interflowStorage[c.row][c.col];
  }
  for (int i = 1; i <= n; ++i) {
    SubbasinSoilState& s = state[static_cast<std::size_t>(i)];
    s.QImean = interflowSum[static_cast<std::size_t>(i)] / s.weightSum;
    subbasinRunoff[0][i] = s.QImean + s.QB;
  }
}

void bodenmodellklasse::SetGlacierGrid(const Matrix2D* glacierFraction) {
  if (flowControlParameter == 0) return;
  glacierGrid = glacierFraction;
  // The flags are cleared first, so a new grid, or a null pointer for no glaciers, leaves no mark
  // from an earlier call. One glacier cell is enough to mark its subbasin.
  for (SubbasinSoilState& s : state) s.glacier = false;
  for (const DomainCell& c : cells) {
    if (IsGlacierCell(c.row, c.col)) state[static_cast<std::size_t>(c.subbasin)].glacier = true;
  }
}

void bodenmodellklasse::LookUpSlopeStability() {
  SlopeStabilityGrids g;
  auto find = [this](const char* gridName) -> Matrix2D* {
    const int index = FindGridIndex(gridName);
    return index > 0 ? (*gridMemory)[index].grid : nullptr;
  };
  g.rootCohesion = find("root_cohesion");
  g.soilCohesion = find("soil_cohesion");
  g.wetSoilDensity = find("wet_soil_density");
  g.internalFrictionAngle = find("internal_friction_angle");
  g.soilDepth = find("soil_depth");
  g.stabilityIndex = find("soil_stability_index");
  g.slopeAngle = find("slope_angle");
  slopeStabilityOn = g.rootCohesion && g.soilCohesion && g.wetSoilDensity && g.internalFrictionAngle &&
                     g.soilDepth && g.stabilityIndex && g.slopeAngle;
  // If one of the seven grids is absent, the pointers that were found are dropped too, so a partly
  // filled set cannot be used by mistake.
  slopeStability = slopeStabilityOn ? g : SlopeStabilityGrids{};
}

// ------------------------------------------------------------ hand-over

Matrix2D* bodenmodellklasse::GetSubbasinRunoff() { return flowControlParameter == 1 ? &subbasinRunoff : nullptr; }

std::optional<std::string> bodenmodellklasse::GetStorageFileName() const {
  if (flowControlParameter == 0) return std::nullopt;
  return storageFileName;
}

SoilGridsOfDailyUpdate bodenmodellklasse::GetDailyUpdateGrids() {
  // The second test covers a model that is switched on but had no zone table: its constructor
  // returned before the grids were created.
  if (flowControlParameter == 0 || firstGridEntry == 0) return {};
  // The order must follow the fields of SoilGridsOfDailyUpdate. All five are pointers of the same
  // type, so the compiler would accept a swap. They point to members and are valid as long as the
  // model exists.
  return {&soilStorageOld, &saturatedSoilPartition, &inactiveFieldCapacity, &inactiveSoilMoisture,
          &saturatedZoneToRootZone};
}

int bodenmodellklasse::SubbasinOf(double zoneValue) const {
  if (zoneValue == nodata_value) return 0;
  // Rounds to the nearest whole code, so 2.6 and 3.4 both give 3.
  const double rounded = std::floor(zoneValue + 0.5);
  // The negated range test also turns NaN into 0, and it guards the index into zoneMap below.
  if (!(rounded >= 0.0 && rounded <= subbasins.highestCode)) return 0;
  return subbasins.zoneMap[static_cast<std::size_t>(rounded)];
}

bool bodenmodellklasse::IsGlacierCell(int row, int col) const {
  return glacierGrid != nullptr && (*glacierGrid)[row][col] > 0.0;
}

bool bodenmodellklasse::IsLakeCellOn(int row, int col) const {
  // The lake grid is dereferenced only after the test that lakes are on.
  return lakeModel.LakesOn() && IsLakeCell((*lakeModel.lakeCodes)[row][col], nodata_value);
}

double bodenmodellklasse::GlacierFraction(int row, int col) const {
  // Clamping keeps the soil share in SoilShare between 0 and 1 even where the grid holds a value
  // outside that range.
  return glacierGrid != nullptr ? std::clamp((*glacierGrid)[row][col], 0.0, 1.0) : 0.0;
}

double bodenmodellklasse::SoilShare(int row, int col) const {
  // A lake takes the whole cell and overrides the glacier. Elsewhere a glacier fraction of 0.25
  // leaves a soil share of 0.75.
  return IsLakeCellOn(row, col) ? 0.0 : 1.0 - GlacierFraction(row, col);
}

double bodenmodellklasse::RootDepth(int row, int col, bool nodataAware) const {
  // Layer 1 is the starting value without a nodata test, so a cell with nodata in every layer
  // returns nodata.
  double depth = (*rootDepths[0])[row][col];
  for (std::size_t k = 1; k < rootDepths.size(); ++k) {
    const double d = (*rootDepths[k])[row][col];
    // With nodataAware, depths of 0.3, nodata and 0.8 give 0.8. Without it, nodata is compared
    // like any other number.
    if ((!nodataAware || d > nodata_value) && d > depth) depth = d;
  }
  return depth;
}

}  // namespace zentrova
