// "[ExternalCoupling]": read and checked at the last start-up step. The
// preprocessed copy stays open; the final start-up call closes it.
#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "settings/defaultini.h"

namespace zentrova {
namespace {

constexpr const char* kErrorHead = "FATAL: -----------------error------------\n";
constexpr const char* kPossibleReason =
    "\npossible reason: parameter missing or a linefeed \nbefore the end of the parameter block";

bool IsTimeMode(int c) { return c == 'H' || c == 'I' || c == 'D' || c == 'M' || c == 'Y'; }

}  // namespace

// Never returns: it logs the message and throws, so a reading loop that calls it does not go on to
// append its incomplete entry.
void defaultini::CouplingError(const std::string& what) {
  *log << kErrorHead << what << name << kPossibleReason << "[end-entry]";
  throw exit_code::kCouplingSettings;
}

// Reads the values strictly in the order of their lines. A missing section or a mode of 0 returns
// early and leaves the other coupling fields as they were; only the mode is reset here.
void defaultini::GetCouplingParameters() {
  coupling.mode = 0;
  OpenControlFile("FATAL: error opening ", exit_code::kCouplingOpen);
  if (FindSection("[ExternalCoupling]", false) == 0) return;
  ReadControlValue(controlFile, coupling.mode, "Coupling mode ");
  if (coupling.mode == 0) return;
  ReadControlValue(controlFile, coupling.semaphoreFile, "name of the semaphore file ");
  ReadControlValue(controlFile, coupling.waitInterval, "wait interval for scanning for external grids ");

  // The time mode is the first character of its line.
  const int mode = controlFile.Peek();
  if (mode < 0) ControlFileError("Coupling mode for external grids (I, H, D, M or Y) ", name);
  if (!IsTimeMode(mode)) CouplingError("error reading Coupling Mode (I, H, D, M or Y) for external gw table grid ");
  // Peek does not consume the character, so the position is moved past it by hand before the rest
  // of the line is dropped. A line starting with "H" and followed by a remark gives the mode 'H'.
  controlFile.Seek(controlFile.Tell() + 1);
  ReadRestOfLine(controlFile);
  coupling.timeMode = static_cast<char>(mode);

  ReadControlValue(controlFile, coupling.externalTimestep, "the external model's timestep in minutes ");

  int count = 0;
  ReadControlValue(controlFile, count, "number external grids (to read)");
  for (int k = 0; k < count; ++k) {
    ExternalGridEntry entry;
    // The || keeps the words in order (file name, entity, fill code, rename code) and stops at the
    // first one that fails.
    if (!controlFile.ReadWord(entry.fileName) || !controlFile.ReadWord(entry.entity) ||
        !ReadCouplingInteger(entry.fillCode) || !ReadCouplingInteger(entry.renameCode)) {
      CouplingError("error reading external (read) grid name/entity/fill code/rename code ");
    }
    coupling.readGrids.push_back(entry);
  }
  // The word reads stop behind the last code, still on its line, so the rest of that line must go
  // before the next value is read. With a count of 0 no entry line was touched, and reading on
  // would swallow the line of the next value.
  if (count > 0) ReadRestOfLine(controlFile);
  ReadCouplingOutputs(coupling.writeGrids, "number external grids (to write)",
                      "error reading external (write) grid name/entity/Writecode");
  ReadCouplingOutputs(coupling.statistics, "number external Stats (to write)",
                      "error reading external (write) Statfile name/entity/writecode");

  ReadControlValue(controlFile, coupling.informSemaphoreName, "semaphore file name for informing the external model ");
  ReadControlValue(controlFile, coupling.informSemaphoreContent, "semaphore Content for informing the external model ");
}

// False both when no word is left and when the word is not an integer; the caller turns either
// into the same error.
bool defaultini::ReadCouplingInteger(int& value) {
  std::string word;
  return controlFile.ReadWord(word) && ParseInt(word, value);
}

void defaultini::ReadCouplingOutputs(std::vector<ExternalOutputEntry>& list, const std::string& countLabel,
                                     const std::string& error) {
  int count = 0;
  ReadControlValue(controlFile, count, countLabel);
  for (int k = 0; k < count; ++k) {
    ExternalOutputEntry entry;
    if (!controlFile.ReadWord(entry.fileName) || !controlFile.ReadWord(entry.entity) ||
        !controlFile.ReadWord(entry.writeCode)) {
      CouplingError(error);
    }
    list.push_back(entry);
  }
  if (count > 0) ReadRestOfLine(controlFile);
}

}  // namespace zentrova
