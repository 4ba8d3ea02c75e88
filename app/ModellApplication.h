// The application object: it runs one control file. init builds the grid
// pool, the statistics registry, the settings object and every model object
// in a fixed order (objects find, in their constructors, the grids that
// objects built before them have registered) and links those that exchange
// data directly; run steps through the model period and answers Ctrl-C with
// a menu between two steps; ClearMemory writes what is buffered and lets
// every object release itself in the binding order.
#pragma once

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
  void BuildSettings();
  SubmodelSettings CommonSettings() const;
  void BuildInterpolators();
  void BuildSubmodels();
  void LinkRouting();
  void LinkSnowModel();

  void RunTimeStep();
  void HandleInterruptMenu();
  void CancelAfterThisStep();
  void SetEndDateOfEveryObject(const ModelDate& d);
  void EndWithTheData();
  void FlushAllStatistics();
  bool EveryInterpolatorAtEnd();
  // The time interval (minutes) of the daily vegetation update.
  double VegetationUpdateInterval() const;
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

  std::unique_ptr<defaultini> settings;
  std::vector<std::unique_ptr<meteointerpol>> interpolators;  // in "[meteo_names]" order
  std::unique_ptr<tracer_ini_class> tracers;
  std::unique_ptr<RegionalSuperposition> superposition;
  std::unique_ptr<precicorrclass> precipitationCorrection;
  std::unique_ptr<expokorrklasse> radiationCorrection;
  std::unique_ptr<verdunstungsmodellklasse> evapotranspiration;
  std::unique_ptr<schneemodellklasse> snowModel;
  std::unique_ptr<interzeptionsmodellklasse> interception;
  std::unique_ptr<infiltrationsmodellklasse> soilModel;  // infiltration and soil model in one
  std::unique_ptr<abflussmodellklasse> routing;
  std::unique_ptr<SpecialOutputClass> specialOutput;
};

}  // namespace zentrova
