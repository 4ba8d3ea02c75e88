// The application object: it runs one control file. init builds the grid
// pool, the statistics registry, the settings object and every model object
// in a fixed order (objects find, in their constructors, the grids that
// objects built before them have registered) and links those that exchange
// data directly; run steps through the model period and answers Ctrl-C with
// a menu between two steps; ClearMemory writes what is buffered and lets
// every object release itself in the binding order.
#pragma once

#include <array>
#include <csignal>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "core/GridMemory.h"
#include "core/ModelDate.h"
#include "core/StatisticsRegistry.h"
#include "core/StorageContentFile.h"
#include "core/memory_handling.h"
#include "core/modelobject.h"
#include "core/teilmodellklasse.h"
#include "settings/defaultini.h"

namespace zentrova {

class meteointerpol;
class tracer_ini_class;
struct tracer_info;
class RegionalSuperposition;
class precicorrclass;
class expokorrklasse;
class verdunstungsmodellklasse;
class schneemodellklasse;
class interzeptionsmodellklasse;
class infiltrationsmodellklasse;
class abflussmodellklasse;
class SpecialOutputClass;

// The model objects of a run besides the meteorological interpolators, in
// the order in which the application builds them. Each later phase of the
// run visits them in an order of its own (app/ModellApplication.cpp).
enum class ModelPart {
  Settings,
  Tracers,
  RegionalSuperposition,
  PrecipitationCorrection,
  RadiationCorrection,
  Evapotranspiration,
  Snow,
  Interception,
  Soil,  // the infiltration model with the soil model
  Routing,
  SpecialOutput,
};
inline constexpr int kModelParts = 11;

class ModellApplication : public memory_handling {
 public:
  // The menu answer of choice 1, and the result of run() after it.
  static constexpr int kCancelAfterStep = 99;

  ModellApplication();
  ~ModellApplication() override;

  // Builds and wires every model object of the control file argv[index];
  // a failure is a thrown integer (2 without a control file).
  void init(DiagLog* log, int argc, char** argv, int index);
  // The time loop; returns the Ctrl-C state at its end: 0, or 99 after menu
  // choice 1 (1 when a key press of the last step was never answered).
  virtual int run();
  // Writes every buffer, releases every object in the binding order and
  // deletes them.
  virtual void ClearMemory();

  volatile std::sig_atomic_t* CtrlCState() { return &ctrlCState; }
  // Where the interrupt menu reads its answer (standard input by default).
  void SetMenuInput(std::istream* input) { menuInput = input; }

 private:
  void Build(ModelPart part);
  void BuildSettings();
  SubmodelSettings CommonSettings() const;
  void BuildInterpolators();
  void BuildTracers();
  void BuildPrecipitationCorrection();
  void BuildEvapotranspiration();
  void BuildSnowModel();
  void BuildSoilModel();
  void BuildRouting();
  void LinkSnowModel();
  // Keeps the object as the part's; returns it.
  template <class Object>
  Object* Own(ModelPart part, std::unique_ptr<Object> object);
  modelobject& ObjectOf(ModelPart part) { return *parts[static_cast<std::size_t>(part)]; }
  // The part as a submodel with a section of its own and a step; none for
  // the settings, the tracer settings and the precipitation correction.
  teilmodellklasse* SubmodelOf(ModelPart part);
  void Flush(ModelPart part);
  // The work of a submodel in the step: call 0; the evapotranspiration
  // model's calls 0, 1 and 2 (potential, snow and real evapotranspiration).
  void Step(ModelPart part, int call);

  void RunTimeStep();
  void HandleInterruptMenu();
  void CancelAfterThisStep();
  void SetEndDateOfEveryObject(const ModelDate& d);
  void EndWithTheData();
  // The flush of menu choice 3 (menu true) or of the end of the run.
  void FlushAllStatistics(bool menu);
  bool EveryInterpolatorAtEnd();
  // The time interval (minutes) of the daily vegetation update.
  double VegetationUpdateInterval();
  void ReleaseAll();

  volatile std::sig_atomic_t ctrlCState = 0;
  bool endFlag = false;
  std::istream* menuInput;
  std::string controlFileName;

  std::unique_ptr<StatisticsRegistry> statisticsRegistry;
  std::unique_ptr<GridMemory> gridMemory;
  std::unique_ptr<StorageContentFile> storageContentFile;
  DefaultParameters parameters;
  ProcessRegionTables processRegions;
  LakeModelSettings lakeModel;
  int tracerCount = 0;
  const tracer_info* tracerTable = nullptr;
  ModelDate stepDate;

  std::vector<std::unique_ptr<meteointerpol>> interpolators;  // in "[meteo_names]" order
  std::array<std::unique_ptr<modelobject>, kModelParts> parts;  // the objects of ModelPart, owned
  // The parts by their types.
  defaultini* settings = nullptr;
  tracer_ini_class* tracers = nullptr;
  RegionalSuperposition* superposition = nullptr;
  precicorrclass* precipitationCorrection = nullptr;
  expokorrklasse* radiationCorrection = nullptr;
  verdunstungsmodellklasse* evapotranspiration = nullptr;
  schneemodellklasse* snowModel = nullptr;
  interzeptionsmodellklasse* interception = nullptr;
  infiltrationsmodellklasse* soilModel = nullptr;  // infiltration and soil model in one
  abflussmodellklasse* routing = nullptr;
  SpecialOutputClass* specialOutput = nullptr;
};

}  // namespace zentrova
