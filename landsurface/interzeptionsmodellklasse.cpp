/*
 * Passes the water input of each cell through its vegetation layers and keeps one interception
 * store per layer. The constructor reads the control section, links the input grids of other
 * models and then creates and registers its own; index 0 of the layers holds the cell totals, the
 * real layers start at 1. In a step each active cell goes through SingleLayer or MultiLayer, both
 * of which use Intercept, and the statistics are gathered afterwards in a separate pass.
 * Evaporated water is also taken off the potential transpiration grids, in place. Glacier cover
 * weights the statistics and, when complete, clears the cell's stores.
 */
#include "landsurface/interzeptionsmodellklasse.h"

#include <algorithm>
#include <cmath>

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "core/state_grid_check.h"
#include "core/strings.h"
#include "core/zonalstatistic.h"
#include "landparams/landuse_class.h"
#include "landparams/multilayer_landuse_class.h"
#include "landsurface/layer_names.h"

namespace zentrova {
namespace {

constexpr int kStatisticsPrecision = 5;
// Glacier fraction from which a cell counts as fully glacierized.
constexpr double kFullGlacier = 0.99999;

}  // namespace

interzeptionsmodellklasse::interzeptionsmodellklasse(int& errorCode, const SubmodelSettings& settings)
try : teilmodellklasse(settings, "interception_model", 1, true) {
  errorCode = 0;
  if (Off()) return;
  *log << "file " << "interzep" << ", compiled at " << __DATE__ << ", " << __TIME__ << "[end-entry]";
  // The first entry of the multilayer table fixes the layer count for the whole grid. A table with
  // no entry beyond index 0 means one layer.
  layerCount = multilayerTable != nullptr && multilayerTable->size() > 1 ? (*multilayerTable)[1].LayerCount : 1;
  // One extra element for the totals, so 3 layers need 4. The vector must keep its size from here
  // on: CreateLayerGrids registers addresses of matrices inside its elements, and a reallocation
  // would leave them dangling.
  layers.resize(static_cast<std::size_t>(layerCount) + 1);
  statisticsContext = StatisticsContext{log,     CellAreaGrid, nrows, ncols, zoneTable, DefaultOutputDirectory,
                                        std::vector<int>(OutputList.begin() + 1, OutputList.end()),
                                        statisticsRegistry, name};
  ReadSection();
  CloseControlFile();
  LinkGrids();
  CreateLayerGrids();
  // GlacierizedCells takes precedence over ice_firn. If neither is found, the pointer stays null
  // and GlacierFraction returns 0 for each cell.
  if (const int g = FindGridIndex("GlacierizedCells"); g > 0) {
    glacier = (*gridMemory)[g].grid;
  } else if (const int ice = FindGridIndex("ice_firn"); ice > 0) {
    glacier = (*gridMemory)[ice].grid;
  }
} catch (...) {
  // The members are already destroyed in this handler, hence settings.log in place of the member.
  errorCode = CurrentFailureCode(exit_code::kOtherException, settings.log, "the interception model");
  throw errorCode;
}

void interzeptionsmodellklasse::ReadSection() {
  std::string throughfall, throughfallStat, evaporation, evaporationStat, storage, storageStat;
  ReadControlValue(controlFile, method, " method for ");
  // Any code other than 1 or 2 becomes None: the stores still fill and overflow, but nothing
  // evaporates from them.
  evaporationMethod = method == 1 || method == 2 ? static_cast<interception::Method>(method) : interception::Method::None;
  ReadControlValue(controlFile, throughfall, "Name des Abflussgrids fuer ");
  ReadControlValue(controlFile, throughfallWrite, "Writegrid Abfluss fuer ");
  ReadControlValuePair(controlFile, throughfallStat, throughfallStatCode, "Name des Qstatfiles fuer ");
  ReadControlValue(controlFile, evaporation, "Name des EIgrids fuer ");
  ReadControlValue(controlFile, evaporationWrite, "Writegrid EI fuer ");
  ReadControlValuePair(controlFile, evaporationStat, evaporationStatCode, "Name des EIstatfiles fuer ");
  ReadControlValue(controlFile, storage, "Name des SIgrids fuer ");
  ReadControlValue(controlFile, storageWrite, "Writegrid SI fuer ");
  ReadControlValuePair(controlFile, storageStat, storageStatCode, "Name des SIstatfiles fuer ");
  ReadControlValue(controlFile, SIdicke, "SIdicke fuer ");
  CheckControlValue(SIdicke, kNotNegative, sectionbuffer, "SIdicke (storage per unit of leaf area index)");
  ReadControlValue(controlFile, readFlag, "Einleseparameter fuer Speichergrids fuer ");
  // One name from the control file serves all layers; LayerFileName derives a name for each index,
  // including 0 for the totals.
  for (int k = 0; k <= layerCount; ++k) {
    Layer& l = L(k);
    l.throughfallFile = LayerFileName(throughfall, k);
    l.throughfallStatFile = LayerFileName(throughfallStat, k);
    l.evaporationFile = LayerFileName(evaporation, k);
    l.evaporationStatFile = LayerFileName(evaporationStat, k);
    l.storageFile = LayerFileName(storage, k);
    l.storageStatFile = LayerFileName(storageStat, k);
  }
}

void interzeptionsmodellklasse::LinkGrids() {
  const auto grid = [this](const std::string& stem, int k) {
    return (*gridMemory)[GetGridIndex(LayerGridName(stem, k))].grid;
  };
  // Land use, leaf area and coverage are linked for the real layers only. For index 0 these
  // pointers are not set here, so Intercept and Capacity must not be called with k = 0.
  for (int k = 1; k <= layerCount; ++k) {
    L(k).landuse = grid("landuse", k);
    L(k).lai = grid("leaf_area_index", k);
    L(k).coverage = grid("vegetation_coverage_degree", k);
  }
  for (int k = 0; k <= layerCount; ++k) {
    L(k).transpiration = grid("pot_transpiration", k);
    L(k).interceptionDemand = grid("potential_InterceptionEvap", k);
    L(k).realTranspiration = grid("real_transpiration", k);
  }
  input = (*gridMemory)[GetGridIndex3("snowcover_outflow", "precipitation", "ungueltiger_Name")].grid;
}

void interzeptionsmodellklasse::CreateLayerGrids() {
  int index = gridMemory->FirstFreeEntry(1);
  const auto next = [&]() {
    // Searches on from the last entry. The callers register each entry before asking for the next
    // one, otherwise the same entry could be handed out twice. An index of 0 means that none is
    // free.
    index = index == 0 ? 0 : gridMemory->FirstFreeEntry(index);
    if (index == 0) {
      *log << "FATAL: no free grid left" << GridMemory::kEntries - 1 << "[end-entry]";
      throw exit_code::kNoFreeGrid;
    }
    return index;
  };
  const Matrix2D& reference = *ReferenceGrid();
  const auto fresh = [&](Matrix2D& g) {
    g = Matrix2D(nrows, ncols);
    for (int r = 1; r <= nrows; ++r) {
      // Takes over the nodata pattern of the reference grid, so cells outside the domain stay
      // nodata and the others start at 0.
      for (int c = 1; c <= ncols; ++c) g[r][c] = reference[r][c] == nodata_value ? nodata_value : 0.0;
    }
  };
  const StatisticsContext& s = statisticsContext;
  for (int k = 0; k <= layerCount; ++k) {
    Layer& l = L(k);
    fresh(l.storage);
    // Comes after the store is initialised and before it is registered, so the registered grid
    // already holds the state that was read.
    if (readFlag == 1) ReadStorageGrid(l, k);
    l.storageIndex = next();
    RegisterGrid(l.storageIndex, l.storageFile, &l.storage, nullptr, 0, LayerGridName("interception_storage", k),
                 storageWrite);
    fresh(l.evaporation);
    l.evaporationIndex = next();
    RegisterGrid(l.evaporationIndex, l.evaporationFile, &l.evaporation, nullptr, 0,
                 LayerGridName("interception_evaporation", k), evaporationWrite);
    fresh(l.throughfall);
    l.throughfallIndex = next();
    RegisterGrid(l.throughfallIndex, l.throughfallFile, &l.throughfall, nullptr, 0, LayerGridName("throughfall", k),
                 throughfallWrite);
    const std::string layer = std::to_string(k) + "_";
    l.evaporationStatistics = s.Open(l.evaporationStatFile, evaporationStatCode, kStatisticsPrecision,
                                     "interception_evaporation_in_mm_layer_" + layer, name);
    l.storageStatistics = s.Open(l.storageStatFile, storageStatCode, kStatisticsPrecision,
                                 "interception_storage_in_mm_layer_" + layer, name);
    l.throughfallStatistics = s.Open(l.throughfallStatFile, throughfallStatCode, kStatisticsPrecision,
                                     "throughfall_in_mm_layer_" + layer, name);
  }
}

void interzeptionsmodellklasse::ReadStorageGrid(Layer& layer, int k) {
  ReadGridFile(layer.storageFile, layer.storage, 0, false, true, 0.0);
  // Nodata is allowed in this check because the gaps are filled below; negative stores are not.
  CheckStateGrid(*log, CellDomain(), layer.storage, LayerGridName("interception_storage", k),
                 PrefixDirectory(InitialStateDirectory, layer.storageFile), kNotNegative, NodataState::kAllowed);
  // A store of the domain without a value starts empty.
  const Matrix2D& reference = *ReferenceGrid();
  for (int r = 1; r <= nrows; ++r) {
    for (int c = 1; c <= ncols; ++c) {
      double& s = layer.storage[r][c];
      // The reference grid decides: a value read for a cell outside the domain is dropped.
      if (reference[r][c] == nodata_value) {
        s = nodata_value;
      } else if (s == nodata_value) {
        s = 0.0;
      }
    }
  }
}

// ------------------------------------------------------------------- step

void interzeptionsmodellklasse::EnsureDomain() {
  if (domainReady) return;
  domain = CellDomain();
  // If the regions are not there yet, the flag stays false and the next step builds the domain
  // again.
  domainReady = domain.regions != nullptr;
  zoneCells = statisticsContext.CellsOf(domain);
}

void interzeptionsmodellklasse::RunTimeStep(const ModelDate& date) {
  teilmodellklasse::RunTimeStep(date);
  if (Off()) return;
  actualDate = date;
  EnsureDomain();
  for (Layer& l : layers) {
    for (auto* s : {&l.evaporationStatistics, &l.storageStatistics, &l.throughfallStatistics}) (*s)->BeginStep();
  }
  // Cell writes only to the elements of its own row and column, so the result does not depend on
  // the order of the rows.
  ForEachRow(*log, domain, [this](int row) {
    for (int col = 1; col <= ncols; ++col) Cell(row, col);
  });
  // Saves the whole second pass when no statistics file is wanted. BeginStep and EndStep still
  // frame the step in either case.
  if (AnyStatisticsOn()) {
    ForEachZoneCell(*log, *zoneCells, [this](int row, int col, int zone) {
      // A cell without water input (nodata) has no result and is not counted.
      if ((*input)[row][col] > nodata_value) AddStatistics(row, col, zone, GlacierFraction(row, col));
    });
  }
  for (Layer& l : layers) {
    for (auto* s : {&l.evaporationStatistics, &l.storageStatistics, &l.throughfallStatistics}) {
      (*s)->EndStep(date.year, date.month, date.day, date.hour);
    }
    UpdateGridOutput(l.throughfallIndex, 1);
    UpdateGridOutput(l.evaporationIndex, 1);
    UpdateGridOutput(l.storageIndex, 1);
  }
}

void interzeptionsmodellklasse::InactiveCell(int row, int col) {
  // The store is left untouched, so a cell that merely lacks water input in this step continues
  // later from its old content.
  for (Layer& l : layers) l.evaporation[row][col] = l.throughfall[row][col] = nodata_value;
}

void interzeptionsmodellklasse::Cell(int row, int col) {
  const RowRange span = domain.Span(row);
  const double water = (*input)[row][col];
  // Without water input (nodata) the cell has no result either.
  if (col < span.first || col > span.last || !domain.IsActive(row, col) || !(water > nodata_value)) {
    InactiveCell(row, col);
    return;
  }
  const double g = GlacierFraction(row, col);
  // A partly glacierized cell is computed as if it were free of ice; the ice share enters only
  // through the weights in AddStatistics.
  if (g < 1.0) {
    if (layerCount < 2) {
      // Nodata was sorted out above, so the bound only turns other negative inputs into 0.
      SingleLayer(row, col, std::max(0.0, water));
    } else {
      MultiLayer(row, col, std::max(0.0, water));
    }
  }
  // A fraction such as 0.999995 passes both tests: the layers are computed first, then their
  // evaporation and storage are set to 0.
  if (g >= kFullGlacier) {
    for (Layer& l : layers) l.evaporation[row][col] = l.storage[row][col] = 0.0;
    L(0).throughfall[row][col] = 0.0;
  }
}

double interzeptionsmodellklasse::GlacierFraction(int row, int col) const {
  // Values below 0 count as free of ice, values above 1 as full cover, so the weights g and 1 - g
  // stay within 0 and 1.
  return glacier == nullptr ? 0.0 : std::clamp((*glacier)[row][col], 0.0, 1.0);
}

double interzeptionsmodellklasse::Capacity(int k, int row, int col) const {
  const Layer& l = layers[static_cast<std::size_t>(k)];
  const double lai = std::max(0.0, (*l.lai)[row][col]);
  const double position = std::trunc((*l.landuse)[row][col]);
  double perLeaf = -1.0;
  // The land use grid stores a table position as a double. The range is checked before the cast,
  // since casting a negative value to an unsigned type is undefined; with a table of size 5 the
  // positions 1 to 4 are accepted.
  if (landuseTable != nullptr && position >= 1.0 && position < static_cast<double>(landuseTable->size())) {
    perLeaf = (*landuseTable)[static_cast<std::size_t>(position)].GetIntercepCap();
  }
  // A perLeaf that is still -1 selects the general storage depth: leaf area 4 and SIdicke 0.5 give
  // a store of 2 mm.
  return interception::LayerCapacity(perLeaf, lai, SIdicke);
}

interception::LayerFluxes interzeptionsmodellklasse::Intercept(int k, int row, int col, double water) {
  Layer& l = L(k);
  // A reference into the grid, so the subtraction below changes what later readers of the
  // potential transpiration see.
  double& etp = (*l.transpiration)[row][col];
  // InterceptLayer updates the storage element through its last argument; the other results come
  // back in f and are written to the grids here.
  const interception::LayerFluxes f =
      interception::InterceptLayer(water, std::clamp((*l.coverage)[row][col], 0.0, 1.0), Capacity(k, row, col),
                                   evaporationMethod, etp, (*l.interceptionDemand)[row][col], l.storage[row][col]);
  // For a negative or nodata etp the amount taken is 0, so the marker value survives the
  // subtraction.
  etp -= f.transpirationTaken;
  l.evaporation[row][col] = f.evaporation;
  l.throughfall[row][col] = f.throughfall;
  return f;
}

void interzeptionsmodellklasse::SingleLayer(int row, int col, double water) {
  Intercept(1, row, col, water);
  Layer& top = L(1);
  Layer& total = L(0);
  // With one layer the totals are plain copies of layer 1. The transpiration is copied after
  // Intercept has reduced it, so both grids agree.
  total.evaporation[row][col] = top.evaporation[row][col];
  (*total.transpiration)[row][col] = (*top.transpiration)[row][col];
  total.storage[row][col] = top.storage[row][col];
  total.throughfall[row][col] = top.throughfall[row][col];
}

void interzeptionsmodellklasse::MultiLayer(int row, int col, double water) {
  Layer& total = L(0);
  double evaporation = 0.0, storage = 0.0;
  // The order matters: each layer receives what the one before it let through. If 10 mm reach
  // layer 1 and 6 mm fall through, layer 2 starts with 6.
  for (int k = 1; k <= layerCount; ++k) {
    Layer& l = L(k);
    if (!((*l.landuse)[row][col] > nodata_value)) {
      // No land use in this layer: the water passes on.
      l.evaporation[row][col] = l.storage[row][col] = 0.0;
      l.throughfall[row][col] = water;
      continue;
    }
    const interception::LayerFluxes f = Intercept(k, row, col, water);
    double& etp0 = (*total.transpiration)[row][col];
    // The total potential transpiration is reduced by the share each layer took. Nodata is left
    // alone, as subtracting would turn it into a false number.
    if (etp0 > nodata_value) etp0 -= f.transpirationTaken;
    evaporation += f.evaporation;
    storage += l.storage[row][col];
    water = f.throughfall;
  }
  total.evaporation[row][col] = evaporation;
  total.storage[row][col] = storage;
  // Water now holds the throughfall of the last layer, which is what leaves the canopy.
  // Evaporation and storage are sums, but adding up the throughfall would count the same water
  // several times.
  total.throughfall[row][col] = water;
}

bool interzeptionsmodellklasse::AnyStatisticsOn() const {
  for (const Layer& l : layers) {
    for (auto* s : {&l.evaporationStatistics, &l.storageStatistics, &l.throughfallStatistics}) {
      // Dereferences without a null test, so it needs the statistics objects that CreateLayerGrids
      // opened.
      if (!(*s)->IsOff()) return true;
    }
  }
  return false;
}

void interzeptionsmodellklasse::AddStatistics(int row, int col, int zone, double g) {
  for (Layer& l : layers) {
    // The two parts of a cell have weights that add up to 1. With g = 0.25 an evaporation of 2 mm
    // enters with 0.75 and a value of 0 with 0.25, so ice lowers the zone's value; at g = 0 or 1
    // only one entry is made.
    if (g < 1.0) {
      l.evaporationStatistics->AddCellValue(row, col, zone, l.evaporation[row][col], 1.0 - g);
      l.storageStatistics->AddCellValue(row, col, zone, l.storage[row][col], 1.0 - g);
      l.throughfallStatistics->AddCellValue(row, col, zone, l.throughfall[row][col], 1.0 - g);
    }
    if (g > 0.0) {
      for (auto* s : {&l.evaporationStatistics, &l.storageStatistics, &l.throughfallStatistics}) {
        (*s)->AddCellValue(row, col, zone, 0.0, g);
      }
    }
  }
}

// ------------------------------------------------------------ housekeeping

void interzeptionsmodellklasse::FlushStatistics() {
  if (Off()) return;
  for (Layer& l : layers) {
    for (auto* s : {&l.evaporationStatistics, &l.storageStatistics, &l.throughfallStatistics}) {
      // The pointer test covers layers whose statistics are not open; after ReleaseModule the
      // vector is empty and the loop does nothing.
      if (*s) (*s)->FlushBuffer();
    }
  }
}

void interzeptionsmodellklasse::ReleaseModule() {
  if (!Off()) {
    for (Layer& l : layers) {
      for (auto* s : {&l.throughfallStatistics, &l.evaporationStatistics, &l.storageStatistics}) {
        // Finish has to run while the object still exists, before the reset destroys it.
        if (*s) (*s)->Finish();
        s->reset();
      }
      for (int index : {l.storageIndex, l.evaporationIndex, l.throughfallIndex}) {
        // An index of 0 means that no entry was taken for this grid.
        if (index > 0) ReleaseGrid(index);
      }
    }
    // Only now may the matrices go, as the registered entries pointed into these elements.
    layers.clear();
  }
  teilmodellklasse::ReleaseModule();
}

void interzeptionsmodellklasse::InitTracerGrids(int& errorCode, int count, const tracer_info* table,
                                                StatisticsRegistry* registry, int registrySize) {
  errorCode = 0;
  // When the model is off, the call reports success with an errorCode of 0 and creates nothing;
  // FreeTracerGrids uses the same test, so the two stay paired.
  if (!Off()) teilmodellklasse::InitTracerGrids(errorCode, count, table, registry, registrySize);
}

void interzeptionsmodellklasse::FreeTracerGrids() {
  if (!Off()) teilmodellklasse::FreeTracerGrids();
}

}  // namespace zentrova
