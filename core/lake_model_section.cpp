/*
 * Reads the lake settings from the control file and attaches the lake grids of the pool to them.
 * ReadLakeModelSection builds a short-lived LakeSectionReader, whose Read first looks for the lake
 * grid, then takes the values in file order, closes the file and finally fetches the grids. The
 * order of the reads is the format of the section, so a new value must be read at the place where
 * its line stands.
 */
#include "core/lake_model_section.h"

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "core/modelobject.h"

namespace zentrova {
namespace {

constexpr const char* kSection = "[lake_model]";

// The control-file access of a model object, under the name of the section
// (messages about a value that cannot be read name it).
class LakeSectionReader : public modelobject {
 public:
  LakeSectionReader(DiagLog* log, const std::string& controlFileName, GridMemory* pool)
      : modelobject(log, controlFileName) {
    name = "lake_model";
    SetGridMemory(pool);
  }

  LakeModelSettings Read() {
    LakeModelSettings s;
    // Index 0 means the grid is absent. The untouched defaults are returned, so LakesOn() is false
    // and the control file is not opened.
    if (FindGridIndex("lake_codes") == 0) return s;
    s.sectionRead = true;
    OpenControlFile();
    FindSection(kSection, true);
    ReadControlValue(controlFile, s.flowControlParameter, "flow control parameter for ");
    if (s.LakesOn()) {
      ReadControlValue(controlFile, s.initializationMethod, "initialization method for ");
      // Checked right after the read, before the following values are taken, and just with lakes
      // on: a wrong method does not stop a run without lakes.
      if (s.initializationMethod != 1 && s.initializationMethod != 2) InitializationMethodFails();
      ReadControlValue(controlFile, s.albedoOpenWater, "Albedo_OpenWater for ");
      ReadControlValue(controlFile, s.z0OpenWater, "z0_OpenWater for ");
    } else {
      // Skips the lines of the method, albedo and roughness, so that the next read finds
      // readgrids.
      for (int line = 2; line <= 4; ++line) ReadRestOfLine(controlFile);
    }
    ReadControlValue(controlFile, s.readgrids, std::string("readgrids for ") + kSection);
    CloseControlFile("FATAL: error closing ", std::string("after reading initialization method for ") + kSection);
    if (s.LakesOn()) TakeLakeGrids(s);
    return s;
  }

 private:
  [[noreturn]] void InitializationMethodFails() {
    *log << "FATAL: \n\n=======================================\n" << "!!!! ERROR !!!! \n\n "
         << "Error in initialization method for " << kSection << ".\n"
         << "Allowed values are 1 (no change of grids) or 2 (adjust DEM, SLOPE, DRAIN).\n"
         << "In either case, theta_soil will be set to saturation,\n"
         << "if the cell is marked as lake and POND is > 0. Also, the groudwater level\n"
         << "will be set to 0." << "\n\n=======================================\n" << "[end-entry]";
    throw exit_code::kLakeInitMethod;
  }

  // Copies pointers, not grid contents: the submodels see and change the pool's own grids, so the
  // pool must outlive the settings.
  void TakeLakeGrids(LakeModelSettings& s) {
    s.lakeCodes = (*gridMemory)[FindGridIndex("lake_codes")].grid;
    const int pond = PondingStorageIndex(*this);
    if (pond == 0) {
      *log << "FATAL: \n\n=======================================\n" << "!!!! ERROR !!!! \n\n"
           << "\nLAKE-grid was found, but no POND-Grid. For using lakes,"
           << "\nboth grids as well as the MAXPOND grid must be present."
           << "\n\n=======================================\n" << "[end-entry]";
      // The same exit code also stands for a control file that cannot be opened; the log entry
      // tells the two apart.
      throw exit_code::kOpenControlFile;
    }
    s.ponding = (*gridMemory)[pond].grid;
    // Unlike the lookups with FindGridIndex, a missing grid ends the run here, so no test for 0
    // follows.
    s.maxPonding = (*gridMemory)[GetGridIndex("max_ponding_storage")].grid;
  }
};

}  // namespace

int PondingStorageIndex(const modelobject& object) {
  const int index = object.FindGridIndex("ponding_storage");
  // "ponding_storage" wins when both grids exist.
  return index > 0 ? index : object.FindGridIndex("ponding_storage_top");
}

LakeModelSettings ReadLakeModelSection(DiagLog* log, const std::string& controlFileName, GridMemory* gridMemory) {
  return LakeSectionReader(log, controlFileName, gridMemory).Read();
}

}  // namespace zentrova
