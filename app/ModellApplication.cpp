#include "app/ModellApplication.h"

#include <charconv>
#include <iostream>

#include "core/DiagLog.h"
#include "core/SpecialOutputClass.h"
#include "core/exit_codes.h"
#include "core/signals.h"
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

constexpr const char* kLakeSection = "[lake_model]";
constexpr double kDayMinutes = 1440.0;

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
    BuildSettings();
    BuildInterpolators();
    BuildSubmodels();
    initialized = 1;
  } catch (int code) {
    *log << "FATAL: exceptions in ModellApplication::init() caught!" << "[end-entry]";
    throw;
  }
}

void ModellApplication::BuildSettings() {
  int errorCode = 0;
  settings = std::make_unique<defaultini>(errorCode, log, controlFileName, statisticsRegistry.get(), 1,
                                          gridMemory.get());
  ThrowIfFailed(errorCode);
  for (bool done = false; !done;) settings->InitNextStep(done);
  settings->CreateGridStatistics();
  parameters = settings->GetDefaultParameters();
  settings->SetInitialized(1);
  processRegions = settings->MakeMPIRegions();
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
    interpolator->SetMinToIntEndHours(parameters.minToIntEnd / 60.0);
    interpolator->SetInitialized(1);
    interpolators.push_back(std::move(interpolator));
  }
}

void ModellApplication::BuildSubmodels() {
  const SubmodelSettings common = CommonSettings();
  int errorCode = 0;

  tracers = std::make_unique<tracer_ini_class>(errorCode, log, parameters.controlFileName, tracerCount, tracerTable,
                                               parameters.WriteAsciiGrids, parameters.WriteDoubleGrids,
                                               parameters.InitialStateDirectory,
                                               parameters.DefaultOutputDirectory, &processRegions);
  ThrowIfFailed(errorCode);
  tracerCount = 0;  // no submodel creates substance grids
  tracers->SetInitialized(1);

  superposition = std::make_unique<RegionalSuperposition>(common, parameters.regionCount,
                                                          parameters.highestRegionCode, parameters.regionMap);

  std::vector<meteointerpol*> interpolatorList;
  for (auto& i : interpolators) interpolatorList.push_back(i.get());
  precipitationCorrection = std::make_unique<precicorrclass>(errorCode, common, interpolatorList,
                                                             parameters.meteoNames, parameters.regionCount);
  ThrowIfFailed(errorCode);
  precipitationCorrection->SetMaxElevation(settings->GetGridMaximum());
  precipitationCorrection->SetInitialized(1);

  radiationCorrection = std::make_unique<expokorrklasse>(errorCode, common);
  ThrowIfFailed(errorCode);
  radiationCorrection->SetInitialized(1);

  evapotranspiration = std::make_unique<verdunstungsmodellklasse>(errorCode, common);
  ThrowIfFailed(errorCode);
  evapotranspiration->LinkSoilMoistureGrids();
  evapotranspiration->SetRadiationCorrectionGrid(radiationCorrection->GetRadiationCorrectionGrid());

  snowModel = std::make_unique<schneemodellklasse>(errorCode, common);
  ThrowIfFailed(errorCode);
  snowModel->SetRadiationCorrectionGrid(radiationCorrection->GetRadiationCorrectionGrid());
  evapotranspiration->SetSnowStorageGrid(snowModel->GetSnowStorageGrid());
  evapotranspiration->SetSnowMethod(snowModel->GetSnowMethod());
  evapotranspiration->SetInitialized(1);

  interception = std::make_unique<interzeptionsmodellklasse>(errorCode, common);
  ThrowIfFailed(errorCode);

  soilModel = std::make_unique<infiltrationsmodellklasse>(errorCode, common);
  ThrowIfFailed(errorCode);

  const int registrySize = StatisticsRegistry::kCapacity;
  snowModel->InitTracerGrids(errorCode, tracerCount, tracerTable, statisticsRegistry.get(), registrySize);
  ThrowIfFailed(errorCode);
  interception->InitTracerGrids(errorCode, tracerCount, tracerTable, statisticsRegistry.get(), registrySize);
  ThrowIfFailed(errorCode);
  interception->SetInitialized(1);
  soilModel->InitTracerGrids(errorCode, tracerCount, tracerTable, statisticsRegistry.get(), registrySize);
  ThrowIfFailed(errorCode);
  soilModel->SetInitialized(1);

  evapotranspiration->ReadLakeModelSection(kLakeSection);
  snowModel->ReadLakeModelSection(kLakeSection);

  LinkRouting();
  LinkSnowModel();

  specialOutput = std::make_unique<SpecialOutputClass>(errorCode, common);
  ThrowIfFailed(errorCode);
}

