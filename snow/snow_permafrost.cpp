// Setting up the permafrost model: its day-count grids, its input grids and
// the section "[permafrost]" with the thaw depth statistics.
#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "snow/schneemodellklasse.h"

namespace zentrova {

namespace {
constexpr int kThawSquareRootMethod = 1;  // thaw depth = alpha x sqrt(snow-free days)
}  // namespace

// Index 0 stands for "not found": a grid that is already registered under this name is shared,
// otherwise a new one is created in the owned member. In that second case the result points into
// the member itself, so it is valid only as long as the model object stays where it is.
Matrix2D* schneemodellklasse::DayCountGrid(OwnedGrid& owned, const std::string& internalName) {
  const int index = FindGridIndex(internalName);
  if (index > 0) return (*gridMemory)[index].grid;
  CreateGrid(owned, internalName, false, false, 0.0, false);
  return &owned.grid;
}

void schneemodellklasse::SetUpPermafrost() {
  // Without both grids the method leaves here, before the control file is opened, so the section
  // is not required in that case.
  if (FindGridIndex("ThawCoeffPermaFrost") == 0 || FindGridIndex("PermafrostThawDepth") == 0) return;
  snowFreeDaysGrid = DayCountGrid(snowFreeDays, "SnowFreeDaysGrid");
  snowCoverDaysGrid = DayCountGrid(snowCoverDays, "SnowCoverDaysGrid");
  thawCoefficient = InputGrid("ThawCoeffPermaFrost");
  thawDepth = (*gridMemory)[GetGridIndex("PermafrostThawDepth")].grid;
  rootDepth1 = (*gridMemory)[GetGridIndex("root_depth1")].grid;
  ReadPermafrostSection();
  permafrost.stepsPerDay = stepsPerDay;
  // Set last, because this flag makes the time step dereference the thaw, root depth and day-count
  // pointers assigned above.
  permafrostModel = true;
}

void schneemodellklasse::ReadPermafrostSection() {
  OpenControlFile();
  FindSection("[permafrost]", true);
  readingSection = "[permafrost]";
  ReadControlValue(controlFile, permafrostMethod, "Permafrost-Method for ");
  // Only the square root relation is accepted; another number ends the run before the remaining
  // values are read.
  if (permafrostMethod != kThawSquareRootMethod) {
    *log << "FATAL: method for permafrost melt must be 1 (alpha*sqrt(time))" << "[end-entry]";
    throw exit_code::kGlacierPermafrostSettings;
  }
  ReadControlValue(controlFile, permafrost.minSnowAgeRefreeze, "Min_Snow_Age_Refreeze for ");
  ReadControlValue(controlFile, permafrost.maxSweSnowFree, "Max_SWE_SnowFree for ");
  ReadStatisticsLine(kThawDepthStat, "name of thaw depth statistics file ");
  ReadControlValue(controlFile, reducedKsat, "reduced k_sat (in m/s)");
  readingSection.clear();
  CreateStatistic(kThawDepthStat);
  CloseControlFile("FATAL: cannot close ");
}

}  // namespace zentrova
