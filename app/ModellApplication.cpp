#include "app/ModellApplication.h"

#include <algorithm>
#include <charconv>
#include <iostream>

#include "core/DiagLog.h"
#include "core/SpecialOutputClass.h"
#include "core/exit_codes.h"
#include "core/signals.h"
#include "core/units.h"
#include "landsurface/infiltrationsmodellklasse.h"
#include "landsurface/interzeptionsmodellklasse.h"
#include "landsurface/verdunstungsmodellklasse.h"
#include "meteo/RegionalSuperposition.h"
#include "meteo/expokorrklasse.h"
#include "meteo/meteointerpol.h"
#include "meteo/precicorrclass.h"
#include "routing/abflussmodellklasse.h"
#include "settings/tracer_ini_class.h"
#include "snow/schneemodellklasse.h"

namespace zentrova {
namespace {

// The place of each part in the phases that visit the parts one by one (0:
// the phase passes it by; 1 comes first), in the order in which init builds
// them. The interpolators come before the parts in every phase that visits
// them (the release and the deletion visit them last to first).
struct Places {
  ModelPart part;
  std::array<int, 3> step;  // the submodels' work of a step, after the vegetation update
  int menuFlush;            // menu choice 3
  int endFlush;             // the end of the run
  int endDate;              // menu choice 1, and a run whose data end before its period
  int tracerGrids;          // made once the soil model is built, freed before the releases
  // Binding: routing creates the storage content file, the soil and the
  // snow model append their sections, the settings write their end state
  // last.
  int release;
  int deletion;
};

//  part                                  step        menu   end    end   tracer  release  dele-
//                                                    flush  flush  date  grids            tion
constexpr std::array<Places, kModelParts> kPlaces{{
    {ModelPart::Settings,                 {0, 0, 0},  8,     8,     8,    0,      11,      11},
    {ModelPart::Tracers,                  {0, 0, 0},  0,     0,     0,    0,      9,       1},
    {ModelPart::RegionalSuperposition,    {0, 0, 0},  1,     6,     2,    0,      7,       8},
    {ModelPart::PrecipitationCorrection,  {0, 0, 0},  0,     0,     0,    0,      8,       9},
    {ModelPart::RadiationCorrection,      {1, 0, 0},  0,     0,     1,    0,      6,       7},
    {ModelPart::Evapotranspiration,       {2, 4, 7},  2,     1,     3,    0,      5,       6},
    {ModelPart::Snow,                     {3, 0, 0},  3,     2,     4,    1,      4,       5},
    {ModelPart::Interception,             {5, 0, 0},  4,     3,     5,    2,      3,       4},
    {ModelPart::Soil,                     {6, 0, 0},  5,     4,     6,    3,      2,       3},
    {ModelPart::Routing,                  {8, 0, 0},  6,     5,     7,    0,      1,       2},
    {ModelPart::SpecialOutput,            {0, 0, 0},  7,     7,     9,    0,      10,      10},
}};

// The three step calls of the evapotranspiration model: potential, snow and
// real evapotranspiration.
constexpr std::array kEvapotranspirationSteps{&verdunstungsmodellklasse::CalcPotentialEvapotranspiration,
                                              &verdunstungsmodellklasse::CalcSnowEvaporation,
                                              &verdunstungsmodellklasse::CalcRealEvapotranspiration};

// A phase visit of a part: the step visits the evapotranspiration model
// three times (call 0, 1, 2), every other part once (call 0).
struct Visit {
  ModelPart part;
  int call;
};

// The visits of one phase in its order; valid when its places are 1, 2, ...
// each once.
struct PhaseOrder {
  std::array<Visit, 3 * kModelParts> visits{};
  std::size_t count = 0;
  bool valid = true;
  const Visit* begin() const { return visits.data(); }
  const Visit* end() const { return visits.data() + count; }
};

using PlaceOf = int (*)(const Places& row, int call);

constexpr PhaseOrder OrderOf(PlaceOf place) {
  PhaseOrder order;
  int visits = 0;
  for (const Places& row : kPlaces) {
    for (int call = 0; call < 3; ++call) visits += place(row, call) > 0 ? 1 : 0;
  }
  for (int p = 1; p <= visits; ++p) {
    int found = 0;
    for (const Places& row : kPlaces) {
      for (int call = 0; call < 3; ++call) {
        if (place(row, call) != p) continue;
        ++found;
        order.visits[order.count++] = Visit{row.part, call};
      }
    }
    order.valid = order.valid && found == 1;
  }
  return order;
}

template <int Places::*phase>
constexpr int OnceIn(const Places& row, int call) {
  return call == 0 ? row.*phase : 0;
}
constexpr int InStep(const Places& row, int call) { return row.step[static_cast<std::size_t>(call)]; }

constexpr PhaseOrder kStepOrder = OrderOf(InStep);
constexpr PhaseOrder kMenuFlushOrder = OrderOf(OnceIn<&Places::menuFlush>);
constexpr PhaseOrder kEndFlushOrder = OrderOf(OnceIn<&Places::endFlush>);
constexpr PhaseOrder kEndDateOrder = OrderOf(OnceIn<&Places::endDate>);
constexpr PhaseOrder kTracerGridOrder = OrderOf(OnceIn<&Places::tracerGrids>);
constexpr PhaseOrder kReleaseOrder = OrderOf(OnceIn<&Places::release>);
constexpr PhaseOrder kDeletionOrder = OrderOf(OnceIn<&Places::deletion>);

constexpr bool RowsInPartOrder() {
  for (int k = 0; k < kModelParts; ++k) {
    if (kPlaces[static_cast<std::size_t>(k)].part != static_cast<ModelPart>(k)) return false;
  }
  return true;
}
static_assert(RowsInPartOrder(), "the rows of kPlaces stand in the order of ModelPart");
static_assert(kStepOrder.valid && kMenuFlushOrder.valid && kEndFlushOrder.valid && kEndDateOrder.valid &&
                  kTracerGridOrder.valid && kReleaseOrder.valid && kDeletionOrder.valid,
              "every phase visits its parts at the places 1, 2, ... each once");

// Throws the code a constructor reported, unless it is 0.
void ThrowIfFailed(int errorCode) {
  if (errorCode != 0) throw errorCode;
}

// The leading decimal number of a word; 0 when it has none.
int LeadingNumber(const std::string& word) {
  std::string_view text(word);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() ? value : 0;
}

}  // namespace

ModellApplication::ModellApplication() : menuInput(&std::cin) {}
ModellApplication::~ModellApplication() = default;

// ------------------------------------------------------------ construction

void ModellApplication::init(DiagLog* logRef, int argc, char** argv, int index) {
  log = logRef;
  *log << "file " << "ModellApplication.cpp" << ", compiled at " << __DATE__ << ", " << __TIME__ << "[end-entry]";
  try {
    ctrlCState = 0;
    endFlag = false;
    if (argc < 2) {
      *log << "FATAL: \nusage: zentrova <1.cntrl-file> [<2.cntrl-file> ... [n.cntrl-file]]\n" << "[end-entry]";
      throw exit_code::kUsage;
    }
    controlFileName = argv[index];
    gridMemory = std::make_unique<GridMemory>();
    statisticsRegistry = std::make_unique<StatisticsRegistry>();
    // In the order of the parts; the interpolators right after the settings.
    for (const Places& row : kPlaces) {
      Build(row.part);
      if (row.part == ModelPart::Settings) BuildInterpolators();
    }
    for (auto& i : interpolators) i->SetModelStep(static_cast<long>(VegetationUpdateInterval()));
    initialized = 1;
  } catch (int code) {
    *log << "FATAL: exceptions in ModellApplication::init() caught!" << "[end-entry]";
    throw;
  }
}

template <class Object>
Object* ModellApplication::Own(ModelPart part, std::unique_ptr<Object> object) {
  Object* typed = object.get();
  parts[static_cast<std::size_t>(part)] = std::move(object);
  return typed;
}

void ModellApplication::Build(ModelPart part) {
  int errorCode = 0;
  switch (part) {
    case ModelPart::Settings:
      BuildSettings();
      return;
    case ModelPart::Tracers:
      BuildTracers();
      return;
    case ModelPart::RegionalSuperposition:
      superposition = Own(part, std::make_unique<RegionalSuperposition>(CommonSettings(), parameters.regionCount,
                                                                        parameters.highestRegionCode,
                                                                        parameters.regionMap));
      return;
    case ModelPart::PrecipitationCorrection:
      BuildPrecipitationCorrection();
      return;
    case ModelPart::RadiationCorrection:
      radiationCorrection = Own(part, std::make_unique<expokorrklasse>(errorCode, CommonSettings()));
      ThrowIfFailed(errorCode);
      radiationCorrection->SetInitialized(1);
      return;
    case ModelPart::Evapotranspiration:
      BuildEvapotranspiration();
      return;
    case ModelPart::Snow:
      BuildSnowModel();
      return;
    case ModelPart::Interception:
      interception = Own(part, std::make_unique<interzeptionsmodellklasse>(errorCode, CommonSettings()));
      ThrowIfFailed(errorCode);
      return;
    case ModelPart::Soil:
      BuildSoilModel();
      return;
    case ModelPart::Routing:
      BuildRouting();
      LinkSnowModel();
      return;
    case ModelPart::SpecialOutput:
      specialOutput = Own(part, std::make_unique<SpecialOutputClass>(errorCode, CommonSettings()));
      ThrowIfFailed(errorCode);
      return;
  }
}

void ModellApplication::BuildSettings() {
  int errorCode = 0;
  settings = Own(ModelPart::Settings, std::make_unique<defaultini>(errorCode, log, controlFileName,
                                                                   statisticsRegistry.get(), 1, gridMemory.get()));
  ThrowIfFailed(errorCode);
  for (bool done = false; !done;) settings->InitNextStep(done);
  settings->CreateGridStatistics();
  parameters = settings->GetDefaultParameters();
  settings->SetInitialized(1);
  processRegions = settings->MakeMPIRegions();
  // Read once, with the lake grids among the standard grids; every
  // submodel gets the lake settings with the common settings.
  lakeModel = ReadLakeModelSection(log, parameters.controlFileName, gridMemory.get());
  storageContentFile =
      std::make_unique<StorageContentFile>(parameters.DefaultOutputDirectory, parameters.InitialStateDirectory);
}

SubmodelSettings ModellApplication::CommonSettings() const {
  SubmodelSettings s;
  s.log = log;
  s.statisticsRegistry = statisticsRegistry.get();
  s.statisticsRegistrySize = StatisticsRegistry::kCapacity;
  s.latitude = parameters.latitude;
  s.longitude = parameters.longitude;
  s.referenceMeridian = parameters.referenceMeridian;
  s.min_to_int_end = parameters.minToIntEnd;
  s.xllcorner = parameters.xllcorner;
  s.yllcorner = parameters.yllcorner;
  s.cellsize = parameters.cellsize;
  s.nodata_value = parameters.nodata_value;
  s.controlFileName = parameters.controlFileName;
  s.outputControl = parameters.outputControl;
  s.outputList = parameters.outputList;
  s.gridMemory = gridMemory.get();
  s.zoneTable = parameters.zoneTable;
  s.rowRange = parameters.rowRange;
  s.ncols = parameters.ncols;
  s.nrows = parameters.nrows;
  s.endDate = parameters.end;
  s.timeShift = parameters.timeShift;
  s.landuseTable = parameters.landuseTable;
  s.soilTable = parameters.soilTable;
  s.multilayerTable = parameters.multilayerTable;
  s.WriteAsciiGrids = parameters.WriteAsciiGrids;
  s.WriteDoubleGrids = parameters.WriteDoubleGrids;
  s.InitialStateDirectory = parameters.InitialStateDirectory;
  s.DefaultOutputDirectory = parameters.DefaultOutputDirectory;
  s.processRegionTables = &processRegions;
  s.storageContentFile = storageContentFile.get();
  s.lakeModel = lakeModel;
  return s;
}

void ModellApplication::BuildInterpolators() {
  const SubmodelSettings common = CommonSettings();
  for (const std::string& variable : parameters.meteoNames) {
    const int freeEntry = gridMemory->FirstFreeEntry(1);
    if (freeEntry == 0) {
      *log << "FATAL: no more free grids in memeory, (max. " << GridMemory::kEntries - 1 << ")!\n" << "[end-entry]";
      throw exit_code::kNoFreeGrid;
    }
    int errorCode = 0;
    const RegionTable regions{parameters.regionInfo, parameters.regionCount, parameters.highestRegionCode,
                              parameters.regionMap};
    auto interpolator = std::make_unique<meteointerpol>(errorCode, common, variable, freeEntry, regions,
                                                        parameters.start);
    interpolator->SetWarningOutput(parameters.interpolationWarnings);
    interpolator->SetMinToIntEndHours(parameters.minToIntEnd / kMinutesPerHour);
    interpolator->SetInitialized(1);
    interpolators.push_back(std::move(interpolator));
  }
  std::vector<meteointerpol*> list;
  for (auto& i : interpolators) list.push_back(i.get());
  for (meteointerpol* i : list) i->ShareInverseDistanceWeighting(list);
}

void ModellApplication::BuildTracers() {
  int errorCode = 0;
  tracers = Own(ModelPart::Tracers,
                std::make_unique<tracer_ini_class>(errorCode, log, parameters.controlFileName, tracerCount,
                                                   tracerTable, parameters.WriteAsciiGrids,
                                                   parameters.WriteDoubleGrids, parameters.InitialStateDirectory,
                                                   parameters.DefaultOutputDirectory, &processRegions));
  ThrowIfFailed(errorCode);
  tracerCount = 0;  // no submodel creates substance grids
  tracers->SetInitialized(1);
}

void ModellApplication::BuildPrecipitationCorrection() {
  int errorCode = 0;
  std::vector<meteointerpol*> interpolatorList;
  for (auto& i : interpolators) interpolatorList.push_back(i.get());
  precipitationCorrection =
      Own(ModelPart::PrecipitationCorrection,
          std::make_unique<precicorrclass>(errorCode, CommonSettings(), interpolatorList, parameters.meteoNames,
                                           parameters.regionCount));
  ThrowIfFailed(errorCode);
  precipitationCorrection->SetMaxElevation(settings->GetGridMaximum());
  precipitationCorrection->SetInitialized(1);
}

void ModellApplication::BuildEvapotranspiration() {
  int errorCode = 0;
  evapotranspiration =
      Own(ModelPart::Evapotranspiration, std::make_unique<verdunstungsmodellklasse>(errorCode, CommonSettings()));
  ThrowIfFailed(errorCode);
  evapotranspiration->LinkSoilMoistureGrids();
  evapotranspiration->SetRadiationCorrectionGrid(radiationCorrection->GetRadiationCorrectionGrid());
}

void ModellApplication::BuildSnowModel() {
  int errorCode = 0;
  snowModel = Own(ModelPart::Snow, std::make_unique<schneemodellklasse>(errorCode, CommonSettings()));
  ThrowIfFailed(errorCode);
  snowModel->SetRadiationCorrectionGrid(radiationCorrection->GetRadiationCorrectionGrid());
  evapotranspiration->SetSnowStorageGrid(snowModel->GetSnowStorageGrid());
  evapotranspiration->SetSnowMethod(snowModel->GetSnowMethod());
  evapotranspiration->SetInitialized(1);
}

// The soil model is the last of the land-surface models: once it is built,
// they make their substance grids and report their lake settings.
void ModellApplication::BuildSoilModel() {
  int errorCode = 0;
  soilModel = Own(ModelPart::Soil, std::make_unique<infiltrationsmodellklasse>(errorCode, CommonSettings()));
  ThrowIfFailed(errorCode);
  for (const Visit& v : kTracerGridOrder) {
    SubmodelOf(v.part)->InitTracerGrids(errorCode, tracerCount, tracerTable, statisticsRegistry.get(),
                                        StatisticsRegistry::kCapacity);
    ThrowIfFailed(errorCode);
  }
  interception->SetInitialized(1);
  soilModel->SetInitialized(1);
  evapotranspiration->ReportLakeSettings();
  snowModel->ReportLakeSettings();
}

void ModellApplication::BuildRouting() {
  int errorCode = 0;
  routing = Own(ModelPart::Routing,
                std::make_unique<abflussmodellklasse>(errorCode, CommonSettings(), soilModel->GetZoneTable(),
                                                      parameters.start, soilModel->GetStorageReadFlag()));
  ThrowIfFailed(errorCode);
  routing->InitLakeModel();
  if (routing->GetFlowControlParameter() > 0) {
    routing->SetRunoffInput(soilModel->GetSubbasinRunoff());
    routing->InitRouting();
    routing->SetRiverflowTable(nullptr);
    routing->ReadStorageContent(soilModel->GetStorageFileName(), soilModel->GetStorageReadFlag());
    routing->SetInitialized(1);
  }
}

// After routing: the snow model writes the glacier runoff into the soil
// model's runoff table and reads its storage section.
void ModellApplication::LinkSnowModel() {
  if (snowModel->GetFlowControlParameter() <= 0) return;
  Matrix2D* runoff = soilModel->GetSubbasinRunoff();
  snowModel->SetGlacierRunoffTarget(runoff);
  // The snow model writes the runoff of the glacier subbasins, to which the
  // soil model adds that of their ice-free cells.
  if (runoff != nullptr) soilModel->SetGlacierGrid(snowModel->GetGlacierGrid());
  // Every submodel counts the cells the snow model melts as glacier cells.
  interception->SetGlacierGrid(snowModel->GetGlacierGrid());
  evapotranspiration->SetGlacierGrid(snowModel->GetGlacierGrid());
  // Soil state grids read back without the root zone they belong to (files
  // of a run that did not write it): the root zone starts at the stored
  // thaw depth.
  if (soilModel->GetStorageReadFlag() == 1 && !soilModel->RootZoneStored()) snowModel->CapRootZoneAsStored();
  snowModel->ReadStorageContent(soilModel->GetStorageFileName(), soilModel->GetStorageReadFlag());
  snowModel->SetInitialized(1);
}

// ------------------------------------------------------- the parts by kind

teilmodellklasse* ModellApplication::SubmodelOf(ModelPart part) {
  return dynamic_cast<teilmodellklasse*>(&ObjectOf(part));
}

void ModellApplication::Flush(ModelPart part) {
  switch (part) {
    case ModelPart::Settings:
      settings->FlushGridStatistics();
      return;
    case ModelPart::RegionalSuperposition:
      superposition->FlushStatistics();
      return;
    case ModelPart::Evapotranspiration:
      evapotranspiration->FlushStatistics();
      return;
    case ModelPart::Snow:
      snowModel->FlushStatistics();
      return;
    case ModelPart::Interception:
      interception->FlushStatistics();
      return;
    case ModelPart::Soil:
      soilModel->FlushStatistics();
      return;
    case ModelPart::Routing:
      routing->FlushRoutingOutput();
      return;
    case ModelPart::SpecialOutput:
      specialOutput->FlushAllFiles();
      return;
    case ModelPart::Tracers:
    case ModelPart::PrecipitationCorrection:
    case ModelPart::RadiationCorrection:
      return;  // nothing buffered
  }
}

void ModellApplication::Step(ModelPart part, int call) {
  if (part == ModelPart::Evapotranspiration) {
    (evapotranspiration->*kEvapotranspirationSteps[static_cast<std::size_t>(call)])(stepDate);
  } else {
    SubmodelOf(part)->RunTimeStep(stepDate);
  }
}

// ---------------------------------------------------------------- time loop

int ModellApplication::run() {
  // From the first step on, a reader that would restore the default action
  // of SIGINT keeps the handler: a key press must reach the menu.
  struct KeepHandlerDuringRun {
    KeepHandlerDuringRun() { KeepCtrlCHandler(true); }
    ~KeepHandlerDuringRun() { KeepCtrlCHandler(false); }
  } keepHandler;
  try {
    while (!endFlag) RunTimeStep();
  } catch (int code) {
    *log << "FATAL: Exception in Modellapplication::run() caught!" << "[end-entry]";
    throw;
  }
  return ctrlCState;
}

void ModellApplication::RunTimeStep() {
  if (ctrlCState == 1) HandleInterruptMenu();

  stepDate = interpolators.empty() ? ModelDate::Missing() : interpolators.front()->GetActualDate();
  CheckStepDates(interpolators);
  for (auto& i : interpolators) {
    const int method = i->GetInterpolationMethod();
    if (method == 10 || method == 11) i->CalcEDRParameters(0);
  }
  if (superposition->GetFlowControlParameter() == 0) precipitationCorrection->CorrectStationData();
  for (auto& i : interpolators) i->InterpolateTimeStep(stepDate);
  superposition->RunTimeStep(stepDate);
  if (superposition->GetFlowControlParameter() != 0) precipitationCorrection->CorrectPrecipitationGrid();

  const double dt = VegetationUpdateInterval();
  settings->UpdatePeriodicGrids(stepDate, dt);
  const SoilGridsOfDailyUpdate soilGrids = soilModel->GetDailyUpdateGrids();
  settings->updateMultiLayerParameterGrids(stepDate, dt, soilGrids.soilStorageOld, soilGrids.saturatedSoilPartition,
                                           soilGrids.inactiveFieldCapacity, soilGrids.inactiveSoilMoisture,
                                           soilGrids.saturatedZoneToRootZone);
  for (auto& i : interpolators) i->WriteResultGrid();
  superposition->WriteSuperpositionResults();

  for (const Visit& v : kStepOrder) Step(v.part, v.call);

  settings->WriteStandardGrids(stepDate);
  settings->WriteVariableGrids(stepDate);
  settings->BeginGridStatisticsStep();
  settings->AddGridStatistics();
  settings->WriteGridStatistics(stepDate);
  specialOutput->WriteStep(stepDate);

  if (interpolators.empty()) {
    endFlag = true;
    return;
  }
  for (auto& i : interpolators) i->ReadNextTimeStep();
  endFlag = EveryInterpolatorAtEnd();
}

double ModellApplication::VegetationUpdateInterval() {
  // The daily sums of the vegetation update add dt x value / 1440 per step,
  // so dt must be the model's step: the evapotranspiration model's interval,
  // else the soil model's, else that of the first submodel section (in
  // construction order) that gives one; the special output's interval is
  // that of its point output, not of a model step.
  if (evapotranspiration->GetFlowControlParameter() != 0) return evapotranspiration->GetTimeInterval();
  if (soilModel->GetFlowControlParameter() != 0 && soilModel->GetTimeInterval() > 0) {
    return soilModel->GetTimeInterval();
  }
  for (const Places& row : kPlaces) {
    const teilmodellklasse* submodel = SubmodelOf(row.part);
    if (submodel == nullptr || row.part == ModelPart::SpecialOutput) continue;
    if (submodel->GetTimeInterval() > 0) return submodel->GetTimeInterval();
  }
  return kMinutesPerDay;
}

bool ModellApplication::EveryInterpolatorAtEnd() {
  bool atEnd = true;
  for (auto& i : interpolators) {
    if (i->EndOfDataReached() == 0) atEnd = false;  // every interpolator is asked
  }
  return atEnd;
}

void ModellApplication::HandleInterruptMenu() {
  ctrlCState = 0;
  *log << "SKIP: \nCtrl-C: cancel the model? \n0 = no (continue)\n1 = cancel with next interval (writing all "
          "grids and buffers)\n2 = cancel now without saving buffers!\n3 = flush buffers and go on with "
          "simulation\n\nchoose one of the above options: "
       << "[end-entry]";
  std::string answer;
  *menuInput >> answer;
  switch (LeadingNumber(answer)) {
    case 1:
      CancelAfterThisStep();
      break;
    case 2:
      *log << "WARNING: program manually killed by pressing Ctrl-C and selecting 2![end-entry]";
      throw exit_code::kManualKill;
    case 3:
      FlushAllStatistics(true);
      ctrlCState = 0;
      break;
    default:
      ctrlCState = 0;
      break;
  }
  InstallCtrlCHandler();
}

void ModellApplication::CancelAfterThisStep() {
  for (auto& i : interpolators) i->SetEndDateToActual();
  if (!interpolators.empty()) stepDate = interpolators.front()->GetActualDate();
  SetEndDateOfEveryObject(stepDate);
  ctrlCState = kCancelAfterStep;
}

void ModellApplication::SetEndDateOfEveryObject(const ModelDate& d) {
  for (const Visit& v : kEndDateOrder) ObjectOf(v.part).SetEndDate(d.year, d.month, d.day, d.hour);
}

// A run whose meteorological data end before the end of its model period
// ends with them: its last step is the end for every output written once
// the end is reached (the state grids of a warm start among them), now and
// in the releases that follow.
void ModellApplication::EndWithTheData() {
  if (interpolators.empty() || DateKey(stepDate) >= DateKey(parameters.end)) return;
  SetEndDateOfEveryObject(stepDate);
  for (int index = 1; index < GridMemory::kEntries; ++index) settings->WriteEndOfRunFiles(index);
}

// Every buffer goes to its file: for menu choice 3 (the run goes on) or at
// the end of the run.
void ModellApplication::FlushAllStatistics(bool menu) {
  for (auto& i : interpolators) i->FlushStatistics();
  for (const Visit& v : menu ? kMenuFlushOrder : kEndFlushOrder) Flush(v.part);
}

// --------------------------------------------------------------- end of run

void ModellApplication::ClearMemory() {
  try {
    *log << "end of simulation reached successfully!" << "[end-entry]";
    *log << "free memory ..." << "[end-entry]";
    FlushAllStatistics(false);
    EndWithTheData();
    ReleaseAll();
  } catch (int code) {
    *log << "FATAL: Exception in Modellapplication::ClearMemory() caught!" << "[end-entry]";
    throw;
  }
}

void ModellApplication::ReleaseAll() {
  for (auto it = interpolators.rbegin(); it != interpolators.rend(); ++it) (*it)->ReleaseModule();
  *log << "meteointerpolators are freed..." << "[end-entry]";
  for (const Visit& v : kTracerGridOrder) SubmodelOf(v.part)->FreeTracerGrids();
  for (const Visit& v : kReleaseOrder) ObjectOf(v.part).ReleaseModule();

  gridMemory.reset();
  parameters.outputList.clear();
  *log << "o.k." << "[end-entry]";
  *log << "now removing modules...";

  while (!interpolators.empty()) interpolators.pop_back();
  for (const Visit& v : kDeletionOrder) parts[static_cast<std::size_t>(v.part)].reset();
  initialized = 0;
  *log << "o.k.\n\nthe end." << "[end-entry]";
}

}  // namespace zentrova