void ModellApplication::LinkRouting() {
  int errorCode = 0;
  routing = std::make_unique<abflussmodellklasse>(errorCode, CommonSettings(), soilModel->GetZoneTable(),
                                                  parameters.start, soilModel->GetStorageReadFlag());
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
  snowModel->ReadStorageContent(soilModel->GetStorageFileName(), soilModel->GetStorageReadFlag());
  snowModel->SetInitialized(1);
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

  radiationCorrection->RunTimeStep(stepDate);
  evapotranspiration->CalcPotentialEvapotranspiration(stepDate);
  snowModel->RunTimeStep(stepDate);
  evapotranspiration->CalcSnowEvaporation(stepDate);
  interception->RunTimeStep(stepDate);
  soilModel->RunTimeStep(stepDate);
  evapotranspiration->CalcRealEvapotranspiration(stepDate);
  routing->RunTimeStep(stepDate);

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

double ModellApplication::VegetationUpdateInterval() const {
  // The daily sums of the vegetation update add dt x value / 1440 per step,
  // so dt must be the model's step: the evapotranspiration model's interval,
  // else the soil model's, else that of the first submodel section (in
  // construction order) that gives one.
  if (evapotranspiration->GetFlowControlParameter() != 0) return evapotranspiration->GetTimeInterval();
  if (soilModel->GetFlowControlParameter() != 0 && soilModel->GetTimeInterval() > 0) {
    return soilModel->GetTimeInterval();
  }
  for (const teilmodellklasse* submodel : std::initializer_list<const teilmodellklasse*>{
           superposition.get(), radiationCorrection.get(), evapotranspiration.get(), snowModel.get(),
           interception.get(), soilModel.get(), routing.get()}) {
    if (submodel->GetTimeInterval() > 0) return submodel->GetTimeInterval();
  }
  return kDayMinutes;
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
      FlushAllStatistics();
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
  for (modelobject* object : std::initializer_list<modelobject*>{
           radiationCorrection.get(), superposition.get(), evapotranspiration.get(), snowModel.get(),
           interception.get(), soilModel.get(), routing.get(), settings.get(), specialOutput.get()}) {
    object->SetEndDate(d.year, d.month, d.day, d.hour);
  }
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

// Menu choice 3: every buffer goes to its file and the run goes on.
void ModellApplication::FlushAllStatistics() {
  for (auto& i : interpolators) i->FlushStatistics();
  superposition->FlushStatistics();
  evapotranspiration->FlushStatistics();
  snowModel->FlushStatistics();
  interception->FlushStatistics();
  soilModel->FlushStatistics();
  routing->FlushRoutingOutput();
  specialOutput->FlushAllFiles();
  settings->FlushGridStatistics();
}

// --------------------------------------------------------------- end of run

void ModellApplication::ClearMemory() {
  try {
    *log << "end of simulation reached successfully!" << "[end-entry]";
    *log << "free memory ..." << "[end-entry]";
    for (auto& i : interpolators) i->FlushStatistics();
    evapotranspiration->FlushStatistics();
    snowModel->FlushStatistics();
    interception->FlushStatistics();
    soilModel->FlushStatistics();
    routing->FlushRoutingOutput();
    superposition->FlushStatistics();
    specialOutput->FlushAllFiles();
    settings->FlushGridStatistics();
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
  snowModel->FreeTracerGrids();
  interception->FreeTracerGrids();
  soilModel->FreeTracerGrids();

  // The order is binding: routing creates the storage content file, the
  // soil and the snow model append their sections, the settings write
  // their end state last.
  routing->ReleaseModule();
  soilModel->ReleaseModule();
  interception->ReleaseModule();
  snowModel->ReleaseModule();
  evapotranspiration->ReleaseModule();
  radiationCorrection->ReleaseModule();
  superposition->ReleaseModule();
  precipitationCorrection->ReleaseModule();
  tracers->ReleaseModule();
  specialOutput->ReleaseModule();
  settings->ReleaseModule();

  gridMemory.reset();
  parameters.outputList.clear();
  *log << "o.k." << "[end-entry]";
  *log << "now removing modules...";

  while (!interpolators.empty()) interpolators.pop_back();
  tracers.reset();
  routing.reset();
  soilModel.reset();
  interception.reset();
  snowModel.reset();
  evapotranspiration.reset();
  radiationCorrection.reset();
  superposition.reset();
  precipitationCorrection.reset();
  specialOutput.reset();
  settings.reset();
  initialized = 0;
  *log << "o.k.\n\nthe end." << "[end-entry]";
}

}  // namespace zentrova
