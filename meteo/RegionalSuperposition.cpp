/*
 * Blends several input grids into one output grid per block of a control-file section, cell by
 * cell, with weights that depend on the region a cell belongs to. The owning submodel cuts the
 * section into blocks and builds one instance from each; an instance parses and checks its text
 * and sets up its grid and statistics while it is constructed. In a step, RunTimeStep computes the
 * output grids, and WriteSuperpositionResults then passes them to the grid output and closes the
 * statistics step, so the calls must come in that order. Input, region and weight grids are looked
 * up in the grid memory reached through the owner.
 */
#include "meteo/RegionalSuperposition.h"

#include <cmath>

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "core/zonalstatistic.h"

namespace zentrova {
namespace {

constexpr const char* kModule = "RegionalSuperposition";
constexpr const char* kListDelimiters = "\n\t ;,";
constexpr double kWeightSumTolerance = 0.0001;
constexpr int kStatisticsDecimals = 4;
// Region layers a cell can belong to.
constexpr int kMaxLayers = 3;

// The words of a list, split at any of the delimiters.
std::vector<std::string> ListWords(const std::string& list) {
  // A run of delimiters counts as one separator, so no empty word is produced: "1, 2;;3" gives the
  // three words 1, 2 and 3.
  std::vector<std::string> words;
  std::size_t start = list.find_first_not_of(kListDelimiters);
  while (start != std::string::npos) {
    const std::size_t end = list.find_first_of(kListDelimiters, start);
    words.push_back(list.substr(start, end - start));
    // After a word that reaches the end of the list, end is npos; passing it on ends the loop
    // without another search.
    start = end == std::string::npos ? end : list.find_first_not_of(kListDelimiters, end);
  }
  return words;
}

std::string FirstWord(const std::string& value) {
  const std::vector<std::string> words = ListWords(value);
  return words.empty() ? std::string() : words.front();
}

// A value missing from an input grid: below -N, N being the size of the
// nodata value, or the nodata value itself.
bool IsMissing(double value, double nodata) { return value < -std::fabs(nodata) || value == nodata; }

}  // namespace

// ------------------------------------------------------------ the submodel

RegionalSuperposition::RegionalSuperposition(const SubmodelSettings& settings, int count, int /*highestRegionCode*/,
                                             const std::vector<int>* map)
    : teilmodellklasse(settings, kModule, 1, true), regionCount(count), regionMap(map), outputList(settings.outputList) {
  // Without a zone table the instance list stays empty, so the loops over the instances in the
  // later calls do nothing.
  if (flowControlParameter == 0 || zoneTable == nullptr) return;
  ReadNumberOfEntities();
  // The blocks are read one after another from the current position of the control file, so the
  // count must have been read first and must match the blocks that follow.
  for (int k = 1; k <= numberOfInstances; ++k) {
    instances.push_back(std::make_unique<cSuperposition>(*this, ReadBlock(k)));
  }
  CloseControlFile();
}

RegionalSuperposition::~RegionalSuperposition() = default;

void RegionalSuperposition::ReadNumberOfEntities() {
  std::string line;
  controlFile.ReadLine(line);
  const std::size_t key = line.find("NumberOfEntities");
  const std::size_t equals = line.find('=');
  const std::size_t semicolon = line.find(';');
  // The test that the semicolon does not precede the equals sign comes before substr, because the
  // unsigned length would otherwise wrap around. "NumberOfEntities = 2;" yields 2; a count of 0 is
  // accepted and creates no instance.
  if (key == std::string::npos || equals == std::string::npos || semicolon == std::string::npos ||
      semicolon < equals || !ParseInt(TrimWhiteSpace(line.substr(equals + 1, semicolon - equals - 1)), numberOfInstances) ||
      numberOfInstances < 0) {
    *log << "FATAL: could not read \"NumberOfEntities\" keyword in section [" << name << "]\n\n" << "[end-entry]";
    throw exit_code::kNoNumberOfEntities;
  }
}

// The next line and the lines after it up to and including the first that
// holds "}".
std::string RegionalSuperposition::ReadBlock(int number) {
  std::string block;
  std::string line;
  // Reading goes by whole lines, so whatever follows "}" on its line still belongs to this block,
  // and the next block has to start on a new line.
  while (controlFile.ReadLine(line)) {
    block += line + "\n";
    if (line.find('}') != std::string::npos) return block;
  }
  *log << "FATAL: block " << number << " of the section [" << name
       << "] is not closed by \"}\" before the end of the control file" << "[end-entry]";
  throw exit_code::kSuperpositionBlock;
}

void RegionalSuperposition::RunTimeStep(const ModelDate& date) {
  stepDate = date;
  actualDate = date;
  if (flowControlParameter == 0) return;
  for (auto& s : instances) s->Superpose(date);
}

void RegionalSuperposition::WriteSuperpositionResults() {
  if (flowControlParameter == 0) return;
  for (auto& s : instances) s->WriteOutput();
}

void RegionalSuperposition::FlushStatistics() {
  if (flowControlParameter == 0) return;
  for (auto& s : instances) s->FlushStatistics();
}

// The instances give back their grids and finish their statistics before the base class releases
// its own part. They stay in the list, and ReleaseOutput can be called on them again without
// effect.
void RegionalSuperposition::ReleaseModule() {
  if (flowControlParameter != 0) {
    for (auto& s : instances) s->ReleaseOutput();
  }
  teilmodellklasse::ReleaseModule();
}

// ------------------------------------------------------------ an instance

cSuperposition::cSuperposition(RegionalSuperposition& o, const std::string& block)
    : owner(o), log(*o.log), text(block), regionCount(o.regionMap != nullptr ? o.regionCount : 0),
      regionMap(o.regionMap) {
  // The order matters: ReadName sets the position from which the keys are searched, the weight
  // sums need the complete list of entities, and the statistics use the domain. Without a region
  // map regionCount is 0, so the region and weight lists must be empty and no layers are linked.
  ReadName();
  domain = owner.CellDomain();
  ReadEntities();
  CheckWeightSums();
  ReadOutputKeys();
  CreateOutputGrid();
  CreateStatistics();
  LookUpRegionGrids();
}

cSuperposition::~cSuperposition() = default;

void cSuperposition::Unreadable(const std::string& what) const {
  // Until ReadName has succeeded there is no name, so the message shows the first 60 characters of
  // the block instead.
  log << "FATAL: could not read " << what << " in the block " << (name.empty() ? text.substr(0, 60) : name)
      << " of the section [" << kModule << "]" << "[end-entry]";
  throw exit_code::kSuperpositionBlock;
}

void cSuperposition::ReadName() {
  const std::size_t brace = text.find('{');
  if (brace == std::string::npos) Unreadable("\"{\"");
  name = FirstWord(text.substr(0, brace));
  if (name.empty()) Unreadable("the name before \"{\"");
  position = brace + 1;
}

// The text between the "=" after the key (searched from the current
// position on) and the next ";"; the position moves past the ";".
std::string cSuperposition::Value(const std::string& key) {
  // Since the search starts behind the previous value, the keys must stand in the block in the
  // order in which they are requested. For "regions = 1 2 5;" the result is " 1 2 5", blanks
  // included; callers split it into words.
  const std::size_t at = text.find(key, position);
  if (at == std::string::npos) Unreadable("\"" + key + "\"");
  const std::size_t equals = text.find('=', at + key.size());
  if (equals == std::string::npos) Unreadable("\"=\" after \"" + key + "\"");
  const std::size_t semicolon = text.find(';', equals + 1);
  if (semicolon == std::string::npos) Unreadable("\";\" after \"" + key + " =\"");
  position = semicolon + 1;
  return text.substr(equals + 1, semicolon - equals - 1);
}

void cSuperposition::ReadEntities() {
  // Each pass consumes one group of entityinputgrid, regions and weights, and Value moves the
  // position past each of them, so the loop ends after the last group.
  while (text.find("entityinputgrid", position) != std::string::npos) {
    cSuperpositionEntity e;
    e.inputGridName = FirstWord(Value("entityinputgrid"));
    e.index = owner.GetGridIndex(e.inputGridName);
    e.grid = (*owner.gridMemory)[e.index].grid;
    ReadRegionList(e);
    ReadWeightList(e);
    entities.push_back(std::move(e));
  }
}

void cSuperposition::ReadRegionList(cSuperpositionEntity& e) {
  const std::vector<std::string> words = ListWords(Value("regions"));
  // A region has to be listed even if this input grid has no weight there, since position in the
  // list is what ties a weight to its region.
  if (static_cast<int>(words.size()) != regionCount) {
    log << "FATAL: \nerror reading regions in " << kModule << " entity: " << name << ", inputgrid "
        << e.inputGridName << "\nThe number of regions here (" << static_cast<int>(words.size())
        << ") does not equal the number of" << "\nregions in the regiongrid (" << regionCount << ")\n"
        << "[end-entry]";
    throw exit_code::kSuperpositionRegions;
  }
  // Element 0 is a filler, so that the region numbers 1 to regionCount can be used directly as
  // indexes.
  e.regionCodes.assign(1, 0);
  for (const std::string& w : words) {
    int code = 0;
    if (!ParseInt(w, code)) Unreadable("the region code \"" + w + "\" of the input grid " + e.inputGridName);
    e.regionCodes.push_back(code);
  }
  CheckRegionOrder(e);
}

// Translates a region code of the grid into its number, which indexes the weights. The result 0
// stands for an unknown code, including one outside the map and the case without a map.
int cSuperposition::RegionNumber(int code) const {
  if (regionMap == nullptr || code < 0 || static_cast<std::size_t>(code) >= regionMap->size()) return 0;
  return (*regionMap)[static_cast<std::size_t>(code)];
}

void cSuperposition::CheckRegionOrder(const cSuperpositionEntity& e) {
  // The code at position p must have the region number p. If the codes 2, 5 and 9 have the numbers
  // 1, 2 and 3, the list "2 9 5" fails at position 2, because 9 has the number 3; the search
  // through the map then reports 5 as the expected code.
  for (int p = 1; p <= regionCount; ++p) {
    const int k = e.regionCodes[static_cast<std::size_t>(p)];
    if (RegionNumber(k) == p) continue;
    log << "FATAL: \nerror reading regions in " << kModule << " entity: " << name << ", inputgrid "
        << e.inputGridName << "\nregion on position " << p;
    if (RegionNumber(k) > 0) {
      int expected = 0;
      for (std::size_t c = 0; c < regionMap->size() && expected == 0; ++c) {
        if ((*regionMap)[c] == p) expected = static_cast<int>(c);
      }
      log << " in the region list should have value " << expected << "\nbut was read as " << k
          << "\nAll regions must be listet in ascending order here\n";
    } else {
      log << " was read as " << k << "\nThere is now region with this code in the region grid\n"
          << "\nOnly the region codes from the region grid must be listet in ascending order here\n";
    }
    log << "regardless of their actual weight for this superposition instance\n" << "[end-entry]";
    throw exit_code::kSuperpositionRegions;
  }
}

void cSuperposition::ReadWeightList(cSuperpositionEntity& e) {
  const std::vector<std::string> words = ListWords(Value("weights"));
  if (static_cast<int>(words.size()) != regionCount) {
    log << "FATAL: \nerror reading weights for regions in " << kModule << " entity: " << name << ", inputgrid "
        << e.inputGridName << "\nThe number of regions (" << regionCount << ") does not equal the number of weights ("
        << static_cast<int>(words.size()) << ")\n" << "[end-entry]";
    throw exit_code::kSuperpositionWeights;
  }
  // Filler as in regionCodes: weights[p] belongs to region number p, which holds because
  // ReadRegionList has already checked the order of the codes.
  e.weights.assign(1, 0.0);
  for (const std::string& w : words) {
    double weight = 0.0;
    if (!ParseDouble(w, weight)) Unreadable("the weight \"" + w + "\" of the input grid " + e.inputGridName);
    e.weights.push_back(weight);
  }
}

// Adds up, per region, the weights of the different input grids, for example 0.7 and 0.3. A block
// without input grids fails here as soon as there is a region.
void cSuperposition::CheckWeightSums() const {
  for (int r = 1; r <= regionCount; ++r) {
    double sum = 0.0;
    for (const cSuperpositionEntity& e : entities) sum += e.weights[static_cast<std::size_t>(r)];
    if (!entities.empty() && std::fabs(sum - 1.0) <= kWeightSumTolerance) continue;
    log << "FATAL: \nerror reading weights for regions in " << kModule << "\nentity: " << name << "\nregion " << r
        << ": The sum of all weights is not 1.0 but " << sum << " \n" << "[end-entry]";
    throw exit_code::kSuperpositionWeights;
  }
}

void cSuperposition::ReadOutputKeys() {
  outputGridFile = FirstWord(Value("outputgrid"));
  const std::string code = FirstWord(Value("writecode"));
  if (!ParseInt(code, writeCode)) Unreadable("the writecode \"" + code + "\"");
  outputTable = FirstWord(Value("outputtable"));
  const std::string stat = FirstWord(Value("statcode"));
  if (!ParseInt(stat, statCode)) Unreadable("the statcode \"" + stat + "\"");
}

void cSuperposition::CreateOutputGrid() {
  // Index 0 means that the grid memory is full; ReleaseOutput relies on the same meaning when it
  // takes outputIndex 0 as "no grid held".
  const int index = owner.gridMemory->FirstFreeEntry();
  if (index == 0) {
    log << "FATAL: no free grid anymore, allowed number of grids is " << GridMemory::kEntries - 1 << "!"
        << "[end-entry]";
    throw exit_code::kNoFreeGrid;
  }
  output = owner.matrix(1, owner.nrows, 1, owner.ncols);
  const Matrix2D& reference = *owner.ReferenceGrid();
  // Superpose writes the cells of the domain; the others keep the value set here.
  for (int i = 1; i <= owner.nrows; ++i) {
    for (int j = 1; j <= owner.ncols; ++j) output[i][j] = reference[i][j] == owner.nodata_value ? owner.nodata_value : 0.0;
  }
  owner.RegisterGrid(index, outputGridFile, &output, nullptr, 1, name, writeCode);
  outputIndex = index;
}

void cSuperposition::CreateStatistics() {
  const ZoneTable& zones = *owner.zoneTable;
  int errorCode = 0;
  statistics = std::make_unique<zonalstatistic>(errorCode, log, owner.CellAreaGrid, owner.nrows, owner.ncols,
                                                zones.zones, zones.zoneCount, statCode, kStatisticsDecimals,
                                                outputTable, owner.DefaultOutputDirectory, owner.outputList);
  // The statistics constructor reports a failure through errorCode, which is thrown on before the
  // object is used.
  if (errorCode != 0) throw errorCode;
  statistics->WriteHeader(name, kModule, owner.statisticsRegistry);
  zoneCells = ZoneCells::OfDomain(domain, zones.zoneCount, [this](int row, int col) { return ZoneOfCell(row, col); });
}

// The reference grid holds zone codes as floating-point values; the code, cut to an integer, is
// the index into the zone map. A code outside the map, such as a negative nodata value, gives -1.
int cSuperposition::ZoneOfCell(int row, int col) const {
  const std::vector<int>& zoneMap = owner.zoneTable->zoneMap;
  const int code = static_cast<int>((*owner.ReferenceGrid())[row][col]);
  return code >= 0 && code < static_cast<int>(zoneMap.size()) ? zoneMap[static_cast<std::size_t>(code)] : -1;
}

void cSuperposition::LookUpRegionGrids() {
  if (regionMap == nullptr) return;
  static const char* const kRegions[kMaxLayers] = {"regression_regions", "regression_regions2", "regression_regions3"};
  static const char* const kWeights[kMaxLayers] = {"regression_weights1", "regression_weights2", "regression_weights3"};
  // Links one layer per region, at least one and at most kMaxLayers: 0 regions give 1 layer, 2
  // give 2, and 5 give 3. Region grid and weight grid of a layer share the same index.
  for (int l = 0; l < kMaxLayers && l < std::max(regionCount, 1); ++l) {
    layers.push_back(RegionLayer{(*owner.gridMemory)[owner.GetGridIndex(kRegions[l])].grid,
                                 (*owner.gridMemory)[owner.GetGridIndex(kWeights[l])].grid});
  }
}

// --------------------------------------------------------------- the step

double cSuperposition::CellValue(int row, int col) const {
  const double nodata = owner.nodata_value;
  double out = 0.0;
  // Adds input * entity weight * layer weight over the layers. Example: a cell lies in region 1
  // with layer weight 0.75 and in region 2 with 0.25; grid A has the value 10 and the weights 1
  // and 0.4, grid B the value 20 and the weights 0 and 0.6. Region 1 adds 7.5, region 2 adds 1 +
  // 3, and the result is 11.5.
  for (std::size_t l = 0; l < layers.size(); ++l) {
    const int code = static_cast<int>((*layers[l].regions)[row][col]);
    // The further layers are optional, and a code of 0 or below means that the cell has no such
    // region. The first layer gets no such exception: an unknown code there makes the cell nodata.
    if (l > 0 && (code <= 0 || entities.empty())) continue;
    const int p = RegionNumber(code);
    if (p == 0) return nodata;
    const double layerWeight = (*layers[l].weights)[row][col];
    for (const cSuperpositionEntity& e : entities) {
      const double weight = e.weights[static_cast<std::size_t>(p)] * layerWeight;
      const double input = (*e.grid)[row][col];
      // Tested before the missing value, so a gap in a grid that does not count in this region
      // leaves the result intact. A gap in a grid with a weight makes the whole cell nodata, as
      // the remaining weights would no longer add up to 1.
      if (weight == 0.0) continue;
      if (IsMissing(input, nodata)) return nodata;
      out += input * weight;
    }
  }
  return out;
}

void cSuperposition::Superpose(const ModelDate& stepDate) {
  // Kept for WriteOutput, which is called later without a date.
  date = stepDate;
  statistics->BeginStep();
  // Rows may run in parallel, so the function must write nothing but its own output cell.
  ForEachActiveCell(log, domain, [&](int row, int col) { output[row][col] = CellValue(row, col); });
}

void cSuperposition::WriteOutput() {
  owner.actualDate = date;
  owner.UpdateGridOutput(outputIndex, 1);
  // Switched-off statistics skip the cell loop but still get EndStep, which closes the step opened
  // in Superpose. Nodata cells are left out so that they do not distort the zone values.
  if (!statistics->IsOff()) {
    ForEachZoneCell(log, *zoneCells, [this](int row, int col, int zone) {
      if (output[row][col] != owner.nodata_value) statistics->AddCellValue(row, col, zone, output[row][col], 1.0);
    });
  }
  statistics->EndStep(date.year, date.month, date.day, date.hour);
}

void cSuperposition::FlushStatistics() {
  // The statistics are gone after ReleaseOutput, so a late flush must do nothing.
  if (statistics) statistics->FlushBuffer();
}

void cSuperposition::ReleaseOutput() {
  // Makes a second call harmless: outputIndex is set to 0 below, and the statistics pointer used
  // at the end is valid only on the first pass.
  if (outputIndex == 0) return;
  owner.free_matrix(output);
  owner.ReleaseGrid(outputIndex);
  outputIndex = 0;
  statistics->Finish();
  statistics.reset();
}

}  // namespace zentrova
